/*
 * Checks in which order simulated players, queued events and timers run when virtual time moves,
 * without real waiting. The fixture's scheduler drives the clock; handlers append to a shared
 * trace, and tests compare that trace with the expected order. Tests first settle and clear the
 * trace where start-up events would blur the result, then run for a set time. The last two tests
 * work without a scheduler, through the Qt event loop and a bare virtual clock.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include "platform/busy_wait.h"
#include "platform/clock.h"
#include "platform/event_queue.h"
#include "platform/media_sim.h"
#include "platform/scheduler.h"
#include "platform/timer.h"

namespace snv {

class SchedulerTest : public ::testing::Test {
protected:
    // The catalogue is static and outlives each test, so it is emptied both before and after.
    void SetUp() override {
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::catalogue().add("a.mp3", SimMediaItem{200.0, 0, 0, false, {}, {}});
    }
    void TearDown() override { SimMediaPlayer::catalogue().clear(); }

    // A player opened (latency 0) and playing from 0 with its range ending at endSeconds.
    void startPlaying(SimMediaPlayer& p, double endSeconds) {
        p.Open("a.mp3");
        p.setSelectionEnd(endSeconds);
        p.play();
        // Notes old and new state: "P1 2>0" is P1 going from playing to stopped. The handler keeps
        // a reference to p.
        p.setPlayStateChangeHandler(
            [this, &p](int o, int n) { trace << QStringLiteral("%1 %2>%3").arg(p.name()).arg(o).arg(n); });
    }

    // P1 reaches its end at the moment two timers of 1 s are due; T1 notes
    // P1's state and pauses P2. The trace holds what ran at that moment.
    void playerEndsUnderTwoTimers() {
        SimMediaPlayer p1("P1");
        SimMediaPlayer p2("P2");
        startPlaying(p1, 1.0);
        startPlaying(p2, 100.0);
        Timer t1([&] {
            trace << QStringLiteral("T1 sees P1 %1").arg(p1.PlayState());
            p2.pause();
        });
        Timer t2([&] { trace << "T2"; });
        t1.setInterval(1000);
        t2.setInterval(1000);
        t1.setEnabled(true);
        t2.setEnabled(true);
        // Delivers what starting the players queued, so the trace holds only the second that
        // follows.
        sched.settle();
        trace.clear();
        sched.runFor(1000);
    }

    // Must stay above sched, which is built from it: members are built in this order and destroyed
    // in reverse.
    VirtualClock vc;
    VirtualScheduler sched{vc};
    QStringList trace;
};

TEST_F(SchedulerTest, EventsRunOnlyWhenTheSchedulerDeliversThemOldestFirst) {
    int src = 0;
    EventQueue::post(&src, [&] {
        trace << "A";
        // Posted during delivery, so it goes behind B, yet the same settle() still delivers it.
        EventQueue::post(&src, [&] { trace << "C (raised by A)"; });
    });
    EventQueue::post(&src, [&] { trace << "B"; });
    EXPECT_TRUE(trace.isEmpty());
    EXPECT_EQ(EventQueue::pending(), 2u);
    sched.settle();
    EXPECT_EQ(trace, (QStringList{"A", "B", "C (raised by A)"}));
    EXPECT_EQ(EventQueue::pending(), 0u);
}

TEST_F(SchedulerTest, AtOneMomentPlayerChangesThenEventsThenEachTimerWithTheEventsItCaused) {
    playerEndsUnderTwoTimers();
    // The pause made by T1 reports "P2 2>1" before T2 fires, although both timers were due at 1000
    // ms.
    EXPECT_EQ(trace, (QStringList{"P1 2>0", "T1 sees P1 0", "P2 2>1", "T2"}));
}

TEST_F(SchedulerTest, TimersFirstOrderFiresEveryDueTimerBeforeThePlayersEvents) {
    sched.setOrder(VirtualScheduler::Order::TimersFirst);
    playerEndsUnderTwoTimers();
    // P1 has stopped when T1 runs, and its event waits until both timers have fired.
    EXPECT_EQ(trace, (QStringList{"T1 sees P1 0", "T2", "P1 2>0", "P2 2>1"}));
}

TEST_F(SchedulerTest, BusyWaitMovesTimeAndPlayersButFiresNoTimerAndDeliversNoEvent) {
    SimMediaPlayer p("P1");
    startPlaying(p, 1.5);
    sched.settle();
    trace.clear();

    int ticks = 0;
    long long tickAt = -1;
    Timer tick([&] {
        ++ticks;
        tickAt = sched.nowMs();
    });
    tick.setInterval(300);
    tick.setEnabled(true);

    int waitedStateAfter = -1;
    QStringList traceAfterWait;
    Timer waiter;
    waiter.setInterval(100);
    waiter.setHandler([&] {
        // Switched off first so that the waiter runs only once.
        waiter.setEnabled(false);
        // Runs from 100 to 2100 ms, past the player's end at 1500 and many due times of tick.
        busyWait(2.0);
        waitedStateAfter = p.PlayState();
        traceAfterWait = trace;
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(sched.nowMs(), 2100);
    });
    waiter.setEnabled(true);

    sched.runFor(2100);
    EXPECT_EQ(waitedStateAfter, media::kStopped) << "the player ended during the wait";
    EXPECT_TRUE(traceAfterWait.isEmpty()) << "its event waited for the handler to return";
    EXPECT_EQ(trace, (QStringList{"P1 2>0"}));
    EXPECT_EQ(ticks, 1) << "a timer due during the wait fires once, late";
    EXPECT_EQ(tickAt, 2100);
    // The next due time counts from the late firing, 2100 + 300, so the missed ticks are not made
    // up.
    EXPECT_EQ(tick.dueAtMs(), 2400);
}

TEST_F(SchedulerTest, OverdueTimersFireEarliestDueFirst) {
    Timer late([&] { trace << "due 300"; });
    late.setInterval(300);
    late.setEnabled(true);
    Timer waiter;
    Timer early([&] { trace << "due 250"; });
    waiter.setHandler([&] {
        waiter.setEnabled(false);
        early.setInterval(100);
        early.setEnabled(true);  // due at 250
        // Ends at 1150 with both timers overdue. The one due at 250 goes first, though it was
        // enabled after the one due at 300.
        busyWait(1.0);
    });
    waiter.setInterval(150);
    waiter.setEnabled(true);
    sched.runFor(1150);
    EXPECT_EQ(trace, (QStringList{"due 250", "due 300"}));
}

TEST_F(SchedulerTest, RunUntilStopsWhenTheConditionHoldsOrTheLimitPasses) {
    SimMediaPlayer p("P1");
    startPlaying(p, 3.0);
    EXPECT_TRUE(sched.runUntil([&] { return p.PlayState() == media::kStopped; }, 10000));
    EXPECT_EQ(sched.nowMs(), 3000);
    // The limit counts from the current time: 3000 + 500 gives 3500.
    EXPECT_FALSE(sched.runUntil([] { return false; }, 500));
    EXPECT_EQ(sched.nowMs(), 3500);
}

TEST_F(SchedulerTest, HandlerMayNotRunTheSchedulerItself) {
    int src = 0;
    EventQueue::post(&src, [&] { sched.settle(); });
    // The exception from the inner settle() passes out through the event and the outer call.
    EXPECT_THROW(sched.settle(), std::logic_error);
    // Would throw again if the failed event were still queued.
    sched.settle();  // usable again afterwards
}

TEST(EventQueueQt, WithoutSchedulerEventsComeThroughTheQtEventLoop) {
    ASSERT_FALSE(EventQueue::manualDelivery());
    QStringList trace;
    int kept = 0;
    int gone = 0;
    EventQueue::post(&kept, [&] { trace << "first"; });
    EventQueue::post(&gone, [&] { trace << "of a source that went away"; });
    EventQueue::post(&kept, [&] { trace << "second"; });
    // Drops queued events by source address; those of kept stay in order.
    EventQueue::discard(&gone);
    trace << "after posting";
    QCoreApplication::processEvents();
    EXPECT_EQ(trace, (QStringList{"after posting", "first", "second"}));
}

TEST(BusyWait, WithAVirtualClockAndNoSchedulerMovesTheClock) {
    VirtualClock vc;
    setClock(&vc);
    busyWait(1.5);
    EXPECT_EQ(vc.monotonicMs(), 1500);
    // vc ends with this test, so the clock must not keep pointing to it.
    setClock(nullptr);
}

}  // namespace snv
