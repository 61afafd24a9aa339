#pragma once
// How the main window and the playout engine ask the selection engine for an
// item: the caller puts the slot into Ply_Ld and calls FillSlot. The engine is
// reached through one replaceable function, so tests can fill slots with an
// engine of their own.

#include <functional>

namespace snv {

// One call of the engine's auto_run on slot Ply_Ld.
using AutoRunFunction = std::function<void()>;

// Installs the engine to call; an empty function restores the program's engine.
void setAutoRun(AutoRunFunction engine);

// Calls the engine once.
void auto_run();

// How many times a slot is asked for again after the engine picked a playlist
// header (which fills no slot and sets Sel_Retry).
constexpr int kSelRetries = 3;

// Fills slot Ply_Ld: calls the engine, and while it answers Sel_Retry 1 (a
// playlist was queued and the slot left as it was) clears Sel_Retry and asks
// again for the same slot, at most kSelRetries more times. Sel_Retry is 0
// afterwards; the slot may still be empty when the engine found nothing.
void FillSlot();

}  // namespace snv
