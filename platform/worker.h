#pragma once
// Long work kept off the user-interface thread: the work runs on a thread of
// its own while the calling thread keeps delivering its events (timers,
// players' events, repaints, sockets). The operator's input waits until the
// work ends, so nothing starts a second pass or closes the window under it.
// Without a Qt application, or off its thread, the work runs on the calling
// thread.
//
// The work must not touch windows, controls, boxes or anything else of the
// user-interface thread; what it shows goes through `onUiThread`, what it
// logs through the usual logging. A database it writes is a connection of
// its own (opened on the user-interface thread and used by the work alone
// until it ends).

#include <functional>

namespace snv {

// Runs work on a worker thread and returns when it has ended; the events of
// the calling thread run meanwhile (user input excluded). An exception the
// work throws is thrown again here.
void RunBesideEvents(const std::function<void()>& work);

// The same for work on the program's files that nothing else may touch
// meanwhile: the program's timers are held too (each enabled timer is
// switched off and on again afterwards, which starts its countdown anew),
// while the windows go on painting.
void RunAside(const std::function<void()>& work);

// Whether a work given to RunBesideEvents runs now (on any thread): a
// database connection may then be in use off the user-interface thread.
bool workRunningBesideEvents();

// Called from the work: runs f on the user-interface thread at its next
// turn of events (never waits for it).
void onUiThread(std::function<void()> f);

}  // namespace snv
