/*
 * Decides which songs belong to an automatic playlist, where they stand in it and what a new
 * playlist header holds. Daily_Job picks a row in two parallel tables, kPhases for the chart
 * column and bound and kHeaders for the schedule. Callers pass in a song row or a phase and get
 * plain values back; no database is touched here.
 */
#include "player/requests/chart_playlists.h"

#include "platform/datetime.h"
#include "player/library/song_table.h"

namespace snv::charts {

namespace {

// Rows are found by Daily_Job - kDailyFirstPhase, so kPhases and kHeaders must both stay in phase
// order.
struct Phase {
    const char* name;
    int column;
    int bound;
};

// Daily_Job 2 to 5; TopRequest's bound is that of the later days of the month.
constexpr Phase kPhases[] = {
    {"TopRequest", song::AM40, 30},
    {"TopDance", song::D40, 20},
    {"TopCountry", song::C40, 40},
    {"Top40 ", song::T40, 40},
};

// TopRequest takes more songs on the first days of the month.
constexpr int kEarlyDays = 4;
constexpr int kEarlyRequestBound = 75;

const Phase* phaseOf(int dailyJob) { return isPhase(dailyJob) ? &kPhases[dailyJob - kDailyFirstPhase] : nullptr; }

bool emptyText(const Value& v) { return v.isNull() || v.toText().isEmpty(); }

// The header's schedule of each phase.
struct HeaderSchedule {
    int maxWeek, maxMonth;
    int startHour, startMinute, endHour, endMinute;
    int onlyDay;  // the one valid weekday column, or -1: the table's defaults
    bool timedPromo;
};
// Daily_Job 4 takes the third row: 8:00 to 8:15, valid on Sunday only, with the role "Timed
// Promo".
constexpr HeaderSchedule kHeaders[] = {
    {7, 31, 9, 0, 9, 15, -1, false},
    {1, 5, 10, 0, 22, 15, song::ValidSaturday, true},
    {1, 5, 8, 0, 8, 15, song::ValidSunday, true},
    {1, 5, 10, 0, 22, 15, song::ValidSunday, true},
};

}  // namespace

bool isPhase(int dailyJob) { return dailyJob >= kDailyFirstPhase && dailyJob <= kDailyLastPhase; }

QString phaseName(int dailyJob) {
    const Phase* p = phaseOf(dailyJob);
    return p ? QString::fromLatin1(p->name) : QString();
}

// Daily_Job 2 takes positions up to 75 on day 4 and up to 30 from day 5; the other phases ignore
// the day.
int phaseBound(int dailyJob, int dayOfMonth) {
    const Phase* p = phaseOf(dailyJob);
    if (!p) return 0;
    if (dailyJob == kDailyFirstPhase && dayOfMonth <= kEarlyDays) return kEarlyRequestBound;
    return p->bound;
}

// With Daily_Job 3, position 20 gives 1020, while 21, 0 and Null give nothing. A row too short to
// hold the AM40 column is refused whatever the phase.
std::optional<long long> chartOrder(const std::vector<Value>& row, int dailyJob, int dayOfMonth) {
    const Phase* p = phaseOf(dailyJob);
    if (!p || row.size() <= static_cast<size_t>(song::AM40)) return std::nullopt;
    if (!emptyText(row[song::Source])) return std::nullopt;
    const Value& at = row[static_cast<size_t>(p->column)];
    if (at.isNull()) return std::nullopt;
    const long long position = at.toInt();
    if (position <= 0 || position > phaseBound(dailyJob, dayOfMonth)) return std::nullopt;
    return kChartOrderBase + position;
}

std::vector<std::pair<int, Value>> headerColumns(int dailyJob) {
    if (!isPhase(dailyJob)) return {};
    const HeaderSchedule& h = kHeaders[dailyJob - kDailyFirstPhase];
    const Value start = Value::date(TimeSerial(h.startHour, h.startMinute, 0));
    const Value end = Value::date(TimeSerial(h.endHour, h.endMinute, 0));
    std::vector<std::pair<int, Value>> out = {
        {song::Title, Value(phaseName(dailyJob))},
        {song::Artist, Value("SNVMS Automatic PlayList")},
        {song::LongTitle, Value("DJPL")},
        {song::MaxPlayDay, Value(1)},
        {song::MaxPlayWeek, Value(h.maxWeek)},
        {song::MaxMonth, Value(h.maxMonth)},
        {song::ValidStartTime, start},
        {song::ValidStartTime2, start},
        {song::ValidEndTime, end},
        {song::ValidEndTime2, end},
    };
    // The loop counts on the weekday columns being numbered without a gap from Monday to Sunday.
    // The other six days are written as false rather than left to the table's defaults.
    if (h.onlyDay >= 0) {
        for (int day = song::ValidMonday; day <= song::ValidSunday; ++day)
            out.push_back({day, Value(day == h.onlyDay)});
    }
    if (h.timedPromo) out.push_back({song::Source, Value("Timed Promo")});
    return out;
}

}  // namespace snv::charts
