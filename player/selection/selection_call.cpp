#include "player/selection/selection_call.h"

#include "player/selection/selection_host.h"
#include "player/state.h"

namespace snv {

namespace {
// The program's engine, on the music database in use.
void programEngine() {
    // Start-up hands the engine the windows' controls; the database follows DB_Path.
    selection::SelectionHost& host = selection::selectionHost();
    host.setDatabase(state().DB_Path);
    host.engine().auto_run();
}

AutoRunHooks programHooks() { return {programEngine}; }

HookSlot<AutoRunHooks>& slot() {
    static HookSlot<AutoRunHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

AutoRunHooks autoRunHooks() { return slot().get(); }

void setAutoRunHooks(AutoRunHooks hooks) { slot().set(std::move(hooks)); }

void setAutoRun(AutoRunFunction engine) { setAutoRunHooks({std::move(engine)}); }

void auto_run() { slot().get().auto_run(); }

void FillSlot() { selection::FillSlot(state(), auto_run); }

}  // namespace snv
