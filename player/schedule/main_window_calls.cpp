/*
 * Passes calls meant for the main window on to a replaceable set of functions held in one slot.
 * Each call looks the set up anew, so a set installed later takes effect from the next call on.
 */
#include "player/schedule/main_window_calls.h"

namespace snv {

namespace {
// No main window: start-up installs the real one.
MainWindowHooks programHooks() {
    return {[] { return false; },
            [](const QString&) {},
            [](int) { return QString(); },
            [](int, const QString&) {},
            [] {},
            [] {}};
}

HookSlot<MainWindowHooks>& slot() {
    // Built on first use, so even an early call finds the default hooks in place.
    static HookSlot<MainWindowHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

MainWindowHooks mainWindowHooks() { return slot().get(); }

void setMainWindowHooks(MainWindowHooks hooks) { slot().set(std::move(hooks)); }

bool MainWindowLoaded() { return slot().get().loaded(); }

void SetMainCaption(const QString& caption) { slot().get().setCaption(caption); }

QString StatusPanelText(int panel) { return slot().get().statusPanelText(panel); }

void SetStatusPanelText(int panel, const QString& text) { slot().get().setStatusPanelText(panel, text); }

void ArmStartRetry() { slot().get().armStartRetry(); }

void RunJukebox() { slot().get().runJukebox(); }

}  // namespace snv
