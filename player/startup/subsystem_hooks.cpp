/*
 * Fills the four hook structs through which the lower subsystems reach the program's windows, and
 * hands each struct to its subsystem's setter. The lambdas capture nothing and look their window
 * up when they are called, so installing them touches no window. Hooks that must do nothing
 * without their window test isLoaded() first, some also Visible(); the others go straight to
 * instance().
 */
#include "player/startup/subsystem_hooks.h"

#include "platform/form.h"
#include "player/library/library_link.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/playout_link.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/schedule/main_window_calls.h"
#include "player/schedule/schedule_link.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_setup.h"

namespace snv {

namespace {

// The order of the two tests matters: instance() is asked only once the page is known to be
// loaded.
bool requestPageShown() { return Request::isLoaded() && Request::instance().Visible(); }

MainWindowHooks mainWindow() {
    MainWindowHooks h;
    // The caption, panel, retry and run hooks below make no such test themselves, so a caller that
    // must not reach for an absent main window asks this one first.
    h.loaded = [] { return DJMain::isLoaded(); };
    h.setCaption = [](const QString& caption) { DJMain::instance().setCaption(caption); };
    h.statusPanelText = [](int panel) { return DJMain::instance().StatusBar1.Panels(panel).Text(); };
    h.setStatusPanelText = [](int panel, const QString& text) {
        DJMain::instance().StatusBar1.Panels(panel).setText(text);
    };
    h.armStartRetry = [] { DJMain::instance().RunRetry.setEnabled(true); };
    h.runJukebox = [] { DJMain::instance().mnu_File_Run_Click(); };
    return h;
}

ScheduleLinkHooks scheduleLink() {
    // The struct is filled by position, so the two lambdas must stay in the order of its members.
    // The spelled-out return type keeps the first one returning a reference to Data2 itself; a
    // deduced type would be a plain value.
    return {[]() -> DataControl& { return frmSetup::instance().Data2; }, [] { Request::instance().CheckTime(); }};
}

PlayoutLinkHooks playoutLink() {
    PlayoutLinkHooks h;
    // Null means the page is not loaded; a page that is loaded but hidden is still returned.
    h.requestPage = []() -> Form* { return Request::isLoaded() ? &Request::instance() : nullptr; };
    h.pressBreak = [] { Request::instance().Command7_Click(); };
    h.showBreak = [] {
        if (Request::isLoaded()) Request::instance().showBreak();
    };
    h.setHoldLit = [](bool lit) { Request::instance().Command8.setBackColor(lit ? Request::kYellow : vbButtonFace); };
    // The caption of Label17 serves as the record of standby. Switching on does nothing when the
    // browser is already hidden, and switching off acts only while the caption still reads
    // kStandby, so a browser hidden for another reason stays hidden.
    h.setStandby = [](bool on) {
        if (!requestPageShown()) return;
        Request& page = Request::instance();
        if (on) {
            if (!page.ReqBrowser1.Visible()) return;
            page.ReqBrowser1.setVisible(false);
            page.Label17.setCaption(QString::fromLatin1(Request::kStandby));
            page.Refresh();
        } else {
            if (page.Label17.Caption() != QLatin1String(Request::kStandby)) return;
            page.ReqBrowser1.setVisible(true);
            page.Label17.setCaption(QString::fromLatin1(Request::kTitle));
        }
    };
    h.refreshList = [] {
        if (requestPageShown()) Request::instance().datPrimaryRS.refreshUnattended();
    };
    h.showNotice = [] {
        if (!Request::isLoaded()) return;
        Request& page = Request::instance();
        page.Frame4.setVisible(true);
        page.Image1.setVisible(true);
        page.Image1.setToolTipText(QStringLiteral("Click Mouse To VIEW Jukebox"));
        page.Frame4.setToolTipText(QStringLiteral(" Click Mouse To VIEW Jukebox"));
        page.Refresh();
    };
    h.hideNotice = [] {
        if (requestPageShown()) Request::instance().Frame4.setVisible(false);
    };
    h.saveIntakeSettings = [] {
        if (Mailfrm::isLoaded() && Mailfrm::instance().Visible()) Mailfrm::instance().SNVi_Sav();
    };
    h.setSeventhPlayerBox = [](bool ticked) { frmSetup::instance().chkFields(10).setValue(ticked ? 1 : 0); };
    h.requestNotPlayed = [](const QString& title) {
        if (Mailfrm::isLoaded()) Mailfrm::instance().requestNotPlayed(title);
    };
    return h;
}

LibraryLinkHooks libraryLink() {
    LibraryLinkHooks h;
    h.reloadRequestPage = [] {
        // A visible page is unloaded before instance() is called, so the reference below belongs
        // to the page loaded afterwards; taken earlier it would refer to the unloaded one. A
        // hidden page is not unloaded here.
        if (requestPageShown()) Forms::unload<Request>();
        Request& page = Request::instance();
        page.setTop(0);
        page.setLeft(0);
        page.Show();
    };
    h.viewerShown = [] { return frmViewer::isLoaded() && frmViewer::instance().Visible(); };
    return h;
}

}  // namespace

void installSubsystemHooks() {
    setMainWindowHooks(mainWindow());
    setScheduleLinkHooks(scheduleLink());
    setPlayoutLinkHooks(playoutLink());
    setLibraryLinkHooks(libraryLink());
}

}  // namespace snv
