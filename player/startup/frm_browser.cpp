/*
 * Shows web pages under a toolbar and an address list. An address reaches the page view in two
 * ways: auto_nav takes it from Web_Url in the program state, and the list or the Enter key takes
 * it from the text of the address field. Both switch busyTick_ on before the page is asked for and
 * then call timTimer_Timer, which the view's own load events call again until the caption can show
 * the title. The network buttons build an address, store it in Web_Url and go on through auto_nav.
 */
#include "player/startup/frm_browser.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "player/startup/network_pages.h"
#include "player/requests/request_page_link.h"
#include "player/state.h"

namespace snv {

namespace {
const QString kWorking = QStringLiteral("Working...");

// Hands Enter in the address field to the window's key handler. The key is
// taken here, so the combo box does not act on it a second time.
class AddressKeys : public QObject {
public:
    AddressKeys(frmBrowser* window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the main key and Enter the one on the keypad; both are passed on as 13, and
        // other keys go on to the field untouched.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        frmBrowser* w = window_;
        runEvent([w] { w->cboAddress_KeyPress(13); });
        return true;
    }

private:
    frmBrowser* window_;
};

// Holds a flag true for one block, also when the block is left by an exception. The destructor
// sets false and not the earlier value, so two guards on the same flag must not be nested.
struct LockGuard {
    bool& lock;
    explicit LockGuard(bool& l) : lock(l) { lock = true; }
    ~LockGuard() { lock = false; }
};
}  // namespace

frmBrowser::frmBrowser() {
    setCaption(QStringLiteral("Web Browser"));
    Move(0, 0, 9600, 6000);

    struct Key {
        const char* key;
        const char* caption;
        const char* toolTip;
        QStyle::StandardPixmap icon;
    };
    // tbToolBar_ButtonClick compares the key, letter case included, so a key changed here must be
    // changed there too. Caption and tool tip are only shown.
    const Key keys[] = {
        {"Back", "Back", "Back", QStyle::SP_ArrowBack},
        {"Forward", "Forward", "Forward", QStyle::SP_ArrowForward},
        {"Stop", "Stop", "Stop", QStyle::SP_BrowserStop},
        {"Refresh", "Refresh", "Refresh", QStyle::SP_BrowserReload},
        {"Home", "Home", "Home", QStyle::SP_DirHomeIcon},
        {"Request", "Request", "Enter Request", QStyle::SP_FileDialogDetailedView},
        {"Search", "Search", "Search", QStyle::SP_FileDialogContentsView},
        {"Update", "Update", "Automatic Web Update", QStyle::SP_ArrowUp},
        {"orbalink", "Orbalink", "Go To the Orbalink Network", QStyle::SP_DriveNetIcon},
    };
    for (const Key& k : keys) {
        tbToolBar.Add(QString::fromLatin1(k.key), QString::fromLatin1(k.caption), QString::fromLatin1(k.toolTip),
                      k.icon);
    }
    tbToolBar.Move(0, 0, 9600);
    tbToolBar.ButtonClick = [this](const ToolbarButton& b) { tbToolBar_ButtonClick(b); };

    picAddress.Move(0, tbToolBar.Height(), 9600, 480);
    lblAddress.Move(60, 120, 840, 255);
    lblAddress.setCaption(QStringLiteral("Address:"));
    cboAddress.Move(900, 60, 8550, 360);
    cboAddress.Click = [this] { cboAddress_Click(); };
    // A combo box that cannot be edited has no line edit, hence the test. The line edit is the
    // filter's parent, so Qt deletes the two together.
    if (auto* combo = qobject_cast<QComboBox*>(cboAddress.widget()); combo && combo->lineEdit()) {
        combo->lineEdit()->installEventFilter(new AddressKeys(this, combo->lineEdit()));
    }

    brwWebBrowser.Move(0, tbToolBar.Height() + picAddress.Height(), 9600, 4500);
    brwWebBrowser.DownloadBegin = [this] { timTimer_Timer(); };
    brwWebBrowser.ProgressChange = [this](int) { timTimer_Timer(); };
    // The title is set first and the tick looked at second: if the view is still busy,
    // "Working..." replaces the title until a later report.
    brwWebBrowser.DownloadComplete = [this] {
        brwWebBrowser_DownloadComplete();
        timTimer_Timer();
    };
}

void frmBrowser::Form_Load() {
    Skip("frmBrowser: show", [this] { Show(); });
    Skip("frmBrowser: toolbar", [this] { tbToolBar.Refresh(); });
    Skip("frmBrowser: open", [this] { auto_nav(); });
}

void frmBrowser::Form_Resize() {
    const double width = ScaleWidth() - 1;
    // The page gets what the bars leave: with a scale height of 6000 and bars of 600 and 480 it is
    // 4920 high.
    const double height = ScaleHeight() - (picAddress.Height() + tbToolBar.Height());
    // A window too small for the bars (minimised) keeps the last layout.
    if (width < 0 || height < 0) return;
    // The two bars span the window as bars aligned to its top do.
    tbToolBar.setWidth(ScaleWidth());
    picAddress.setWidth(ScaleWidth());
    brwWebBrowser.setWidth(width);
    brwWebBrowser.setHeight(height);
}

void frmBrowser::auto_nav() {
    const QString url = state().Web_Url;
    if (!url.isEmpty()) {
        {
            // Choosing the new entry is the code's doing, not a choice from the list.
            LockGuard lock(navLock_);
            cboAddress.setText(url);
            cboAddress.AddItem(cboAddress.Text());
            // NewIndex picks the entry just added, even when the same address already stands
            // higher in the list. The lock is released right after, so the operator's own choices
            // navigate again.
            cboAddress.setListIndex(cboAddress.NewIndex());
        }
        busyTick_ = true;
        brwWebBrowser.Navigate(url);
        timTimer_Timer();
    }
    SetFocus();
}

void frmBrowser::cboAddress_Click() {
    if (navLock_) return;
    busyTick_ = true;
    brwWebBrowser.Navigate(cboAddress.Text());
    timTimer_Timer();
}

void frmBrowser::cboAddress_KeyPress(int KeyAscii) {
    if (KeyAscii != 13) return;
    Skip("frmBrowser: address key", [this] {
        busyTick_ = true;
        brwWebBrowser.Navigate(cboAddress.Text());
    });
    // Runs in a Skip of its own, so the tick is looked at even when Navigate failed.
    Skip("frmBrowser: address key", [this] { timTimer_Timer(); });
}

void frmBrowser::timTimer_Timer() {
    // A load that the page starts itself, such as a followed link, finds the tick off; then the
    // caption changes only through brwWebBrowser_DownloadComplete.
    if (!busyTick_) return;
    if (brwWebBrowser.Busy()) {
        setCaption(kWorking);
    } else {
        busyTick_ = false;
        setCaption(brwWebBrowser.LocationName());
    }
}

void frmBrowser::brwWebBrowser_DownloadComplete() {
    Skip("frmBrowser: download complete", [this] { setCaption(brwWebBrowser.LocationName()); });
}

void frmBrowser::tbToolBar_ButtonClick(const ToolbarButton& Button) {
    // Set for each button, including those that open no page here; the check at the end switches
    // it off again as soon as the view is not busy.
    busyTick_ = true;
    const QString key = Button.Key();
    Skip("frmBrowser: toolbar", [&] {
        if (key == QLatin1String("Back")) {
            brwWebBrowser.GoBack();
        } else if (key == QLatin1String("Forward")) {
            brwWebBrowser.GoForward();
        } else if (key == QLatin1String("Stop")) {
            // The tick goes off first, so the caption keeps its last text.
            busyTick_ = false;
            brwWebBrowser.Stop();
        } else if (key == QLatin1String("Refresh")) {
            brwWebBrowser.Refresh();
        } else if (key == QLatin1String("Home")) {
            openNetworkPage(kHomePagePath);
        } else if (key == QLatin1String("Request")) {
            showRequestPage();
        } else if (key == QLatin1String("Search")) {
            openNetworkPage(kSearchPagePath);
        } else if (key == QLatin1String("Update")) {
            openNetworkPage(kUpdatePagePath);
        } else if (key == QLatin1String("orbalink")) {
            openNetworkPage(kNetworkPagePath);
        }
    });
    Skip("frmBrowser: toolbar", [this] { timTimer_Timer(); });
}

// Replaces the program-wide Web_Url, since auto_nav reads its address from there. Without a
// network address it says so and leaves both Web_Url and the page as they are.
void frmBrowser::openNetworkPage(const char* path) {
    const QString url = networkPageUrl(QString::fromLatin1(path));
    if (url.isEmpty()) {
        MsgBox(networkServerMissingMessage(), vbOKOnly + vbExclamation);
        return;
    }
    state().Web_Url = url;
    auto_nav();
}

void frmBrowser::showRequestPage() {
    Form* page = loadedRequestPage();
    if (page && page->Visible()) {
        Skip("frmBrowser: request page", [page] { page->SetFocus(); });
        return;
    }
    Form* loaded = nullptr;
    // loaded is still null when the load fails, so the steps below must not be reached then. After
    // a good load each step stands alone: a failed move does not keep the window hidden.
    if (!Skip("frmBrowser: request page", [&] { loaded = &loadRequestPage(); })) return;
    Skip("frmBrowser: request page", [loaded] { loaded->setTop(0); });
    Skip("frmBrowser: request page", [loaded] { loaded->setLeft(0); });
    Skip("frmBrowser: request page", [loaded] { loaded->setVisible(true); });
}

}  // namespace snv
