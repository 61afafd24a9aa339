/*
 * Holds the one set of callbacks through which the CD window reaches the playout and main windows.
 * The defaults look their window up on each call, so the set can be built before either window is
 * loaded and still works after one is unloaded.
 */
#include "player/playout/cd_playout_link.h"
#include "player/schedule/main_window_calls.h"

#include "player/playout/frm_viewer.h"

namespace snv {

namespace {

// The program's own windows: the playout window's controls while it is loaded.
CdPlayoutHooks programHooks() {
    CdPlayoutHooks h;
    // Loading is tested first, so instance() is not called for a window that is not loaded.
    h.viewerVisible = [] { return frmViewer::isLoaded() && frmViewer::instance().Visible(); };
    h.nextSetCaption = [] { return frmViewer::isLoaded() ? frmViewer::instance().Label1(0).Caption() : QString(); };
    h.setNextSetCaption = [](const QString& caption) {
        if (frmViewer::isLoaded()) frmViewer::instance().Label1(0).setCaption(caption);
    };
    h.cdButtBackColor = [] {
        // Light blue goes with "View CD", so Form1::Hide_Cd, which repaints only a light green
        // button, has nothing to change.
        return frmViewer::isLoaded() ? frmViewer::instance().CDButt.BackColor() : frmViewer::kLightBlue;
    };
    h.setCdButt = [](Color backColor, const QString& caption) {
        if (!frmViewer::isLoaded()) return;
        frmViewer::instance().CDButt.setBackColor(backColor);
        frmViewer::instance().CDButt.setCaption(caption);
    };
    h.tickEnabled = [] { return frmViewer::isLoaded() && frmViewer::instance().TimerViewer.Enabled(); };
    h.setTickEnabled = [](bool on) {
        if (frmViewer::isLoaded()) frmViewer::instance().TimerViewer.setEnabled(on);
    };
    h.Cmd7th_Click = [] {
        if (frmViewer::isLoaded()) frmViewer::instance().Cmd7th_Click();
    };
    h.setMainCaption = [](const QString& caption) {
        if (MainWindowLoaded()) SetMainCaption(caption);
    };
    return h;
}

HookSlot<CdPlayoutHooks>& slot() {
    // Built on the first call and then kept, so the getter and the setter share one slot.
    static HookSlot<CdPlayoutHooks> hooks(programHooks);
    return hooks;
}

}  // namespace

CdPlayoutHooks cdPlayoutHooks() { return slot().get(); }

void setCdPlayoutHooks(CdPlayoutHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv
