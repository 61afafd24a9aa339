// The category override window on a fresh install's music database, offscreen.
#include "player/schedule/form2.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "tests/player/schedule/editor_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

class Form2Test : public testing::ScheduleEditorTest {};

// The install's own row takes index 0, so the first row added here is button 1 and "Row 29" is
// button 29. With 31 rows added the table holds 32, two more than there are buttons.
TEST_F(Form2Test, OneButtonForEachOfTheFirstThirtyRowsWithCutNamesAndPickedColours) {
    ScriptedDialogs boxes;  // no box at all
    // The name has 26 characters and the button shows the first 16, "Saturday Night D".
    addSchedule("Saturday Night Dance Party", "OvrSel = 1");
    // Only a stored 1 colours the button. Neither 2 nor null counts as picked.
    addSchedule("Twice", "OvrSel = 2");
    addSchedule("", "OvrSel = NULL");
    for (int i = 4; i <= 31; ++i) addSchedule(QStringLiteral("Row %1").arg(i));
    // The rows go in first because the buttons are built from the table as the window loads.
    Form2& w = Form2::instance();
    EXPECT_EQ(w.Caption(), "Category Override Setup");
    EXPECT_EQ(w.Frame1.Caption(), "Select Categories to Active with Override Option");
    EXPECT_EQ(w.Label1.Caption(), "Delay Time");
    EXPECT_EQ(w.Label2.Caption(), "Calculated Ending Time");
    EXPECT_EQ(w.Label3.Caption(), "Click To Change");
    EXPECT_EQ(w.Command2.Caption(), "Close");
    EXPECT_EQ(w.Combo1.ToolTipText(), "Enter time to run Override");

    // The stored order: the install's "Always" first; rows 31 and 32 get no button.
    const struct {
        int index;
        const char* caption;
        Color color;
    } buttons[] = {{0, "Always", vbButtonFace},
                   {1, "Saturday Night D", kGreen},
                   {2, "Twice", vbButtonFace},
                   {3, "", vbButtonFace},
                   {29, "Row 29", vbButtonFace}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.index);
        EXPECT_TRUE(w.CmdCat(b.index).Visible());
        EXPECT_EQ(w.CmdCat(b.index).Caption(), b.caption);
        EXPECT_EQ(w.CmdCat(b.index).BackColor(), b.color);
    }
    ASSERT_EQ(w.CmdCat.Count(), 30);

    // From 00:45 at index 4 the list runs in quarter hours, 45 steps to 12:00 at index 49. Then it
    // goes in half hours, 23 steps to 23:30 at index 72. The last entry is 23:59, so a period
    // stays under a full day.
    ASSERT_EQ(w.Combo1.ListCount(), 74);
    const struct {
        int index;
        const char* text;
    } durations[] = {{0, "00:05"},  {4, "00:45"},  {5, "01:00"},  {6, "01:15"},
                     {49, "12:00"}, {50, "12:30"}, {72, "23:30"}, {73, "23:59"}};
    for (const auto& d : durations) EXPECT_EQ(w.Combo1.List(d.index), d.text) << d.index;
}

TEST_F(Form2Test, APickSwitchesOvrSelAndAnyOtherValueBecomesOne) {
    const long long one = addSchedule("One", "OvrSel = 1");
    const long long two = addSchedule("Two", "OvrSel = 2");
    const long long none = addSchedule("None", "OvrSel = NULL");
    Form2& w = Form2::instance();
    // Button 0 is the install's "Always", so the three added rows are buttons 1 to 3. A 1 turns to
    // 0, while 2 and null both turn to 1.
    w.CmdCat_Click(1);
    w.CmdCat_Click(2);
    w.CmdCat_Click(3);
    EXPECT_EQ(stored(one, "OvrSel"), "0");
    EXPECT_EQ(stored(two, "OvrSel"), "1");
    EXPECT_EQ(stored(none, "OvrSel"), "1");
    EXPECT_EQ(w.CmdCat(1).BackColor(), vbButtonFace);
    EXPECT_EQ(w.CmdCat(2).BackColor(), kGreen);
    w.CmdCat_Click(2);
    EXPECT_EQ(stored(two, "OvrSel"), "0");
    EXPECT_EQ(w.CmdCat(2).BackColor(), vbButtonFace);
}

TEST_F(Form2Test, AButtonWhoseRowIsGoneChangesNothingAndRebuildsTheButtons) {
    const long long one = addSchedule("One");
    const long long two = addSchedule("Two");
    Form2& w = Form2::instance();
    ASSERT_TRUE(w.CmdCat(2).Visible());
    // Another window deletes "One": button 1 would now find "Two" in its place.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DELETE FROM Schedule WHERE ID = %1").arg(one)));
    // The row now at this place is not the one the button was built for, so the click must not
    // switch it. It only rebuilds the buttons, which moves "Two" to button 1 and hides button 2.
    w.CmdCat_Click(1);
    EXPECT_EQ(stored(two, "OvrSel"), "0");
    EXPECT_EQ(w.CmdCat(1).Caption(), "Two");
    EXPECT_FALSE(w.CmdCat(2).Visible());
    // Now the buttons match the table again.
    w.CmdCat_Click(1);
    EXPECT_EQ(stored(two, "OvrSel"), "1");
    // A button past the last row.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DELETE FROM Schedule WHERE ID = %1").arg(two)));
    // Button 1 still stands for "Two", but the table now ends at index 0. The click finds no row,
    // and the rebuild hides the button.
    w.CmdCat_Click(1);
    EXPECT_FALSE(w.CmdCat(1).Visible());
    EXPECT_EQ(names(), QStringList{"Always"});
}

TEST_F(Form2Test, ADurationCountsFromWhenItIsChosenAndTheStateShowsAgainOnReopening) {
    clock.set(DateSerial(2024, 6, 15) + TimeSerial(10, 0, 0));
    Form2& w = Form2::instance();
    EXPECT_EQ(w.Combo1.Text(), "00:05");
    EXPECT_EQ(w.Text1.Text(), CDateText(state().Ovr_Until));
    EXPECT_EQ(w.Command1.Caption(), "Disabled");
    EXPECT_EQ(w.Command1.BackColor(), vbButtonFace);

    // The end is worked out at the moment of choosing: 10:00 plus 23:59 is 9:59 the next morning.
    w.Combo1.setListIndex(73);  // "23:59"
    // Times are fractions of a day in floating point, so they are compared to within a tenth of a
    // second.
    EXPECT_NEAR(state().Ovr_Delay, TimeSerial(23, 59, 0), kOneSecond / 10);
    EXPECT_EQ(w.Text1.Text(), "6/16/2024 9:59:00 AM");

    // An hour passes before the override is switched on. Had the click counted the period afresh,
    // the end would read 10:59 and not 9:59.
    clock.set(DateSerial(2024, 6, 15) + TimeSerial(11, 0, 0));
    w.Command1_Click();
    EXPECT_EQ(state().Ovr_On, 1);
    EXPECT_EQ(w.Command1.Caption(), "Enabled");
    EXPECT_EQ(w.Command1.BackColor(), kGreen);
    EXPECT_EQ(w.Text1.Text(), "6/16/2024 9:59:00 AM");  // an end still ahead is kept

    w.Command2_Click();
    EXPECT_FALSE(Form2::isLoaded());
    EXPECT_EQ(state().Ovr_On, 1);
    Forms::flushUnloaded();
    // The first window is unloaded, so the duration, the end and the button's look can only come
    // back from state().
    Form2& again = Form2::instance();
    EXPECT_EQ(again.Combo1.Text(), "23:59");
    EXPECT_EQ(again.Text1.Text(), "6/16/2024 9:59:00 AM");
    EXPECT_EQ(again.Command1.Caption(), "Enabled");
    EXPECT_EQ(again.Command1.BackColor(), kGreen);

    again.Command1_Click();
    EXPECT_EQ(state().Ovr_On, 0);
    EXPECT_EQ(again.Command1.Caption(), "Disabled");
    EXPECT_EQ(again.Command1.BackColor(), vbButtonFace);
}

TEST_F(Form2Test, SwitchingOnAfterTheEndHasPassedStartsANewPeriod) {
    // Start-up set the end to the start time; no duration was chosen since.
    state().Ovr_Until = clock.now();
    // The end now lies an hour in the past. Keeping it, as is done with an end still ahead, would
    // switch on an override that is already over.
    clock.set(clock.now() + TimeSerial(1, 0, 0));
    Form2& w = Form2::instance();
    w.Command1_Click();
    EXPECT_EQ(state().Ovr_On, 1);
    // No duration was picked, so the new period is the list's first entry, 00:05, counted from the
    // click.
    EXPECT_NEAR(state().Ovr_Until, clock.now() + TimeSerial(0, 5, 0), kOneSecond / 10);
    EXPECT_EQ(w.Text1.Text(), CDateText(state().Ovr_Until));
}

}  // namespace
}  // namespace snv
