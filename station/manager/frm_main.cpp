/*
 * Wraps a browser control in a window with back, forward and close buttons and an address line.
 * Callers go through the static ShowPage; after that the buttons drive the control, and its status
 * events refresh the address line.
 */
#include "station/manager/frm_main.h"

#include "platform/layout.h"

namespace snv::station {

frmMain::frmMain() {
    setCaption(QStringLiteral("Sonvare Quick Help"));
    Move(600, 600, 9600, 7200);
    Place(Label2, {120, 60, 6000, kLabelHeight},
          QStringLiteral("The Sonvare Music System Station Manager Help Browser"));
    Place(Command1, {120, 360, 900, kButtonHeight}, QStringLiteral("<"), QStringLiteral("Back"));
    Place(Command2, {1080, 360, 900, kButtonHeight}, QStringLiteral(">"), QStringLiteral("Forward"));
    Place(Command3, {2040, 360, 900, kButtonHeight}, QStringLiteral("X"), QStringLiteral("Close"));
    Place(Label1, {3060, 390, 6300, kLabelHeight});
    WebBrowser1.Move(120, 780, 9240, 5940);

    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    WebBrowser1.StatusTextChange = [this](const QString& text) { WebBrowser1_StatusTextChange(text); };
}

void frmMain::ShowPage(const QString& address) {
    // A window already open is reused, so the new address replaces the page on display.
    frmMain& w = instance();
    w.Show();
    w.WebBrowser1.Navigate(address);
}

// The control itself does nothing when there is no page to go to.
void frmMain::Command1_Click() { WebBrowser1.GoBack(); }

void frmMain::Command2_Click() { WebBrowser1.GoForward(); }

void frmMain::Command3_Click() { Unload(); }

// The status text is ignored: the event only serves as the signal to read the address again, which
// also picks up moves made through links.
void frmMain::WebBrowser1_StatusTextChange(const QString&) { Label1.setCaption(WebBrowser1.LocationURL()); }

}  // namespace snv::station
