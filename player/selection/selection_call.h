#pragma once
// How the main window and the playout engine ask the selection engine for an
// item: the caller puts the slot into Ply_Ld and calls FillSlot. The engine is
// reached through a hook (platform/hooks.h), so tests can fill slots with an
// engine of their own; setting {} restores the program's engine.

#include "platform/hooks.h"
#include "player/selection/fill_slot.h"

namespace snv {

// One call of the engine's auto_run on slot Ply_Ld.
using AutoRunFunction = std::function<void()>;

struct AutoRunHooks {
    AutoRunFunction auto_run;

    auto tie() { return std::tie(auto_run); }
};

// The hooks in use.
AutoRunHooks autoRunHooks();
void setAutoRunHooks(AutoRunHooks hooks);
using AutoRunHooksGuard = ScopedHooks<AutoRunHooks, autoRunHooks, setAutoRunHooks>;

// Sets the engine to call; an empty function restores the program's engine.
void setAutoRun(AutoRunFunction engine);

// Calls the engine once.
void auto_run();

using selection::kSelRetries;

// Fills slot Ply_Ld of the program's state with the installed engine: the
// selection's FillSlot loop (a playlist header is asked for again).
void FillSlot();

}  // namespace snv
