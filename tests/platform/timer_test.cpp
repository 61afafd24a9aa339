/*
 * Checks timer countdowns without waiting: time moves only through advanceMs, and handlers run
 * when a test calls fire. The fixture installs the virtual clock and driver before each test and
 * removes both afterwards.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/timer.h"

namespace snv {

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&vc);
        Timer::useVirtualDriver(true);
    }
    void TearDown() override {
        Timer::useVirtualDriver(false);
        // The clock is a member of the fixture, so the pointer to it must be dropped before the
        // fixture is destroyed.
        setClock(nullptr);
    }
    VirtualClock vc;
};

TEST_F(TimerTest, OffThenOnRestartsCountdownOnThenOnDoesNot) {
    int fired = 0;
    Timer t([&] { ++fired; });
    t.setInterval(300);
    t.setEnabled(true);
    EXPECT_EQ(t.dueAtMs(), 300);
    vc.advanceMs(200);
    t.setEnabled(true);  // already on: countdown unchanged
    EXPECT_EQ(t.dueAtMs(), 300);
    t.setEnabled(false);
    t.setEnabled(true);  // off then on: a new countdown
    // The new countdown began at 200 ms, so it is due at 200 + 300 = 500.
    EXPECT_EQ(t.dueAtMs(), 500);
    t.fire();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, EnabledTimersListsOnlyRunningOnesInCreationOrder) {
    Timer a, b, c;
    a.setInterval(100);
    b.setInterval(0);
    c.setInterval(50);
    a.setEnabled(true);
    b.setEnabled(true);
    c.setEnabled(true);
    auto list = Timer::enabledTimers();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &a);
    // b is enabled, but its interval of 0 keeps it out. a precedes c despite its longer interval.
    EXPECT_EQ(list[1], &c);
}

TEST_F(TimerTest, HandlerMaySwitchItsOwnTimerOff) {
    Timer t;
    t.setInterval(300);
    // This runs while fire is still active, so fire must not switch the timer back on afterwards.
    t.setHandler([&] { t.setEnabled(false); });
    t.setEnabled(true);
    t.fire();
    EXPECT_FALSE(t.Enabled());
}

}  // namespace snv
