#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>

#include "platform/datacontrol.h"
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
    w->Data1.Refresh();
    EXPECT_EQ(w->DBGrid1.RowCount(), 4);
    EXPECT_EQ(w->DBGrid1.selectedRow(), 0);
}

TEST_F(DBGridTest, AClickMovesTheDataControlAndAButtonColumnReportsItsIndex) {
    ASSERT_TRUE(w->Data1.Refresh());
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
    emit view->clicked(view->model()->index(0, 2));
    EXPECT_EQ(w->Data1.Recordset().AbsolutePosition(), 0);
    EXPECT_EQ(w->buttons, (std::vector<int>{2, 2}));
    emit view->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(w->headings, std::vector<int>{1});
}

}  // namespace snv
