// The seventh player: its item plays between player 6 and the next set, and
// its timer hands the playout tick back at the right moment and never
// against a pause, the CD prompts or a closed playout window.
#include "player/playout/seventh_player.h"

#include <gtest/gtest.h>

#include "platform/media.h"
#include "player/playout/mp_fm.h"
#include "player/playout/operator_pause.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

// ---- Rules

TEST(SeventhPlayerRules, OneSecondOfTheTimer) {
    struct Case {
        const char* name;
        bool m7, playing;
        double selEnd, pos, dur, mix;
        bool resetCueWait, tickOn;
    };
    const Case cases[] = {
        {"S7, 8 s left to both ends", false, true, 200, 192, 200, 7, true, false},
        {"S7, 7 s left to both ends", false, true, 200, 193, 200, 7, false, true},
        {"S7, 7.5 s left", false, true, 200, 192.5, 200, 7, true, false},
        {"S7, range ends well before the item", false, true, 100, 95, 200, 7, true, false},
        {"S7, item shorter than the range", false, true, 250, 195, 200, 7, true, false},
        {"S7, no range end (0)", false, true, 0, 195, 200, 7, false, false},
        {"S7, no range end (-1)", false, true, -1, 195, 200, 7, false, false},
        {"S7, mix 3 with 5 s left", false, true, 200, 195, 200, 3, true, false},
        {"S7, stopped", false, false, 200, 0, 200, 7, false, false},
        {"M7, early in the item", true, true, 200, 50, 200, 7, true, false},
        {"M7, within the mix seconds", true, true, 200, 195, 200, 7, true, false},
        {"M7, no range end", true, true, -1, 195, 200, 7, true, false},
        {"M7, stopped: the load cycle is left alone", true, false, 200, 0, 200, 7, false, false},
        {"M7, paused", true, false, 200, 120, 200, 7, false, false},
    };
    for (const Case& c : cases) {
        const Ply7Second s = Ply7_Decide(c.m7, c.playing, c.selEnd, c.pos, c.dur, c.mix);
        EXPECT_EQ(s.resetCueWait, c.resetCueWait) << c.name;
        EXPECT_EQ(s.tickOn, c.tickOn) << c.name;
    }
}

TEST(SeventhPlayerRules, ModeRangeEnd) {
    EXPECT_TRUE(Ply7_IsM7("M7"));
    for (const char* caption : {"S7", "", "m7", "M7 "}) EXPECT_FALSE(Ply7_IsM7(caption)) << caption;

    struct Case {
        double slotEnd, duration, expected;
    };
    for (const Case& c : {Case{0, 180, 180}, Case{-1, 180, 180}, Case{150, 180, 150}, Case{0.5, 180, 0.5}})
        EXPECT_EQ(Ply7_RangeEnd(c.slotEnd, c.duration), c.expected) << c.slotEnd;
}

// ---- On virtual time

class SeventhPlayerTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        makeLibrary(plainSongs(3));  // 180 s each
        state().Ply7_On = 1;
        state().Log_Mode = 2;
        start_ = state();
        frmViewer::instance().Show();
    }
    // Starts over with no window loaded and the state as after SetUp.
    void restart() {
        resetAllForms();
        state() = start_;
        SimMediaPlayer::clearCallLog();
        frmViewer::instance().Show();
    }
    void TearDown() override {
        setPly7FaderStep({});
        JukeboxTest::TearDown();
    }
    frmViewer& viewer() { return frmViewer::instance(); }
    Timer& tick() { return viewer().TimerViewer; }
    long long nowMs() const { return clock.monotonicMs(); }

    // Slot n holds song i, opened in its player as the load cycle opens items.
    void openSlot(int n, int song) {
        state().Sl_Table.Sl_End[n] = -1;
        JukeboxTest::openSlot(n, song);
    }
    void setMode(const char* caption) { viewer().CmdSc.setCaption(caption); }

    // A stand-in for the playout tick around the seventh item: at player 6's
    // mix point it hands over to the seventh player; once it runs again it
    // waits six ticks, as the load cycle does before it starts player 1 of
    // the next set (a reset Cue_Wait makes it wait again).
    void installTick() {
        tick().setHandler([this] {
            Snv1State& st = state();
            if (handedOverAt < 0) {
                MediaPlayer& six = Ply_Objs(6);
                if (six.PlayState() == media::kPlaying &&
                    six.SelectionEnd() - six.CurrentPosition() <= st.Sl_Table.Sl_MixOut[6] && Ply7_Start())
                    handedOverAt = nowMs();
                return;
            }
            if (tickBackAt < 0) tickBackAt = nowMs();
            if (nextSetAt < 0 && ++st.Cue_Wait >= 6) {
                Ply_Objs(1).play();
                nextSetAt = nowMs();
            }
        });
    }
    // Player 6 plays song 0 with a 2 s lead, the seventh item is song 1, the
    // next set begins with song 2; the tick runs.
    void playSixthThenSeventh(double seventhEnd) {
        openSlot(6, 0);
        openSlot(14, 1);
        openSlot(1, 2);
        SlotTable& t = state().Sl_Table;
        t.Sl_MixOut[6] = 2;
        t.Sl_End[14] = seventhEnd;
        state().Ply_Now = 6;
        installTick();
        Ply_Objs(6).play();
        tick().setEnabled(true);
    }
    // A seventh item of 20 s has played and stopped; the timer runs on.
    void afterASeventhItem() {
        SlotTable& t = state().Sl_Table;
        SimMediaPlayer::catalogue().add("/music/short.mp3", SimMediaItem{20.0, 50, 0, false, {}, {}});
        t.Sl_File[14] = "/music/short.mp3";
        t.Sl_Title[14] = "Liner";
        t.Sl_End[14] = -1;
        t.Sl_State[14] = kSlChosen;  // as the fill leaves it
        t.Sl_Done[14] = 0;
        state().Ld_Busy = 1;
        Ply_Objs(7).Open("/music/short.mp3");
        sched.runFor(100);
        state().Ld_Busy = 0;
        state().Ply_Now = 6;
        ASSERT_TRUE(Ply7_Start());
        ASSERT_TRUE(sched.runUntil([] { return Ply_Objs(7).PlayState() == media::kStopped; }, 25000));
        sched.runFor(1000);
        ASSERT_TRUE(MpFm7::instance().APlayer7.Enabled());
        ASSERT_TRUE(tick().Enabled());
        tick().setHandler([] {});
    }

    long long handedOverAt = -1, tickBackAt = -1, nextSetAt = -1;

private:
    Snv1State start_;
};

TEST_F(SeventhPlayerTest, TheSeventhItemPlaysBetweenSetsAndTheTickComesBackAtTheModesMoment) {
    struct Case {
        const char* name;
        const char* mode;
        double seventhEnd;           // Sl_End(14)
        long long backFrom, backTo;  // tick back after the hand-over, ms
        bool nextSetUnderIt;         // player 1 starts while player 7 still plays
    };
    const Case cases[] = {
        // 7 s before the end of the item (not at 8 s), then six ticks to the next set.
        {"S7", "S7", -1, 173000, 174000, true},
        // A range ending well before the item's end: no early hand-back, the stop brings the tick.
        {"S7, short range", "S7", 60, 60000, 61000, false},
        {"M7", "M7", -1, 180000, 181000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        handedOverAt = tickBackAt = nextSetAt = -1;
        setMode(c.mode);
        playSixthThenSeventh(c.seventhEnd);

        ASSERT_TRUE(sched.runUntil([&] { return nextSetAt >= 0; }, 400000));
        const long long sixthEnd = callTime(6, "play") + 180000;
        // Handed over at player 6's mix point, 2 s before its end.
        EXPECT_GE(handedOverAt, sixthEnd - 2000);
        EXPECT_LE(handedOverAt, sixthEnd - 1700);
        EXPECT_EQ(callTime(7, "play"), handedOverAt);
        EXPECT_GE(tickBackAt - handedOverAt, c.backFrom);
        EXPECT_LE(tickBackAt - handedOverAt, c.backTo);
        // The next set follows the load cycle's six ticks, never held back by the running timer.
        EXPECT_LE(nextSetAt - tickBackAt, 2100);
        EXPECT_EQ(Ply_Objs(7).PlayState() == media::kPlaying, c.nextSetUnderIt);

        ASSERT_TRUE(sched.runUntil([] { return Ply_Objs(7).PlayState() == media::kStopped; }, 200000));
        sched.runFor(1000);
        EXPECT_EQ(state().Sl_Table.Sl_Done[14], 1);
        EXPECT_EQ(state().Sl_Table.Sl_State[14], 0);
        EXPECT_TRUE(tick().Enabled());
    }
}

TEST_F(SeventhPlayerTest, StartCuesPlayerSevenAndLeavesTheTickOff) {
    SlotTable& t = state().Sl_Table;
    state().Log_Mode = 0;
    openSlot(14, 1);
    t.Sl_Title[6] = "Six - Band";
    t.Sl_Done[6] = 0;  // at its mix point, playing on
    t.Sl_Title[7] = "Next One - Band";
    t.Sl_Start[14] = 4;
    t.Sl_End[14] = 150;
    t.Sl_Done[14] = 1;
    state().Ply_Now = 6;
    tick().setEnabled(true);

    ASSERT_TRUE(Ply7_Start());
    MediaPlayer& p = Ply_Objs(7);
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    EXPECT_EQ(p.SelectionStart(), 4);
    EXPECT_EQ(p.SelectionEnd(), 150);
    EXPECT_FALSE(tick().Enabled());
    EXPECT_TRUE(MpFm7::instance().APlayer7.Enabled());
    EXPECT_EQ(state().Ply_Now, 6);
    EXPECT_EQ(t.Sl_Done[14], 0);
    EXPECT_EQ(state().Log_Line, CompleteLine(clock.now(), 6, "Six - Band"));
    EXPECT_EQ(state().Log_Mode, 1);
    EXPECT_EQ(viewer().Caption(), "Next: Next One - Band");
    EXPECT_EQ(DJMain::instance().Caption(), "Song 2 - Band   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(MpFm7::instance().Caption(), "Song 2 - Band");
    // Already playing: nothing more.
    EXPECT_FALSE(Ply7_Start());
}

TEST_F(SeventhPlayerTest, StartRefusesWithoutAnOpenItemInABreakOrWhenDisabled) {
    struct Case {
        const char* name;
        bool open;
        int ply7On, brkPhase;
    };
    for (const Case& c : {Case{"not open", false, 1, 0}, Case{"break", true, 1, 2}, Case{"disabled", true, 0, 0}}) {
        SCOPED_TRACE(c.name);
        restart();
        if (c.open) openSlot(14, 1);
        state().Ply7_On = c.ply7On;
        state().Brk_Phase = c.brkPhase;
        state().Ply_Now = 6;
        tick().setEnabled(true);
        EXPECT_FALSE(Ply7_Start());
        sched.settle();
        EXPECT_NE(Ply_Objs(7).PlayState(), media::kPlaying);
        EXPECT_TRUE(tick().Enabled());
        EXPECT_FALSE(MpFm7::instance().APlayer7.Enabled());
        EXPECT_EQ(state().Ply_Now, 6);
    }
}

TEST_F(SeventhPlayerTest, TheTimerHoldsCueWaitOnlyWhilePlayerSevenPlaysAndRunsTheFaderEachSecond) {
    int faderSteps = 0;
    setPly7FaderStep([&] {
        ++faderSteps;
        EXPECT_EQ(state().Ply7_Busy, 1);
    });
    setMode("M7");
    openSlot(14, 1);
    state().Ply_Now = 6;
    ASSERT_TRUE(Ply7_Start());
    sched.runFor(10000);
    EXPECT_EQ(faderSteps, 10);
    state().Cue_Wait = 5;
    sched.runFor(1000);
    EXPECT_EQ(state().Cue_Wait, 0);

    // The playout tick the stop switches on would run a set change and its
    // load cycle, which counts Cue_Wait itself; only the seventh player's
    // timer is watched here.
    tick().setHandler({});
    Ply_Objs(7).Stop();
    sched.runFor(1000);
    state().Cue_Wait = 5;
    sched.runFor(5000);
    EXPECT_EQ(state().Cue_Wait, 5);
    EXPECT_EQ(state().Ply7_Busy, 0);
}

TEST_F(SeventhPlayerTest, SlotFourteenKeepsTheNextSeventhItemTheFillOpens) {
    afterASeventhItem();
    SlotTable& t = state().Sl_Table;
    ASSERT_EQ(t.Sl_State[14], 0);
    // The fill of the next set opens its seventh item while the timer runs on.
    openSlot(14, 1);
    sched.runFor(10000);
    EXPECT_EQ(t.Sl_State[14], 2);
    EXPECT_EQ(t.Sl_File[14], songs[1].file);

    // It plays at the next hand-over, and its stop ends its turn.
    state().Ply_Now = 6;
    ASSERT_TRUE(Ply7_Start());
    ASSERT_TRUE(sched.runUntil([] { return Ply_Objs(7).PlayState() == media::kStopped; }, 200000));
    sched.runFor(1000);
    EXPECT_EQ(t.Sl_Done[14], 1);
    EXPECT_EQ(t.Sl_State[14], 0);
}

TEST_F(SeventhPlayerTest, TheOperatorsPauseStaysPaused) {
    afterASeventhItem();
    openSlot(1, 2);
    state().Ply_Now = 1;
    MediaPlayer& onAir = Ply_Objs(1);
    onAir.play();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "I Hate It When The Music Stops WARNING");
    DJMain::instance().mnu_File_Pause_Click();
    ASSERT_EQ(onAir.PlayState(), media::kPaused);

    sched.runFor(10000);
    EXPECT_FALSE(tick().Enabled());
    EXPECT_EQ(onAir.PlayState(), media::kPaused);

    DJMain::instance().mnu_File_Pause_Click();  // resume
    EXPECT_TRUE(tick().Enabled());
    EXPECT_FALSE(PauseHolds());

    // Something other than the Pause (a break's pause point) switches the tick
    // off: the timer switches it on again within a second.
    tick().setEnabled(false);
    sched.runFor(1000);
    EXPECT_TRUE(tick().Enabled());
}

TEST_F(SeventhPlayerTest, APausedPlayerPlayedOnByAnotherPathNoLongerHoldsTheTick) {
    afterASeventhItem();
    openSlot(1, 2);
    state().Ply_Now = 1;
    Ply_Objs(1).play();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "I Hate It When The Music Stops WARNING");
    DJMain::instance().mnu_File_Pause_Click();
    Ply_Objs(1).play();  // e.g. the chain was restarted from elsewhere while the tick stayed off
    sched.runFor(1000);
    EXPECT_TRUE(tick().Enabled());
}

TEST_F(SeventhPlayerTest, OpenCdPromptsKeepTheTickOff) {
    afterASeventhItem();
    tick().setEnabled(false);
    state().CD_Entry = 1;
    sched.runFor(10000);
    EXPECT_FALSE(tick().Enabled());
    state().CD_Entry = 0;
    sched.runFor(1000);
    EXPECT_TRUE(tick().Enabled());
}

TEST_F(SeventhPlayerTest, AClosedPlayoutWindowStaysClosed) {
    afterASeventhItem();
    viewer().Hide();
    ASSERT_TRUE(viewer().Unload());
    sched.runFor(5000);
    EXPECT_FALSE(frmViewer::isLoaded());
    EXPECT_EQ(state().Viewer_On, 0);
}

}  // namespace
}  // namespace snv::testing
