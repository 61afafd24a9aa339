#pragma once
// The station manager's help browser "Sonvare Quick Help": one window, not
// modal, created when a help entry or the information page preview first
// needs it and unloaded by its Close button or its close box. Label1 shows
// the address on display, refreshed at every status change of the browser.
// Back and Forward do nothing at the ends of the history. A missing page is
// shown by the browser control in its own way; downloads are refused by the
// control.

#include "platform/browser.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace snv::station {

class frmMain : public FormOf<frmMain> {
public:
    frmMain();

    // Shows the window (loading it when needed) and sends it to the address.
    static void ShowPage(const QString& address);

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void WebBrowser1_StatusTextChange(const QString& Text);

    Label Label2{this};
    Label Label1{this};
    CommandButton Command1{this};
    CommandButton Command2{this};
    CommandButton Command3{this};
    Browser WebBrowser1{this};
};

}  // namespace snv::station
