// The schedule editor on a fresh install's music database, offscreen.
#include "player/schedule/frm_schedule1.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "tests/player/schedule/editor_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/refusal_check.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

class FrmSchedule1EditorTest : public testing::ScheduleEditorTest {
protected:
    // Moves datPrimaryRS to the row of that name, as the operator does with the arrows.
    static bool browseTo(frmSchedule1& w, const QString& name) {
        Recordset& rs = w.datPrimaryRS.Recordset();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (rs.value(QStringLiteral("Name")).toText() == name) return true;
        return false;
    }
};

TEST_F(FrmSchedule1EditorTest, OpensOnThePickListWithAddAndDeleteHiddenAndItsListsFilled) {
    ScriptedDialogs boxes;  // no box at all
    addSchedule("Rock Nights", "Power = 0, \"Run Now\" = 1, Type1 = 'Rock', DOWALL = 1");
    frmSchedule1& w = frmSchedule1::instance();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Caption(), "Sonvare Schedule");
    EXPECT_EQ(w.SSTab1.Tab(), 1);
    EXPECT_EQ(w.SSTab1.TabCaption(0), "Schedule");
    EXPECT_EQ(w.SSTab1.TabCaption(1), "Schedule Pick List");
    EXPECT_FALSE(w.cmdAdd.Visible());
    EXPECT_FALSE(w.cmdDelete.Visible());
    for (CommandButton* b : {&w.cmdRefresh, &w.cmdUpdate, &w.cmdClose}) EXPECT_TRUE(b->Visible());
    EXPECT_EQ(w.cmdDelete.ToolTipText(), "Delete Record");
    EXPECT_EQ(w.cmdClose.Caption(), "&Close");
    EXPECT_EQ(w.Label1.Caption(), "Weight Limiter OFF");
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
    EXPECT_EQ(w.txtFields(1).Text(), "Always");
    EXPECT_EQ(w.txtFields(2).Text(), "Always");
    EXPECT_EQ(w.chkFields(2).ToolTipText(), "Run Reguardless Of Schedule");
    EXPECT_EQ(w.DBCombo1.ToolTipText(), "Category To Activate");
    // "PlayList Link" does not exist: that control stays closed, the others open.
    EXPECT_FALSE(w.datSecondaryRS.Recordset().isOpen());
    for (DataControl* d : {&w.Data2, &w.datPrimaryRS, &w.DataSched, &w.MainDB}) {
        EXPECT_TRUE(d->Recordset().isOpen()) << d->RecordSource().toStdString();
        EXPECT_EQ(d->DatabaseName(), state().DB_Path);
    }

    for (ComboBox* c : {&w.Combo2, &w.Combo5}) {
        ASSERT_EQ(c->ListCount(), 97);
        EXPECT_EQ(c->List(0), "12:00:00 AM");
        EXPECT_EQ(c->List(1), "12:15:00 AM");
        EXPECT_EQ(c->List(48), "12:00:00 PM");
        EXPECT_EQ(c->List(95), "11:45:00 PM");
        EXPECT_EQ(c->List(96), "11:59:59 PM");
    }
    ASSERT_EQ(w.DBCombo1.ListCount(), static_cast<int>(builtInCategories().size()));
    EXPECT_EQ(w.DBCombo1.Text(), "Always");

    ASSERT_EQ(w.grdDataGrid.ColumnCount(), 5);
    const char* const headings[] = {"Power", "Name", "Category", "Run Now", "On Now?"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.grdDataGrid.Columns(i).Caption, headings[i]);
    EXPECT_EQ(w.grdDataGrid.BackColor(), RGB(0, 255, 255));
    ASSERT_EQ(w.grdDataGrid.RowCount(), 2);
    const char* const rock[] = {"Off", "Rock Nights", "Rock", "Yes", "Yes"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.grdDataGrid.cellText(1, i), rock[i]) << i;
    // Only the two flags have buttons; nothing is typed into the grid.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.grdDataGrid.columnEditable(i));
}

TEST_F(FrmSchedule1EditorTest, EveryRowChangeSetsTheBoxesByTheNewRow) {
    addSchedule("always", "\"Use PL\" = NULL, DOMALL = 0, DOM1 = 15");
    addSchedule("Charts", "\"Use PL\" = 1, DOMALL = NULL");
    addSchedule("Blank", "Name = '', DOMALL = 0");
    frmSchedule1& w = frmSchedule1::instance();
    w.SSTab1.setTab(0);
    ASSERT_TRUE(w.cmdDelete.Visible());

    struct Case {
        const char* name;
        bool nameLocked, categoryOn, dayEnabled, dayShown;
    };
    const Case cases[] = {
        {"Always", true, true, false, false},  // DOMALL ticked: the day box is hidden and disabled
        {"always", false, true, true, true},   // another case is not protected; Use PL null leaves the category
        {"Charts", false, false, true, true},  // All Charts: the category box off and greyed
        {"", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(browseTo(w, c.name));
        EXPECT_EQ(w.txtFields(1).Locked(), c.nameLocked);
        EXPECT_EQ(w.txtFields(2).Locked(), c.nameLocked);
        EXPECT_EQ(w.DBCombo1.Enabled(), c.categoryOn);
        EXPECT_EQ(w.DBCombo1.BackColor(), c.categoryOn ? vbWindowBackground : vb3DLight);
        EXPECT_EQ(w.txtFields(6).Enabled(), c.dayEnabled);
        EXPECT_EQ(w.txtFields(6).Visible(), c.dayShown);
        EXPECT_EQ(w.UpDown1.Visible(), c.dayShown);
        // On the tab "Schedule" every stored row can be deleted; Add stays.
        EXPECT_TRUE(w.cmdDelete.Visible());
        EXPECT_TRUE(w.cmdAdd.Visible());
        EXPECT_EQ(w.datPrimaryRS.Caption(),
                  "Record: " + QString::number(w.datPrimaryRS.Recordset().AbsolutePosition() + 1));
    }

    // Unticking "Active All Month" by hand shows the day box, still disabled until the next row change.
    ASSERT_TRUE(browseTo(w, "Always"));
    w.chkFields(5).setValue(0);
    EXPECT_TRUE(w.txtFields(6).Visible());
    EXPECT_TRUE(w.UpDown1.Visible());
    EXPECT_FALSE(w.txtFields(6).Enabled());
    // The spinner steps the day between 1 and 31.
    w.txtFields(6).setText("31");
    w.UpDown1.stepUp();
    EXPECT_EQ(w.txtFields(6).Text(), "31");
    w.UpDown1.stepDown();
    EXPECT_EQ(w.txtFields(6).Text(), "30");
    ASSERT_TRUE(browseTo(w, ""));
    EXPECT_EQ(stored(1, "DOMALL"), "False");
    EXPECT_EQ(stored(1, "DOM1"), "30");
}

TEST_F(FrmSchedule1EditorTest, GridButtonsSwitchPowerAndRunNowAtOnceAndLeaveNullAlone) {
    const long long rock = addSchedule("Rock", "Power = 1, \"Run Now\" = 0");
    const long long pop = addSchedule("Pop", "Power = NULL, \"Run Now\" = NULL");
    frmSchedule1& w = frmSchedule1::instance();
    // Rows by name: Always, Pop, Rock.
    w.grdDataGrid.clickCell(2, 0);
    EXPECT_EQ(stored(rock, "Power"), "False");
    EXPECT_EQ(w.grdDataGrid.cellText(2, 0), "Off");
    EXPECT_EQ(w.chkFields(3).Value(), 0);
    w.grdDataGrid.clickCell(2, 3);
    EXPECT_EQ(stored(rock, "Run Now"), "True");
    EXPECT_EQ(w.grdDataGrid.cellText(2, 3), "Yes");
    w.grdDataGrid.clickCell(2, 0);
    EXPECT_EQ(stored(rock, "Power"), "True");
    // Null stays null; the columns without a button do nothing.
    w.grdDataGrid.clickCell(1, 0);
    w.grdDataGrid.clickCell(1, 3);
    EXPECT_EQ(stored(pop, "Power"), "<null>");
    EXPECT_EQ(stored(pop, "Run Now"), "<null>");
    w.grdDataGrid.clickCell(2, 4);
    w.grdDataGrid_ButtonClick(4);
    EXPECT_EQ(stored(rock, "DOWALL"), "False");
    EXPECT_EQ(stored(rock, "Power"), "True");
}

TEST_F(FrmSchedule1EditorTest, TheTabShowsOrHidesAddAndDelete) {
    frmSchedule1& w = frmSchedule1::instance();
    w.SSTab1.setTab(0);
    EXPECT_TRUE(w.cmdAdd.Visible());
    EXPECT_TRUE(w.cmdDelete.Visible());
    w.SSTab1.setTab(1);
    EXPECT_FALSE(w.cmdAdd.Visible());
    EXPECT_FALSE(w.cmdDelete.Visible());
}

TEST_F(FrmSchedule1EditorTest, TheFiveButtonsAddStoreDeleteRefreshAndClose) {
    ScriptedDialogs boxes;
    addSchedule("Rock");
    frmSchedule1& w = frmSchedule1::instance();
    w.SSTab1.setTab(0);

    w.cmdAdd_Click();
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 0");
    EXPECT_TRUE(w.DBCombo1.Enabled());
    EXPECT_FALSE(w.txtFields(1).Locked());
    EXPECT_FALSE(w.cmdDelete.Visible());
    w.txtFields(1).setText("Jazz Brunch");
    w.DBCombo1.setText("Pop");
    w.cmdUpdate_Click();
    // The new row is stored and becomes the current row, which can be deleted.
    EXPECT_EQ(names(), (QStringList{"Always", "Rock", "Jazz Brunch"}));
    EXPECT_EQ(w.txtFields(1).Text(), "Jazz Brunch");
    EXPECT_TRUE(w.cmdDelete.Visible());
    EXPECT_EQ(w.datPrimaryRS.Recordset().value("Type1").toText(), "Pop");

    // Refresh runs the source again: the new row in its place by name.
    w.cmdRefresh_Click();
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
    ASSERT_TRUE(browseTo(w, "Jazz Brunch"));
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 2");

    // Delete: the next row; after the last one, the first; the last row leaves nothing.
    w.cmdDelete_Click();
    EXPECT_EQ(w.txtFields(1).Text(), "Rock");
    w.cmdDelete_Click();
    EXPECT_EQ(w.txtFields(1).Text(), "Always");
    {
        SkipLog log;
        w.cmdDelete_Click();
        EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 0");
        EXPECT_TRUE(names().isEmpty());
        w.cmdDelete_Click();  // nothing left: every step is skipped
        EXPECT_FALSE(log.entries().isEmpty());
    }

    Screen::SetBusy(true);
    w.cmdClose_Click();
    EXPECT_FALSE(Screen::Busy());
    EXPECT_FALSE(frmSchedule1::isLoaded());
    EXPECT_TRUE(boxes.shown().empty());

    // Reached again (as the evaluation reaches it), it loads hidden with its controls open.
    Forms::flushUnloaded();
    frmSchedule1& again = frmSchedule1::instance();
    EXPECT_FALSE(again.Visible());
    EXPECT_TRUE(again.DataSched.Recordset().isOpen());
    EXPECT_TRUE(again.MainDB.Recordset().isOpen());
}

TEST_F(FrmSchedule1EditorTest, ThePickListShowsASchedulesAddedOrUpdatedWithoutARefresh) {
    addSchedule("Rock");
    frmSchedule1& w = frmSchedule1::instance();
    const auto pickList = [&w] {
        QStringList out;
        for (long long row = 0; row < w.grdDataGrid.RowCount(); ++row) out << w.grdDataGrid.cellText(row, 1);
        return out;
    };
    ASSERT_EQ(pickList(), (QStringList{"Always", "Rock"}));
    w.SSTab1.setTab(0);
    w.cmdAdd_Click();
    w.txtFields(1).setText("Jazz Brunch");
    w.cmdUpdate_Click();
    EXPECT_EQ(pickList(), (QStringList{"Always", "Rock", "Jazz Brunch"}));
    w.txtFields(1).setText("Jazz Lunch");
    w.cmdUpdate_Click();
    EXPECT_EQ(pickList(), (QStringList{"Always", "Rock", "Jazz Lunch"}));
    w.SSTab1.setTab(1);
    EXPECT_EQ(w.grdDataGrid.selectedRow(), 2) << "the new schedule is the one picked";
}

TEST_F(FrmSchedule1EditorTest, TimesRoundTripThroughTheDatabaseAndUnreadableOnesAreRefused) {
    const long long rock = addSchedule("Rock", "STime = 0.25, ETime = 45000.75");
    frmSchedule1& w = frmSchedule1::instance();
    ASSERT_TRUE(browseTo(w, "Rock"));
    EXPECT_EQ(w.Combo2.Text(), "6:00:00 AM");
    EXPECT_EQ(w.Combo5.Text(), "6:00:00 PM");  // the date part of a stored value is not shown

    w.Combo2.setListIndex(95);
    w.Combo5.setText("2:30 AM");
    w.datPrimaryRS.Recordset().MoveFirst();
    EXPECT_NEAR(db.scalar(QStringLiteral("SELECT STime FROM Schedule WHERE ID = %1").arg(rock))->toDouble(),
                TimeSerial(23, 45, 0), kOneSecond / 10);
    EXPECT_NEAR(db.scalar(QStringLiteral("SELECT ETime FROM Schedule WHERE ID = %1").arg(rock))->toDouble(),
                TimeSerial(2, 30, 0), kOneSecond / 10);
    ASSERT_TRUE(browseTo(w, "Rock"));
    EXPECT_EQ(w.Combo2.Text(), "11:45:00 PM");
    EXPECT_EQ(w.Combo5.Text(), "2:30:00 AM");

    // A time that cannot be read keeps the whole row from being stored, the name typed with it too.
    w.Combo5.setText("half past two");
    w.txtFields(1).setText("Rock Late");
    w.cmdUpdate_Click();
    EXPECT_EQ(stored(rock, "Name"), "Rock");
    EXPECT_EQ(w.Combo5.Text(), "half past two");
    EXPECT_EQ(w.txtFields(1).Text(), "Rock Late");
    EXPECT_NEAR(db.scalar(QStringLiteral("SELECT ETime FROM Schedule WHERE ID = %1").arg(rock))->toDouble(),
                TimeSerial(2, 30, 0), kOneSecond / 10);
}

// The operator's Update of an end time the box cannot read: a box says so,
// the record stays with the text for correction, and nothing else is
// stored in its place (not the time before, not midnight on a new record).
TEST_F(FrmSchedule1EditorTest, AnEndTimeThatCannotBeReadIsSaidAndKeptForCorrection) {
    ScriptedDialogs boxes;
    const long long rock = addSchedule("Rock", "ETime = 0.9993");
    frmSchedule1& w = frmSchedule1::instance();
    w.Show();
    w.SSTab1.setTab(0);
    ASSERT_TRUE(browseTo(w, "Rock"));
    const auto press = [](CommandButton& b) { static_cast<QPushButton*>(b.widget())->click(); };
    const auto endTime = [&](long long id) {
        return db.scalar(QStringLiteral("SELECT ETime FROM Schedule WHERE ID = %1").arg(id))->toDouble();
    };
    const QString shownEnd = w.Combo5.Text();
    for (const char* typed : {"8.30 PM", "25:99 XM"}) {
        SCOPED_TRACE(typed);
        const QString said = QStringLiteral("ETime: '%1' is not a time (h:mm:ss AM)").arg(typed);
        w.Combo5.setText(typed);
        boxes.answerMsgBox(vbOK, said);
        press(w.cmdUpdate);
        boxes.verifyDone();
        EXPECT_EQ(w.Combo5.Text(), typed);
        EXPECT_EQ(w.txtFields(1).Text(), "Rock");
        EXPECT_DOUBLE_EQ(endTime(rock), 0.9993);
        EXPECT_FALSE(Screen::Busy());
        w.Combo5.setText(shownEnd);  // the operator types back what is stored
        ASSERT_TRUE(browseTo(w, "Rock"));

        // A new record with it is not stored at all.
        press(w.cmdAdd);
        w.txtFields(1).setText("Late");
        w.Combo5.setText(typed);
        boxes.answerMsgBox(vbOK, said);
        press(w.cmdUpdate);
        boxes.verifyDone();
        EXPECT_EQ(names(), (QStringList{"Always", "Rock"}));
        EXPECT_EQ(w.Combo5.Text(), typed);
        EXPECT_FALSE(w.cmdDelete.Visible());
        // The new record let go (as the window's Close would, with its box).
        w.datPrimaryRS.UpdateControls();
        ASSERT_TRUE(browseTo(w, "Rock"));
    }

    // Stored as typed once it can be read; the new record stored can be deleted.
    w.Combo5.setText("8:30 PM");
    press(w.cmdUpdate);
    EXPECT_NEAR(endTime(rock), TimeSerial(20, 30, 0), kOneSecond / 10);
    EXPECT_EQ(w.Combo5.Text(), "8:30 PM");
    press(w.cmdAdd);
    w.txtFields(1).setText("Late");
    w.Combo5.setText("11:00 PM");
    press(w.cmdUpdate);
    EXPECT_EQ(names(), (QStringList{"Always", "Rock", "Late"}));
    EXPECT_EQ(w.txtFields(1).Text(), "Late");
    EXPECT_TRUE(w.cmdDelete.Visible());
    EXPECT_EQ(boxes.shown().size(), 4u);
}

// The refusal of a row is logged once, by the data control: the buttons that
// met it (Update, Add) log nothing more of it.
TEST_F(FrmSchedule1EditorTest, ARefusedRowIsLoggedOnceWhicheverButtonMetIt) {
    ScriptedDialogs boxes;
    addSchedule("Rock");
    frmSchedule1& w = frmSchedule1::instance();
    w.Show();
    w.SSTab1.setTab(0);
    ASSERT_TRUE(browseTo(w, "Rock"));
    const struct {
        const char* pressed;
        CommandButton* button;
        const char* typed;
    } cases[] = {{"Update", &w.cmdUpdate, "8.30 PM"}, {"Add", &w.cmdAdd, "25:99 XM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        testing::expectTimeRefusedOnce(boxes, *c.button, w.Combo5, "ETime", c.typed);
    }
}

// Left by code, not by the operator, a row that cannot be written stays as
// typed and is logged without a box.
TEST_F(FrmSchedule1EditorTest, ARowThatCannotBeWrittenKeepsTheEditorOnItWithoutABoxForCode) {
    ScriptedDialogs boxes;
    addSchedule("Rock");
    frmSchedule1& w = frmSchedule1::instance();
    ASSERT_TRUE(browseTo(w, "Rock"));
    w.txtFields(6).setText("the fifth");  // no number for DOM1
    SkipLog log;
    EXPECT_FALSE(w.datPrimaryRS.Recordset().MoveFirst());
    EXPECT_EQ(w.txtFields(1).Text(), "Rock");
    EXPECT_EQ(w.txtFields(6).Text(), "the fifth");
    EXPECT_EQ(log.entries().filter("DOM1: 'the fifth' is not a whole number").size(), 1);
    EXPECT_FALSE(Screen::Busy());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace snv
