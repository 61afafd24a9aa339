#pragma once
// A running copy of a program brought to the front by a copy started after
// it: the copy that runs listens under a name made of the program's name and
// its install folder; a later copy (which stops, as one copy runs per install
// folder) asks it to come to the front. A local socket of this machine, only
// reachable by the same user; nothing else passes over it.

#include <QString>
#include <functional>

namespace snv {

// Listens for the life of the program; `toFront` runs in the event loop at
// each call. False when the name cannot be taken.
bool listenForFrontCalls(const QString& program, std::function<void()> toFront);
// Stops listening (tests).
void stopFrontCalls();
// Asks the running copy to come to the front; true when it took the call.
// Waits at most a second.
bool callToFront(const QString& program);

}  // namespace snv
