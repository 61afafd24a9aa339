// A combo box bound to a time-of-day field.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "platform/form.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
class TimeWindow : public FormOf<TimeWindow> {
public:
    TextBox Text1{this};
    ComboBox Combo1{this};
    DataControl Data1{this};
    TextBoxBinding title{Text1, "Title"};
    TimeComboBinding played{Combo1, "Played"};
    TimeWindow() {
        Data1.setRecordSource("select * from Songs order by ID");
        Data1.bind(&title);
        Data1.bind(&played);
    }
};

class TimeComboBindingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
        // 22:30 on a real day, noon on day 0, and null.
        ASSERT_TRUE(db.executeNative("UPDATE Songs SET Played = 45000.9375 WHERE ID = 1"));
        ASSERT_TRUE(db.executeNative("UPDATE Songs SET Played = 0.5 WHERE ID = 2"));
        ASSERT_TRUE(db.executeNative("UPDATE Songs SET Played = NULL WHERE ID = 3"));
        w = &TimeWindow::instance();
        w->Data1.setDatabaseName(path);
        ASSERT_TRUE(w->Data1.Refresh());
    }
    void TearDown() override {
        resetAllForms();
        DbTest::TearDown();
    }
    double played(int id) { return db.scalar(QString("SELECT Played FROM Songs WHERE ID = %1").arg(id))->toDouble(); }
    TimeWindow* w = nullptr;
};
}  // namespace

TEST_F(TimeComboBindingTest, ShowsTheTimeOfDayAndStoresTheTypedTimeAsAValue) {
    EXPECT_EQ(w->Combo1.Text(), "10:30:00 PM");
    w->Data1.Recordset().MoveNext();
    EXPECT_EQ(w->Combo1.Text(), "12:00:00 PM");
    w->Data1.Recordset().MoveNext();
    EXPECT_EQ(w->Combo1.Text(), "");

    w->Data1.Recordset().MoveFirst();
    w->Combo1.setText("11:45:00 PM");
    w->Data1.Recordset().MoveNext();
    EXPECT_NEAR(played(1), TimeSerial(23, 45, 0), kOneSecond / 10);
    EXPECT_EQ(db.scalar("SELECT typeof(Played) FROM Songs WHERE ID = 1")->toText(), "real");
    w->Data1.Recordset().MoveFirst();
    EXPECT_EQ(w->Combo1.Text(), "11:45:00 PM");
}

// A time that cannot be read is refused, never replaced: not by the time
// shown before, not by the new row's midnight; nothing of the row is written
// and the box keeps the text for correction.
TEST_F(TimeComboBindingTest, ATimeThatCannotBeReadKeepsTheWholeRowUnwritten) {
    Recordset& rs = w->Data1.Recordset();
    const long long before = db.scalar("SELECT count(*) FROM Songs")->toInt();
    for (const char* typed : {"quarter past", "8.30 PM", "25:99 XM", "8.30"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(rs.MoveFirst());
        ASSERT_TRUE(rs.MoveNext());
        w->Text1.setText("Deux");
        w->Combo1.setText(typed);
        EXPECT_FALSE(rs.MoveNext());
        EXPECT_EQ(w->Combo1.Text(), typed);
        EXPECT_EQ(w->Text1.Text(), "Deux");
        EXPECT_EQ(w->Data1.lastError(), QString("Played: '%1' is not a time (h:mm:ss AM)").arg(typed));
        EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 2")->toText(), "Two");
        EXPECT_DOUBLE_EQ(played(2), 0.5);
        w->Data1.UpdateControls();

        // A new row with such a time is not stored at all.
        ASSERT_TRUE(rs.AddNew());
        w->Text1.setText("Quatre");
        w->Combo1.setText(typed);
        EXPECT_FALSE(w->Data1.UpdateRecord());
        EXPECT_EQ(rs.editMode(), Recordset::EditMode::AddNew);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs")->toInt(), before);
        rs.CancelUpdate();
    }

    // As typed once it can be read.
    ASSERT_TRUE(rs.MoveFirst());
    ASSERT_TRUE(rs.MoveNext());
    w->Combo1.setText("8:30 PM");
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_NEAR(played(2), TimeSerial(20, 30, 0), kOneSecond / 10);
}

}  // namespace snv
