// Play limits, their restart dates, Power Play doubling and the chart mark.
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "player/selection/play_limits.h"

#include <functional>
#include <ostream>

namespace snv::selection {
namespace {

// Times are day counts with the time of day as the fraction. From 10:00 on 12 June 2024, adding
// 0.5 gives 22:00 the same day and adding 1 gives 10:00 the next day.
const double kNow = DateSerial(2024, 6, 12) + TimeSerial(10, 0, 0);

// The base row has only a day limit, 2 plays, with nothing played yet and no chart position. The
// week and month limits are zero, so a case about the day period is not disturbed by the others.
SongRow limitedSong() {
    SongRow r;
    for (int o : {song::MaxPlayDay, song::HowManyToday, song::MaxPlayWeek, song::HowManyThisWeek, song::MaxMonth,
                  song::HowManyThisMonth})
        r[o] = Value(0);
    // Every restart date lies twelve hours ahead, so a period restarts only where a test moves its
    // date back.
    for (int o : {song::DailyReset, song::WeeklyReset, song::MonthlyReset}) r[o] = Value::date(kNow + 0.5);
    for (int o : {song::T40, song::C40, song::D40, song::AM40}) r[o] = Value(0);
    r[song::MaxPlayDay] = Value(2);
    return r;
}

// One row of the table: setup changes the base song and state, and the other fields say what
// checkPlayLimits must leave behind.
struct LimitCase {
    const char* name;
    std::function<void(SongRow&, Snv1State&)> setup;
    bool passes;
    int hotAfter;
    // Restart expected for the day period: counter and restart date written.
    bool dayRestart;
};
// Lets gtest print the case name in a failure message instead of the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PlayLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PlayLimits, Case) {
    const LimitCase& c = GetParam();
    SongRow r = limitedSong();
    Snv1State s;
    // Mode 3 is the value a passing song must leave untouched; a refused song turns it into 8.
    s.Qry_Mode = 3;
    s.Ply_Ld = 8;
    s.CD_Qry = 0;
    s.TwoX_On = 0;
    s.Hot_Dbl = 1;  // left over: the tests start from their own mark
    // Runs after the defaults, so a case can override any of them, such as the slot or the CD
    // flag.
    c.setup(r, s);
    std::vector<FieldEdit> edits;
    checkPlayLimits(r, s, kNow, edits);
    EXPECT_EQ(s.Qry_Mode, c.passes ? 3 : 8);
    EXPECT_EQ(s.Hot_Dbl, c.hotAfter);
    if (c.dayRestart) {
        // Fatal on purpose: the lines below index the list and must not run when it is short.
        ASSERT_EQ(edits.size(), 2u);
        EXPECT_EQ(edits[0].ordinal, song::DailyReset);
        // The new date counts from now, not from the old date. With the old date at kNow - 0.01,
        // counting from that would give kNow + 0.99.
        EXPECT_DOUBLE_EQ(edits[0].value.toDouble(), kNow + 1);
        EXPECT_EQ(edits[1].ordinal, song::HowManyToday);
        EXPECT_EQ(edits[1].value.toInt(), 0);
    } else {
        EXPECT_TRUE(edits.empty());
    }
}

void today(SongRow& r, int n) { r[song::HowManyToday] = Value(n); }
// 0.01 of a day is a little over fourteen minutes.
void resetPassed(SongRow& r) { r[song::DailyReset] = Value::date(kNow - 0.01); }
// Sets both things the doubling needs, the switch and a chart position; the cases further down
// leave one of them out.
void powerPlay(SongRow& r, Snv1State& s, int ordinal, int pos) {
    s.TwoX_On = 1;
    r[ordinal] = Value(pos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayLimits,
    ::testing::Values(LimitCase{"BelowLimit", [](SongRow& r, Snv1State&) { today(r, 1); }, true, 0, false},
                      LimitCase{"AtLimitRestartAhead", [](SongRow& r, Snv1State&) { today(r, 2); }, false, 0, false},
                      LimitCase{"AtLimitRestartPassed",
                                [](SongRow& r, Snv1State&) {
                                    // Two plays reach the limit of 2, but the date has passed, so
                                    // the count goes back to 0, a new date is written and the song
                                    // passes.
                                    today(r, 2);
                                    resetPassed(r);
                                },
                                true, 0, true},
                      LimitCase{"RestartExactlyNowIsNotPassed",
                                [](SongRow& r, Snv1State&) {
                                    // The date must be earlier than now; an equal one still
                                    // refuses.
                                    today(r, 2);
                                    r[song::DailyReset] = Value::date(kNow);
                                },
                                false, 0, false},
                      LimitCase{"CounterBelowLimitNeverRestarted",
                                [](SongRow& r, Snv1State&) {
                                    // The date matters only once the limit is reached. With 1 play
                                    // of 2 the song passes and the overdue date stays as it is.
                                    today(r, 1);
                                    resetPassed(r);
                                },
                                true, 0, false},
                      LimitCase{"LimitZeroMeansNoLimit",
                                [](SongRow& r, Snv1State&) {
                                    // Forty plays pass, and no restart is written although the
                                    // date has passed, because a zero limit switches the period
                                    // off.
                                    r[song::MaxPlayDay] = Value(0);
                                    today(r, 40);
                                    resetPassed(r);
                                },
                                true, 0, false},
                      LimitCase{"EmptyLimit",
                                [](SongRow& r, Snv1State&) {
                                    r[song::MaxPlayDay] = Value();
                                    today(r, 40);
                                },
                                true, 0, false},
                      LimitCase{"EmptyCounter", [](SongRow& r, Snv1State&) { r[song::HowManyToday] = Value(); }, true,
                                0, false},
                      LimitCase{"EmptyRestartDateStaysRefused",
                                [](SongRow& r, Snv1State&) {
                                    // An empty date does not count as passed, so a song at its
                                    // limit without one gets no restart.
                                    today(r, 2);
                                    r[song::DailyReset] = Value();
                                },
                                false, 0, false},
                      LimitCase{"PowerPlayWithinDoubleLimit",
                                [](SongRow& r, Snv1State& s) {
                                    // The limit of 2 becomes 4 for a charted song, so 3 plays pass
                                    // and the mark stays set.
                                    powerPlay(r, s, song::T40, 12);
                                    today(r, 3);
                                },
                                true, 1, false},
                      LimitCase{"PowerPlayAtDoubleLimit",
                                [](SongRow& r, Snv1State& s) {
                                    // Four plays reach the doubled limit, which refuses the song
                                    // and also clears the mark.
                                    powerPlay(r, s, song::T40, 12);
                                    today(r, 4);
                                },
                                false, 0, false},
                      LimitCase{"PowerPlayAtDoubleLimitRestartPassed",
                                [](SongRow& r, Snv1State& s) {
                                    // The restart lets the song pass, yet the mark stays cleared
                                    // because the doubled limit had been reached.
                                    powerPlay(r, s, song::T40, 12);
                                    today(r, 4);
                                    resetPassed(r);
                                },
                                true, 0, true},
                      LimitCase{"PowerPlayBetweenLimitsNotRestarted",
                                [](SongRow& r, Snv1State& s) {
                                    // Three plays are over the single limit but under the doubled
                                    // one, so the limit does not count as reached and the passed
                                    // date triggers nothing.
                                    powerPlay(r, s, song::AM40, 7);
                                    today(r, 3);
                                    resetPassed(r);
                                },
                                true, 1, false},
                      LimitCase{"PowerPlayOff",
                                [](SongRow& r, Snv1State&) {
                                    // A chart position without the switch leaves the limit at 2.
                                    r[song::T40] = Value(12);
                                    today(r, 2);
                                },
                                false, 0, false},
                      LimitCase{"ChartEditorMarkCounts",
                                [](SongRow& r, Snv1State& s) {
                                    // Position 200 still marks the song: the position has no upper
                                    // bound of 40.
                                    powerPlay(r, s, song::D40, 200);
                                    today(r, 3);
                                },
                                true, 1, false},
                      LimitCase{"EmptyChartPositionDoesNotMark",
                                [](SongRow& r, Snv1State& s) {
                                    // The other three chart fields are 0 in the base row, so
                                    // nothing marks the song and 3 plays exceed the single limit.
                                    s.TwoX_On = 1;
                                    r[song::C40] = Value();
                                    today(r, 3);
                                },
                                false, 0, false},
                      LimitCase{"SeventhPlayerNeverCharted",
                                [](SongRow& r, Snv1State& s) {
                                    // Three plays would pass under a doubled limit of 4, so the
                                    // refusal shows that slot 14 gets no doubling.
                                    powerPlay(r, s, song::T40, 12);
                                    s.Ply_Ld = 14;
                                    today(r, 3);
                                },
                                false, 0, false},
                      LimitCase{"CdTrackNeverCharted",
                                [](SongRow& r, Snv1State& s) {
                                    powerPlay(r, s, song::T40, 12);
                                    s.CD_Qry = 1;
                                    today(r, 3);
                                },
                                false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayLimitsOrder, MonthRestartWrittenThoughWeekRefuses) {
    SongRow r = limitedSong();
    // Periods are judged month first, then week, then day. The month is full but overdue and
    // restarts; the week is full with its date ahead and refuses, which ends the check. The
    // month's edits stay in the list all the same.
    r[song::MaxMonth] = Value(10);
    r[song::HowManyThisMonth] = Value(10);
    r[song::MonthlyReset] = Value::date(kNow - 1);
    r[song::MaxPlayWeek] = Value(3);
    r[song::HowManyThisWeek] = Value(3);
    r[song::WeeklyReset] = Value::date(kNow + 2);
    r[song::HowManyToday] = Value(5);  // would refuse too, but is never tested
    // This date has passed too, so judging the day would add two more edits; the expected count of
    // two shows it was not reached.
    r[song::DailyReset] = Value::date(kNow - 1);
    Snv1State s;
    s.Qry_Mode = 3;
    s.Ply_Ld = 8;
    std::vector<FieldEdit> edits;
    checkPlayLimits(r, s, kNow, edits);
    EXPECT_EQ(s.Qry_Mode, 8);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].ordinal, song::MonthlyReset);
    // One month after kNow, not after the old restart date of 11 June.
    EXPECT_DOUBLE_EQ(edits[0].value.toDouble(), DateSerial(2024, 7, 12) + TimeSerial(10, 0, 0));
    EXPECT_EQ(edits[1].ordinal, song::HowManyThisMonth);
}

TEST(PlayLimitsOrder, DoubledMarkClearedForLaterPeriods) {
    // The month count passes the doubled limit: the mark is cleared and the
    // week is then judged by its single limit.
    SongRow r = limitedSong();
    r[song::T40] = Value(5);
    r[song::MaxMonth] = Value(2);
    r[song::HowManyThisMonth] = Value(4);
    // Month: limit 2 doubled is 4, the count is 4, and the passed date restarts it. Week: 3 plays
    // would pass under a doubled 4 but are refused under 2, so the refusal depends on the cleared
    // mark.
    r[song::MonthlyReset] = Value::date(kNow - 1);
    r[song::MaxPlayWeek] = Value(2);
    r[song::HowManyThisWeek] = Value(3);
    Snv1State s;
    s.Qry_Mode = 3;
    s.Ply_Ld = 8;
    s.TwoX_On = 1;
    std::vector<FieldEdit> edits;
    checkPlayLimits(r, s, kNow, edits);
    EXPECT_EQ(s.Hot_Dbl, 0);
    EXPECT_EQ(s.Qry_Mode, 8);
    // Both edits belong to the month; a refused week writes nothing.
    EXPECT_EQ(edits.size(), 2u);
}

TEST(PlayLimitsOrder, MonthlyRestartClampsToMonthEnd) {
    SongRow r = limitedSong();
    r[song::MaxMonth] = Value(1);
    r[song::HowManyThisMonth] = Value(1);
    r[song::MonthlyReset] = Value::date(DateSerial(2024, 1, 31) + TimeSerial(10, 0, 0));
    // One hour after the stored restart date, so the full month is overdue.
    const double restartAt = DateSerial(2024, 1, 31) + TimeSerial(11, 0, 0);
    Snv1State s;
    s.Qry_Mode = 3;
    s.Ply_Ld = 8;
    std::vector<FieldEdit> edits;
    checkPlayLimits(r, s, restartAt, edits);
    EXPECT_EQ(s.Qry_Mode, 3);
    ASSERT_FALSE(edits.empty());
    // February has no 31st, so the date falls back to the 29th, the last day in the leap year
    // 2024, while the time of day is kept.
    EXPECT_DOUBLE_EQ(edits[0].value.toDouble(), DateSerial(2024, 2, 29) + TimeSerial(11, 0, 0));
}

}  // namespace
}  // namespace snv::selection
