// The fader: fade and intro arithmetic, the pass over the players (status
// lines, progress bars, the completion line of the daily log), and fades on
// virtual time with simulated players.

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/timer.h"
#include "player/playout/fader.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/status_line.h"
#include "player/settings/log_lines.h"
#include "player/state.h"
#include "tests/support/player_fixture.h"

namespace snv::testing {
namespace {

// ---- Arithmetic

TEST(FaderArithmeticTest, IntroRiseTakesAnIntroLengthsShareOfTheAttenuationPerTick) {
    struct Case {
        int volume;
        double intro, prevStep;
        double step, vol;
    } cases[] = {
        {-1500, 10, 0, -150, -1350},  // a quiet start cued at -1500, 10 s intro
        {-1350, 10, 0, -135, -1215}, {-2000, 4, 0, -500, -1500},
        {0, 10, 33, 0, 0},          // a full-volume item is not changed
        {-1500, 0, 40, 40, -1540},  // no intro: the previous step is used again
    };
    for (const auto& c : cases) {
        const RiseStep r = IntroRise(c.volume, c.intro, c.prevStep);
        EXPECT_DOUBLE_EQ(r.step, c.step) << c.volume << " / " << c.intro;
        EXPECT_DOUBLE_EQ(r.vol, c.vol) << c.volume << " / " << c.intro;
    }
}

TEST(FaderArithmeticTest, FadeOutStepsTowardMinus2000AndStopsNearIt) {
    struct Case {
        int volume;
        double left, prevStep;
        int from;
        double step, vol;
        bool set, stop;
    } cases[] = {
        {-400, 4, 0, -400, 400, -800, true, false},   // (2000 - 400) / 4
        {0, 4, 0, -1, 499.75, -500.75, true, false},  // full volume first becomes -1
        {-1600, 2, 0, -1600, 200, -1800, true, false},
        {-1800, 1, 0, -1800, 200, -2000, true, true},  // within 100 of -2000: stop
        {-1850, 2, 0, -1850, 75, -1925, true, true},
        {-1500, 0, 300, -1500, 300, -1800, true, false},  // left 0: the previous step again
        {-1950, 0.4, 0, -1950, 125, -2075, false, true},  // beyond -2001: not set, stopped
        {-500, -1, 0, -500, -1500, 1000, true, true},     // past the end: stopped
    };
    for (const auto& c : cases) {
        const FadeOutStep f = FadeOut(c.volume, c.left, c.prevStep);
        EXPECT_EQ(f.from, c.from) << c.volume << " left " << c.left;
        EXPECT_DOUBLE_EQ(f.step, c.step) << c.volume << " left " << c.left;
        EXPECT_DOUBLE_EQ(f.vol, c.vol) << c.volume << " left " << c.left;
        EXPECT_EQ(f.setVolume, c.set) << c.volume << " left " << c.left;
        EXPECT_EQ(f.stop, c.stop) << c.volume << " left " << c.left;
    }
}

TEST(FaderArithmeticTest, FadeRunsOnlyWithinTheItemsOwnLead) {
    EXPECT_TRUE(InFadeOut(200, 7, 8));
    EXPECT_FALSE(InFadeOut(200, 8, 8));
    EXPECT_TRUE(InFadeOut(200, -1, 0.5));
    EXPECT_FALSE(InFadeOut(200, 0, 0));
    // No known end (a stream): nothing to fade toward.
    EXPECT_FALSE(InFadeOut(-1, -150, 8));
    EXPECT_FALSE(InFadeOut(0, -150, 8));
}

TEST(FaderArithmeticTest, QuietStartJumpsBetweenIntroAndMixOutRegion) {
    struct Case {
        bool fadeIn;
        int volume;
        double position;
        bool due;
    } cases[] = {
        {true, -1500, 11, true},                               // past the 10 s intro, before 200 - 8
        {true, -1500, 10, false},                              // not yet past the intro
        {true, -1500, 191, true},  {true, -1500, 192, false},  // in the mix-out region
        {true, 0, 50, false},                                  // already at full volume
        {false, -1500, 50, false},                             // not a quiet start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuietStartDue(c.fadeIn, c.volume, c.position, 10, 200, 8), c.due) << c.position;
    }
    // An item whose end is not known has no mix-out region: due once past the intro.
    EXPECT_TRUE(QuietStartDue(true, -1500, 300, 10, 0, 8));
    EXPECT_FALSE(QuietStartDue(true, -1500, 10, 10, 0, 8));
    EXPECT_EQ(QuietStartVolume(5), 0);
    EXPECT_EQ(QuietStartVolume(1), 1);
    EXPECT_EQ(QuietStartVolume(-300), -300);
}

// ---- The pass over the players

class FaderTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        st = &state();
        st->Log_Mode = 0;
        st->Ld_Busy = 0;
    }
    static frmViewer& viewer() { return frmViewer::instance(); }
    static QString status(int n) { return viewer().Label1(StatusLabelOf(n)).Caption(); }
    static void setStatus(int n, const QString& s) { viewer().Label1(StatusLabelOf(n)).setCaption(s); }
    // Slot n as a playing item of the set: 200 s, with the given lead.
    void playingSlot(int n, double mixOut) {
        SlotTable& t = st->Sl_Table;
        t.Sl_Title[n] = QStringLiteral("Song %1 - Artist").arg(n);
        t.Sl_State[n] = 3;
        t.Sl_Done[n] = 0;
        t.Sl_Start[n] = 0;
        t.Sl_End[n] = 200;
        t.Sl_MixOut[n] = mixOut;
    }
    Snv1State* st = nullptr;
};

TEST_F(FaderTest, FinishedItemsChangeTheirStatusLinesAndTheFirstOneWritesTheLogLine) {
    struct Case {
        int logMode;
        bool lineWritten;
    } cases[] = {{0, true}, {2, false}};
    for (const auto& c : cases) {
        st->Log_Mode = c.logMode;
        st->Log_Line.clear();
        for (int n : {2, 5}) {
            st->Sl_Table.Sl_Title[n] = QStringLiteral("Song %1 - Artist").arg(n);
            st->Sl_Table.Sl_Done[n] = 1;
            setStatus(n, QStringLiteral("DJ") + QString::number(n) + QStringLiteral(" progress"));
        }
        Amovie_fader();
        const QString complete = CompleteStatus(clock.now());
        EXPECT_EQ(status(2), complete);
        EXPECT_EQ(status(5), complete);
        if (c.lineWritten) {
            // The second finds the first one's line waiting and is not logged.
            EXPECT_EQ(st->Log_Line, CompleteLine(clock.now(), 2, QStringLiteral("Song 2 - Artist")));
            EXPECT_EQ(st->Log_Line, QStringLiteral("Complete at:12:00:00 PM- DJ 2 > Song 2 - Artist"));
            EXPECT_EQ(st->Log_Mode, 1);
        } else {
            EXPECT_TRUE(st->Log_Line.isEmpty());
            EXPECT_EQ(st->Log_Mode, 2);
        }
        // Reported once: the next pass finds no "DJ" line.
        st->Log_Mode = c.logMode == 2 ? 2 : 0;
        Amovie_fader();
        EXPECT_EQ(st->Log_Mode, c.logMode);
    }
}

TEST_F(FaderTest, SeventhPlayerCompletionUsesSlot14) {
    st->Sl_Table.Sl_Title[14] = QStringLiteral("Promo - Station");
    st->Sl_Table.Sl_Done[14] = 1;
    setStatus(7, QStringLiteral("DJ 7 progress"));
    st->Ply7_On = 0;
    Amovie_fader();
    EXPECT_EQ(st->Log_Line, QStringLiteral("Complete at:12:00:00 PM- DJ 7 > Promo - Station"));
    // The idle text of a disabled seventh player follows at once.
    EXPECT_EQ(status(7), QLatin1String("The Sonvare Music System"));
}

TEST_F(FaderTest, CompletionLineIsComposedOnlyWhileNoLineWaits) {
    st->Sl_Table.Sl_Title[6] = QStringLiteral("Last - Band");
    EXPECT_TRUE(Compose_Complete(6));
    EXPECT_EQ(st->Log_Line, QStringLiteral("Complete at:12:00:00 PM- DJ 6 > Last - Band"));
    EXPECT_FALSE(Compose_Complete(1));
    EXPECT_EQ(st->Log_Line, QStringLiteral("Complete at:12:00:00 PM- DJ 6 > Last - Band"));
    st->Log_Mode = 2;
    st->Log_Line.clear();
    EXPECT_FALSE(Compose_Complete(6));
    EXPECT_TRUE(st->Log_Line.isEmpty());
}

// Player 6's hand-over composes its line a mix lead before player 6 stops;
// the fader reports the stop on the status line but logs the item only when
// the hand-over could not (another line was waiting then). Either way player
// 6's next item is logged when it finishes.
TEST_F(FaderTest, PlayerSixHandedOverIsLoggedOnce) {
    for (const bool lineWaiting : {false, true}) {
        SCOPED_TRACE(lineWaiting);
        SlotTable& t = st->Sl_Table;
        MediaPlayer& p = playerIn(6, media::kPlaying);
        t.Sl_Title[6] = QStringLiteral("Last - Band");
        t.Sl_Done[6] = 0;
        st->Log_Mode = lineWaiting ? 1 : 0;
        st->Log_Line = lineWaiting ? QStringLiteral("waiting") : QString();
        EXPECT_EQ(Compose_HandOver(), !lineWaiting);
        EXPECT_EQ(st->Log_Line, lineWaiting ? QStringLiteral("waiting") : CompleteLine(clock.now(), 6, t.Sl_Title[6]));
        st->Log_Mode = 0;  // the tick writes the waiting line
        st->Log_Line.clear();
        Amovie_fader();  // still playing: nothing to report

        p.Stop();
        t.Sl_Done[6] = 1;
        setStatus(6, QStringLiteral("DJ 6 progress"));
        Amovie_fader();
        EXPECT_EQ(status(6), CompleteStatus(clock.now()));
        EXPECT_EQ(st->Log_Line, lineWaiting ? CompleteLine(clock.now(), 6, t.Sl_Title[6]) : QString());
        EXPECT_EQ(st->Log_Mode, lineWaiting ? 1 : 0);

        st->Log_Mode = 0;
        st->Log_Line.clear();
        t.Sl_Title[6] = QStringLiteral("Next - Band");
        setStatus(6, QStringLiteral("DJ 6 progress"));
        Amovie_fader();
        EXPECT_EQ(st->Log_Line, CompleteLine(clock.now(), 6, QStringLiteral("Next - Band")));
    }
}

TEST_F(FaderTest, PlayingItemShowsItsProgress) {
    MediaPlayer& p = playerIn(3, media::kPlaying);
    p.setSelectionEnd(230);
    p.setCurrentPosition(125.7);
    playingSlot(3, 5);
    st->Sl_Table.Sl_End[3] = 230;
    Amovie_fader();
    EXPECT_EQ(status(3), QStringLiteral("DJ 3 >  Playing   (T)0:02:05   (E)0:03:50   (R)0:01:45  > "));
    EXPECT_EQ(viewer().ProgressBar1(3).Max(), 230);
    EXPECT_EQ(viewer().ProgressBar1(3).Value(), 125);
    // A player with nothing on the display keeps its line.
    setStatus(4, QStringLiteral("Cue Ready"));
    Amovie_fader();
    EXPECT_EQ(status(4), QLatin1String("Cue Ready"));
}

TEST_F(FaderTest, SeventhPlayerIdleAndPlayingLines) {
    st->Ply7_On = 1;
    st->Sl_Table.Sl_State[14] = 1;
    Amovie_fader();
    EXPECT_EQ(status(7), QLatin1String("Cued"));
    st->Sl_Table.Sl_State[14] = 0;
    Amovie_fader();
    EXPECT_EQ(status(7), QLatin1String("Player 7 Enabled"));

    // The seventh item plays: its progress shows, players 1 to 6 are being cued.
    MediaPlayer& p7 = playerIn(7, media::kPlaying);
    p7.setCurrentPosition(30);
    st->Sl_Table.Sl_State[14] = 3;
    st->Sl_Table.Sl_Done[14] = 0;
    Amovie_fader();
    EXPECT_TRUE(status(7).startsWith(QLatin1String("DJ 7  - Playing   (T)0:00:30   (E)0:03:20")))
        << status(7).toStdString();
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(status(n), QLatin1String(" Cue In Progress")) << n;
}

TEST_F(FaderTest, QuietStartRisesThroughTheIntroThenJumpsToItsStartVolume) {
    MediaPlayer& p = playerIn(1, media::kPlaying);
    playingSlot(1, 8);
    SlotTable& t = st->Sl_Table;
    t.Sl_FadeIn[1] = true;
    t.Sl_MixIn[1] = 10;
    t.Sl_Vol[1] = 5;  // above 1: stored as 0
    p.setVolume(-1500);
    p.setCurrentPosition(2);
    Amovie_fader();
    EXPECT_EQ(p.Volume(), -1350);
    Amovie_fader();
    EXPECT_EQ(p.Volume(), -1215);
    EXPECT_DOUBLE_EQ(st->Fade_Step[1], -135);

    p.setCurrentPosition(11.5);
    Amovie_fader();
    EXPECT_EQ(t.Sl_Vol[1], 0);
    EXPECT_EQ(p.Volume(), 0);
}

TEST_F(FaderTest, FadeOutStepUsesTheFadingItemsOwnLead) {
    MediaPlayer& p = playerIn(1, media::kPlaying);
    playingSlot(1, 8);
    st->Sl_Table.Sl_FadeOut[1] = true;
    // The next item is on air already, with a lead of 1 s of its own.
    playingSlot(2, 1);
    st->Ply_Now = 2;
    p.setVolume(-400);
    p.setCurrentPosition(196.4);  // 4 s left in whole seconds
    Amovie_fader();
    EXPECT_EQ(p.Volume(), -800);
    EXPECT_DOUBLE_EQ(st->Fade_Step[1], 400);
    EXPECT_DOUBLE_EQ(st->Fade_Vol[1], -800);
    EXPECT_EQ(p.PlayState(), media::kPlaying);
}

TEST_F(FaderTest, ItemWithoutAKnownEndIsNotFaded) {
    MediaPlayer& p = playerIn(1, media::kPlaying);
    playingSlot(1, 8);
    st->Sl_Table.Sl_End[1] = -1;
    st->Sl_Table.Sl_FadeOut[1] = true;
    p.setCurrentPosition(40);
    Amovie_fader();
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    EXPECT_EQ(p.Volume(), 0);
    EXPECT_EQ(st->Sl_Table.Sl_Done[1], 0);
}

// ---- On virtual time: a fade under the next item

class FadeScenarioTest : public FaderTest {
protected:
    // A tick as the playout tick runs its fader and then the mix-out scan for
    // players 1 and 2: player 2 starts when player 1 reaches its mix point.
    void startTicks() {
        tick.setInterval(300);
        tick.setHandler([this] {
            Amovie_fader();
            SlotTable& t = st->Sl_Table;
            MediaPlayer& p1 = Ply_Objs(1);
            const double end = p1.SelectionEnd() > 0 ? p1.SelectionEnd() : p1.Duration();
            if (st->Ply_Now == 1 && t.Sl_State[1] == 3 && end - p1.CurrentPosition() <= t.Sl_MixOut[1]) {
                st->Ply_Now = 2;
                Ply_Objs(2).play();
                startedMs = clock.monotonicMs();
            }
        });
        tick.setEnabled(true);
    }
    SimMediaPlayer& sim(int n) { return static_cast<SimMediaPlayer&>(Ply_Objs(n)); }
    // The volumes player n was set to, in order.
    std::vector<int> volumesOf(int n) {
        std::vector<int> v;
        for (const QString& c : callsOf(n)) {
            if (c.startsWith(QLatin1String("Volume=")) && !c.endsWith(QLatin1String("refused")))
                v.push_back(c.mid(7).toInt());
        }
        return v;
    }
    Timer tick;
    long long startedMs = -1;
};

TEST_F(FadeScenarioTest, FadedItemStepsDownAndStopsWithinItsLeadUnderTheNextItem) {
    MediaPlayer& p1 = openPlayer(1);
    openPlayer(2);
    playingSlot(1, 8);
    st->Sl_Table.Sl_FadeOut[1] = true;
    playingSlot(2, 1);  // a short lead of the next item must not delay the fade
    st->Sl_Table.Sl_State[2] = 2;
    st->Ply_Now = 1;
    p1.setCurrentPosition(180);
    p1.play();
    startTicks();

    ASSERT_TRUE(sched->runUntil([&] { return startedMs >= 0 && p1.PlayState() == media::kStopped; }, 40000));
    const long long stoppedMs = clock.monotonicMs();
    // Started at its mix point, 8 s before the end (at 180 + 12 s), within one tick.
    EXPECT_NEAR(static_cast<double>(startedMs), 12000, 300);
    // Stopped by the fade, before the item's own end 8 s later.
    EXPECT_LT(stoppedMs, startedMs + 8000);
    EXPECT_EQ(st->Sl_Table.Sl_Done[1], 1);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);

    // The volume fell step by step toward -2000 and reached -1900 or lower.
    const std::vector<int> v = volumesOf(1);
    ASSERT_GE(v.size(), 5u);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i], v[i - 1]) << i;
    EXPECT_LE(v.back(), kFadeStopAt);

    // The two items overlap audibly only within player 1's lead.
    const long long overlap = sim(1).audibleMs(startedMs, stoppedMs + 60000);
    EXPECT_GT(overlap, 2000);
    EXPECT_LT(overlap, 8000);
    EXPECT_EQ(sim(1).audibleMs(startedMs + 8000, stoppedMs + 60000), 0);

    // The next pass reports the completion.
    sched->runFor(600);
    EXPECT_TRUE(status(1).startsWith(QLatin1String("Complete At: "))) << status(1).toStdString();
    EXPECT_TRUE(st->Log_Line.startsWith(QLatin1String("Complete at:"))) << st->Log_Line.toStdString();
    EXPECT_TRUE(st->Log_Line.endsWith(QLatin1String("- DJ 1 > Song 1 - Artist")));
}

TEST_F(FadeScenarioTest, SkippedItemFadesOutOverItsLastTenSeconds) {
    MediaPlayer& p1 = openPlayer(1);
    openPlayer(2);
    playingSlot(1, 5);
    playingSlot(2, 5);
    st->Sl_Table.Sl_State[2] = 2;
    st->Ply_Now = 1;
    p1.setCurrentPosition(60);
    p1.play();
    viewer().Show();
    startTicks();
    sched->runFor(900);

    st->Skip_Quiet = 1;
    const long long skippedMs = clock.monotonicMs();
    viewer().Skip_One();
    ASSERT_TRUE(sched->runUntil([&] { return p1.PlayState() == media::kStopped; }, 20000));
    const long long stoppedMs = clock.monotonicMs();

    // The next item starts on the next tick; the skipped one is gone within its 10 s.
    EXPECT_GE(startedMs, skippedMs);
    EXPECT_LE(startedMs, skippedMs + 300);
    EXPECT_LT(stoppedMs, skippedMs + 10000);
    EXPECT_GT(stoppedMs, skippedMs + 5000);  // a fade, not a cut
    const long long overlap = sim(1).audibleMs(startedMs, stoppedMs + 60000);
    EXPECT_LT(overlap, 10000);
    const std::vector<int> v = volumesOf(1);
    ASSERT_GE(v.size(), 5u);
    EXPECT_LE(v.back(), kFadeStopAt);
}

}  // namespace
}  // namespace snv::testing
