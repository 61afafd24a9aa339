// The playout window's remove buttons of the next set, its skip, its video
// button and its unload, with scripted message boxes and simulated players.
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/screen.h"
#include "player/playout/next_set.h"
#include "player/startup/request.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

// ---- Removing a chosen item of the next set

class RemoveCuedTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        makeLibrary(plainSongs(20));
        Snv1State& st = state();
        // The third item of a set is on air and the next set was chosen.
        for (int n = 1; n <= 6; ++n) st.Sl_Table.Sl_State[n] = 2;
        st.Ply_Now = 3;
        st.Ply_Ld = 12;
        Load_Up();
        ASSERT_EQ(engineCalls, 6);
        ASSERT_TRUE(viewer().ClrCue(3).Visible());
        ASSERT_TRUE(viewer().TimerViewer.Enabled());
    }
    void TearDown() override {
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
    }
    static frmViewer& viewer() { return frmViewer::instance(); }
};

TEST_F(RemoveCuedTest, YesEmptiesOnlyTheChosenSlotAndTheNextFillChoosesAgain) {
    SlotTable& t = state().Sl_Table;
    const SlotTable before = t;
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
    EXPECT_EQ(t.Sl_End[9], -1);
    EXPECT_FALSE(t.Sl_FadeIn[9]);
    EXPECT_FALSE(t.Sl_FadeOut[9]);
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
    EXPECT_TRUE(viewer().TimerViewer.Enabled());

    // The next fill asks the engine for slot 9 alone.
    state().Ply_Ld = 12;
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
        bool tickWhileAsking = true;
        struct Watcher : ScriptedDialogs {
            bool* seen = nullptr;
            MsgBoxResult msgBox(const QString& text, int style, const QString& title) override {
                *seen = frmViewer::instance().TimerViewer.Enabled();
                return ScriptedDialogs::msgBox(text, style, title);
            }
        } boxes;
        boxes.seen = &tickWhileAsking;
        boxes.answerMsgBox(vbNo);
        v.ClrCue_Click(1);
        boxes.verifyDone();
        EXPECT_FALSE(tickWhileAsking);
        // Off before (the seventh item holds the tick): switching it on here
        // would start the next set under the seventh item.
        EXPECT_EQ(v.TimerViewer.Enabled(), tickBefore);
    }
}

}  // namespace
}  // namespace snv::testing
