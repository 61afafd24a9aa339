/*
 * Runs the given work on a new thread while a local event loop turns in the caller, then switches
 * back on exactly the timers it had held.
 */
#include "platform/aside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <vector>

#include "platform/timer.h"

namespace snv {

void RunAside(const std::function<void()>& work) {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    const std::vector<Timer*> held = Timer::enabledTimers();
    for (Timer* t : held) t->setEnabled(false);
    QEventLoop loop;
    std::atomic<bool> done{false};
    QThread* thread = QThread::create([&] { work(); });
    // The lambda is queued to the calling thread, so work that ends before exec starts still stops
    // the loop.
    QObject::connect(thread, &QThread::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    thread->start();
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    for (Timer* t : held) t->setEnabled(true);
}

}  // namespace snv
