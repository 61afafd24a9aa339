/*
 * Drives a DBGrid, the DataControl behind it and a temporary Songs database together, checking
 * cell text, selection, clicks, edits and yes/no display. Each window builds its grid and record
 * source in its constructor; the database is then named and Refresh called, and the grid has no
 * rows before that. Clicks in the grid move the recordset, and moves of the recordset change the
 * grid's selected row. Edits stay in the row until the grid leaves it or UpdateRecord is called,
 * so the tests read the table through their own connection to tell pending from written.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <iterator>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/errors.h"
#include "platform/dbgrid.h"
#include "platform/form.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
class GridWindow : public FormOf<GridWindow> {
public:
    DataControl Data1{this};
    DBGrid DBGrid1{this, &Data1};
    std::vector<int> buttons, headings;
    GridWindow() {
        DBGrid1.setCaption("Songs");
        // Heading first, then the field it shows; the true on Count makes it a button column,
        // whose clicks also reach ButtonClick.
        DBGrid1.setColumns({{"Name", "Title"}, {"Who", "Artist"}, {"Count", "Plays", true}});
        DBGrid1.ButtonClick = [this](int col) { buttons.push_back(col); };
        DBGrid1.HeadClick = [this](int col) { headings.push_back(col); };
        Data1.setRecordSource("select * from Songs order by Title");
    }
};

class DBGridTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        add("One", "X", 1);
        // The null artist is there to test that its cell stays empty; by title this song sorts
        // last, at row 2.
        add("Two", Value(), 0);
        add("Three", "Z", 3);
        w = &GridWindow::instance();
        w->Data1.setDatabaseName(path);
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
    GridWindow* w = nullptr;
};
}  // namespace

TEST_F(DBGridTest, ShowsTheChosenColumnsOfEveryRowAndSelectsTheCurrentOne) {
    EXPECT_EQ(w->DBGrid1.RowCount(), 0);
    ASSERT_TRUE(w->Data1.Refresh());
    ASSERT_EQ(w->DBGrid1.RowCount(), 3);
    EXPECT_EQ(w->DBGrid1.cellText(0, 0), "One");
    EXPECT_EQ(w->DBGrid1.cellText(1, 0), "Three");
    EXPECT_EQ(w->DBGrid1.cellText(1, 2), "3");
    EXPECT_EQ(w->DBGrid1.cellText(2, 1), "");  // null
    EXPECT_EQ(w->DBGrid1.selectedRow(), 0);

    auto* view = w->DBGrid1.widget()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Count");
    EXPECT_EQ(view->model()->columnCount(), 3);

    w->Data1.Recordset().MoveLast();
    EXPECT_EQ(w->DBGrid1.selectedRow(), 2);

    // A row written elsewhere shows after the grid loads again; new rows after the source runs again.
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Artist = 'Y' WHERE Title = 'Two'"));
    add("Four", "W", 4);
    w->DBGrid1.Refresh();
    EXPECT_EQ(w->DBGrid1.cellText(2, 1), "Y");
    EXPECT_EQ(w->DBGrid1.RowCount(), 3);
    // Running the source again gives Four, One, Three, Two and puts the current row back at 0.
    w->Data1.Refresh();
    EXPECT_EQ(w->DBGrid1.RowCount(), 4);
    EXPECT_EQ(w->DBGrid1.selectedRow(), 0);
}

TEST_F(DBGridTest, AClickMovesTheDataControlAndAButtonColumnReportsItsIndex) {
    ASSERT_TRUE(w->Data1.Refresh());
    // Rows and columns count from zero. Column 0 is no button column, so the click moves the
    // recordset and reports nothing.
    w->DBGrid1.clickCell(2, 0);
    EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 2);
    EXPECT_EQ(w->Data1.Recordset().value("Title").toText(), "Two");
    EXPECT_TRUE(w->buttons.empty());

    w->DBGrid1.clickCell(1, 2);
    EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 1);
    EXPECT_EQ(w->buttons, std::vector<int>{2});
    EXPECT_EQ(w->DBGrid1.selectedRow(), 1);

    // Outside the table nothing happens.
    w->DBGrid1.clickCell(7, 2);
    w->DBGrid1.clickCell(0, 5);
    EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 1);
    EXPECT_EQ(w->buttons, std::vector<int>{2});

    // The operator's click on the table and on a heading.
    auto* view = w->DBGrid1.widget()->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // Emitting the view's own signal tests the grid's connection to it, which a direct clickCell
    // call does not prove; the second 2 joins the one from before.
    emit view->clicked(view->model()->index(0, 2));
    EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 0);
    EXPECT_EQ(w->buttons, (std::vector<int>{2, 2}));
    emit view->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->headings, std::vector<int>{1});
}

namespace {
// A grid whose Title and Plays cells can be typed into; Fine shows "Yes"/"No", Artist is locked.
class EditWindow : public FormOf<EditWindow> {
public:
    DataControl Data1{this};
    DBGrid DBGrid1{this, &Data1};
    std::vector<int> actions;
    int errors = 0, response = kDataErrDisplay;
    EditWindow() {
        // After heading and field come the button flag, the format and the locked flag. Fine
        // appears twice, once locked and once as a button column, and neither can be typed into.
        DBGrid1.setColumns({{"Name", "Title"},
                            {"Who", "Artist", false, GridFormat::Text, true},
                            {"Count", "Plays"},
                            {"Good", "Fine", false, GridFormat::YesNo, true},
                            {"On", "Fine", true, GridFormat::OnOff}});
        DBGrid1.setAllowUpdate(true);
        Data1.setRecordSource("select * from Songs order by ID");
        QObject::connect(&Data1, &DataControl::Validate, [this](int* action, bool*) { actions.push_back(*action); });
        QObject::connect(&Data1, &DataControl::Error, [this](int, int* r) {
            ++errors;
            *r = response;
        });
    }
};

class DBGridEditTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
        // Both columns over Fine need a null to show; the other two songs keep the default of 1.
        ASSERT_TRUE(db.executeNative("UPDATE Songs SET Fine = NULL WHERE Title = 'Two'"));
        w = &EditWindow::instance();
        w->Data1.setDatabaseName(path);
        ASSERT_TRUE(w->Data1.Refresh());
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
    // Reads the table through the test's own connection, past the grid and its recordset, so an
    // edit still waiting in the row does not show here.
    QString stored(const char* column, int id) {
        return db.scalar(QString("SELECT %1 FROM Songs WHERE ID = %2").arg(column).arg(id))->toText();
    }
    EditWindow* w = nullptr;
};
}  // namespace

TEST_F(DBGridEditTest, YesNoFieldsReadAsTheColumnSaysAndNullStaysEmpty) {
    EXPECT_EQ(w->DBGrid1.cellText(0, 3), "Yes");
    EXPECT_EQ(w->DBGrid1.cellText(0, 4), "On");
    EXPECT_EQ(w->DBGrid1.cellText(1, 3), "");
    EXPECT_EQ(w->DBGrid1.cellText(1, 4), "");
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Fine = 0 WHERE ID = 3"));
    w->DBGrid1.Refresh();
    EXPECT_EQ(w->DBGrid1.cellText(2, 3), "No");
    EXPECT_EQ(w->DBGrid1.cellText(2, 4), "Off");
    w->DBGrid1.setBackColor(RGB(0, 255, 255));
    EXPECT_EQ(w->DBGrid1.BackColor(), RGB(0, 255, 255));
}

TEST_F(DBGridEditTest, TypedCellsWaitInTheRowAndAreWrittenWhenTheGridLeavesIt) {
    // Locked, button and yes/no display columns take nothing.
    for (int col : {1, 3, 4}) EXPECT_FALSE(w->DBGrid1.editCell(1, col, "x")) << col;

    ASSERT_TRUE(w->DBGrid1.editCell(1, 0, "Deux"));
    ASSERT_TRUE(w->DBGrid1.editCell(1, 2, "12"));
    EXPECT_EQ(w->DBGrid1.cellText(1, 0), "Deux");
    EXPECT_EQ(w->DBGrid1.cellText(1, 2), "12");
    EXPECT_EQ(stored("Title", 2), "Two");  // not yet
    // A count that is no number is refused by its cell; the other edits stay.
    EXPECT_FALSE(w->DBGrid1.editCell(1, 2, "many"));
    EXPECT_EQ(w->DBGrid1.cellText(1, 2), "12");

    // Drops actions recorded by the earlier steps, so the list holds what the next click alone
    // raises.
    w->actions.clear();
    // Leaving row 1 writes both waiting cells in one go: a single Validate with the Bookmark
    // action, then Deux and 12 in the table.
    w->DBGrid1.clickCell(2, 0);
    EXPECT_EQ(w->actions, std::vector<int>{static_cast<int>(RecordsetObserver::Action::Bookmark)});
    EXPECT_EQ(stored("Title", 2), "Deux");
    EXPECT_EQ(stored("Plays", 2), "12");
    EXPECT_EQ(w->DBGrid1.cellText(1, 0), "Deux");

    // Typing into another row's cell writes the row left first; Update writes the current one.
    ASSERT_TRUE(w->DBGrid1.editCell(2, 2, "7"));
    // Row 2 is left here, so its 7 reaches the table while Uno waits for UpdateRecord.
    ASSERT_TRUE(w->DBGrid1.editCell(0, 0, "Uno"));
    EXPECT_EQ(stored("Plays", 3), "7");
    ASSERT_TRUE(w->Data1.UpdateRecord());
    EXPECT_EQ(stored("Title", 1), "Uno");
    EXPECT_EQ(w->errors, 0);
}

TEST_F(DBGridEditTest, ARowThatCannotBeWrittenRaisesErrorAndResponseZeroKeepsTheNoticeOut) {
    // The trigger makes the database refuse a row whose title becomes Uno, so the write fails
    // after the cell has accepted the text.
    ASSERT_TRUE(
        db.executeNative("CREATE TRIGGER NoUno BEFORE UPDATE ON Songs WHEN NEW.Title = 'Uno' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    for (int response : {kDataErrDisplay, kDataErrContinue}) {
        // A fresh log for each response, so the count below belongs to this pass alone.
        SkipLog log;
        w->response = response;
        w->errors = 0;
        ASSERT_TRUE(w->DBGrid1.editCell(0, 0, "Uno"));
        w->DBGrid1.clickCell(1, 0);
        EXPECT_EQ(w->errors, 1);
        EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 1);  // the move went on
        EXPECT_EQ(stored("Title", 1), "One");
        EXPECT_EQ(log.entries().size(), response == kDataErrContinue ? 0u : 1u)
            << log.entries().join('|').toStdString();
    }
}

}  // namespace snv

namespace snv {
namespace {
// A yes/no kept as text (a database written by another tool): the grid's
// yes/no columns and a bound check box over it.
class TextFlagWindow : public FormOf<TextFlagWindow> {
public:
    DataControl Data1{this};
    DBGrid DBGrid1{this, &Data1};
    CheckBox chkFlag{this};
    // Declared after chkFlag because members are constructed in declaration order and the binding
    // is given the check box.
    CheckBoxBinding bFlag{chkFlag, "Title"};
    TextFlagWindow() {
        // Both columns read the same text field, so one stored value is checked in two formats.
        DBGrid1.setColumns(
            {{"Power", "Title", true, GridFormat::OnOff}, {"Run Now", "Title", true, GridFormat::YesNo}});
        Data1.bind(&bFlag);
        Data1.setRecordSource("select * from Songs order by ID");
    }
};

class TextFlagTest : public testing::DbTest {
protected:
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
};
}  // namespace

TEST_F(TextFlagTest, StoredYesNoTextsReadAsTheScheduleEvaluationReadsThem) {
    struct Case {
        const char* stored;
        bool yes;
    };
    const Case cases[] = {{"Yes", true}, {"On", true},   {" on ", true}, {"True", true},   {"-1", true},
                          {"No", false}, {"Off", false}, {"0", false},   {"False", false}, {"maybe", false}};
    // Rows are added in table order and read back by ID, so row n of the grid belongs to cases[n].
    for (const Case& c : cases) add(c.stored, "X", 0);
    TextFlagWindow& w = TextFlagWindow::instance();
    w.Data1.setDatabaseName(path);
    ASSERT_TRUE(w.Data1.Refresh());
    Recordset& rs = w.Data1.Recordset();
    for (long long row = 0; row < static_cast<long long>(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.stored);
        // Field 1 is Title, after ID. The expected value is first held against isYes, so the grid
        // and the check box are measured by the same rule; a text like maybe counts as no.
        ASSERT_EQ(isYes(rs.valueAt(row, 1)), c.yes) << "the evaluation's rule";
        EXPECT_EQ(w.DBGrid1.cellText(row, 0), c.yes ? "On" : "Off");
        EXPECT_EQ(w.DBGrid1.cellText(row, 1), c.yes ? "Yes" : "No");
        ASSERT_TRUE(rs.setAbsolutePosition(row));
        w.Data1.UpdateControls();
        EXPECT_EQ(w.chkFlag.Value(), c.yes ? 1 : 0);
    }
}

}  // namespace snv
