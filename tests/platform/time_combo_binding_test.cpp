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

TEST_F(TimeComboBindingTest, ATimeThatCannotBeReadIsRefusedByItsFieldAlone) {
    w->Data1.Recordset().MoveNext();
    w->Text1.setText("Deux");
    w->Combo1.setText("quarter past");
    w->Data1.Recordset().MoveNext();
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 2")->toText(), "Deux");
    EXPECT_DOUBLE_EQ(played(2), 0.5);
}

}  // namespace snv
