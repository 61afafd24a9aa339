#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <functional>

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/datanavigator.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/form.h"
#include "platform/recordsetmodel.h"
#include "platform/timer.h"
#include "tests/platform/dbtestutil.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/typing.h"

namespace snv {

using testing::DbTest;

namespace {
// A window with controls bound to the songs of a data control.
class SongWindow : public FormOf<SongWindow> {
public:
    TextBox txtTitle{this};
    CheckBox chkFine{this};
    ComboBox cboPlays{this};
    TextBox txtPlayed{this};
    DataControl Data1{this};
    TextBoxBinding bTitle{txtTitle, "title"};
    CheckBoxBinding bFine{chkFine, "Fine"};
    ComboBoxBinding bPlays{cboPlays, "Plays"};
    TextBoxBinding bPlayed{txtPlayed, "Played"};
    int titleChanges = 0;
    SongWindow() {
        txtTitle.Change = [this] { ++titleChanges; };
        Data1.bind(&bTitle);
        Data1.bind(&bFine);
        Data1.bind(&bPlays);
        Data1.bind(&bPlayed);
        Data1.setRecordSource("Songs");
    }
};
}  // namespace

class DataControlTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
        data.setDatabaseName(path);
        QObject::connect(&data, &DataControl::Reposition, [this] { ++repositions; });
    }
    int plays(const char* title) {
        return db.scalar("SELECT Plays FROM Songs WHERE Title = ?1", {Value(title)})->toInt();
    }

    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }

    DataControl data;
    int repositions = 0;
};

TEST_F(DataControlTest, RefreshOpensEveryKindOfSourceOnItsFirstRow) {
    ASSERT_TRUE(db.createQueryDef("Title Sort", "SELECT * FROM Songs ORDER BY [Title]"));
    const struct {
        const char* source;
        const char* firstTitle;
    } cases[] = {{"SONGS", "One"}, {"title sort", "One"}, {"select * from [Songs] where [Plays] = 0", "Two"}};
    for (const auto& c : cases) {
        data.setRecordSource(c.source);
        repositions = 0;
        ASSERT_TRUE(data.Refresh()) << c.source << ": " << data.lastError().toStdString();
        EXPECT_EQ(data.Recordset().AbsolutePosition(), 0) << c.source;
        EXPECT_EQ(data.Recordset().value("Title").toText().toStdString(), c.firstTitle);
        EXPECT_EQ(repositions, 1) << c.source;
    }
    data.setDatabaseName(dir.filePath("missing.mdb"));
    EXPECT_FALSE(data.Refresh());
    EXPECT_FALSE(data.lastError().isEmpty());
    EXPECT_FALSE(data.Recordset().isOpen());
}

// The list shown is named by whichever opened it last, already when its first
// row is shown; a list that cannot be opened names none.
TEST_F(DataControlTest, TheListShownIsTheOneOpenedLast) {
    ASSERT_TRUE(db.createQueryDef("Title Sort", "SELECT * FROM Songs ORDER BY [Title]"));
    QString atFirstRow;
    QObject::connect(&data, &DataControl::Reposition, [&] { atFirstRow = data.shownList(); });
    EXPECT_EQ(data.shownList(), "");
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(data.shownList(), "Songs");
    ASSERT_TRUE(data.showList("Title Sort"));
    EXPECT_EQ(data.shownList(), "Title Sort");
    EXPECT_EQ(atFirstRow, "Title Sort");
    EXPECT_EQ(data.RecordSource(), "Songs");
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(data.shownList(), "Songs");
    EXPECT_FALSE(data.showList("No Such Query"));
    EXPECT_EQ(data.shownList(), "");
}

TEST_F(DataControlTest, BoundControlsShowTheRowAndAreSavedWhenTheCursorMoves) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    EXPECT_EQ(w.txtTitle.Text(), "One");
    EXPECT_EQ(w.chkFine.Value(), 1);
    EXPECT_EQ(w.cboPlays.Text(), "1");
    EXPECT_EQ(w.titleChanges, 1);  // showing the row changes the box like code does
    EXPECT_FALSE(w.bTitle.DataChanged());

    w.txtTitle.setText("Uno");
    w.chkFine.setValue(0);
    w.cboPlays.setText("8");
    ASSERT_TRUE(w.Data1.Recordset().MoveNext());
    EXPECT_EQ(w.txtTitle.Text(), "Two");
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 1")->toText(), "Uno");
    EXPECT_EQ(db.scalar("SELECT Fine FROM Songs WHERE ID = 1")->toInt(), 0);
    EXPECT_EQ(plays("Uno"), 8);
}

// A box holding what its field cannot take keeps the whole row from being
// written and the cursor on it, whatever would have left it; the boxes keep
// what was typed until it is corrected.
TEST_F(DataControlTest, ARowWithAValueItsFieldCannotTakeIsNeitherWrittenNorLeft) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    const struct {
        const char* action;
        std::function<bool()> run;
    } actions[] = {
        {"MoveNext", [&] { return rs.MoveNext(); }},
        {"MovePrevious", [&] { return rs.MovePrevious(); }},
        {"AddNew", [&] { return rs.AddNew(); }},
        {"bookmark", [&] { return rs.setBookmark(3); }},
        {"UpdateRecord", [&] { return w.Data1.UpdateRecord(); }},
        {"Refresh", [&] { return w.Data1.Refresh(); }},
        {"showList", [&] { return w.Data1.showList("select * from Songs order by Title"); }},
        {"arrow",
         [&] {
             w.Data1.navigator()->last();
             return rs.AbsolutePosition() == 2;
         }},
    };
    const struct {
        TextBox* box;
        ComboBox* combo;
        const char* typed;
        const char* said;
    } values[] = {
        {nullptr, &w.cboPlays, "many", "Plays: 'many' is not a whole number"},
        {&w.txtPlayed, nullptr, "yesterday", "Played: 'yesterday' is not a date or time (m/d/yyyy h:mm:ss AM)"},
    };
    ASSERT_TRUE(rs.MoveNext());
    for (const auto& v : values)
        for (const auto& a : actions) {
            SCOPED_TRACE(std::string(a.action) + " with " + v.typed);
            w.txtTitle.setText("Deux");
            if (v.box) v.box->setText(v.typed);
            else v.combo->setText(v.typed);
            EXPECT_FALSE(a.run());
            EXPECT_EQ(rs.AbsolutePosition(), 1);
            EXPECT_EQ(rs.editMode(), Recordset::EditMode::None);
            EXPECT_EQ(w.txtTitle.Text(), "Deux");
            EXPECT_EQ(v.box ? v.box->Text() : v.combo->Text(), v.typed);
            EXPECT_TRUE(w.bTitle.DataChanged());
            EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 2")->toText(), "Two");
            EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs")->toInt(), 3);
            ASSERT_EQ(w.Data1.refusedValues().size(), 1);
            EXPECT_EQ(w.Data1.lastError(), v.said);
            w.Data1.UpdateControls();
        }

    // Corrected, the row is written whole on the way out.
    w.txtTitle.setText("Deux");
    w.cboPlays.setText("many");
    w.txtPlayed.setText("yesterday");
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_EQ(w.Data1.refusedValues().size(), 2);
    w.cboPlays.setText("12");
    w.txtPlayed.setText("6/14/2024 10:30 PM");
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(w.txtTitle.Text(), "Three");
    EXPECT_TRUE(w.Data1.refusedValues().isEmpty());
    EXPECT_EQ(plays("Deux"), 12);
    EXPECT_NEAR(db.scalar("SELECT Played FROM Songs WHERE ID = 2")->toDouble(),
                DateSerial(2024, 6, 14) + TimeSerial(22, 30, 0), kOneSecond / 10);

    // A row being deleted is not written first, so nothing holds it back.
    w.cboPlays.setText("many");
    ASSERT_TRUE(rs.Delete());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs")->toInt(), 2);
}

// The refusal is said in a box to the operator, in the log to nobody else:
// a tick, also one that comes while the operator's box is open, never opens
// one.
TEST_F(DataControlTest, ARefusedRowIsSaidInABoxOnlyToTheOperator) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    w.txtTitle.setText("Uno");
    w.cboPlays.setText("1:2x");
    w.txtPlayed.setText("soon");
    w.bPlayed.setExpects("a day (m/d/yyyy)");
    Timer tick([&] { rs.MoveNext(); });
    const QString said =
        "Plays: '1:2x' is not a whole number\r\nPlayed: 'soon' is not a day (m/d/yyyy)\r\n\r\n"
        "Nothing of this record was saved. Correct the value and save again.";
    {
        ScriptedDialogs boxes;
        SkipLog log;
        rs.MoveNext();
        tick.fire();
        runEvent([&] { tick.fire(); });
        EXPECT_TRUE(boxes.shown().empty());
        // Logged once while it stands.
        EXPECT_EQ(log.entries().filter("Plays: '1:2x' is not a whole number; Played: 'soon'").size(), 1);
    }
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Not Saved").whileOpen([&](const ScriptedDialogs::Box&) { tick.fire(); });
        runEvent([&] { rs.MoveNext(); });
        boxes.verifyDone();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, said);
        EXPECT_EQ(boxes.shown()[0].style, vbOKOnly + vbExclamation);
    }
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    EXPECT_EQ(w.txtTitle.Text(), "Uno");

    // A window that unloads goes without the row, and says so.
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Nothing of this record was saved.");
    runEvent([&] { EXPECT_TRUE(w.Unload()); });
    boxes.verifyDone();
    EXPECT_FALSE(boxes.shown()[0].text.contains("Correct the value"));
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 1")->toText(), "One");
}

// Reading the rows again never drops what the bound controls hold: it is
// written first, as on a move, and then the first row is shown.
TEST_F(DataControlTest, ARefreshWritesTheChangedControlsFirst) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    int lastAction = -1;
    QObject::connect(&w.Data1, &DataControl::Validate, [&](int* action, bool*) { lastAction = *action; });
    const struct {
        const char* action;
        std::function<bool()> run;
    } actions[] = {
        {"Refresh", [&] { return w.Data1.Refresh(); }},
        {"showList", [&] { return w.Data1.showList("select * from Songs order by ID"); }},
    };
    int plays = 20;
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        ASSERT_TRUE(rs.setBookmark(2));
        w.txtTitle.setText(QStringLiteral("Deux %1").arg(plays));
        w.cboPlays.setText(QString::number(plays));
        lastAction = -1;
        EXPECT_TRUE(a.run());
        EXPECT_EQ(lastAction, 10);  // Close: the rows are closed and read again
        EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 2")->toText(), QStringLiteral("Deux %1").arg(plays));
        EXPECT_EQ(db.scalar("SELECT Plays FROM Songs WHERE ID = 2")->toInt(), plays);
        EXPECT_EQ(rs.AbsolutePosition(), 0);
        EXPECT_EQ(w.txtTitle.Text(), "One");
        EXPECT_FALSE(w.bTitle.DataChanged());
        ++plays;
    }
    // Nothing changed: the rows are read again without Validate.
    lastAction = -1;
    EXPECT_TRUE(w.Data1.Refresh());
    EXPECT_EQ(lastAction, -1);
}

// A path nobody at the window started (a tick, a set load) reads the rows
// again only once the operator is done with the edit standing in the window:
// until the operator moves on to another box, leaves the row or the edit is
// undone (by code, or by typing the stored value back), nothing of it is
// written and nothing read over it. Focus leaving the program and coming back
// is no such move: the word may go on.
TEST_F(DataControlTest, AnUnattendedRefreshWaitsUntilTheOperatorIsDoneWithTheEdit) {
    SongWindow& w = SongWindow::instance();
    w.Show();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    QApplication::setActiveWindow(w.widget());
    const auto backInTheLoop = [] { QCoreApplication::processEvents(); };
    const auto title = [&](int id) {
        return db.scalar("SELECT Title FROM Songs WHERE ID = ?1", {Value(id)})->toText();
    };
    const struct {
        const char* way;
        std::function<void()> run;
        const char* stored;
    } ways[] = {
        {"moving on to another box", [&] { w.cboPlays.SetFocus(); }, "Deux"},
        {"moving to another row", [&] { rs.MoveNext(); }, "Deux"},
        {"undoing it", [&] { w.Data1.UpdateControls(); }, "Two"},
        {"typing the stored title back", [&] { testing::typeOver(w.txtTitle, "Two"); }, "Two"},
    };
    ScriptedDialogs none;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ASSERT_TRUE(db.executeNative("UPDATE Songs SET Title = 'Two' WHERE ID = 2"));
        ASSERT_TRUE(rs.setBookmark(2));
        w.txtTitle.SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.txtTitle.widget());
        testing::typeOver(w.txtTitle, "De");
        int after = 0;
        EXPECT_FALSE(w.Data1.refreshUnattended([&] { ++after; }));
        backInTheLoop();
        testing::typeKeys(w.txtTitle, "u");
        QApplication::setActiveWindow(nullptr);
        backInTheLoop();
        QApplication::setActiveWindow(w.widget());
        w.txtTitle.SetFocus();
        backInTheLoop();
        EXPECT_FALSE(w.Data1.refreshUnattended([&] { ++after; }));  // the next tick
        testing::typeKeys(w.txtTitle, "x");
        EXPECT_TRUE(w.Data1.refreshHeld());
        EXPECT_EQ(title(2), "Two");
        EXPECT_EQ(rs.AbsolutePosition(), 1);
        EXPECT_EQ(w.txtTitle.Text(), "Deux");
        EXPECT_EQ(after, 0);

        way.run();
        backInTheLoop();
        EXPECT_FALSE(w.Data1.refreshHeld());
        EXPECT_EQ(title(2), way.stored);
        EXPECT_EQ(rs.AbsolutePosition(), 0);  // read again
        EXPECT_EQ(w.txtTitle.Text(), "One");
        EXPECT_EQ(after, 1);
    }

    // A value its field cannot take keeps the refresh waiting, said in the
    // log only, until it is corrected.
    ASSERT_TRUE(rs.setBookmark(2));
    w.cboPlays.SetFocus();
    w.cboPlays.setText("1:2x");
    SkipLog log;
    EXPECT_FALSE(w.Data1.refreshUnattended());
    w.txtTitle.SetFocus();
    backInTheLoop();
    EXPECT_TRUE(w.Data1.refreshHeld());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(w.cboPlays.Text(), "1:2x");
    EXPECT_EQ(plays("Two"), 0);
    EXPECT_EQ(log.entries().filter("Plays: '1:2x' is not a whole number").size(), 1);
    w.cboPlays.SetFocus();
    w.cboPlays.setText("12");
    w.txtTitle.SetFocus();
    backInTheLoop();
    EXPECT_FALSE(w.Data1.refreshHeld());
    EXPECT_EQ(plays("Two"), 12);
    EXPECT_EQ(rs.AbsolutePosition(), 0);

    // Nobody types in a window that is not on the screen: it is read again
    // at once, as by Refresh.
    w.Hide();
    ASSERT_TRUE(rs.setBookmark(2));
    w.txtTitle.setText("Dos");
    EXPECT_TRUE(w.Data1.refreshUnattended());
    EXPECT_EQ(title(2), "Dos");
    EXPECT_TRUE(none.shown().empty());
}

// A box whose value the operator picks again rather than corrects: a value
// its field cannot take is said once, as nothing saved, and the controls show
// the stored row again, so a refresh held for the edit runs at once.
TEST_F(DataControlTest, ARefusedEditThatIsUndoneIsSaidAndEndsTheWait) {
    SongWindow& w = SongWindow::instance();
    w.Show();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    ASSERT_TRUE(rs.setBookmark(2));
    w.txtTitle.setText("Deux");
    w.cboPlays.setText("1:2x");
    int after = 0;
    EXPECT_FALSE(w.Data1.refreshUnattended([&] { ++after; }));

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Not Saved");
    bool stored = true;
    runEvent([&] { stored = w.Data1.updateOrUndo(); });
    boxes.verifyDone();
    EXPECT_FALSE(stored);
    ASSERT_EQ(w.Data1.refusedValues().size(), 1);
    EXPECT_EQ(w.Data1.refusedValues()[0].text, "1:2x");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Plays: '1:2x' is not a whole number\r\n\r\nNothing of this record was saved.");
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 2")->toText(), "Two");
    EXPECT_EQ(w.txtTitle.Text(), "Two");
    EXPECT_EQ(w.cboPlays.Text(), "0");

    QCoreApplication::processEvents();
    EXPECT_FALSE(w.Data1.refreshHeld());
    EXPECT_EQ(after, 1);
    EXPECT_EQ(rs.AbsolutePosition(), 0);

    // What can be stored is stored, as by UpdateRecord.
    w.cboPlays.setText("7");
    EXPECT_TRUE(w.Data1.updateOrUndo());
    EXPECT_EQ(plays("One"), 7);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(DataControlTest, ValidateMayKeepTheRowOrCancelTheMove) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    int lastAction = -1;
    bool cancel = true;
    QObject::connect(&w.Data1, &DataControl::Validate, [&](int* action, bool* save) {
        lastAction = *action;
        if (cancel) *action = 0;
        else *save = false;
    });
    w.txtTitle.setText("Changed");
    EXPECT_FALSE(w.Data1.Recordset().MoveNext());
    EXPECT_EQ(lastAction, 3);  // MoveNext
    EXPECT_EQ(w.Data1.Recordset().AbsolutePosition(), 0);
    EXPECT_EQ(w.txtTitle.Text(), "Changed");
    cancel = false;
    EXPECT_TRUE(w.Data1.Recordset().MoveLast());
    EXPECT_EQ(lastAction, 4);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs WHERE Title = 'Changed'")->toInt(), 0);
    EXPECT_EQ(w.txtTitle.Text(), "Three");
}

TEST_F(DataControlTest, AddNewIsStoredOnTheNextMoveAndChangesWhenTheWindowUnloads) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    ASSERT_TRUE(w.Data1.Recordset().AddNew());
    EXPECT_EQ(w.txtTitle.Text(), "");  // the defaults of the new row
    EXPECT_EQ(w.chkFine.Value(), 1);
    w.txtTitle.setText("Four");
    ASSERT_TRUE(w.Data1.Recordset().MoveFirst());
    EXPECT_EQ(plays("Four"), 0);
    EXPECT_EQ(w.Data1.Recordset().RecordCount(), 4);

    // An AddNew left without a change stores nothing.
    ASSERT_TRUE(w.Data1.Recordset().AddNew());
    ASSERT_TRUE(w.Data1.Recordset().MoveLast());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs")->toInt(), 4);

    ASSERT_TRUE(w.Data1.Recordset().MoveFirst());
    w.txtTitle.setText("First");
    w.Show();
    ASSERT_TRUE(w.Unload());
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 1")->toText(), "First");
}

TEST_F(DataControlTest, AWindowNeverShownWritesItsChangedRowWhenItUnloads) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    ASSERT_TRUE(w.Data1.Recordset().Move(1));
    w.txtTitle.setText("Zwei");
    ASSERT_FALSE(w.Visible());
    ASSERT_TRUE(w.Unload());
    EXPECT_EQ(plays("Zwei"), 0);
}

TEST_F(DataControlTest, ArrowsStayOnTheFirstAndLastRowAndTheCaptionShows) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    DataNavigator* nav = w.Data1.navigator();
    ASSERT_NE(nav, nullptr);
    nav->previous();
    EXPECT_EQ(w.Data1.Recordset().AbsolutePosition(), 0);
    nav->last();
    nav->next();
    EXPECT_EQ(w.Data1.Recordset().AbsolutePosition(), 2);
    EXPECT_EQ(w.txtTitle.Text(), "Three");
    w.Data1.setCaption("Record: 3");
    EXPECT_EQ(w.Data1.Caption(), "Record: 3");
    w.Data1.setVisible(false);
    EXPECT_FALSE(w.Data1.Visible());
    EXPECT_EQ(data.navigator(), nullptr);  // no window, no arrows
}

TEST_F(DataControlTest, UpdateRecordWritesWithoutMovingAndUpdateControlsDropsChanges) {
    SongWindow& w = SongWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    ASSERT_TRUE(w.Data1.Recordset().Move(2));
    w.txtTitle.setText("Drei");
    ASSERT_TRUE(w.Data1.UpdateRecord());
    EXPECT_EQ(w.Data1.Recordset().LastModified(), w.Data1.Recordset().bookmark());
    EXPECT_EQ(plays("Drei"), 3);
    w.txtTitle.setText("Dropped");
    EXPECT_TRUE(w.bTitle.DataChanged());
    w.Data1.UpdateControls();
    EXPECT_EQ(w.txtTitle.Text(), "Drei");
    EXPECT_FALSE(w.bTitle.DataChanged());
}

TEST_F(DataControlTest, GridModelShowsTheRowsAndFollowsRefresh) {
    data.setRecordSource("SELECT [Title], [Plays], [Artist] FROM Songs ORDER BY [Plays] DESC");
    ASSERT_TRUE(data.Refresh());
    RecordsetModel model;
    model.follow(&data);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Plays");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Three");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "0");
    EXPECT_EQ(data.Recordset().AbsolutePosition(), 0);  // reading the grid does not move the cursor

    ASSERT_TRUE(db.executeNative("INSERT INTO Songs (Title, Plays) VALUES ('Four', 9)"));
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Four");
    EXPECT_FALSE(model.data(model.index(0, 2)).isValid());  // no artist
}

}  // namespace snv
