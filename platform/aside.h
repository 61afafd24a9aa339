#pragma once
// Long work on the program's files that must not hold the windows: it runs
// on a thread of its own while the calling (user-interface) thread keeps
// the windows painting. Meanwhile nothing else of the program runs: the
// program's timers are held (each enabled timer is switched off and on
// again afterwards, which starts its countdown anew) and user input waits,
// so nothing touches the files the work is busy with. Without a Qt
// application the work runs on the calling thread.
//
// The work must not use windows or boxes; what it logs goes through the
// usual logging.

#include <functional>

namespace snv {

void RunAside(const std::function<void()>& work);

}  // namespace snv
