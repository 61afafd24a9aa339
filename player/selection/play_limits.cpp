/*
 * Tests a song's play counters against its monthly, weekly and daily limits. One loop runs over a
 * table of periods whose entries name row fields by ordinal, with Qry_Mode carrying the verdict
 * and Hot_Dbl the chart mark from one period to the next. Expired counters are restarted through
 * edits handed to the caller, not in the row.
 */
#include "player/selection/play_limits.h"

#include "platform/datetime.h"

namespace snv::selection {

namespace {

enum class Interval { Month, Week, Day };

struct Period {
    int limit;
    int counter;
    int restart;
    Interval interval;
};

// Tested in this order; a refusal ends the tests.
constexpr Period kPeriods[] = {
    {song::MaxMonth, song::HowManyThisMonth, song::MonthlyReset, Interval::Month},
    {song::MaxPlayWeek, song::HowManyThisWeek, song::WeeklyReset, Interval::Week},
    {song::MaxPlayDay, song::HowManyToday, song::DailyReset, Interval::Day},
};

double restartAfter(double now, Interval interval) {
    switch (interval) {
    case Interval::Month: return DateAddMonths(now, 1);
    case Interval::Week: return DateAddDays(now, 7);
    case Interval::Day: break;
    }
    return DateAddDays(now, 1);
}

}  // namespace

void Filter_HotCheck(const SongRow& row, Snv1State& s) {
    if (s.TwoX_On == 0) return;
    for (int ord : {song::T40, song::C40, song::D40, song::AM40}) {
        if (met(greater(numOf(row[ord]), 0.0))) s.Hot_Dbl = 1;
    }
}

void checkPlayLimits(const SongRow& row, Snv1State& s, double now, std::vector<FieldEdit>& edits) {
    s.Hot_Dbl = 0;
    // CD tracks and songs for the seventh player are never charted.
    if (s.CD_Qry == 0 && s.Ply_Ld != 14) Filter_HotCheck(row, s);

    bool first = true;
    for (const Period& p : kPeriods) {
        if (!first && s.Qry_Mode != kQryRotation) break;
        first = false;
        const auto limit = numOf(row[p.limit]);
        const auto counter = numOf(row[p.counter]);
        if (limit && *limit == 0) continue;  // no limit for this period
        if (!met(atLeast(counter, limit))) continue;
        // With a limit of 5, a charted song passes at 7 plays; at 10 it loses the mark, for the
        // later periods too, and the restart date decides.
        if (s.Hot_Dbl == 1 && met(atLeast(counter, 2.0 * *limit))) s.Hot_Dbl = 0;
        if (s.Hot_Dbl != 0) continue;  // a charted song passes within its doubled limit
        s.Qry_Mode = kQryFilterRefused;
        const auto restart = numOf(row[p.restart]);
        if (restart && toSeconds(now) > toSeconds(*restart)) {
            // Counting from now rather than from the old date puts the next restart ahead even
            // after a long pause.
            edits.push_back({p.restart, Value::date(restartAfter(now, p.interval))});
            edits.push_back({p.counter, Value(0)});
            s.Qry_Mode = kQryRotation;
        }
    }
}

}  // namespace snv::selection
