// Work run aside: on a thread of its own while the calling thread goes on
// delivering events, with the program's timers held until it is done.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/worker.h"
#include "platform/clock.h"
#include "platform/timer.h"

namespace snv {
namespace {

class AsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&vc);
        Timer::useVirtualDriver(true);
    }
    void TearDown() override {
        Timer::useVirtualDriver(false);
        setClock(nullptr);
    }
    VirtualClock vc;
};

TEST_F(AsideTest, WorkRunsOnItsOwnThreadWhileEventsAreDeliveredAndTimersAreHeld) {
    Timer clockTimer;
    clockTimer.setInterval(1000);
    clockTimer.setEnabled(true);

    // An event posted before: delivered while the work runs, which waits for it.
    std::mutex m;
    std::condition_variable cv;
    bool delivered = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            std::lock_guard<std::mutex> lock(m);
            delivered = true;
            cv.notify_all();
        },
        Qt::QueuedConnection);

    bool otherThread = false, sawEvent = false, timerHeld = false;
    RunAside([&] {
        otherThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        timerHeld = !clockTimer.Enabled();
        std::unique_lock<std::mutex> lock(m);
        // Bounded only so that a failure ends the test instead of hanging it.
        sawEvent = cv.wait_for(lock, std::chrono::seconds(10), [&] { return delivered; });
    });

    EXPECT_TRUE(otherThread);
    EXPECT_TRUE(sawEvent);
    EXPECT_TRUE(timerHeld);
    EXPECT_TRUE(clockTimer.Enabled());
}

}  // namespace
}  // namespace snv
