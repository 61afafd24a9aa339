/*
 * Keeps one program-wide set of hooks, which the getter and the setter both reach through the same
 * slot, built around do-nothing defaults.
 */
#include "player/playout/playout_link.h"

namespace snv {

namespace {
// Nothing above the playout: start-up installs the program's windows.
PlayoutLinkHooks programHooks() {
    // Each member gets a callable, because calling an empty std::function throws
    // std::bad_function_call; a hook added to the struct needs its default here too.
    PlayoutLinkHooks h;
    h.requestPage = []() -> Form* { return nullptr; };
    h.pressBreak = [] {};
    h.showBreak = [] {};
    h.setHoldLit = [](bool) {};
    h.setStandby = [](bool) {};
    h.refreshList = [] {};
    h.showNotice = [] {};
    h.hideNotice = [] {};
    h.saveIntakeSettings = [] {};
    h.setSeventhPlayerBox = [](bool) {};
    h.requestNotPlayed = [](const QString&) {};
    return h;
}

HookSlot<PlayoutLinkHooks>& slot() {
    // Built on the first call, so use during another file's static initialisation still finds it
    // constructed.
    static HookSlot<PlayoutLinkHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

// Returned by value: a copy a caller keeps does not follow a later set.
PlayoutLinkHooks playoutLinkHooks() { return slot().get(); }

void setPlayoutLinkHooks(PlayoutLinkHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv
