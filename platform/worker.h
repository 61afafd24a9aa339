#pragma once
// Long work kept off the user-interface thread: the work runs on a thread of
// its own while the calling thread keeps delivering its events (timers,
// players' events, repaints, sockets), so the players and the playout tick
// go on. The operator's input waits until the work ends, so nothing starts
// a second pass or closes the window under it.
//
// The work must not touch windows, controls or anything else of the
// user-interface thread; what it shows goes through `onUiThread`. A
// database it writes is a connection of its own (opened on the
// user-interface thread and used by the work alone until it ends).

#include <functional>

namespace snv {

// Runs work on a worker thread and returns when it has ended; the events of
// the calling thread run meanwhile (user input excluded).
void RunBesideEvents(const std::function<void()>& work);

// Called from the work: runs f on the user-interface thread at its next
// turn of events (never waits for it).
void onUiThread(std::function<void()> f);

}  // namespace snv
