// A combo box bound to a whole number kept as text.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
class NumberWindow : public FormOf<NumberWindow> {
public:
    ComboBox Combo1{this};
    DataControl Data1{this};
    // Members are constructed in the order they are written, so Combo1 must stand above the
    // binding that takes it.
    WholeNumberComboBinding number{Combo1, "Artist", 1, 20, "a weight (1 to 20)"};
    NumberWindow() {
        Data1.setRecordSource("select * from Songs order by ID");
        Data1.bind(&number);
    }
};

class WholeNumberBindingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
        w = &NumberWindow::instance();
        // The form's constructor sets only the record source; the database must be named before
        // Refresh can open it.
        w->Data1.setDatabaseName(path);
        ASSERT_TRUE(w->Data1.Refresh());
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
    QString artist(int id) { return db.scalar(QString("SELECT Artist FROM Songs WHERE ID = %1").arg(id))->toText(); }
    NumberWindow* w = nullptr;
};
}  // namespace

TEST_F(WholeNumberBindingTest, TakesAWholeNumberInItsRangeWrittenPlainlyAndRefusesAnythingElse) {
    const struct {
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {
        {"7", "7"},       {" 7 ", "7"},     {"+5", "5"},      {"007", "7"},    {"1", "1"},
        {"20", "20"},     {"abc", nullptr}, {"1.5", nullptr}, {"-3", nullptr}, {"0", nullptr},
        {"21", nullptr},  {"", nullptr},    {"   ", nullptr}, {"7x", nullptr}, {"99999999999999999999", nullptr},
        {"1e1", nullptr},
    };
    Recordset& rs = w->Data1.Recordset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An accepted case leaves the cursor on the second row, so each case goes back to the
        // first.
        ASSERT_TRUE(rs.MoveFirst());
        w->Combo1.setText(c.typed);
        if (c.stored) {
            // Leaving the row is what stores the typed text; artist() then reads it from the
            // table, not from the box.
            EXPECT_TRUE(rs.MoveNext());
            EXPECT_EQ(artist(1), c.stored);
            continue;
        }
        EXPECT_FALSE(rs.MoveNext());
        EXPECT_EQ(rs.AbsolutePosition(), 0);
        EXPECT_EQ(w->Combo1.Text(), c.typed);
        EXPECT_EQ(w->Data1.lastError(), QString("Artist: '%1' is not a weight (1 to 20)").arg(c.typed));
        // "20" is the last accepted entry of the table and all refused ones follow it. An accepted
        // case added after it changes this value.
        EXPECT_EQ(artist(1), "20");  // the last number stored
        // Puts the stored value back in the box, so the next case does not start from text that
        // cannot be stored.
        w->Data1.UpdateControls();
    }
    // A stored value outside the range is shown as it is and kept while untouched.
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Artist = '25' WHERE ID = 2"));
    ASSERT_TRUE(w->Data1.Refresh());
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(w->Combo1.Text(), "25");
    // The move passes although 25 is above 20: the box was not edited, so the range does not hold
    // the row back.
    EXPECT_TRUE(rs.MoveNext());
    EXPECT_EQ(artist(2), "25");
}

}  // namespace snv
