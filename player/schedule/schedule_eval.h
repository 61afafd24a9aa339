#pragma once
// The schedule evaluation Check_Sched: decides, just before songs are
// chosen, which categories may play now. One call runs, in this order:
//  1. the queue times (the request page's CheckTime), Q_End and Sched_Time,
//     shown in panels 3 and 4 of the main window's status bar;
//  2. the daily, weekly and monthly rollovers (log name, Block Party, the
//     request chart, the weekly request counters) and the weight limiter
//     flag (off from midnight until the settings row's Time For New Day);
//  3. the weight cycle over DSearch, with the active categories the previous
//     call left in Act_Cat;
//  4. the schedule pass over every row of Schedule, in stored order, for the
//     moment Sched_Time (override, power, Run Now, day of month, time
//     window, weekday), keeping each row's "Running Now?" and building
//     Act_Cat / Cat_Cnt and Chart_Sched;
//  5. the refresh of the category window and the completion of Act_Cat;
//  6. Schedule Select of every song.
// A step that fails is skipped (logged) and the next one runs; nothing is
// ever shown in a box. The evaluation keeps nothing between calls except
// the program-wide values it writes.

#include <QString>
#include <optional>

#include "platform/value.h"
#include "player/schedule/schedule_seams.h"
#include "player/state.h"

namespace snv::schedule {

// Places of the daily request chart.
constexpr int kChartPlaces = 75;
// Entries of Act_Cat, and the text of an unused entry.
constexpr int kActiveCategories = 100;
inline constexpr const char* kNoCategory = "NONE";
// A weights count of 99: the category is not limited.
constexpr double kUnlimited = 99;
// Sch_State of a schedule row.
enum SchState : int { kNotRunning = 0, kRunning = 1, kForced = 2 };
// Labels of the schedule editor.
inline constexpr const char* kLimiterOn = "Weight Limiter ON";
inline constexpr const char* kLimiterOff = "Weight Limiter OFF";

class ScheduleEvaluation {
public:
    ScheduleEvaluation(Snv1State& state, const ScheduleServices& services) : s_(state), svc_(services) {}

    void Check_Sched();

private:
    void queueTimes();
    // The rollovers; false when there is no settings row.
    bool rollovers();
    bool limiterOn(bool haveSettings);
    void weightCycle();
    void schedulePass(bool limiter);
    int rowState(const ScheduleRow& row);
    void activate(const Value& type1, bool limiter);
    bool addActive(const QString& category);
    void complete();
    void markSongs();

    Snv1State& s_;
    ScheduleServices svc_;
    double now_ = 0;
    QString active_, disabled_;
    std::optional<QString> limiterLabel_;
};

// The time of day in whole seconds (0 .. 86399) of a time value; nothing for
// an empty value or one that is not a time.
std::optional<long long> SecondsOfDay(const Value& v);

// Whether a daily window from start to end holds the moment t (seconds of
// the day): strictly between them, over midnight when the end is earlier
// than the start, all day when they are equal; never with an empty bound.
bool InTimeWindow(const Value& start, const Value& end, long long t);

}  // namespace snv::schedule
