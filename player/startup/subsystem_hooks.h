#pragma once
// The calls that go up the order of the player's subsystems: a lower
// subsystem reaches a window above it through a hooks struct of its own
// (library/library_link.h, schedule/main_window_calls.h,
// schedule/schedule_link.h, playout/playout_link.h), and start-up installs
// the program's windows in them. Main does it first; the tests' entry does
// it too, so that tests reach the windows as the program does.

namespace snv {

// Installs the program's windows in every subsystem's upward hooks.
void installSubsystemHooks();

}  // namespace snv
