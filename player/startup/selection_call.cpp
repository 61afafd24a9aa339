#include "player/startup/selection_call.h"

#include "player/selection/selection_host.h"
#include "player/state.h"

namespace snv {

namespace {
AutoRunFunction& installed() {
    static AutoRunFunction f;
    return f;
}

// The program's engine, on the music database in use.
void programEngine() {
    // Start-up hands the engine the windows' controls; the database follows DB_Path.
    selection::SelectionHost& host = selection::selectionHost();
    host.setDatabase(state().DB_Path);
    host.engine().auto_run();
}
}  // namespace

void setAutoRun(AutoRunFunction engine) { installed() = std::move(engine); }

void auto_run() {
    if (installed()) {
        installed()();
    } else {
        programEngine();
    }
}

void FillSlot() { selection::FillSlot(state(), auto_run); }

}  // namespace snv
