// The playout window's remove buttons of the next set, its skip, its video
// button and its unload, with scripted message boxes and simulated players.
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/screen.h"
#include "player/playout/next_set.h"
#include "player/requests/request.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

// ---- Removing a chosen item of the next set

class RemoveCuedTest : public JukeboxTest {
protected:
    // Starts with the next set already chosen: Load_Up fills slots 7 to 12 from songs 1 to 6,
    // asking the engine once for each. Button ClrCue(i) belongs to slot i + 6, so the third button
    // stands for slot 9.
    void SetUp() override {
        JukeboxTest::SetUp();
        makeLibrary(plainSongs(20));
        Snv1State& st = state();
        // The third item of a set is on air and the next set was chosen.
        for (int n = 1; n <= 6; ++n) st.Sl_Table.Sl_State[n] = 2;
        st.Ply_Now = 3;
        st.Ply_Ld = 12;
        Load_Up();
        // Later tests count on from six calls, so a different number here would make their counts
        // meaningless.
        ASSERT_EQ(engineCalls, 6);
        ASSERT_TRUE(viewer().ClrCue(3).Visible());
        ASSERT_TRUE(viewer().TimerViewer.Enabled());
    }
    void TearDown() override {
        // The busy state belongs to the whole program, so it is cleared before the next test.
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
    }
    static frmViewer& viewer() { return frmViewer::instance(); }
};

TEST_F(RemoveCuedTest, YesEmptiesOnlyTheChosenSlotAndTheNextFillChoosesAgain) {
    SlotTable& t = state().Sl_Table;
    // A copy, while t is a reference to the live table: the neighbouring slots are compared with
    // it after the removal.
    const SlotTable before = t;
    // These fields get values other than their empty ones, so that a field the removal forgot
    // would show up below.
    t.Sl_Len[9] = 0.002;
    t.Sl_Special[9] = 3;
    t.Sl_FadeIn[9] = true;
    t.Sl_FadeOut[9] = true;
    t.Sl_Vol[9] = -500;
    t.Sl_Start[9] = 4;
    t.Sl_End[9] = 170;
    t.Sl_MixIn[9] = 12;
    t.Sl_MixOut[9] = 3;

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "Remove Cued Selection");
    // Setting the value presses the button. Slot 9 is the third of the next set and holds the
    // third song chosen, hence "Song 3" in the question.
    viewer().ClrCue(3).setValue(true);  // the operator presses the third button
    boxes.verifyDone();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to remove Song 3 - Band?");
    EXPECT_EQ(boxes.shown()[0].style, vbYesNo + vbCritical);

    EXPECT_EQ(t.Sl_File[9], "");
    EXPECT_EQ(t.Sl_Title[9], "");
    EXPECT_EQ(t.Sl_RecId[9], 0);
    EXPECT_EQ(t.Sl_Special[9], 0);
    EXPECT_EQ(t.Sl_Len[9], 0);
    EXPECT_EQ(t.Sl_Start[9], 0);
    EXPECT_EQ(t.Sl_Vol[9], 0);
    EXPECT_EQ(t.Sl_MixIn[9], 0);
    EXPECT_EQ(t.Sl_MixOut[9], 0);
    // An empty slot has -1 here and not 0: -1 stands for the item's natural end, while 0 would be
    // an end at the very start.
    EXPECT_EQ(t.Sl_End[9], -1);
    EXPECT_FALSE(t.Sl_FadeIn[9]);
    EXPECT_FALSE(t.Sl_FadeOut[9]);
    // Done 1 with state 0 marks the slot as free, which is what lets the next fill choose for it.
    EXPECT_EQ(t.Sl_Done[9], 1);
    EXPECT_EQ(t.Sl_State[9], 0);
    EXPECT_EQ(viewer().Label1(9).Caption(), "");
    EXPECT_FALSE(viewer().ClrCue(3).Visible());
    // The other slots of the next set keep their items, titles and buttons.
    for (int slot = 7; slot <= 12; ++slot) {
        if (slot == 9) continue;
        EXPECT_EQ(t.Sl_Title[slot], before.Sl_Title[slot]) << slot;
        EXPECT_EQ(t.Sl_State[slot], 1) << slot;
        EXPECT_EQ(viewer().Label1(slot).Caption(), before.Sl_Title[slot]) << slot;
        EXPECT_TRUE(viewer().ClrCue(slot - 6).Visible()) << slot;
    }
    // The tick is stopped while the question stands and must be running again afterwards.
    EXPECT_TRUE(viewer().TimerViewer.Enabled());

    // The next fill asks the engine for slot 9 alone.
    state().Ply_Ld = 12;
    // The filled slots are in state 1 and are passed over, so the count rises from 6 to 7. The
    // engine has already given out songs[0] to songs[5], so slot 9 now gets songs[6].
    Load_Up();
    EXPECT_EQ(engineCalls, 7);
    EXPECT_EQ(t.Sl_Title[9], slotTitle(songs[6]));
    EXPECT_EQ(viewer().Label1(9).Caption(), slotTitle(songs[6]));
    EXPECT_TRUE(viewer().ClrCue(3).Visible());
    EXPECT_EQ(t.Sl_Title[10], before.Sl_Title[10]);
}

TEST_F(RemoveCuedTest, NoKeepsTheItem) {
    const SlotTable& t = state().Sl_Table;
    const QString title = t.Sl_Title[12];
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbNo, "Remove Cued Selection");
    // The sixth button is the last of the set and stands for slot 12.
    viewer().ClrCue(6).setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to remove " + title + "?");
    EXPECT_EQ(t.Sl_Title[12], title);
    EXPECT_EQ(t.Sl_State[12], 1);
    EXPECT_EQ(viewer().Label1(12).Caption(), title);
    EXPECT_TRUE(viewer().ClrCue(6).Visible());
    EXPECT_TRUE(viewer().TimerViewer.Enabled());
}

TEST_F(RemoveCuedTest, TickIsOffWhileAskingAndStaysOffWhenItWasOff) {
    frmViewer& v = viewer();
    for (const bool tickBefore : {true, false}) {
        SCOPED_TRACE(tickBefore ? "tick on" : "tick off");
        v.TimerViewer.setEnabled(tickBefore);
        // Starts as true, so the check below also fails if the box never opens.
        bool tickWhileAsking = true;
        struct Watcher : ScriptedDialogs {
            // A local class cannot use the variables of the function around it, so the result goes
            // out through a pointer.
            bool* seen = nullptr;
            MsgBoxResult msgBox(const QString& text, int style, const QString& title) override {
                *seen = frmViewer::instance().TimerViewer.Enabled();
                // Hands the box on to the script, so that the prepared answer is used up and
                // verifyDone() still holds.
                return ScriptedDialogs::msgBox(text, style, title);
            }
        } boxes;
        boxes.seen = &tickWhileAsking;
        // No keeps the item, so slot 7 still has something to ask about in the second pass.
        boxes.answerMsgBox(vbNo);
        v.ClrCue_Click(1);
        boxes.verifyDone();
        EXPECT_FALSE(tickWhileAsking);
        // Off before (the seventh item holds the tick): switching it on here
        // would start the next set under the seventh item.
        EXPECT_EQ(v.TimerViewer.Enabled(), tickBefore);
    }
}

// ---- Skip, video button, unload

class ViewerPlayersTest : public JukeboxTest {
protected:
    // The window must be visible, because Skip_One does nothing while it is hidden.
    void SetUp() override {
        JukeboxTest::SetUp();
        makeLibrary(plainSongs(3));  // 180 s items
        viewer().Show();
    }
    static frmViewer& viewer() { return frmViewer::instance(); }
    // Slot n (14 for player 7) holds song i, playing at `position`.
    MediaPlayer& playing(int n, int song, double position) {
        SlotTable& t = state().Sl_Table;
        const FixtureSong& s = songs[static_cast<std::size_t>(song)];
        t.Sl_File[n] = s.file;
        t.Sl_Title[n] = slotTitle(s);
        t.Sl_RecId[n] = s.recId;
        t.Sl_State[n] = 3;
        t.Sl_Done[n] = 0;
        // No end of its own: the item plays to its natural end at 180 seconds.
        t.Sl_End[n] = -1;
        // As the load cycle does: the player windows' events mark nothing meanwhile.
        state().Ld_Busy = 1;
        MediaPlayer& p = Ply_Objs(n == 14 ? 7 : n);
        p.Open(s.file);
        // Lets the opening finish on the virtual scheduler before play is called.
        sched.runFor(100);
        p.play();
        sched.settle();
        p.setCurrentPosition(position);
        state().Ld_Busy = 0;
        return p;
    }
    bool settingsSaved() const { return QFile::exists(home.filePath(QStringLiteral("djbp.ini"))); }
};

// One way of pressing Skip. The question is dropped when skipQuiet is 1 or brkPhase is 2, and an
// answer of 0 then expects no box at all.
struct SkipCase {
    const char* name;
    double position;  // of the 180 s item on air
    int skipQuiet, brkPhase;
    MsgBoxResult answer;  // 0: no question may come
    bool skipped;
};

// An item with ten seconds or less left keeps its end and its mix point (the
// next item starts when it would have) and fades over what is left.
TEST_F(ViewerPlayersTest, SkipShortensTheItemOnAirToTenSecondsWithAFade) {
    const SkipCase cases[] = {
        {"asked, yes", 120, 0, 0, vbYes, true},
        {"asked, no", 120, 0, 0, vbNo, false},
        {"player window closed", 120, 1, 0, MsgBoxResult(0), true},
        {"scheduled break", 120, 0, 2, MsgBoxResult(0), true},
        {"8 s left", 172, 1, 0, MsgBoxResult(0), true},
        {"exactly 10 s left", 170, 1, 0, MsgBoxResult(0), true},
    };
    // At 120 the new end is 120 + 10 = 130 and Sl_MixOut moves from 1 to 120. At 172 the sum is
    // 182, past the item's end, so the end stays at 180 and the mix point at 1. At exactly 170 the
    // sum is 180, which is not below the end, so this counts as the short case too. The fade is
    // set in all three.
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Snv1State& st = state();
        SlotTable& t = st.Sl_Table;
        st.Ply_Now = 2;
        MediaPlayer& p = playing(2, 0, c.position);
        // Known values before the press, to tell a kept mix point from a changed one and to show
        // the fade being switched on.
        t.Sl_MixOut[2] = 1;
        t.Sl_FadeOut[2] = false;
        st.Skip_Quiet = c.skipQuiet;
        st.Brk_Phase = c.brkPhase;
        // Only the first word may change; the times and the title after it must survive.
        viewer().Label1(15).setCaption("Playing  0:60 of  3:00 > Song 1 - Band");

        ScriptedDialogs boxes;
        if (c.answer != 0) boxes.answerMsgBox(c.answer, "Skipping Another Song Huh?");
        viewer().Command7.setValue(true);
        boxes.verifyDone();
        ASSERT_EQ(boxes.shown().size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            EXPECT_EQ(boxes.shown()[0].text, "Are You Sure you want to SKIP this song?");
        }

        if (c.skipped) {
            // The player and the table must be given the same end, so both are checked against
            // this value.
            const double end = std::min(c.position + 10, 180.0);
            EXPECT_NEAR(p.SelectionEnd(), end, 0.01);
            EXPECT_NEAR(t.Sl_End[2], end, 0.01);
            EXPECT_NEAR(t.Sl_MixOut[2], c.position + 10 < 180 ? c.position : 1, 0.01);
            EXPECT_TRUE(t.Sl_FadeOut[2]);
            EXPECT_TRUE(t.Sl_Skipped[2]);
            EXPECT_EQ(viewer().Label1(15).Caption(), "Skipped  0:60 of  3:00 > Song 1 - Band");
        } else {
            EXPECT_NEAR(p.SelectionEnd(), 180, 0.01);
            EXPECT_EQ(t.Sl_End[2], -1);
            EXPECT_EQ(t.Sl_MixOut[2], 1);
            EXPECT_FALSE(t.Sl_FadeOut[2]);
            EXPECT_EQ(viewer().Label1(15).Caption(), "Playing  0:60 of  3:00 > Song 1 - Band");
        }
        // A skip moves the end and lets the item run on to it. It neither stops the player nor
        // advances Ply_Now.
        EXPECT_EQ(p.PlayState(), media::kPlaying);
        EXPECT_EQ(st.Ply_Now, 2);
        // Stopped so that the next case can open the item afresh on the same player.
        p.Stop();
    }
}

// The question can stand while its song ends and the next begins: Yes then
// skips nothing, least of all a song the operator was not asked about.
TEST_F(ViewerPlayersTest, AYesToASkipQuestionWhoseSongHasEndedSkipsNothing) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Ply_Now = 2;
    st.Skip_Quiet = 0;
    MediaPlayer& asked = playing(2, 0, 120);
    MediaPlayer* next = nullptr;
    ScriptedDialogs boxes;
    boxes.whileOpen([&](const ScriptedDialogs::Box&) {
        // The callback may run more than once while the box stands, and the change-over must
        // happen a single time.
        if (next) return;
        asked.Stop();
        // The second song starts at 5 seconds on player 3, so a skip that hit it by mistake would
        // set its end to 15 instead of 180.
        next = &playing(3, 1, 5);
        st.Ply_Now = 3;
    });
    boxes.answerMsgBox(vbYes, "Skipping Another Song Huh?");
    viewer().Command7.setValue(true);
    boxes.verifyDone();
    // Proves that the songs changed while the question stood, and guards the pointer used below.
    ASSERT_NE(next, nullptr);
    EXPECT_NEAR(next->SelectionEnd(), 180, 0.01);
    EXPECT_EQ(t.Sl_End[3], -1);
    EXPECT_FALSE(t.Sl_FadeOut[3]);
    EXPECT_FALSE(t.Sl_Skipped[3]);
    EXPECT_EQ(next->PlayState(), media::kPlaying);
    next->Stop();
}

TEST_F(ViewerPlayersTest, SkipIsRefusedDuringABreakStartedByHandAndWhileTheWindowIsHidden) {
    Snv1State& st = state();
    st.Ply_Now = 1;
    MediaPlayer& p = playing(1, 0, 60);
    const double end = p.SelectionEnd();
    // Quiet mode drops the question but not the refusal: the message still comes during a break
    // started by hand.
    st.Skip_Quiet = 1;
    st.Brk_Pressed = kBreakOperator;  // a Break stands (the request page shows "Resume")
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "You Can't Skip During An Active (Break) Routine");
        viewer().Skip_One();
        boxes.verifyDone();
        EXPECT_EQ(p.SelectionEnd(), end);
        EXPECT_FALSE(st.Sl_Table.Sl_FadeOut[1]);
    }
    // A scheduled break may skip although the button reads "Resume".
    st.Brk_Phase = 2;
    // Phase 2 outranks the pressed button, so this call goes through: 60 + 10 = 70.
    viewer().Skip_One();
    EXPECT_NEAR(p.SelectionEnd(), 70, 0.01);

    st.Brk_Pressed = kBreakOff;
    st.Brk_Phase = 0;
    // Undoes the skip just made, so that the hidden window is tested on an untouched item.
    p.setSelectionEnd(end);
    st.Sl_Table.Sl_FadeOut[1] = false;
    viewer().Hide();
    ScriptedDialogs boxes;  // no question may come
    viewer().Skip_One();
    EXPECT_EQ(p.SelectionEnd(), end);
    EXPECT_FALSE(st.Sl_Table.Sl_FadeOut[1]);
}

// The seventh item plays on top of the set while Ply_Now stays at 6. Skip must therefore look at
// the seventh player first, and it stops that item outright instead of giving it ten seconds and a
// fade.
TEST_F(ViewerPlayersTest, SkipWhileTheSeventhItemPlaysStopsItAndLeavesTheSetAlone) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Ply_Now = 6;
    MediaPlayer& six = playing(6, 0, 150);
    const double sixEnd = six.SelectionEnd();
    MediaPlayer& seven = playing(14, 1, 30);
    // A waiting item in the first slot of the next set, to show that the skip does not start or
    // clear it.
    t.Sl_Title[7] = "Next - Band";
    t.Sl_State[7] = 1;
    st.Skip_Quiet = 1;

    viewer().Skip_One();

    EXPECT_EQ(seven.PlayState(), media::kStopped);
    EXPECT_EQ(t.Sl_Done[14], 1);
    EXPECT_EQ(t.Sl_State[14], 0);
    EXPECT_EQ(st.Ply_Now, 6);
    // Had the skip reached player 6 at 150 seconds, its end would now be 160.
    EXPECT_EQ(six.SelectionEnd(), sixEnd);
    EXPECT_EQ(t.Sl_End[6], -1);
    EXPECT_FALSE(t.Sl_FadeOut[6]);
    EXPECT_EQ(t.Sl_Title[7], "Next - Band");
    EXPECT_EQ(t.Sl_State[7], 1);
}

TEST_F(ViewerPlayersTest, VideoButtonShowsTheWindowOnAirOrOnlyTheSeventhAndSavesTheChoice) {
    Snv1State& st = state();
    frmViewer& v = viewer();
    st.Ply_Now = 3;
    playing(3, 0, 10);
    // The button starts light blue and reads "Video Off". Its colour decides which way a press
    // goes, and the caption, Video_On and the saved settings follow.
    v.VidButt.setValue(true);
    EXPECT_EQ(v.VidButt.Caption(), "Video On");
    EXPECT_EQ(v.VidButt.BackColor(), frmViewer::kLightGreen);
    EXPECT_TRUE(st.Video_On);
    EXPECT_TRUE(Ply_Forms(3).Visible());
    EXPECT_TRUE(settingsSaved());

    // Removed so that the second press has to write the file itself.
    QFile::remove(home.filePath("djbp.ini"));
    v.VidButt.setValue(true);
    EXPECT_EQ(v.VidButt.Caption(), "Video Off");
    EXPECT_EQ(v.VidButt.BackColor(), frmViewer::kLightBlue);
    EXPECT_FALSE(st.Video_On);
    EXPECT_FALSE(Ply_Forms(3).Visible());
    EXPECT_TRUE(settingsSaved());

    // The seventh item plays: only its window.
    st.Ply7_On = 1;
    // Player 3 is still playing and Ply_Now is still 3, yet the seventh player's window takes
    // precedence while its item plays.
    playing(14, 1, 10);
    v.VidButt.setValue(true);
    EXPECT_TRUE(Ply_Forms(7).Visible());
    for (int n = 1; n <= 6; ++n) EXPECT_FALSE(Ply_Forms(n).Visible()) << n;
    v.VidButt.setValue(true);
    EXPECT_FALSE(Ply_Forms(7).Visible());
}

// Only the light blue and light green states are acted on. Any new colour for this button would
// make its presses do nothing, with no settings saved.
TEST_F(ViewerPlayersTest, VideoButtonOfAnyOtherColourDoesNothing) {
    Snv1State& st = state();
    frmViewer& v = viewer();
    st.Ply_Now = 1;
    v.VidButt.setBackColor(frmViewer::kGrey);
    v.VidButt.setValue(true);
    EXPECT_EQ(v.VidButt.Caption(), "Video Off");
    EXPECT_EQ(v.VidButt.BackColor(), frmViewer::kGrey);
    EXPECT_FALSE(st.Video_On);
    EXPECT_FALSE(Ply_Forms(1).Visible());
    EXPECT_FALSE(settingsSaved());
}

TEST_F(ViewerPlayersTest, HiddenWindowUnloadsWithoutAskingAndLeavesThePlayersPlaying) {
    state().Ply_Now = 1;
    MediaPlayer& p = playing(1, 0, 10);
    viewer().Hide();
    // Switched on by hand, so that the unload has a running tick to stop.
    viewer().TimerViewer.setEnabled(true);
    ScriptedDialogs boxes;  // no question may come
    // A value other than 0 after the call would mean that the unload was refused.
    int cancel = 0;
    viewer().Form_Unload(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_EQ(state().Viewer_On, 0);
    EXPECT_FALSE(viewer().TimerViewer.Enabled());
    EXPECT_EQ(p.PlayState(), media::kPlaying);
}

TEST_F(ViewerPlayersTest, MeasuredLengthOfAnItemWithoutARowChangesNoRowButStillPullsTheEndOut) {
    Snv1State& st = state();
    st.Ply_Now = 7;
    MediaPlayer& p = playing(14, 0, 10);
    // The library has three songs, so no row carries this number: the update finds nothing to
    // change, but the player's end is still moved from 179.5 to 180.
    st.Sl_Table.Sl_RecId[14] = 99;
    p.setSelectionEnd(179.5);
    // The argument is a player number. For player 7 the row comes from slot 14, not from slot 7.
    viewer().Duration_Fix(7);
    EXPECT_EQ(p.SelectionEnd(), 180);
    EXPECT_EQ(st.Ply_Now, 7);
    Database db = Database::open(st.DB_Path);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Recordings1 WHERE Length <> 0")->toDouble(), 0);

    // With its row: slot 14's row gets player 7's length.
    st.Sl_Table.Sl_RecId[14] = 2;
    // The playable part runs from 12.4 to the natural end: 180 - 12.4 = 167.6, stored as 168 whole
    // seconds.
    p.setSelectionStart(12.4);
    p.setSelectionEnd(-1);
    viewer().Duration_Fix(7);
    // Length is kept as a fraction of a day, so it is multiplied by 86400 to get seconds.
    EXPECT_NEAR(db.scalar("SELECT Length FROM Recordings1 WHERE RecID = 2")->toDouble() * 86400, 168, 0.001);
    // Exactly one row has a length, so the songs beside it were not touched.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Recordings1 WHERE Length <> 0")->toDouble(), 1);
}

}  // namespace
}  // namespace snv::testing
