/*
 * Runs database combo boxes on a real form against a small Songs table. A data control's Refresh
 * runs its query, and the combo lists one column of the result through an item model that its
 * QComboBox reads. The tests follow that path from row source to list, then the way back from a
 * pick or an edit to the text, the events and the bound record. The last two check that Qt's text
 * look-ups on the model cost few statements and still give Qt's own answers.
 */
#include "platform/dbcombo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <sqlite3.h>

#include "platform/datacontrol.h"
#include "platform/form.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
// Members are built in the order declared, so Data1 must stand before DBCombo1, which takes its
// address. Names starts without a row source. The two queries sort differently, by Title and by
// ID, so the first rows show which one fills a list.
class ComboWindow : public FormOf<ComboWindow> {
public:
    DataControl Data1{this};
    DBCombo DBCombo1{this, &Data1};
    DataControl Data2{this};
    DBCombo Names{this};
    int clicks = 0, changes = 0;
    ComboWindow() {
        Data1.setRecordSource("select * from Songs order by Title");
        Data2.setRecordSource("select * from Songs order by ID");
        DBCombo1.setListField("Title");
        DBCombo1.Click = [this] { ++clicks; };
        DBCombo1.Change = [this] { ++changes; };
    }
};

class DBComboTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // By ID the rows are One, Two, Three; by Title they are One, Three, Two. Two has no
        // artist, which gives the tests an empty field.
        add("One", "X", 1);
        add("Two", Value(), 0);
        add("Three", "Z", 3);
        w = &ComboWindow::instance();
        w->Data1.setDatabaseName(path);
        w->Data2.setDatabaseName(path);
    }
    void TearDown() override {
        // The window's data controls work on the base fixture's database, so the forms are reset
        // before that fixture is torn down.
        resetAllForms();
        DbTest::TearDown();
    }
    ComboWindow* w = nullptr;
};
// Counts the statements a connection runs while it lives.
class StatementCount {
public:
    // SQLite keeps the bare this pointer and one trace callback per connection. A second counter
    // on the same handle would take over from the first, and the end of either stops the counting.
    // The connection must outlive the object.
    explicit StatementCount(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void*, void*) {
                ++static_cast<StatementCount*>(self)->count;
                return 0;
            },
            this);
    }
    // Without this the connection would go on calling back into a destroyed object.
    ~StatementCount() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    // A copy would not be the object SQLite calls, and its destructor would end the trace of the
    // original.
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int count = 0;

private:
    sqlite3* db_;
};
}  // namespace

TEST_F(DBComboTest, ListsOneColumnOfTheRowSourceThroughAModelAndFollowsItsRefresh) {
    DBCombo& c = w->DBCombo1;
    EXPECT_EQ(c.ListCount(), 0);
    ASSERT_TRUE(w->Data1.Refresh());
    ASSERT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), "One");
    EXPECT_EQ(c.List(1), "Three");
    // One past the last row gives an empty text, not an error.
    EXPECT_EQ(c.List(3), "");
    auto* combo = static_cast<QComboBox*>(c.widget());
    EXPECT_EQ(combo->count(), 3) << "the widget reads the model";

    // The column changes at once, without a Refresh, and its name matches whatever the case. The
    // rows keep their Title order, so row 2 is still Two, the song without an artist.
    c.setListField("artist");
    EXPECT_EQ(c.List(0), "X");
    EXPECT_EQ(c.List(2), "") << "an empty field";

    add("Four", "W", 4);
    // A row added to the table stays out of the list until the next Refresh.
    EXPECT_EQ(c.ListCount(), 3);
    ASSERT_TRUE(w->Data1.Refresh());
    EXPECT_EQ(c.ListCount(), 4);
    EXPECT_EQ(c.List(0), "W");
}

TEST_F(DBComboTest, TakesItsRowSourceAfterItIsMadeAndFollowsOnlyThatOne) {
    DBCombo& c = w->Names;
    EXPECT_EQ(c.ListCount(), 0);
    ASSERT_TRUE(w->Data2.Refresh());
    // Data2 is already open here, so the list fills at once; Data1 further down is not, so the
    // list stays empty until its Refresh.
    c.setRowSource(&w->Data2, "Artist");
    ASSERT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), "X");
    EXPECT_EQ(c.List(1), "") << "an empty field";
    add("Four", "W", 4);
    ASSERT_TRUE(w->Data2.Refresh());
    ASSERT_EQ(c.ListCount(), 4);
    EXPECT_EQ(c.List(3), "W");

    c.setText("Kept");
    c.setRowSource(&w->Data1, "Title");
    EXPECT_EQ(c.ListCount(), 0) << "the new row source is not open yet";
    ASSERT_TRUE(w->Data2.Refresh());
    EXPECT_EQ(c.ListCount(), 0) << "the previous row source no longer fills the list";
    ASSERT_TRUE(w->Data1.Refresh());
    ASSERT_EQ(c.ListCount(), 4);
    EXPECT_EQ(c.List(0), "Four");
    EXPECT_EQ(c.Text(), "Kept");
}

TEST_F(DBComboTest, APickSetsTheTextAndRunsClick) {
    DBCombo& c = w->DBCombo1;
    c.setText("Type here");
    EXPECT_EQ(w->changes, 1);
    ASSERT_TRUE(w->Data1.Refresh());
    EXPECT_EQ(c.Text(), "Type here") << "the text stays over a refresh";
    // Row 2 by Title is Two.
    c.pick(2);
    EXPECT_EQ(c.Text(), "Two");
    EXPECT_EQ(w->clicks, 1);
    c.pick(7);
    EXPECT_EQ(w->clicks, 1) << "outside the list nothing is picked";
}

TEST_F(DBComboTest, BoundToAFieldOfItsOwnDataControl) {
    // Two data controls meet in one combo: Data1 would supply the list, while the binding ties the
    // text to Artist in the current record of Data2.
    DBComboBinding binding(w->DBCombo1, "Artist");
    w->Data2.bind(&binding);
    ASSERT_TRUE(w->Data2.Refresh());
    EXPECT_EQ(w->DBCombo1.Text(), "X");
    w->DBCombo1.setText("New Artist");
    EXPECT_TRUE(binding.DataChanged());
    // Leaving the record is what saves the edited text. The next record, Two, has no artist, so
    // the combo goes blank.
    ASSERT_TRUE(w->Data2.Recordset().MoveNext());
    EXPECT_EQ(w->DBCombo1.Text(), "");
    auto v = db.scalar("SELECT Artist FROM Songs WHERE Title = 'One'");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->toText(), "New Artist");
    // The binding is a local and Data2 lives on in the window, so it must be taken off before it
    // is destroyed.
    w->Data2.unbind(&binding);
}

// The list opens after typing without reading its entries one by one: as the
// edit field loses focus to the list, Qt looks the typed text up among the
// entries, and the model answers from the row source's ordered search. A
// text equal to an entry (case counting) still picks it, as Qt's own
// look-up does.
TEST_F(DBComboTest, TheListOpensAfterTypingWithoutReadingEveryEntry) {
    constexpr int kSongs = 400;
    ASSERT_TRUE(db.executeNative("DELETE FROM Songs"));
    // Zero padding makes the text order the number order and leaves "Song 1" as the start of many
    // entries but equal to none.
    for (int i = 0; i < kSongs; ++i) add(QStringLiteral("Song %1").arg(i, 3, 10, QLatin1Char('0')), "A", i);
    ASSERT_TRUE(w->Data1.Refresh());
    w->Show();
    QApplication::setActiveWindow(w->widget());
    DBCombo& c = w->DBCombo1;
    auto* combo = static_cast<QComboBox*>(c.widget());
    // Only the exact text picks an entry. "Song 399" is the last one, so a walk from the top would
    // read all 400 rows to reach it.
    const struct {
        QString typed;
        int clicks;  // the entry picked as the field lost focus
    } cases[] = {{"zz", 0}, {"song 399", 0}, {"Song 399", 1}, {"Song 1", 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        combo->hidePopup();
        ASSERT_TRUE(w->Data1.Refresh());  // the list read afresh
        // Clears the pick of the round before, so that picking counts as a change again. The click
        // count is zeroed after this, in case the clearing itself raised one.
        combo->setCurrentIndex(-1);
        c.setText(QString());
        w->clicks = 0;
        combo->lineEdit()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(combo->lineEdit()->hasFocus());
        // One key event carries the whole text, so it enters through the edit field as typing does
        // and not through setText.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, k.typed);
        QApplication::sendEvent(combo->lineEdit(), &key);
        ASSERT_EQ(c.Text(), k.typed);
        // Made after the Refresh and the typing, and gone at the end of the round, so it counts
        // only what opening the list runs.
        StatementCount statements(w->Data1.Recordset().database().handle());
        combo->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(combo->view()->isVisible());
        // Paints the open list now, so reading the visible rows is counted too. The limit is 400 /
        // 8 = 50 statements.
        combo->view()->window()->repaint();
        EXPECT_LT(statements.count, kSongs / 8) << "statements run while the list opened";
        EXPECT_EQ(w->clicks, k.clicks);
    }
    combo->hidePopup();
}

// Qt's look-ups by text find what Qt's own walk over the entries finds.
TEST_F(DBComboTest, LookUpsByTextAnswerAsQtsOwnWalk) {
    add("one", "W", 4);
    add("Onetwo", "V", 5);
    add("Zed", "U", 6);
    ASSERT_TRUE(w->Data1.Refresh());
    DBCombo& c = w->DBCombo1;
    ASSERT_EQ(c.ListCount(), 6);
    QAbstractItemModel* m = static_cast<QComboBox*>(c.widget())->model();
    using F = Qt::MatchFlag;
    // Without MatchWrap the search stops at the last row, so the start row matters.
    // MatchFixedString ignores case unless told otherwise, while MatchExactly does not. "ONE" with
    // case and "x" have no match, and an empty prefix fits the start row itself.
    const struct {
        const char* text;
        Qt::MatchFlags flags;
        int start;
    } cases[] = {
        {"one", F::MatchFixedString, 0},
        {"one", F::MatchFixedString | F::MatchCaseSensitive, 0},
        {"ONE", F::MatchFixedString | F::MatchCaseSensitive, 0},
        {"One", F::MatchExactly, 0},
        {"one", F::MatchExactly, 0},
        {"on", F::MatchStartsWith, 0},
        {"On", F::MatchStartsWith | F::MatchCaseSensitive, 1},
        {"on", F::MatchStartsWith, 3},
        {"on", F::MatchStartsWith | F::MatchWrap, 3},
        {"one", F::MatchFixedString | F::MatchWrap, 2},
        {"t", F::MatchStartsWith | F::MatchWrap, 5},
        {"zed", F::MatchFixedString | F::MatchWrap, 5},
        {"", F::MatchStartsWith, 2},
        {"x", F::MatchStartsWith | F::MatchWrap, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.text << " flags " << k.flags.toInt() << " from " << k.start);
        const QModelIndex start = m->index(k.start, 0);
        // The qualified name skips the model's override and runs Qt's base walk over the same
        // rows; the call below it goes through the override.
        const QModelIndexList own = m->QAbstractItemModel::match(start, Qt::DisplayRole, QString(k.text), 1, k.flags);
        const QModelIndexList ours = m->match(start, Qt::DisplayRole, QString(k.text), 1, k.flags);
        EXPECT_EQ(ours, own);
    }
}

}  // namespace snv
