#pragma once
// Ending the program at once (the classic End): no window's unload handler
// runs, timers and players stop with the process.
//
// EndProgram() returns to its caller: in tests the recording double only
// counts the call, and in the program the end takes effect when control is
// back in the event loop. So a caller returns straight after EndProgram() and
// does nothing more; code up the call chain that could go on working checks
// programEnded() first. After the end no message, input or file box is shown.
//
// The real end flushes the standard streams; then, when it is called from a
// handler of the main event loop, it makes that loop return (the program's
// main destroys its windows and returns the exit code); called before the
// event loop runs or from inside a nested loop (a modal box), it ends the
// process at once.

#include <QString>
#include <functional>

namespace snv {

class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void end(int exitCode) = 0;
};

class QtProgramEnd : public ProgramEnd {
public:
    void end(int exitCode) override;
};

// Records the call; ends nothing.
class RecordingProgramEnd : public ProgramEnd {
public:
    void end(int exitCode) override {
        ++calls;
        lastExitCode = exitCode;
    }
    int calls = 0;
    int lastExitCode = -1;
};

// The service in use (the real one unless a test installed another).
ProgramEnd& programEnd();
// Installs a service; nullptr restores the real one and clears programEnded().
// The caller keeps ownership.
void setProgramEnd(ProgramEnd* e);

void EndProgram(int exitCode = 0);
// True once EndProgram() has been called.
bool programEnded();

// SIGTERM and SIGINT close the program as its own close does. The signal
// handler only notes the signal (through a pipe); the event loop then stops
// every encoder (stopAllEncoders, so no recording is cut short and no stream
// server or password folder stays behind), runs `close` (the program's own
// close; none: EndProgram()) and ends the program with EndProgram() unless
// close did. A signal while closing is ignored. Called again, it replaces
// `close`. Needs the application object.
//
// From the signal on no box is shown (MsgBox and the others log what they
// would have asked and answer as a box closed without a choice), and the
// process ends within kSignalEndSeconds whatever the close is waiting for.
void closeOnTerminationSignals(std::function<void()> close);

// A working file the program removes when it ends while the object lives:
// by the real EndProgram() (also from inside a nested loop, where the
// process ends at once) and by the backstop that ends a close taking longer
// than kSignalEndSeconds. For files a pass writes that are worth nothing
// once the process is gone; a kill, which nothing catches, leaves them to
// the sweep of the next start. Made and destroyed on any thread; holds up
// to kEndRemovals files at a time (more are left to the sweep).
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(const QString& path);
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    // False when every place was taken.
    bool held() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};
constexpr int kEndRemovals = 8;

// True once a termination signal began closing the program.
bool closingOnSignal();
// What the close after a signal may take before the process is ended.
constexpr unsigned kSignalEndSeconds = 6;

}  // namespace snv
