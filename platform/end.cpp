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

#include "platform/encoder.h"
#include "platform/errors.h"

namespace snv {

namespace {
QtProgramEnd g_real;
ProgramEnd* g_end = &g_real;
bool g_ended = false;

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
    removeWorkingFiles();
    std::fflush(nullptr);
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() == 1) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::_Exit(exitCode);
}

ProgramEnd& programEnd() { return *g_end; }

void setProgramEnd(ProgramEnd* e) {
    g_end = e ? e : &g_real;
    g_ended = false;
}

void EndProgram(int exitCode) {
    g_ended = true;
    programEnd().end(exitCode);
}

bool programEnded() { return g_ended; }

namespace {

int g_signalPipe[2] = {-1, -1};
std::function<void()> g_close;
bool g_closing = false;

// The backstop: the working files go, then the signal's default action
// ends the process as before.
extern "C" void endAfterTheClose(int number) {
    removeWorkingFiles();
    ::signal(number, SIG_DFL);
    ::raise(number);
}

extern "C" void noteTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void closeOnSignal() {
    char bytes[16];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (g_closing || programEnded()) return;
    g_closing = true;
    // Whatever the close waits for (a drive, a lock, a nested loop), the
    // process ends: SIGALRM's default action ends it, once the working files
    // are gone.
    ::signal(SIGALRM, endAfterTheClose);
    ::alarm(kSignalEndSeconds);
    Notice("End", QStringLiteral("a termination signal closes the program"));
    Skip("End: encoders", [] { stopAllEncoders(); });
    if (g_close) Skip("End: close", [] { g_close(); });
    if (!programEnded()) EndProgram();
}

}  // namespace

bool closingOnSignal() { return g_closing; }

void closeOnTerminationSignals(std::function<void()> close) {
    g_close = std::move(close);
    g_closing = false;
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
}

}  // namespace snv
