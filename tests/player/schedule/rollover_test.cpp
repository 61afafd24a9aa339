// The daily, weekly and monthly rollovers of the schedule evaluation: the
// log name, Block Party, the request chart, the weekly request counts and
// the stored dates.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/player/schedule/schedule_fixture.h"

namespace snv::testing {
namespace {

class RolloverTest : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        addSchedule(Sched{});
    }
    // n songs, most requested first: song i has n - i requests this month,
    // the last `unrequested` none.
    std::vector<long long> chartSongs(int n, int unrequested) {
        std::vector<long long> ids;
        for (int i = 0; i < n; ++i) {
            const long long id = addSong("Rock");
            EXPECT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Request This Month\" = ?1 WHERE RecID = ?2",
                                         {Value(i < n - unrequested ? n - i : 0), Value(id)}));
            ids.push_back(id);
        }
        return ids;
    }
    long long am40(long long id) { return songField(id, "AM40").toInt(); }
    double today() const { return DatePart(clock.now()); }
};

TEST_F(RolloverTest, DailyChartPlacesEveryRowAndRoleRowsKeepTheirPositions) {
    settledOn(today() - 1);
    const auto ids = chartSongs(80, 12);  // places 69 .. 80 unrequested
    // Place 3 is a chart intro, place 5 a timed promo, place 78 an old chart song.
    ASSERT_TRUE(
        db.executeNative("UPDATE Recordings1 SET Source = 'TopRequest', AM40 = 3 WHERE RecID = ?1", {Value(ids[2])}));
    ASSERT_TRUE(
        db.executeNative("UPDATE Recordings1 SET Source = 'Timed Promo', AM40 = 0 WHERE RecID = ?1", {Value(ids[4])}));
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AM40 = 9 WHERE RecID = ?1", {Value(ids[77])}));

    evaluate();

    const struct {
        int place;
        long long am40;
    } expected[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 6}, {69, 69}, {75, 75}, {76, 0}, {78, 0}, {80, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(am40(ids[static_cast<size_t>(e.place - 1)]), e.am40) << "place " << e.place;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Recordings1 WHERE AM40 = 3")->toInt(), 1);
    EXPECT_EQ(setting("Current Day").toDouble(), today());
    EXPECT_EQ(state().Log_Path, "C:\\ktrvsnv\\djl 6 15.log");
}

TEST_F(RolloverTest, DailyRolloverRunsOnceADayAndAgainWhenTheDateIsSetBack) {
    settledOn(today() - 1);
    const auto ids = chartSongs(5, 0);
    Snv1State& st = state();
    st.TwoFor_On = true;
    st.TwoFor_Tue = true;
    evaluate();
    ASSERT_EQ(am40(ids[0]), 1);
    EXPECT_FALSE(st.TwoFor_On);  // 15 June is a Saturday

    // The same day: the chart stays as it is.
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AM40 = 50 WHERE RecID = ?1", {Value(ids[0])}));
    st.TwoFor_On = true;
    evaluate();
    EXPECT_EQ(am40(ids[0]), 50);
    EXPECT_TRUE(st.TwoFor_On);

    // Tuesday 18 June with the Tuesday option: a new log, the chart again, Block Party on.
    clock.set(DateSerial(2024, 6, 18) + TimeSerial(9, 0, 0));
    const Value week = setting("Current Week");
    evaluate();
    EXPECT_EQ(am40(ids[0]), 1);
    EXPECT_EQ(st.Log_Path, "C:\\ktrvsnv\\djl 6 18.log");
    EXPECT_TRUE(st.TwoFor_On);

    // The date set back a day: the daily rollover runs again, the weekly one does not.
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AM40 = 50 WHERE RecID = ?1", {Value(ids[0])}));
    clock.set(DateSerial(2024, 6, 17) + TimeSerial(9, 0, 0));
    evaluate();
    EXPECT_EQ(am40(ids[0]), 1);
    EXPECT_EQ(st.Log_Path, "C:\\ktrvsnv\\djl 6 17.log");
    EXPECT_EQ(setting("Current Day").toDouble(), DateSerial(2024, 6, 17));
    EXPECT_TRUE(setting("Current Week").same(week));
}

TEST_F(RolloverTest, TheChartRanksAllTimeRequestsFirstOnDaysOneToFourOfEveryMonth) {
    // The program started on the 15th: its stored ranking is this month's requests first.
    const auto ids = chartSongs(2, 0);  // this month: 2 and 1
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Request AllTime\" = 9 WHERE RecID = ?1", {Value(ids[1])}));
    const struct {
        int month, day;
        long long first;
    } days[] = {{7, 2, ids[1]}, {7, 4, ids[1]}, {7, 5, ids[0]}, {8, 1, ids[1]}};
    for (const auto& d : days) {
        SCOPED_TRACE(d.day);
        clock.set(DateSerial(2024, d.month, d.day) + TimeSerial(9, 0, 0));
        settledOn(today() - 1);
        evaluate();
        EXPECT_EQ(am40(d.first), 1);
        EXPECT_EQ(am40(d.first == ids[0] ? ids[1] : ids[0]), 2);
    }
}

TEST_F(RolloverTest, WeeklyShiftOnTheEighthDayAndMonthOnTheThirtyFirst) {
    // Stored on Monday 10 June and on 16 May.
    setSetting("Current Day", Value::date(DateSerial(2024, 6, 17)));
    setSetting("Current Week", Value::date(DateSerial(2024, 6, 10)));
    setSetting("Current Month", Value::date(DateSerial(2024, 5, 16)));
    const long long busy = addSong("Rock");
    const long long gap = addSong("Rock");
    const long long quiet = addSong("Rock");
    ASSERT_TRUE(
        db.executeNative("UPDATE Recordings1 SET RTW = 7, \"Request Week1\" = 5, \"Request Week2\" = 4, "
                         "\"Request Week3\" = 3, "
                         "\"Request Week4\" = 2, \"Request This Month\" = 14 WHERE RecID = ?1",
                         {Value(busy)}));
    ASSERT_TRUE(
        db.executeNative("UPDATE Recordings1 SET RTW = 1, \"Request Week1\" = NULL WHERE RecID = ?1", {Value(gap)}));
    auto weeks = [&](long long id) {
        QStringList out;
        for (const char* c :
             {"RTW", "Request Week1", "Request Week2", "Request Week3", "Request Week4", "Request This Month"}) {
            const Value v = songField(id, c);
            out << (v.isNull() ? QStringLiteral("-") : v.toText());
        }
        return out.join(' ');
    };

    // Monday 17 June: the 7th day after the stored week, the 32nd after the month.
    clock.set(DateSerial(2024, 6, 17) + TimeSerial(12, 0, 0));
    evaluate();
    EXPECT_EQ(weeks(busy), "7 5 4 3 2 14");
    EXPECT_EQ(setting("Current Month").toDouble(), DateSerial(2024, 6, 17));

    // Tuesday: the week turns; the month waits 31 days from Monday.
    clock.set(DateSerial(2024, 6, 18) + TimeSerial(12, 0, 0));
    evaluate();
    EXPECT_EQ(weeks(busy), "0 7 5 4 3 19");
    EXPECT_EQ(weeks(gap), "0 1 - 0 0 -");
    EXPECT_EQ(weeks(quiet), "0 0 0 0 0 0");
    EXPECT_EQ(setting("Current Week").toDouble(), DateSerial(2024, 6, 18));
    EXPECT_EQ(setting("Current Month").toDouble(), DateSerial(2024, 6, 17));

    // Every day after: the next shift is 8 days later.
    for (int d = 19; d <= 26; ++d) {
        clock.set(DateSerial(2024, 6, d) + TimeSerial(12, 0, 0));
        evaluate();
        EXPECT_EQ(weeks(busy), d < 26 ? "0 7 5 4 3 19" : "0 0 7 5 4 16") << "day " << d;
    }
}

TEST_F(RolloverTest, EmptyDatesAreDueAndUnreadableOnesAreLeftAndLogged) {
    setSetting("Current Day", Value());
    setSetting("Current Week", Value("soon"));
    setSetting("Current Month", Value());
    const long long song = addSong("Rock");
    ASSERT_TRUE(
        db.executeNative("UPDATE Recordings1 SET RTW = 4, \"Request This Month\" = 4 WHERE RecID = ?1", {Value(song)}));
    SkipLog log;

    evaluate();

    EXPECT_EQ(setting("Current Day").toDouble(), today());
    EXPECT_EQ(setting("Current Month").toDouble(), today());
    EXPECT_EQ(setting("Current Week").toText(), "soon");
    EXPECT_EQ(am40(song), 1);
    EXPECT_EQ(songField(song, "RTW").toInt(), 4);
    EXPECT_EQ(log.entries().filter("Current Week cannot be read as a date").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_EQ(active(), QStringList{"Rock"});
}

TEST_F(RolloverTest, MissingSettingsRowSkipsTheRolloversAndLeavesTheLimiterOn) {
    ASSERT_TRUE(setup.executeNative("DELETE FROM Setup"));
    clock.set(DateSerial(2024, 6, 15) + TimeSerial(0, 1, 0));  // before a new day at 00:02
    const long long song = addSong("Rock");
    const QString logBefore = state().Log_Path;
    state().TwoFor_On = true;
    SkipLog log;

    evaluate();

    EXPECT_EQ(am40(song), 0);
    EXPECT_TRUE(state().TwoFor_On);
    EXPECT_EQ(state().Log_Path, logBefore);
    EXPECT_EQ(display.limiter, "Weight Limiter ON");
    EXPECT_EQ(log.entries().filter("no settings row").size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(selected(song), 1);
}

TEST_F(RolloverTest, ChartThatCannotBeWrittenLeavesEverySongAsItWas) {
    settledOn(today() - 1);
    const auto ids = chartSongs(4, 0);
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AM40 = 9"));
    // A row that refuses to be saved (as a row locked by another program would).
    ASSERT_TRUE(db.executeNative(
        QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE OF AM40 ON Recordings1 WHEN OLD.RecID = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'row locked'); END")
            .arg(ids[3])));
    SkipLog log;

    evaluate();

    for (long long id : ids) EXPECT_EQ(am40(id), 9);
    EXPECT_EQ(log.entries().filter("request chart cannot be written").size(), 1)
        << log.entries().join('\n').toStdString();
    // The evaluation went on: the date moved and the songs are marked.
    EXPECT_EQ(setting("Current Day").toDouble(), today());
    EXPECT_EQ(selected(ids[0]), 1);
}

}  // namespace
}  // namespace snv::testing
