#include "platform/dbcombo.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "platform/datacontrol.h"
#include "platform/form.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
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
        add("One", "X", 1);
        add("Two", Value(), 0);
        add("Three", "Z", 3);
        w = &ComboWindow::instance();
        w->Data1.setDatabaseName(path);
        w->Data2.setDatabaseName(path);
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
    ComboWindow* w = nullptr;
};
}  // namespace

TEST_F(DBComboTest, ListsOneColumnOfTheRowSourceThroughAModelAndFollowsItsRefresh) {
    DBCombo& c = w->DBCombo1;
    EXPECT_EQ(c.ListCount(), 0);
    ASSERT_TRUE(w->Data1.Refresh());
    ASSERT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), "One");
    EXPECT_EQ(c.List(1), "Three");
    EXPECT_EQ(c.List(3), "");
    auto* combo = static_cast<QComboBox*>(c.widget());
    EXPECT_EQ(combo->count(), 3) << "the widget reads the model";

    c.setListField("artist");
    EXPECT_EQ(c.List(0), "X");
    EXPECT_EQ(c.List(2), "") << "an empty field";

    add("Four", "W", 4);
    EXPECT_EQ(c.ListCount(), 3);
    ASSERT_TRUE(w->Data1.Refresh());
    EXPECT_EQ(c.ListCount(), 4);
    EXPECT_EQ(c.List(0), "W");
}

TEST_F(DBComboTest, TakesItsRowSourceAfterItIsMadeAndFollowsOnlyThatOne) {
    DBCombo& c = w->Names;
    EXPECT_EQ(c.ListCount(), 0);
    ASSERT_TRUE(w->Data2.Refresh());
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
    c.pick(2);
    EXPECT_EQ(c.Text(), "Two");
    EXPECT_EQ(w->clicks, 1);
    c.pick(7);
    EXPECT_EQ(w->clicks, 1) << "outside the list nothing is picked";
}

TEST_F(DBComboTest, BoundToAFieldOfItsOwnDataControl) {
    DBComboBinding binding(w->DBCombo1, "Artist");
    w->Data2.bind(&binding);
    ASSERT_TRUE(w->Data2.Refresh());
    EXPECT_EQ(w->DBCombo1.Text(), "X");
    w->DBCombo1.setText("New Artist");
    EXPECT_TRUE(binding.DataChanged());
    ASSERT_TRUE(w->Data2.Recordset().MoveNext());
    EXPECT_EQ(w->DBCombo1.Text(), "");
    auto v = db.scalar("SELECT Artist FROM Songs WHERE Title = 'One'");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->toText(), "New Artist");
    w->Data2.unbind(&binding);
}

}  // namespace snv
