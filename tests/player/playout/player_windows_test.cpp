// The player windows' events: the only place where a slot learns that its
// item really plays or has finished.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/datetime.h"
#include "platform/recordset.h"
#include "player/playout/mp_fm.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

class PlayerWindowsTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        auto list = plainSongs(3);
        list[2].duration = 0;  // a stream of unknown length
        makeLibrary(list);
        frmViewer::instance().Show();
    }
    // The song row's Length in seconds.
    double lengthOf(long long recId) {
        Recordset rs;
        rs.open(Database::open(state().DB_Path), QStringLiteral("SELECT [Length] FROM [Recordings1] WHERE [RecID] = ?"),
                {Value(recId)});
        return std::round(rs.value(0).toDouble() * 86400.0 * 1000) / 1000;
    }
    void setLength(long long recId, double seconds) {
        Database::open(state().DB_Path)
            .executeNative(QStringLiteral("UPDATE Recordings1 SET Length = ?1 WHERE RecID = ?2"),
                           {Value(seconds / 86400.0), Value(recId)});
    }
};

TEST_F(PlayerWindowsTest, PlayingMarksTheSlotAndStoresTheLengthOnceStoppedMarksItDone) {
    SlotTable& t = state().Sl_Table;
    openSlot(3, 0);
    MediaPlayer& p = Ply_Objs(3);

    // While the load cycle runs the events change nothing.
    state().Ld_Busy = 1;
    p.play();
    sched.settle();
    EXPECT_EQ(t.Sl_State[3], 2);
    EXPECT_EQ(lengthOf(1), 0);
    p.pause();
    sched.settle();
    state().Ld_Busy = 0;

    p.play();
    sched.settle();
    EXPECT_EQ(t.Sl_State[3], 3);
    EXPECT_EQ(t.Sl_Done[3], 0);
    EXPECT_EQ(lengthOf(1), 180);
    EXPECT_FALSE(MpFm3::instance().Visible());  // video is off

    // Pausing and resuming neither marks nor measures again.
    setLength(1, 77);
    p.pause();
    sched.settle();
    p.play();
    sched.settle();
    EXPECT_EQ(t.Sl_State[3], 3);
    EXPECT_EQ(lengthOf(1), 77);

    p.Stop();
    sched.settle();
    EXPECT_EQ(t.Sl_Done[3], 1);
    EXPECT_EQ(t.Sl_State[3], 3);  // stays until the slot is written again
    EXPECT_FALSE(MpFm3::instance().Visible());
}

TEST_F(PlayerWindowsTest, WithVideoOnThePlayingWindowShowsAndHidesWhenItStops) {
    frmViewer::instance().VidButt.setBackColor(frmViewer::kLightGreen);
    openSlot(2, 1);
    Ply_Objs(2).play();
    sched.settle();
    EXPECT_TRUE(MpFm2::instance().Visible());
    Ply_Objs(2).Stop();
    sched.settle();
    EXPECT_FALSE(MpFm2::instance().Visible());
}

TEST_F(PlayerWindowsTest, AStreamOfUnknownLengthLeavesTheRowsLengthAlone) {
    setLength(3, 200);
    openSlot(4, 2);
    Ply_Objs(4).play();
    sched.settle();
    EXPECT_EQ(state().Sl_Table.Sl_State[4], 3);
    EXPECT_EQ(lengthOf(3), 200);
}

TEST_F(PlayerWindowsTest, MeasuredLengthGoesToTheReportingPlayersRowAndPullsANearEndOut) {
    // Player 5 reports while player 1 is on air: the row of slot 5 gets the length.
    state().Ply_Now = 1;
    openSlot(1, 0);
    openSlot(5, 1);
    Ply_Objs(5).setSelectionStart(10);
    Ply_Objs(5).setSelectionEnd(179.5);
    Ply_Objs(5).play();
    sched.settle();
    EXPECT_EQ(lengthOf(2), 170);  // 180 - 10, the end within a second of the item's end
    EXPECT_EQ(lengthOf(1), 0);
    EXPECT_EQ(Ply_Objs(5).SelectionEnd(), 180);
}

TEST_F(PlayerWindowsTest, SeventhPlayerMarksSlot14AndHandsTheTickBackWhenItStops) {
    SlotTable& t = state().Sl_Table;
    frmViewer& viewer = frmViewer::instance();
    openSlot(14, 1);
    t.Sl_Done[14] = 0;
    Ply_Objs(7).play();
    sched.settle();
    EXPECT_EQ(t.Sl_State[14], 3);
    EXPECT_EQ(lengthOf(2), 180);
    EXPECT_FALSE(viewer.TimerViewer.Enabled());
    Ply_Objs(7).Stop();
    sched.settle();
    EXPECT_EQ(t.Sl_State[14], 0);
    EXPECT_EQ(t.Sl_Done[14], 1);
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
}

TEST_F(PlayerWindowsTest, PlayerErrorIsLoggedAndShownWithTheWindowsTagWithoutABox) {
    SimMediaItem bad;
    bad.failsToOpen = true;
    bad.errorText = "The file is damaged.";
    SimMediaPlayer::catalogue().add("/music/bad.mp3", bad);
    SlotTable& t = state().Sl_Table;
    t.Sl_State[4] = 2;
    t.Sl_File[4] = "/music/bad.mp3";
    t.Sl_Title[4] = "Bad - Band";
    ScriptedDialogs boxes;
    frmViewer::instance();
    Ply_Objs(4).Open("/music/bad.mp3");
    sched.runFor(100);
    boxes.verifyDone();
    EXPECT_EQ(frmViewer::instance().Label1(17).Caption(), "The file is damaged. Player 4");
    EXPECT_EQ(logFile(), "ERROR FILE CANNOT BE PLAYED >> 12:00:00 PM  /music/bad.mp3 Bad - Band\r\n");
    EXPECT_EQ(state().Ld_Failed, 4);
    EXPECT_EQ(t.Sl_State[4], 2);

    // The seventh player reports only while it is enabled.
    state().Ply7_On = 0;
    Ply_Objs(7).Open("/music/bad.mp3");
    sched.runFor(100);
    EXPECT_EQ(state().Ld_Failed, 4);
    EXPECT_EQ(logFile().count('\n'), 1);
}

TEST_F(PlayerWindowsTest, ClosingAPlayerWindowSkipsTheItemOnAirWithoutAskingAndKeepsTheWindow) {
    SlotTable& t = state().Sl_Table;
    openSlot(2, 0);
    state().Ply_Now = 2;
    MediaPlayer& onAir = Ply_Objs(2);
    onAir.play();
    sched.runFor(30000);    // 30 s into a 180 s item
    ScriptedDialogs boxes;  // no question may come
    EXPECT_FALSE(MpFm5::instance().Unload(vbFormControlMenu));
    EXPECT_TRUE(MpFm5::isLoaded());
    EXPECT_EQ(state().Skip_Quiet, 0);
    EXPECT_NEAR(onAir.SelectionEnd(), 40, 0.01);
    EXPECT_NEAR(t.Sl_End[2], 40, 0.01);
    EXPECT_NEAR(t.Sl_MixOut[2], 30, 0.01);
    EXPECT_TRUE(t.Sl_FadeOut[2]);
    EXPECT_TRUE(frmViewer::instance().Label1(15).Caption().startsWith("Skipped"));
}

TEST_F(PlayerWindowsTest, PauseAsksWhilePlayingAndResumesWithoutAQuestion) {
    frmViewer& viewer = frmViewer::instance();
    openSlot(1, 0);
    state().Ply_Now = 1;
    MediaPlayer& p = Ply_Objs(1);
    p.play();
    viewer.TimerViewer.setEnabled(true);
    ScriptedDialogs boxes;

    boxes.answerMsgBox(vbCancel, "I Hate It When The Music Stops WARNING");
    DJMain::instance().mnu_File_Pause_Click();
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_EQ(boxes.shown()[0].text, "This Will PAUSE the Wave Players! Are You Sure you want to do this?");
    EXPECT_EQ(boxes.shown()[0].style, vbOKCancel + vbExclamation + vbDefaultButton2);

    boxes.answerMsgBox(vbOK, "I Hate It When The Music Stops WARNING");
    DJMain::instance().mnu_File_Pause_Click();
    EXPECT_EQ(p.PlayState(), media::kPaused);
    EXPECT_FALSE(viewer.TimerViewer.Enabled());

    DJMain::instance().mnu_File_Pause_Click();  // no question
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 2u);

    // With the playout window hidden nothing happens.
    viewer.Hide();
    DJMain::instance().mnu_File_Pause_Click();
    EXPECT_EQ(p.PlayState(), media::kPlaying);
}

}  // namespace
}  // namespace snv::testing
