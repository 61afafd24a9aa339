// The data-bound lists, the spinner and slider, and a list installed in a
// data control apart from its record source.
#include "platform/dblist.h"

#include <gtest/gtest.h>

#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/updown.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
class ListWindow : public FormOf<ListWindow> {
public:
    TextBox Box{this};
    UpDown Spin{this};
    Slider Track{this};
    DBSearchList Search{this};
    DataControl Data1{this};
    int spinChanges = 0, trackChanges = 0, dblClicks = 0;
    ListWindow() {
        Spin.Change = [this] { ++spinChanges; };
        Track.Change = [this] { ++trackChanges; };
        Search.DblClick = [this] { ++dblClicks; };
    }
};
}  // namespace

class DbListTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The order of adding sets the IDs: Bravo 1, alpha 2, Charlie 3. It differs from the title
        // order, so a sorted list can be told from the table itself.
        add("Bravo", "Y", 2);
        add("alpha", Value(), 1);
        add("Charlie", "X", 3);
        ASSERT_TRUE(db.createQueryDef("Title Sort", "SELECT * FROM Songs ORDER BY [Title]"));
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
};

TEST_F(DbListTest, ShowListInstallsRowsWhileRecordSourceAndTagStay) {
    ListWindow& w = ListWindow::instance();
    w.Data1.setDatabaseName(path);
    w.Data1.setRecordSource("Songs");
    w.Data1.setTag("Sorted");
    ASSERT_TRUE(w.Data1.Refresh());
    // Replaces the rows with those of the query; the later Refresh goes back to Songs and its
    // first row, Bravo.
    ASSERT_TRUE(w.Data1.showList("Title Sort"));
    EXPECT_EQ(w.Data1.RecordSource(), "Songs");
    EXPECT_EQ(w.Data1.Tag(), "Sorted");
    const std::vector<Value> titles = w.Data1.Recordset().columnValues(1);
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0].toText(), "alpha");
    EXPECT_EQ(titles[2].toText(), "Charlie");
    EXPECT_TRUE(w.Data1.Recordset().columnValues(2)[0].isNull());
    // alpha has ID 2, and that is the bookmark of row 0 here; a row past the end gives -1.
    EXPECT_EQ(w.Data1.Recordset().bookmarkAt(0), 2);
    EXPECT_EQ(w.Data1.Recordset().bookmarkAt(3), -1);
    EXPECT_FALSE(w.Data1.showList("No Such Query"));
    ASSERT_TRUE(w.Data1.Refresh());
    EXPECT_EQ(w.Data1.Recordset().value("Title").toText(), "Bravo");
}

TEST_F(DbListTest, SearchListScrollsToTheFirstEntryBeginningWithTheTextAndFollowsRefresh) {
    ListWindow& w = ListWindow::instance();
    w.Data1.setDatabaseName(path);
    w.Data1.setRecordSource("Title Sort");
    ASSERT_TRUE(w.Data1.Refresh());
    w.Search.setRowSource(&w.Data1, 1);
    ASSERT_EQ(w.Search.ListCount(), 3);
    EXPECT_EQ(w.Search.List(1), "Bravo");
    // Case does not count: CH finds Charlie at index 2, while Z begins no title and leaves no
    // entry chosen.
    w.Search.setText("CH");
    EXPECT_EQ(w.Search.ListIndex(), 2);
    w.Search.setText("Z");
    EXPECT_EQ(w.Search.ListIndex(), -1);
    w.Search.doubleClickEntry(0);
    EXPECT_EQ(w.Search.Text(), "alpha");
    EXPECT_EQ(w.dblClicks, 1);
    // The list takes the fourth row once the data control runs its source again, so index 4 is
    // still one past the end.
    add("Delta", "Z", 0);
    w.Data1.Refresh();
    EXPECT_EQ(w.Search.ListCount(), 4);
    EXPECT_THROW(w.Search.List(4), std::out_of_range);
}

TEST_F(DbListTest, SpinnerStepsItsBuddyWithinRangeAndSliderKeepsToItsRange) {
    ListWindow& w = ListWindow::instance();
    w.Spin.setBuddy(&w.Box);
    w.Spin.setRange(0, 10);
    w.Spin.setIncrement(4);
    w.Box.setText("7");
    // 7 plus 4 would be 11, so the step stops at 10 and counts as a change; the next step finds
    // nothing to change and does not call Change.
    w.Spin.stepUp();
    EXPECT_EQ(w.Box.Text(), "10");
    w.Spin.stepUp();
    EXPECT_EQ(w.Box.Text(), "10");
    EXPECT_EQ(w.spinChanges, 1);
    w.Box.setText("abc");
    // Text that is no number is replaced by a number in range, here the lower limit.
    w.Spin.stepDown();
    EXPECT_EQ(w.Box.Text(), "0");
    EXPECT_EQ(w.Track.Min(), 0);
    EXPECT_EQ(w.Track.Max(), 10);
    w.Track.setValue(5);
    w.Track.setValue(5);
    // 50 is cut to 10. Setting 5 twice counts once, so there are two changes in all.
    w.Track.setValue(50);
    EXPECT_EQ(w.Track.Value(), 10);
    EXPECT_EQ(w.trackChanges, 2);
}

}  // namespace snv
