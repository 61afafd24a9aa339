#pragma once
// The built-in web browser window: a page view under a toolbar and an address
// list. Callers put the address into the program-wide Web_Url and load the
// window (its load opens the address) or, when it is loaded, call auto_nav.
// The caption reads "Working..." while a page loads and the page's title
// afterwards.
//
// The busy tick is a switch, not a timer: it is switched on by each navigation
// the window starts and looked at whenever the browser reports on its load (a
// load starts, goes on, ends) and once straight after the navigation was
// asked for. While the browser is busy the caption reads "Working..."; once
// it is not, the tick goes off and the caption shows the page's title.

#include "platform/browser.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/toolbar.h"

class QObject;

namespace snv {

class frmBrowser : public FormOf<frmBrowser> {
public:
    frmBrowser();
    void Form_Load() override;
    void Form_Resize() override;

    // Opens Web_Url when it is not empty (adding it to the end of the address
    // list, repeats allowed), then gives the window the focus.
    void auto_nav();

    bool busyTickOn() const { return busyTick_; }
    bool navigationLock() const { return navLock_; }

    // Event handlers.
    void cboAddress_Click();
    void cboAddress_KeyPress(int KeyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(const ToolbarButton& Button);
    void brwWebBrowser_DownloadComplete();

    Toolbar tbToolBar{this};
    PictureBox picAddress{this};
    Label lblAddress{&picAddress};
    ComboBox cboAddress{&picAddress};
    Browser brwWebBrowser{this};

private:
    void openNetworkPage(const char* path);
    void showRequestPage();

    bool busyTick_ = false;
    bool navLock_ = false;
};

}  // namespace snv
