#pragma once
// The request page tick's nightly window: when the nightly job (the web list
// and the automatic chart playlists) is due and when it runs. Plain rules on
// the program's state; the page's TimerMar_Timer applies them.
//
// - Between 00:01:00 and 00:30:00 (both excluded) a job done today becomes
//   due again; outside that window the first tick after start-up makes it due.
// - Remote use, and the tick that starts the jukebox by itself, never run it.
// - It runs after 00:30:00 while it is due and the music database holds no
//   open request (a rebuild removes every open request).

#include <functional>

namespace snv {
struct Snv1State;
}

namespace snv::requests {

// Updates Daily_Job and First_Run for a tick at the given time of day and
// tells whether the nightly job runs now. openRequests is asked only when
// everything else says it runs; it answers true when the database holds an
// open request (or cannot tell).
bool nightlyDue(Snv1State& st, double timeOfDay, const std::function<bool()>& openRequests);

}  // namespace snv::requests
