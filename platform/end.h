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
// process at once, its databases closed first (closeOnTerminationSignals).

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
// Installs a service; nullptr restores the real one. Clears programEnded()
// and a close under way (closingUnattended()).
// The caller keeps ownership.
void setProgramEnd(ProgramEnd* e);

void EndProgram(int exitCode = 0);
// True once EndProgram() has been called.
bool programEnded();

// The program's one way out. `close` is the program's own close (its File >
// Exit: the editors' standing edits stored, its settings saved, the program
// ended); none: EndProgram(). Besides the operator's ways, which call it
// themselves (and log why with noteProgramEnd), every other end passes
// through it:
//  - SIGTERM, SIGINT and SIGHUP (the terminal or session that started the
//    program closed; left alone when the program was started with SIGHUP
//    ignored, as nohup does). The signal handler notes the signal (through a
//    pipe) and arms the backstop; the event loop then runs the close.
//  - an end the program decides itself (exitUnattended).
//  - the display server going away: the toolkit says its connection broke and
//    ends the process; the close runs first, as the process ends, and the
//    process ends with status 1 once it returns.
// Each of these logs why the program closes, stops every encoder
// (stopAllEncoders, so no recording is cut short and no stream server or
// password folder stays behind), runs `close` and ends the program with
// EndProgram() unless close did. A second one while closing is ignored.
// Called again, it replaces `close`. Needs the application object.
//
// From then on no box is shown (closingUnattended: MsgBox and the others log
// what they would have asked and answer as a box closed without a choice).
// Limits, with the real program end:
//  - a signal ends the process within kSignalEndSeconds whatever the
//    window's thread is doing: the backstop is armed in the signal handler
//    itself, so it holds also while that thread is held in a call that does
//    not return (a transfer's wait, a hung share, a player) and the close
//    cannot run at all. When it runs out before the close has stored what
//    it can, the working files go (RemovedAtEnd) and SIGALRM's default
//    action ends the process: what the editors held then is lost, as at a
//    kill. exitUnattended and the display gone have the same limit.
//  - once the close has stored what it can, the backstop gives way to the
//    teardown's own limit (kTeardownSeconds): the teardown (players, their
//    media engine, windows) is never cut by SIGALRM; one that outlasts its
//    limit is cut short with status 0, the working files removed. A signal
//    that comes in the teardown of the operator's own close sets the same
//    limit.
//  - a second termination signal ends the process at once, whatever the
//    first one's close is doing: the working files go and the signal's
//    default action ends it.
// A close from inside a nested loop (a box open, a work beside the events)
// or after the display went away ends the process without its teardown: the
// program's databases are closed first (their logs copied back, no -wal or
// -shm file left), unless a work beside the events may be using one.
void closeOnTerminationSignals(std::function<void()> close);

// An end the program decides itself with nobody at it (a restart break):
// `why` is logged and the program closes as after a signal (nothing asked,
// the encoders stopped, the close given above run, else EndProgram()). The
// time limit holds only with the real program end, not with a test's.
void exitUnattended(const QString& why);

// A working file the program removes when it ends while the object lives:
// by the real EndProgram() (also from inside a nested loop, where the
// process ends at once), by the backstop that ends a close taking longer
// than kSignalEndSeconds, by the end of a teardown that outlasts
// kTeardownSeconds, by a second termination signal and at the end after the
// display server went away. For files a pass writes that are worth nothing
// once the process is gone; a kill, which nothing catches, leaves them to the
// sweep of the next start. Made and destroyed on any thread; holds up to
// kEndRemovals files at a time (more are left to the sweep).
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
// True once the program closes with nobody to answer: a termination signal,
// exitUnattended or the display server gone.
bool closingUnattended();
// What the close after a signal may take before the process is ended.
constexpr unsigned kSignalEndSeconds = 6;
// What the teardown after a close that stored what it could may take before
// it is cut short (status 0).
constexpr unsigned kTeardownSeconds = 15;

// Logs why the program closes ("End: <why>: the program closes"), for the
// operator's ways out, once the close goes ahead; nothing while a close with
// nobody at it runs, which said why itself.
void noteProgramEnd(const QString& why);

}  // namespace snv
