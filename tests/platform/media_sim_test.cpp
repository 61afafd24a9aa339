/*
 * Tests the simulated player in virtual time. Tests put items in a catalogue shared by all
 * players, open one and move the clock; the player then works out its state and position from the
 * time that has passed, and its events are delivered when the scheduler runs. Catalogue and call
 * log are static, so the fixture clears them before each test. The last two tests run without the
 * scheduler: one moves the player by Qt timers, the other checks which kind of player
 * CreateMediaPlayer makes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/event_queue.h"
#include "platform/media_sim.h"
#include "platform/scheduler.h"

namespace snv {

namespace {

// A simulated player with its events recorded as (virtual ms, text).
struct Watched {
    // The handlers keep this, so a Watched must stay where it was built. Each event is stamped
    // with the clock's time at delivery, which lets a test check the moment as well as the order.
    explicit Watched(const QString& name) : p(name) {
        p.setPlayStateChangeHandler([this](int o, int n) {
            seen.push_back({clock().monotonicMs(), QStringLiteral("state %1>%2").arg(o).arg(n)});
        });
        p.setOpenStateChangeHandler([this](int o, int n) {
            seen.push_back({clock().monotonicMs(), QStringLiteral("open %1>%2").arg(o).arg(n)});
        });
        p.setErrorHandler([this] { seen.push_back({clock().monotonicMs(), QStringLiteral("error")}); });
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& s : seen) out << s.second;
        return out;
    }
    SimMediaPlayer p;
    std::vector<std::pair<long long, QString>> seen;
};

}  // namespace

// Gives each test its own virtual clock starting at 0 and a known catalogue, so times in the tests
// can be exact.
class SimMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::clearCallLog();
        // The values are the length in seconds, the ms to open, the further ms until the length is
        // known, whether opening fails, the error text and the video size. Thus slow.mp3 opens at
        // 100 ms and knows its 60 s at 500 ms.
        SimMediaPlayer::catalogue().add("a.mp3", SimMediaItem{200.0, 100, 0, false, {}, {}});
        SimMediaPlayer::catalogue().add("slow.mp3", SimMediaItem{60.0, 100, 400, false, {}, {}});
        SimMediaPlayer::catalogue().add("bad.mp3", SimMediaItem{60.0, 30, 0, true, "Bad header", {}});
        // A length of 0 stands for a stream without an end.
        SimMediaPlayer::catalogue().add("http://radio/live", SimMediaItem{0.0, 200, 0, false, {}, {}});
    }
    void TearDown() override { SimMediaPlayer::catalogue().clear(); }

    // Opens an item and runs until it is ready.
    void openReady(SimMediaPlayer& p, const QString& file) {
        p.Open(file);
        // The wait relies on Open leaving the complete state at once; otherwise a second item on
        // the same player would seem ready immediately. A failed assertion here returns from this
        // helper only, and the calling test goes on.
        ASSERT_TRUE(sched.runUntil([&] { return p.ReadyState() == media::kReadyComplete; }, 5000));
    }

    // Must be declared before the scheduler, which is built on it and is destroyed first.
    VirtualClock vc;
    VirtualScheduler sched{vc};
};

TEST_F(SimMediaTest, OpensAfterItsLatencyWithEventsDeliveredOnlyByTheScheduler) {
    Watched w("P1");
    w.p.Open("slow.mp3");
    EXPECT_TRUE(w.seen.empty()) << "no event from inside the call";
    EXPECT_EQ(w.p.PlayState(), media::kClosed);
    EXPECT_EQ(w.p.ReadyState(), media::kReadyLoading);
    // One ms short of the item's 100 ms latency, so it must still read closed. This run also
    // delivers the "open 0>5" event expected below.
    sched.runFor(99);
    EXPECT_EQ(w.p.PlayState(), media::kClosed);

    // At 100 ms the item can be used but its length is not known yet.
    vc.advanceMs(1);
    EXPECT_EQ(w.p.PlayState(), media::kStopped);
    EXPECT_EQ(w.p.ReadyState(), media::kReadyInteractive);
    EXPECT_EQ(w.p.Duration(), 0.0);
    EXPECT_EQ(w.texts(), QStringList{"open 0>5"}) << "the state change waits for the scheduler";

    sched.runFor(400);
    EXPECT_EQ(w.p.ReadyState(), media::kReadyComplete);
    EXPECT_EQ(w.p.Duration(), 60.0);
    EXPECT_EQ(w.p.SelectionStart(), 0.0);
    EXPECT_EQ(w.p.SelectionEnd(), 60.0);
    EXPECT_EQ(w.texts(), (QStringList{"open 0>5", "state 6>0", "open 5>6"}));
}

TEST_F(SimMediaTest, MissingOrBrokenItemRaisesErrorAndStaysClosed) {
    Watched missing("P1");
    Watched broken("P2");
    missing.p.Open("nowhere.mp3");
    broken.p.Open("bad.mp3");
    sched.runFor(1000);
    // Both failures give the same events, though one item is not in the catalogue and the other is
    // marked as failing. They differ in the error text: a built one naming the file, or the item's
    // own.
    for (Watched* w : {&missing, &broken}) {
        EXPECT_EQ(w->p.PlayState(), media::kClosed);
        EXPECT_EQ(w->p.OpenState(), media::kOpenClosed);
        EXPECT_EQ(w->texts(), (QStringList{"open 0>5", "open 5>0", "error"}));
    }
    EXPECT_EQ(missing.p.ErrorDescription(), "Unable to open nowhere.mp3 (loading failed)");
    EXPECT_EQ(broken.p.ErrorDescription(), "Bad header");
    EXPECT_THROW(missing.p.play(), MediaError);
}

// An item lost after it opened reads as mpv reports it: stopped with nothing
// open, one error naming it, play refused; whether it was playing (a state
// change) or resting stopped (none). The next item opens and plays.
TEST_F(SimMediaTest, LostItemReadsStoppedWithNothingOpenUntilTheNextOpen) {
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        Watched w("P1");
        openReady(w.p, "http://radio/live");
        if (playing) w.p.play();
        sched.runFor(1000);
        // Drops the events of opening and playing, so that the list compared below holds only what
        // the loss causes.
        w.seen.clear();
        w.p.loseItem("stream ended");
        // Delivers the queued events; loseItem itself only changes the state.
        sched.settle();
        EXPECT_EQ(w.p.PlayState(), media::kStopped);
        EXPECT_EQ(w.p.ReadyState(), media::kReadyUninitialized);
        EXPECT_EQ(w.p.OpenState(), media::kOpenClosed);
        const QStringList expected = playing ? QStringList{"open 6>0", "state 2>0", "error"}
                                             : QStringList{"open 6>0", "error"};
        EXPECT_EQ(w.texts(), expected);
        EXPECT_EQ(w.p.ErrorDescription(), "Playback of http://radio/live failed (stream ended)");
        EXPECT_THROW(w.p.play(), MediaError);
        // Stopped is not enough to set a range: with nothing open this is refused just as on a
        // closed player.
        EXPECT_THROW(w.p.setSelectionStart(0), MediaError);
        sched.runFor(1000);
        EXPECT_EQ(w.texts(), expected) << "said once";

        openReady(w.p, "a.mp3");
        w.p.play();
        EXPECT_EQ(w.p.PlayState(), media::kPlaying);
    }
}

TEST_F(SimMediaTest, PlayRangeStopsAtSelectionEndAtItsVirtualMoment) {
    Watched w("P1");
    openReady(w.p, "a.mp3");
    w.seen.clear();
    w.p.setSelectionStart(10.0);
    EXPECT_EQ(w.p.CurrentPosition(), 10.0) << "a stopped player rests at its range start";
    w.p.setSelectionEnd(15.5);
    const long long start = sched.nowMs();
    w.p.play();
    // The range is 15.5 - 10 = 5.5 s long, so at 5499 ms one ms is left and the position is 10 +
    // 5.499 = 15.499.
    sched.runFor(5499);
    EXPECT_EQ(w.p.PlayState(), media::kPlaying);
    EXPECT_NEAR(w.p.CurrentPosition(), 15.499, 1e-9);
    sched.runFor(10);
    EXPECT_EQ(w.p.PlayState(), media::kStopped);
    EXPECT_EQ(w.p.CurrentPosition(), 10.0) << "back at the range start";
    ASSERT_EQ(w.seen.size(), 2u);
    EXPECT_EQ(w.seen[0], std::make_pair(start, QString("state 0>2")));
    // The run went on to 5509 ms, yet the event carries 5500: the stop happens at its due moment,
    // not at the end of the run.
    EXPECT_EQ(w.seen[1], std::make_pair(start + 5500, QString("state 2>0")));
}

TEST_F(SimMediaTest, SelectionEndChangedDuringPlayTakesEffect) {
    struct Case {
        const char* name;
        double newEnd;     // set 2 s into play from 0, with the end first at 10 s
        long long stopAt;  // ms after play; -1: still playing at 20 s
    };
    // The position is 2 s when the end changes. An end of 1 already lies behind it, so the stop
    // comes at 2000 ms; an end of 0 lifts the limit, and after 2000 + 18000 ms the position is 20
    // s, past the first end of 10.
    const Case cases[] = {
        {"earlier end", 4.0, 4000},
        {"later end", 12.0, 12000},
        {"end before the position stops at once", 1.0, 2000},
        {"end 0 plays to the item's end", 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that no range or state carries over from the one before.
        Watched w("P1");
        openReady(w.p, "a.mp3");
        w.p.setSelectionEnd(10.0);
        const long long start = sched.nowMs();
        w.p.play();
        sched.runFor(2000);
        // Removes the "state 0>2" of the start; the stop must be the one event left.
        w.seen.clear();
        w.p.setSelectionEnd(c.newEnd);
        sched.runFor(18000);
        if (c.stopAt < 0) {
            EXPECT_EQ(w.p.PlayState(), media::kPlaying);
            EXPECT_NEAR(w.p.CurrentPosition(), 20.0, 1e-9);
        } else {
            ASSERT_EQ(w.seen.size(), 1u);
            EXPECT_EQ(w.seen[0], std::make_pair(start + c.stopAt, QString("state 2>0")));
        }
    }
}

TEST_F(SimMediaTest, ItemEndStreamsAndRateAcrossTheRange) {
    Watched item("P1");
    openReady(item.p, "a.mp3");
    // With no range end set, the item's length of 200 s is the limit: 5 s remain, which take 2500
    // ms at rate 2.
    item.p.setCurrentPosition(195.0);
    item.p.setRate(2.0);
    item.p.play();
    sched.runFor(2499);
    EXPECT_EQ(item.p.PlayState(), media::kPlaying);
    sched.runFor(1);
    EXPECT_EQ(item.p.PlayState(), media::kStopped) << "5 s of item at double rate take 2.5 s";

    Watched stream("P2");
    openReady(stream.p, "http://radio/live");
    EXPECT_EQ(stream.p.Duration(), 0.0);
    // -1 means no end is known, so nothing stops the stream during the virtual hour below.
    EXPECT_EQ(stream.p.SelectionEnd(), -1.0);
    stream.p.play();
    sched.runFor(3600 * 1000);
    EXPECT_EQ(stream.p.PlayState(), media::kPlaying);
    EXPECT_NEAR(stream.p.CurrentPosition(), 3600.0, 1e-6);
}

TEST_F(SimMediaTest, PausePreRollResumeAndStop) {
    Watched w("P1");
    openReady(w.p, "a.mp3");
    w.seen.clear();
    w.p.setSelectionStart(30.0);
    w.p.play();
    w.p.pause();  // the pre-roll: paused where it stood
    sched.runFor(5000);
    EXPECT_EQ(w.p.PlayState(), media::kPaused);
    EXPECT_EQ(w.p.CurrentPosition(), 30.0);
    // Play after a pause goes on from the held position. From 30 it reaches 31.5 after 1500 ms,
    // stays there through the paused second, and reaches 32 after 500 ms more; Stop then returns
    // to the range start of 30.
    w.p.play();
    sched.runFor(1500);
    w.p.pause();
    sched.runFor(1000);
    EXPECT_EQ(w.p.CurrentPosition(), 31.5);
    w.p.play();
    sched.runFor(500);
    EXPECT_EQ(w.p.CurrentPosition(), 32.0);
    w.p.Stop();
    EXPECT_EQ(w.p.PlayState(), media::kStopped);
    EXPECT_EQ(w.p.CurrentPosition(), 30.0);
    sched.settle();
    // The play and pause made in the same moment each keep their own event; they are not merged.
    EXPECT_EQ(w.texts(), (QStringList{"state 0>2", "state 2>1", "state 1>2", "state 2>1", "state 1>2", "state 2>0"}));
}

TEST_F(SimMediaTest, RefusedCallsThrowChangeNothingAndAreLogged) {
    SimMediaPlayer p("P1");
    // Closed: nothing to play or seek.
    EXPECT_THROW(p.play(), MediaError);
    EXPECT_THROW(p.pause(), MediaError);
    EXPECT_THROW(p.setCurrentPosition(1.0), MediaError);
    EXPECT_THROW(p.setSelectionEnd(1.0), MediaError);
    EXPECT_THROW(p.Open(""), MediaError);
    EXPECT_EQ(p.CurrentPosition(), 0.0);
    EXPECT_EQ(p.SelectionEnd(), -1.0);
    // Opened so that the position calls below are refused for their values and not because the
    // player is closed.
    openReady(p, "a.mp3");

    // Each label is the text the call log must hold, followed by " refused". Volume runs from
    // -10000 to 0, and a position may not pass the item's 200 s.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"Volume=1", [&] { p.setVolume(1); }},
        {"Volume=-10001", [&] { p.setVolume(-10001); }},
        {"Rate=0", [&] { p.setRate(0.0); }},
        {"CurrentPosition=-1", [&] { p.setCurrentPosition(-1.0); }},
        {"CurrentPosition=200.5", [&] { p.setCurrentPosition(200.5); }},
        {"SelectionStart=-0.5", [&] { p.setSelectionStart(-0.5); }},
        {"DisplaySize=8", [&] { p.setDisplaySize(8); }},
    };
    // A value other than the default, so that the later read shows the two refused volumes left it
    // alone.
    p.setVolume(-1500);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.first);
        EXPECT_THROW(r.second(), MediaError);
        // A refused call is logged too, before the exception reaches the caller, so it is the last
        // entry here.
        EXPECT_EQ(p.calls().back(), QString(r.first) + " refused");
    }
    EXPECT_EQ(p.Volume(), -1500);
    EXPECT_EQ(p.Rate(), 1.0);
    EXPECT_EQ(p.CurrentPosition(), 0.0);
    EXPECT_EQ(p.DisplaySize(), 0);
    // Both ends of the range are accepted and each value reads back unchanged.
    for (int v : {0, -1, -2000, -10000}) {
        p.setVolume(v);
        EXPECT_EQ(p.Volume(), v);
    }
}

TEST_F(SimMediaTest, CallLogKeepsEveryCallInOrderWithItsTime) {
    SimMediaPlayer p1("P1");
    SimMediaPlayer p2("P2");
    p1.Open("a.mp3");
    sched.runFor(200);
    p2.Open("a.mp3");
    p1.setSelectionStart(12.5);
    p1.setVolume(-2000);
    // Play and pause share the time 200, so their order in the log must come from the order of the
    // calls, not from the time.
    p1.play();
    p1.pause();
    p1.setShowStatusBar(true);
    p1.setMute(true);
    QStringList all;
    // The log is one list for all players, which is why entries of P1 and P2 alternate here and
    // each carries its player's name.
    for (const auto& c : SimMediaPlayer::callLog())
        all << QStringLiteral("%1 %2 %3").arg(c.atMs).arg(c.playerName, c.call);
    EXPECT_EQ(all,
              (QStringList{"0 P1 Open a.mp3", "200 P2 Open a.mp3", "200 P1 SelectionStart=12.5", "200 P1 Volume=-2000",
                           "200 P1 play", "200 P1 pause", "200 P1 ShowStatusBar=true", "200 P1 Mute=true"}));
}

TEST_F(SimMediaTest, AudibilityFollowsPlayMuteAndVolume) {
    SimMediaPlayer p1("P1");
    SimMediaPlayer p2("P2");
    SimMediaPlayer p3("P3");
    openReady(p1, "a.mp3");
    openReady(p2, "a.mp3");
    openReady(p3, "a.mp3");
    // Opening three players has used some virtual time, so the intervals below are counted from
    // here.
    const long long t0 = sched.nowMs();

    // Pre-roll at -2000: play and pause in the same moment is never heard.
    p2.setVolume(-2000);
    p2.play();
    p2.pause();
    p3.setVolume(-2500);  // playing, but below the floor
    p3.play();
    p1.play();
    sched.runFor(1000);
    p1.setMute(true);
    sched.runFor(1000);
    p1.setMute(false);
    // One below the default floor of -2000, so this second of play is not heard.
    p1.setVolume(-2001);
    sched.runFor(1000);
    p1.setVolume(-1500);
    sched.runFor(1000);
    p1.Stop();
    sched.runFor(1000);

    // P1 is heard from 0 to 1000 and from 3000 to 4000; between these it is muted for a second and
    // too quiet for another. That makes 2000 ms.
    EXPECT_EQ(p1.audibleMs(t0, t0 + 5000), 2000);
    // The window cuts both heard parts in half: 500 to 1000 and 3000 to 3500, together 1000 ms.
    EXPECT_EQ(p1.audibleMs(t0 + 500, t0 + 3500), 1000);
    EXPECT_EQ(p2.audibleMs(t0, t0 + 5000), 0);
    EXPECT_EQ(p3.audibleMs(t0, t0 + 5000), 0);
    EXPECT_EQ(p3.audibleMs(t0, t0 + 5000, -3000), 5000) << "a lower floor hears it";
    EXPECT_EQ(SimMediaPlayer::audibleDuring(t0, t0 + 5000), (std::vector<SimMediaPlayer*>{&p1}));
    // P1 has stopped by now, and P3, though still playing, stays below the floor.
    EXPECT_TRUE(SimMediaPlayer::audibleDuring(t0 + 4000, t0 + 5000).empty());
}

// The scheduler applies each change at its own moment, also when it moves
// the players without anyone reading them: the length comes its latency
// after the opening, and an item that ends by itself is heard to its end.
TEST_F(SimMediaTest, ChangesTheSchedulerAppliesHappenAtTheirOwnMoments) {
    // Moves the clock well away from 0, so that a change wrongly timed from 0 could not pass
    // unnoticed.
    sched.runFor(10'000);
    SimMediaPlayer p("P1");
    const long long opened = sched.nowMs();
    p.Open("slow.mp3");
    ASSERT_TRUE(sched.runUntil([&] { return p.ReadyState() == media::kReadyComplete; }, 5000));
    EXPECT_EQ(sched.nowMs() - opened, 500) << "100 ms to open, then 400 ms to its length";

    p.setSelectionEnd(3.0);
    const long long t0 = sched.nowMs();
    p.play();
    // Runs 2 s past the end at 3 s, with no read of the player in between; the heard time must
    // still be 3000 ms.
    sched.runFor(5000);
    EXPECT_EQ(p.PlayState(), media::kStopped);
    EXPECT_EQ(p.audibleMs(t0, t0 + 5000), 3000);
    // The last 100 ms before the end count as heard, so the stop was not recorded early.
    EXPECT_EQ(SimMediaPlayer::audibleDuring(t0 + 2900, t0 + 3000), (std::vector<SimMediaPlayer*>{&p}));
}

TEST_F(SimMediaTest, DisplayExtentFollowsVideoAndDisplaySize) {
    SimMediaPlayer::catalogue().add("clip.avi", SimMediaItem{30.0, 10, 0, false, {}, QSize(320, 240)});
    SimMediaPlayer p("P1");
    openReady(p, "clip.avi");
    p.setShowControls(false);
    p.setShowTracker(false);
    p.setShowStatusBar(true);
    p.setDisplaySize(2);
    // Display size 2 doubles the 320 x 240 video to 640 x 480. The status bar adds 22 to the
    // height, and the results are in units of 15 per pixel: 9600 by 7530.
    EXPECT_EQ(p.Width(), 640 * 15);
    EXPECT_EQ(p.Height(), (480 + 22) * 15);
    // The display size is still 2, but this item has no video to scale, so only the status bar is
    // left to give the extent.
    openReady(p, "a.mp3");
    EXPECT_EQ(p.Width(), 240 * 15) << "sound only: the panels' width";
    EXPECT_EQ(p.Height(), 22 * 15);
}

}  // namespace snv

namespace snv {

TEST(SimMediaQt, WithoutSchedulerPlayersMoveByQtTimersAndCatchUpWhenRead) {
    VirtualClock vc;
    // The clock is installed by hand because no scheduler is made here. It lives on this test's
    // stack, so it must be taken out again before the test returns.
    setClock(&vc);
    SimMediaPlayer::catalogue().clear();
    SimMediaPlayer::catalogue().add("a.mp3", SimMediaItem{200.0, 0, 0, false, {}, {}});
    QStringList seen;
    {
        // Lives in an inner block so that it is gone before the catalogue is cleared and the clock
        // removed.
        SimMediaPlayer p("P1");
        p.setPlayStateChangeHandler([&](int o, int n) { seen << QStringLiteral("%1>%2").arg(o).arg(n); });
        p.Open("a.mp3");
        // The opening is due at once: its Qt timer fires on the next pass of the event loop.
        for (int i = 0; i < 5 && seen.isEmpty(); ++i) QCoreApplication::processEvents();
        EXPECT_EQ(seen, QStringList{"6>0"});
        p.setSelectionEnd(0.5);
        p.play();
        // No event loop runs after this, so no timer can fire: the read itself must notice that
        // the end at 500 ms has passed.
        vc.advanceMs(1000);
        EXPECT_EQ(p.PlayState(), media::kStopped) << "read after its end: caught up";
    }
    SimMediaPlayer::catalogue().clear();
    setClock(nullptr);
}

TEST(MediaFactory, SimulatedMediaSettingAndTestFactory) {
    qputenv("SNV_SIMULATED_MEDIA", "1");
    auto demo = CreateMediaPlayer(nullptr);
    // Unset as soon as the player is made, so that later tests do not get simulated players from
    // the setting.
    qunsetenv("SNV_SIMULATED_MEDIA");
    EXPECT_NE(dynamic_cast<SimMediaPlayer*>(demo.get()), nullptr);
    EXPECT_FALSE(SimMediaPlayer::recording()) << "a long demonstration keeps no test records";
    // Recording is shared by all simulated players and the demonstration player turned it off;
    // later tests need their call logs and audible times.
    SimMediaPlayer::setRecording(true);
    SimMediaPlayer::catalogue().clear();

    setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>("from test"); });
    auto made = CreateMediaPlayer(nullptr);
    // An empty factory removes the test's own. The player made from it stays valid, as the
    // unique_ptr owns it.
    setMediaPlayerFactory({});
    auto* sim = dynamic_cast<SimMediaPlayer*>(made.get());
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->name(), "from test");
}

}  // namespace snv
