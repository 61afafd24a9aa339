// The request page's Break / Resume and Hold buttons.
#include <gtest/gtest.h>

#include "platform/color.h"
#include "platform/datetime.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/video_window.h"
#include "player/startup/dj_main.h"
#include "player/requests/request.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

class RequestBreakTest : public testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        frmViewer::instance().Show();  // the jukebox runs
    }
    static Request& page() { return Request::instance(); }
    static void press() { page().Command7.setValue(true); }
};

TEST_F(RequestBreakTest, BreakMarksTheNextPlayerAndResumePlaysOnAndReleasesTheBreak) {
    Snv1State& st = state();
    st.Ply_Now = 2;
    playerIn(2, media::kPlaying);
    Timer& tick = frmViewer::instance().TimerViewer;
    tick.setEnabled(true);

    press();
    EXPECT_EQ(page().Command7.Caption(), "Resume");
    EXPECT_EQ(page().Command7.BackColor(), 0xFFFFu);
    EXPECT_EQ(st.Ply_Pause, 3);
    EXPECT_TRUE(tick.Enabled()) << "the chain pauses only when it reaches player 3";

    // The tick reached player 3 in a scheduled break: paused at its start, tick off.
    playerIn(3, media::kPaused);
    st.Ply_Now = 3;
    st.Brk_Phase = 2;
    st.Sm_Loaded = 1;
    st.Sm_BrkEnd = TimeSerial(12, 30, 0);
    st.Sm_BrkEndAt = DatePart(clock.now()) + TimeSerial(12, 30, 0);
    tick.setEnabled(false);
    sched->runFor(65000);
    SimMediaPlayer::clearCallLog();

    press();
    EXPECT_EQ(page().Command7.Caption(), "Break");
    EXPECT_EQ(page().Command7.BackColor(), Request::kBreakReady);
    EXPECT_EQ(callsOf(3), QStringList{"play"});
    EXPECT_EQ(Ply_Objs(3).PlayState(), media::kPlaying);
    EXPECT_TRUE(callsOf(4).isEmpty());
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_EQ(st.Sm_Loaded, 0);
    EXPECT_EQ(st.Brk_Phase, 0);
    // The break ends now (12:01:05 on the virtual clock), so the next order can be read.
    const double now = clock.now();
    EXPECT_EQ(st.Sm_BrkDate, DatePart(now));
    EXPECT_DOUBLE_EQ(st.Sm_BrkEnd, TimePart(now));
    EXPECT_DOUBLE_EQ(st.Sm_BrkEndAt, now);
    EXPECT_TRUE(tick.Enabled());
}

TEST_F(RequestBreakTest, ResumeTellsThePlayerOnAirOrElseTheNextOneToPlay) {
    const struct {
        const char* name;
        int plyNow;
        int onAirState;
        int toldToPlay;  // 0: none
        int onAirAfter;  // Ply_Now afterwards
    } cases[] = {
        {"paused on air", 3, media::kPaused, 3, 3},
        {"playing on air", 3, media::kPlaying, 3, 3},
        {"finished on air", 3, media::kStopped, 4, 4},
        {"player 5 finished", 5, media::kStopped, 6, 6},
        {"player 6 finished: the next set waits for the tick", 6, media::kStopped, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        frmViewer::instance().Show();
        Snv1State& st = state();
        st.Ply_Now = c.plyNow;
        st.Brk_Phase = 2;
        st.Ld_Pend = 0;
        for (int n = 1; n <= 7; ++n) st.Sl_Table.Sl_Title[n] = QStringLiteral("Song %1 - Band").arg(n);
        for (int n = 1; n <= 6; ++n) openPlayer(n);
        if (c.onAirState != media::kStopped) playerIn(c.plyNow, c.onAirState);
        // The main window names the song on air before the break.
        DJMain::instance().setCaption(OnAirMainCaption(st.Sl_Table.Sl_Title[c.plyNow]));
        st.Brk_Pressed = kBreakScheduled;  // the break's Break stands
        SimMediaPlayer::clearCallLog();

        press();
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(callsOf(n), n == c.toldToPlay ? QStringList{"play"} : QStringList{}) << "player " << n;
        EXPECT_EQ(page().Command7.Caption(), "Break");
        // The song that plays after the break is the one on air, and the main window names it.
        EXPECT_EQ(st.Ply_Now, c.onAirAfter);
        const QString caption = DJMain::instance().Caption();
        EXPECT_TRUE(caption.startsWith(st.Sl_Table.Sl_Title[c.onAirAfter] + "   Sonvare")) << caption.toStdString();
        EXPECT_EQ(st.Ld_Pend, c.onAirAfter != c.plyNow ? 1 : 0) << "the next set's fill follows the new player";
    }
}

// Break and the on-air window's Pause At End take the hold by one rule,
// wherever the chain can stop after the item on air, player 6 and the
// seventh item included, and both say "Sorry, Not Yet" where it cannot:
// before the jukebox runs, and under a CD track in the mix.
TEST_F(RequestBreakTest, BreakAndPauseAtEndTakeTheHoldByOneRuleAndSaySorryNotYetAlikeWhereTheyCannot) {
    const struct {
        const char* name;
        int viewer;  // 0 not loaded, 1 loaded hidden, 2 shown
        int plyNow, brkPhase, cdMix;
        bool seventhPlaying;
        int pauseAt;  // Ply_Pause after the press; -1: refused
        bool seventhDue = false;
    } cases[] = {
        {"jukebox not run", 0, 2, 0, 0, false, -1},
        {"playout window hidden", 1, 2, 2, 0, false, -1},
        {"player 6 on air: the next set's first", 2, 6, 0, 0, false, 1},
        {"player 6 on air, a seventh item to follow: before it", 2, 6, 0, 0, false, kPauseSeventh, true},
        {"player 6 on air, break armed", 2, 6, 1, 0, false, 1},
        {"the seventh item on air (the seventh player leaves Ply_Now at 6)", 2, 6, 0, 0, true, 1},
        {"the seventh item's end under the next set's player 2", 2, 2, 0, 0, true, 3},
        {"CD track on air", 2, 2, 1, 2, false, -1},
        {"player 6 on air in a break: the next set's first", 2, 6, 2, 0, false, 1},
        {"CD track on air after a break", 2, 2, 3, 2, false, 3},
        {"seventh player in a break", 2, 4, 2, 0, true, 5},
        {"the seventh player on air in a break: the next set's first", 2, 7, 2, 0, true, 1},
        {"player 5 on air", 2, 5, 0, 1, false, 6},
    };
    for (const bool onAirWindow : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (onAirWindow ? "Pause At End, " : "Break, ") << c.name);
            resetAllForms();
            resetState();
            Snv1State& st = state();
            if (c.viewer >= 1) frmViewer::instance();
            if (c.viewer == 2) frmViewer::instance().Show();
            st.Ply_Now = c.plyNow;
            st.Brk_Phase = c.brkPhase;
            st.CD_Mix = c.cdMix;
            st.Ply_Pause = 0;
            if (c.seventhPlaying) playerIn(7, media::kPlaying);
            if (c.seventhDue) {
                st.Ply7_On = 1;
                st.Sl_Table.Sl_File[14] = QStringLiteral("song.mp3");
                st.Sl_Table.Sl_State[14] = kSlCued;
                openPlayer(7);
            }

            ScriptedDialogs boxes;
            if (c.pauseAt < 0) boxes.answerMsgBox(vbOK, QStringLiteral("Sorry, Not Yet"));
            if (onAirWindow) {
                FrmOnAir::instance().Command1.setValue(true);
            } else {
                press();
            }
            boxes.verifyDone();
            if (c.pauseAt < 0) {
                ASSERT_EQ(boxes.shown().size(), 1u);
                EXPECT_EQ(boxes.shown()[0].text, "Sorry, Not Yet");
                EXPECT_EQ(boxes.shown()[0].title, "Sonvare Music System");
                EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
                EXPECT_EQ(page().Command7.Caption(), "Break");
                EXPECT_EQ(page().Command7.BackColor(), Request::kBreakReady);
                EXPECT_EQ(st.Ply_Pause, 0);
                EXPECT_TRUE(FrmOnAir::instance().Command1.Visible());
            } else {
                EXPECT_TRUE(boxes.shown().empty());
                EXPECT_EQ(page().Command7.Caption(), "Resume");
                EXPECT_EQ(st.Ply_Pause, c.pauseAt);
                EXPECT_TRUE(FrmOnAir::instance().Command2.Visible());
            }
        }
    }
}

// A hold standing (here the on-air window's Pause At End) is let go by the
// page's Resume whatever is on air: only a new Break is refused there.
TEST_F(RequestBreakTest, ResumeLetsAStandingHoldGoWhateverIsOnAir) {
    const struct {
        const char* name;
        int plyNow, cdMix;
        bool seventhPlaying;
    } cases[] = {
        {"player 6 on air", 6, 0, false},
        {"the seventh player playing", 3, 0, true},
        {"a CD track on air", 3, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        resetState();
        frmViewer::instance().Show();
        Snv1State& st = state();
        st.Ply_Now = c.plyNow;
        playerIn(c.plyNow, media::kPlaying);
        if (c.seventhPlaying) playerIn(7, media::kPlaying);
        FrmOnAir::instance().Command1.setValue(true);  // Pause At End
        ASSERT_EQ(page().Command7.Caption(), "Resume");
        st.CD_Mix = c.cdMix;  // the CD track went on air after the press

        ScriptedDialogs boxes;  // no "Sorry, Not Yet"
        press();
        boxes.verifyDone();
        EXPECT_EQ(page().Command7.Caption(), "Break");
        EXPECT_EQ(st.Brk_Pressed, kBreakOff);
        EXPECT_EQ(st.Ply_Pause, 0);
        EXPECT_FALSE(FrmOnAir::instance().Command2.Visible());
    }
}

// Break pressed during player 5 holds the chain at player 6: Resume lets it
// go there too, and a new Break with player 6 on air holds the next set's
// player 1.
TEST_F(RequestBreakTest, ABreakPressedDuringPlayerFiveIsResumedAtPlayerSix) {
    Snv1State& st = state();
    for (int n = 5; n <= 7; ++n) st.Sl_Table.Sl_Title[n] = QStringLiteral("Song %1 - Band").arg(n);
    st.Ply_Now = 5;
    playerIn(5, media::kPlaying);
    Timer& tick = frmViewer::instance().TimerViewer;
    press();
    ASSERT_EQ(st.Ply_Pause, 6);

    // The chain reached player 6 and holds it paused at its start, the tick off.
    playerIn(6, media::kPaused);
    st.Ply_Now = 6;
    tick.setEnabled(false);
    DJMain::instance().setCaption(OnAirMainCaption(st.Sl_Table.Sl_Title[5]));
    SimMediaPlayer::clearCallLog();

    ScriptedDialogs boxes;  // no "Sorry, Not Yet"
    press();
    boxes.verifyDone();
    EXPECT_EQ(callsOf(6), QStringList{"play"});
    EXPECT_EQ(page().Command7.Caption(), "Break");
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_TRUE(tick.Enabled());
    EXPECT_EQ(DJMain::instance().Caption(), OnAirMainCaption("Song 6 - Band"));
    EXPECT_EQ(frmViewer::instance().Caption(), NextUpCaption("Song 7 - Band"));

    press();
    boxes.verifyDone();
    EXPECT_EQ(page().Command7.Caption(), "Resume");
    EXPECT_EQ(st.Ply_Pause, 1);
}

TEST_F(RequestBreakTest, HoldTogglesTheRequestHold) {
    Snv1State& st = state();
    CommandButton& hold = page().Command8;
    EXPECT_EQ(hold.Caption(), "Hold Request");
    EXPECT_EQ(hold.BackColor(), vbButtonFace);

    hold.setValue(true);
    EXPECT_EQ(st.Req_Hold, 1);
    EXPECT_EQ(hold.BackColor(), Request::kYellow);
    hold.setValue(true);
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_EQ(hold.BackColor(), vbButtonFace);

    // Any other value is left alone.
    st.Req_Hold = 2;
    hold.setValue(true);
    EXPECT_EQ(st.Req_Hold, 2);
    EXPECT_EQ(hold.BackColor(), vbButtonFace);
}

}  // namespace
}  // namespace snv
