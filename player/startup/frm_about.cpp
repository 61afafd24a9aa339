/*
 * Shows the program's title, version and screen advice in a small fixed window: the constructor
 * sets the unchanging texts, Form_Load fills in the version constants, and OK unloads the window.
 */
#include "player/startup/frm_about.h"

#include "platform/text.h"
#include "player/version.h"

namespace snv {

frmAbout::frmAbout() {
    Move(0, 0, 5760, 3600);
    Picture1.Move(240, 240, 720, 720);
    lblTitle.setCaption(QStringLiteral("Sonvare Music System"));
    lblTitle.Move(1200, 240, 4200, 480);
    lblVersion.Move(1200, 780, 4200, 255);
    lblDescription.setCaption(QStringLiteral("Best viewed at 800x600 pixels with 16-bit color or better."));
    lblDescription.Move(1200, 1200, 4200, 600);
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.Move(4200, 2640, 1200, 375);
    cmdOK.Click = [this] { cmdOK_Click(); };
}

void frmAbout::Form_Load() {
    lblVersion.setCaption(QStringLiteral("Version ") + NumText(kVersionMajor) + QLatin1Char('.') +
                          NumText(kVersionMinor) + QLatin1Char('.') + NumText(kVersionRevision));
    // The revision is left out here: with version numbers 4, 2 and 7 the label reads "Version
    // 4.2.7" while the caption ends in "4.2".
    setCaption(QStringLiteral("Sonvare Music System ") + NumText(kVersionMajor) + QLatin1Char('.') +
               NumText(kVersionMinor));
}

void frmAbout::cmdOK_Click() { Unload(); }

}  // namespace snv
