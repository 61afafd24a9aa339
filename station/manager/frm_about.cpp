/*
 * Builds a small window that names the program and shows its version, system requirements and a
 * warning. The constructor places the controls and sets the texts that stay fixed; Form_Load then
 * adds the version numbers and the two description lines. OK unloads the window.
 */
#include "station/manager/frm_about.h"

#include "platform/text.h"
#include "station/version.h"

namespace snv::station {

frmAbout::frmAbout() {
    Move(0, 0, 6480, 4200);
    Picture1.Move(240, 240, 720, 720);
    lblTitle.setCaption(QStringLiteral("Sonvare Music System Station Manager"));
    lblTitle.Move(1200, 240, 5000, 480);
    lblVersion.Move(1200, 720, 5000, 255);
    Label3.Move(1200, 1080, 5000, 255);
    lblDescription.Move(1200, 1380, 5000, 600);
    Label4.setCaption(QStringLiteral("System requirements:"));
    Label4.Move(240, 2160, 1800, 255);
    Label1.setCaption(QStringLiteral("A connection to the internet and the main program in the same install folder."));
    Label1.Move(2040, 2160, 4200, 480);
    lblDisclaimer.setCaption(QStringLiteral(
        "Warning: the station manager changes pages on your web servers and can restart the main program "
        "or the computer at the breaks you schedule."));
    lblDisclaimer.Move(240, 2760, 4600, 840);
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.Move(5040, 3600, 1200, 375);
    // The button is a member of the form, so the captured pointer stays valid as long as the
    // button does.
    cmdOK.Click = [this] { cmdOK_Click(); };
}

void frmAbout::Form_Load() {
    // Joined from the version constants: 2, 1 and 7 would read "Version 2.1.7".
    lblVersion.setCaption(QStringLiteral("Version ") + NumText(kVersionMajor) + QLatin1Char('.') +
                          NumText(kVersionMinor) + QLatin1Char('.') + NumText(kVersionRevision));
    // The window caption takes major and minor only; the revision shows in lblVersion alone.
    setCaption(QStringLiteral("Station Manager - SONVARE Music System") + NumText(kVersionMajor) + QLatin1Char('.') +
               NumText(kVersionMinor));
    Label3.setCaption(QStringLiteral("Web publishing, listener requests and the break scheduler"));
    lblDescription.setCaption(
        QStringLiteral("Publishes the station's pages, exchanges listener requests with the main program and tells it "
                       "when to take a break, restart or reboot."));
}

void frmAbout::cmdOK_Click() { Unload(); }

}  // namespace snv::station
