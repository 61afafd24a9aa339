// The request page's queue times (CheckTime): the slots' play time from the
// player on air, the open requests, and the captions naming the song on air.
#include "player/requests/queue_times.h"

#include <gtest/gtest.h>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "player/playout/player_set.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/player_fixture.h"

namespace snv {
namespace {

// Lengths here are fractions of a day, as in a date value, so one minute is 1/1440; the tests
// think in minutes and multiply by this.
constexpr double kMinute = 1.0 / 1440.0;

TEST(QueueTimes, SlotsFromThePlayerOnAirThatHoldATitle) {
    SlotTable t;
    t.clearAll();
    auto put = [&](int slot, const char* title, double minutes) {
        t.Sl_Title[slot] = QString::fromLatin1(title);
        t.Sl_Len[slot] = minutes * kMinute;
    };
    put(2, "Before", 3);
    put(3, "On air", 4);
    put(4, "Unmeasured", 0);
    put(6, "Next", 2);
    // The title decides whether a slot counts: were this leftover length added, the sum from slot
    // 3 would be 16.75.
    t.Sl_Len[5] = 9 * kMinute;  // a length left in an empty slot
    put(13, "Behind its intro", 1);
    put(14, "Seventh", 0.5);
    put(15, "CD", 0.25);

    EXPECT_NEAR(QueuedLength(t, 3), 7.75 * kMinute, 1e-12);
    EXPECT_NEAR(QueuedLength(t, 7), 1.75 * kMinute, 1e-12);
}

// Sel below 50 is a multiplier, so 49 gives 49 × 4 = 196 minutes, while 50 and 1002 add the length
// once. Zero, negative and null Sel add nothing.
TEST(QueueTimes, OpenRequestsCountTheirLengthBySelOrOnceFromFifty) {
    const struct {
        Value sel;
        double addedMinutes;
    } cases[] = {{3, 12}, {49, 196}, {50, 4}, {1002, 4}, {0, 0}, {-2, 0}, {Value(), 0}};
    for (const auto& c : cases) {
        // Starting at one minute shows that the function adds to the caller's sum and does not
        // overwrite it.
        double ahead = 1 * kMinute;
        AddRequestedLength({{c.sel, Value::date(4 * kMinute)}}, &ahead);
        EXPECT_NEAR(ahead, (1 + c.addedMinutes) * kMinute, 1e-12) << c.sel.toText().toStdString();
    }
    // A request without a length ends the sum there.
    double ahead = 0;
    // The first row's minute is already in the sum when the null length throws, and the third row
    // is not added, so the caller keeps a partial sum.
    EXPECT_THROW(AddRequestedLength({{1, Value::date(kMinute)}, {2, Value()}, {1, Value::date(kMinute)}}, &ahead),
                 Failure);
    EXPECT_NEAR(ahead, kMinute, 1e-12);
}

class CheckTimeTest : public testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        state().DB_Path = home.filePath("dj1.mdb");
        SlotTable& t = state().Sl_Table;
        for (int slot = 1; slot <= 12; ++slot) {
            t.Sl_Title[slot] = QStringLiteral("Item %1 - Band").arg(slot);
            t.Sl_Len[slot] = 3 * kMinute;
        }
        // Slot 14 holds the seventh player's song, so it counts on top of slots 1 to 12.
        t.Sl_Title[14] = QStringLiteral("Seventh - Band");
        t.Sl_Len[14] = 2 * kMinute;
    }
    void TearDown() override {
        db.close();
        CloseConnections(home.filePath("dj1.mdb"));
        PlayerTest::TearDown();
    }
    void request(int sel, double minutes) {
        // A failed assertion here ends this helper, not the calling test.
        ASSERT_TRUE(db.executeNative("INSERT INTO Recordings1 (Title, Sel, Length) VALUES ('Wish', ?1, ?2)",
                                     {Value(sel), Value::date(minutes * kMinute)}));
    }
    Database db;
};

TEST_F(CheckTimeTest, QueueOfTheSlotsAndTheOpenRequestsAndTheCaptionOfTheSongOnAir) {
    Snv1State& st = state();
    st.Ply_Now = 5;
    request(3, 4);
    request(50, 4);
    request(1002, 4);

    Request::instance().CheckTime();

    // Slots 5 .. 12 and the seventh player's slot.
    EXPECT_NEAR(st.Q_Len, 26 * kMinute, 1e-9);
    // Eight slots of 3 minutes plus slot 14's 2 give 26; Sel 3 adds 3 × 4, and the other two
    // requests add 4 each, 46 in all.
    EXPECT_NEAR(st.Q_Ahead, (26 + 12 + 4 + 4) * kMinute, 1e-9);
    EXPECT_EQ(DJMain::instance().Caption(), "Item 5 - Band   Sonvare Music System Ver. 1.0");
    EXPECT_NE(Ply_Forms(7).Caption(), "Seventh - Band");
}

TEST_F(CheckTimeTest, SeventhPlayerOnAirNamesItsSongAndTheSumStartsAtSlotSeven) {
    Snv1State& st = state();
    st.Ply_Now = 7;
    playerIn(7, media::kPlaying);

    Request::instance().CheckTime();

    // Slots 7 to 12 give 18 minutes and slot 14 adds 2. With no open requests, both sums agree.
    EXPECT_NEAR(st.Q_Len, 20 * kMinute, 1e-9);
    EXPECT_NEAR(st.Q_Ahead, st.Q_Len, 1e-12);
    // With player 7 on air the name comes from slot 14, not from slot 7, which holds "Item 7 -
    // Band".
    EXPECT_EQ(DJMain::instance().Caption(), "Seventh - Band   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(Ply_Forms(7).Caption(), "Seventh - Band");
}

TEST_F(CheckTimeTest, OpenRequestsThatCannotBeReadLeaveTheSlotsPlayTime) {
    Snv1State& st = state();
    st.Ply_Now = 11;
    // Without this view the requests cannot be read. The slot sum, 3 + 3 + 2 minutes, must already
    // stand in both fields when the exception leaves CheckTime.
    ASSERT_TRUE(db.executeNative("DROP VIEW SRequest"));

    EXPECT_THROW(Request::instance().CheckTime(), Failure);

    EXPECT_NEAR(st.Q_Len, 8 * kMinute, 1e-9);
    EXPECT_NEAR(st.Q_Ahead, st.Q_Len, 1e-12);
}

}  // namespace
}  // namespace snv
