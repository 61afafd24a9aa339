#include "platform/end.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <limits.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/database.h"
#include "platform/encoder.h"
#include "platform/errors.h"
#include "platform/worker.h"

namespace snv {

namespace {
QtProgramEnd g_real;
ProgramEnd* g_end = &g_real;
// Read by the backstop's signal handler: the close has stored what it can.
std::atomic<bool> g_ended{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "read and written in signal handlers");

// The files RemovedAtEnd holds, read by the end and by the backstop's
// signal handler: fixed places with their state in an atomic, so the
// handler reads them without a lock or an allocation.
enum : int { kFree, kFilling, kSet };
struct EndRemoval {
    std::atomic<int> state{kFree};
    char path[PATH_MAX]{};
};
std::array<EndRemoval, kEndRemovals> g_removals;

// Only calls the async-signal-safe unlink().
void removeWorkingFiles() {
    for (EndRemoval& r : g_removals)
        if (r.state.load(std::memory_order_acquire) == kSet) ::unlink(r.path);
}

// The end of a process that skips its teardown: the working files go and
// every database is closed, so the last connection to a file copies its log
// back and no -wal or -shm file stays. A work beside the events may be using
// a connection of its own: then they stay open, and the next open of the
// file takes the log up as after a kill.
[[noreturn]] void endWithoutTeardown(int exitCode) {
    removeWorkingFiles();
    if (!workRunningBesideEvents()) CloseAllConnections();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace

RemovedAtEnd::RemovedAtEnd(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= PATH_MAX) return;
    for (int i = 0; i < kEndRemovals; ++i) {
        EndRemoval& r = g_removals[static_cast<size_t>(i)];
        int expected = kFree;
        if (!r.state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
        std::memcpy(r.path, name.constData(), static_cast<size_t>(name.size()) + 1);
        r.state.store(kSet, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovedAtEnd::~RemovedAtEnd() {
    if (slot_ >= 0) g_removals[static_cast<size_t>(slot_)].state.store(kFree, std::memory_order_release);
}

void QtProgramEnd::end(int exitCode) {
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() == 1) {
        removeWorkingFiles();
        std::fflush(nullptr);
        QCoreApplication::exit(exitCode);
        return;
    }
    endWithoutTeardown(exitCode);
}

ProgramEnd& programEnd() { return *g_end; }

namespace {

int g_signalPipe[2] = {-1, -1};
std::function<void()> g_close;
// A close with nobody at it began (a signal, exitUnattended, the display gone).
bool g_closing = false;
bool g_onSignal = false;
// The first termination signal taken (0: none yet); a second one ends the
// process at once.
std::atomic<int> g_firstSignal{0};
// The display server's connection broke: the close runs as the process ends.
std::atomic<bool> g_displayLost{false};
QtMessageHandler g_previousHandler = nullptr;

}  // namespace

void setProgramEnd(ProgramEnd* e) {
    g_end = e ? e : &g_real;
    g_ended.store(false);
    g_closing = false;
    g_onSignal = false;
}

void EndProgram(int exitCode) {
    g_ended.store(true);
    programEnd().end(exitCode);
}

bool programEnded() { return g_ended.load(); }

namespace {

// The backstop. Before the close has stored what it can: the working files
// go, then SIGALRM's default action ends the process. After it (the teardown
// outlasted its own limit): the working files go and the process ends with
// status 0, since nothing is lost. Async-signal-safe throughout.
extern "C" void endAfterTheClose(int number) {
    removeWorkingFiles();
    if (g_ended.load()) ::_exit(0);
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// Arms the backstop to run out in `seconds`, or sooner when it already
// runs out sooner. Async-signal-safe.
void armBackstop(unsigned seconds) {
    struct sigaction action {};
    action.sa_handler = endAfterTheClose;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    const unsigned left = ::alarm(seconds);
    if (left != 0 && left < seconds) ::alarm(left);
}

extern "C" void noteTerminationSignal(int number) {
    const int saved = errno;
    int none = 0;
    if (!g_firstSignal.compare_exchange_strong(none, number)) {
        // A second signal: the close of the first is not waited for. The
        // signal raised again is held until this handler returns, then its
        // default action ends the process.
        removeWorkingFiles();
        ::signal(number, SIG_DFL);
        ::raise(number);
        errno = saved;
        return;
    }
    // The terminal or the pipe the log goes to may have gone with the
    // session: a write there fails instead of ending the process before its
    // close has run.
    ::signal(SIGPIPE, SIG_IGN);
    // Armed here, not when the event loop reads the note: the window's thread
    // may never come back to its loop.
    armBackstop(g_ended.load() ? kTeardownSeconds : kSignalEndSeconds);
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

QString signalReason(int number) {
    switch (number) {
    case SIGHUP: return QStringLiteral("the terminal or session that started the program closed (SIGHUP)");
    case SIGINT: return QStringLiteral("an interrupt (SIGINT)");
    default: return QStringLiteral("a termination signal (SIGTERM)");
    }
}

// The close with nobody at it. `limited`: whatever the close waits for (a
// drive, a lock, a nested loop), the process ends: SIGALRM's default action
// ends it once the working files are gone. Once the close has stored what it
// can, the teardown has a limit of its own (a signal armed the backstop
// already).
void closeUnattended(const QString& why, bool limited) {
    g_closing = true;
    if (limited) armBackstop(kSignalEndSeconds);
    Notice("End", why + QStringLiteral(": the program closes"));
    Skip("End: encoders", [] { stopAllEncoders(); });
    if (g_close) Skip("End: close", [] { g_close(); });
    if (!programEnded()) EndProgram();
    if (limited) {
        ::alarm(0);
        armBackstop(kTeardownSeconds);
    }
}

void closeOnSignal() {
    char bytes[16];
    int first = 0;
    for (ssize_t n; (n = ::read(g_signalPipe[0], bytes, sizeof bytes)) > 0;)
        if (first == 0) first = bytes[0];
    if (g_closing || programEnded()) return;
    g_onSignal = true;
    closeUnattended(signalReason(first), true);
}

// Runs as the toolkit ends the process after its display connection broke
// (registered with atexit then, so it runs first, with every window and the
// program's state still there): what can be stored is, and the process ends
// here, without the teardown of a program whose display is gone.
extern "C" void closeAfterDisplayLost() {
    if (!g_displayLost.load() || g_closing || programEnded()) return;
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    closeUnattended(QStringLiteral("the display server went away"), true);
    endWithoutTeardown(1);
}

// The toolkit's words when the connection to the display server broke; it
// ends the process right after them (exit, or abort for a fatal one).
bool displayConnectionBroke(const QMessageLogContext& context, const QString& message) {
    const bool toolkit = !context.category || std::strcmp(context.category, "default") == 0 ||
                         std::strncmp(context.category, "qt.", 3) == 0;
    return toolkit && message.startsWith(QLatin1String("The ")) && message.contains(QLatin1String(" connection broke"));
}

void watchDisplayMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousHandler) g_previousHandler(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg || !displayConnectionBroke(context, message)) return;
    if (g_displayLost.exchange(true)) return;
    if (type == QtFatalMsg) {
        // Nothing runs after a fatal message's handler: the close runs here.
        closeAfterDisplayLost();
        return;
    }
    std::atexit(closeAfterDisplayLost);
}

}  // namespace

bool closingOnSignal() { return g_onSignal; }

void noteProgramEnd(const QString& why) {
    if (!closingUnattended()) Notice("End", why + QStringLiteral(": the program closes"));
}

bool closingUnattended() { return g_closing || g_displayLost.load(); }

void exitUnattended(const QString& why) {
    if (g_closing || programEnded()) return;
    closeUnattended(why, &programEnd() == &g_real);
}

void closeOnTerminationSignals(std::function<void()> close) {
    g_close = std::move(close);
    g_closing = false;
    g_onSignal = false;
    g_firstSignal.store(0);
    if (g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Notice("End", QStringLiteral("termination signals cannot be watched: no pipe"));
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { closeOnSignal(); });
    struct sigaction action {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A program started with SIGHUP ignored (nohup) is meant to outlive its terminal.
    struct sigaction hangup {};
    if (::sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
    g_previousHandler = qInstallMessageHandler(watchDisplayMessages);
}

}  // namespace snv
