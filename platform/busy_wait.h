#pragma once
// The program's anti-skip wait: it holds the user-interface thread for the
// given time and runs nothing meanwhile (no timers, no player events, no
// repaint), while the players go on playing in their own threads.
//
// In the program it waits on the system's monotonic clock. Under the virtual
// scheduler it moves virtual time instead: simulated players move on and may
// reach their ends (their events wait in the queue), but no timer fires and
// no event is delivered. With a virtual clock installed and no scheduler, the
// virtual clock is simply moved forward.

#include <functional>

namespace snv {

void busyWait(double seconds);

// Installed by the virtual scheduler: moves time by the given milliseconds.
// An empty function removes it.
void setBusyWaitDriver(std::function<void(long long ms)> driver);

}  // namespace snv
