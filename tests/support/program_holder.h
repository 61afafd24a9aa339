#pragma once
// The main program run in a child process of the test program (a "holder"),
// so that a test can end it with a signal and start it again: the lines it
// says to its parent and its start as the program's main starts it.
#include <QByteArray>
#include <cstdio>

#include "platform/dialogs.h"
#include "platform/end.h"
#include "player/startup/startup.h"

namespace snv::testing {

// One line to the parent on standard output, at once.
inline void sayToParent(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Starts the main program as its own main does: its own end, closed by a
// termination signal, with `dialogs` answering its boxes (nullptr: the real
// boxes).
inline void startHeldProgram(Dialogs* dialogs) {
    setDialogs(dialogs);
    setProgramEnd(nullptr);
    closeProgramOnTerminationSignals();
    Main();
}

}  // namespace snv::testing
