/*
 * Runs work on a second thread while a local event loop keeps the calling thread alive, then joins
 * the thread and passes on any exception. RunAside adds a hold on the timers around the same path,
 * and onUiThread is the way back for the work.
 */
#include "platform/worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/timer.h"

namespace snv {

namespace {
// A count rather than a flag, because an event handled in the loop may start another work inside
// the first.
std::atomic<int> g_worksBeside{0};
}  // namespace

bool workRunningBesideEvents() { return g_worksBeside.load() > 0; }

void RunBesideEvents(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::exception_ptr failure;
    // Counted until the thread has ended (a close from the loop below ends
    // the process without joining it).
    struct Counted {
        Counted() { ++g_worksBeside; }
        ~Counted() { --g_worksBeside; }
    } counted;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            // An exception leaving a std::thread ends the process, so it is carried across; the
            // join below makes it visible here before it is tested.
            failure = std::current_exception();
        }
        // The loop may not run yet: the quit waits in its queue.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure) std::rethrow_exception(failure);
}

void RunAside(const std::function<void()>& work) {
    const std::vector<Timer*> held = Timer::enabledTimers();
    for (Timer* t : held) t->setEnabled(false);
    struct Restore {
        const std::vector<Timer*>& held;
        // A destructor does this so the timers come back even when the work throws.
        ~Restore() {
            for (Timer* t : held) t->setEnabled(true);
        }
    } restore{held};
    RunBesideEvents(work);
}

void onUiThread(std::function<void()> f) {
    QObject* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

}  // namespace snv
