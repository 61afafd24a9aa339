/*
 * Works out which categories may play at the moment the next songs start, and passes them on
 * through the shared state, the labels and the marks on the songs. Act_Cat and Cat_Cnt link the
 * steps: the weight cycle reads the entries left by the previous call, the schedule pass
 * overwrites them, and the completion step turns Cat_Cnt from the next free index into a count for
 * the song marks. That makes the order of the steps binding. Most failures are raised with Fail
 * and caught by a surrounding Skip, so one bad row or table does not stop the rest.
 */
#include "player/schedule/schedule_eval.h"

#include <cmath>
#include <set>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "player/settings/log_lines.h"
#include "player/settings/setup_schema.h"

namespace snv::schedule {

namespace {

// Logs a condition the evaluation goes on after.
void note(const char* where, const QString& what) {
    // Fail throws and Skip catches it on the spot, so the condition reaches the log while the
    // caller carries on.
    Skip(where, [&] { Fail(what); });
}

// A yes/no field that holds a no (null is neither yes nor no here).
bool isFalse(const Value& v) { return !v.isNull() && !isYes(v); }

// The numeric value of a weights text (its leading number); nothing when empty.
std::optional<double> numberOf(const Value& v) {
    if (v.isNull()) return std::nullopt;
    if (v.kind() == Value::Kind::Text) return Val(v.toText());
    return v.toDouble();
}

// A date of the settings row: nothing when it cannot be read as one.
std::optional<double> dateOf(const Value& v) {
    if (v.kind() == Value::Kind::Text) return std::nullopt;
    return v.toDouble();
}

// The weekday column of Schedule for a weekday (Sunday = 1 .. Saturday = 7).
int weekdayColumn(int weekday) { return weekday == 1 ? col::Su : col::Mo + weekday - 2; }

long long secondsOfMoment(double v) {
    // A time of 0.75 gives 64800. Rounding can turn the last half second of a day into 86400,
    // which the remainder brings back to 0; adding 86400 first keeps a negative value in range.
    const long long s = std::llround(TimePart(v) * kDaySeconds);
    return ((s % 86400) + 86400) % 86400;
}

}  // namespace

std::optional<long long> SecondsOfDay(const Value& v) {
    if (v.isNull() || v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bool) return std::nullopt;
    return secondsOfMoment(v.toDouble());
}

bool InTimeWindow(const Value& start, const Value& end, long long t) {
    const auto s = SecondsOfDay(start);
    const auto e = SecondsOfDay(end);
    if (!s || !e) return false;
    if (*e > *s) return t > *s && t < *e;
    // For 22:00 to 02:00 the bounds are 79200 and 7200: 23:00 (82800) passes the first test, 01:00
    // (3600) the second, and noon (43200) neither.
    if (*s > *e) return t > *s || t < *e;
    return true;
}

void ScheduleEvaluation::Check_Sched() {
    // The clock is read once, so the steps here judge the same moment even when a call runs across
    // midnight.
    now_ = Now();
    active_.clear();
    disabled_.clear();
    limiterLabel_.reset();

    queueTimes();
    // Stays false when rollovers() throws, which keeps the weight limiter on.
    bool haveSettings = false;
    Skip("Check_Sched: rollovers", [&] { haveSettings = rollovers(); });
    const bool limiter = limiterOn(haveSettings);
    // Has to run before schedulePass(), which overwrites the previous call's active categories. It
    // also refreshes the weights rows that activate() later reads without a refresh of its own.
    Skip("Check_Sched: weight cycle", [&] { weightCycle(); });
    schedulePass(limiter);
    complete();
    Skip("Check_Sched: Schedule Select", [&] { markSongs(); });
}

void ScheduleEvaluation::queueTimes() {
    // Runs first because it sets Q_Len and Q_Ahead; if it fails, the values they hold are used.
    // Both are fractions of a day, so a Q_Ahead of 1/48 puts Sched_Time 30 minutes after now.
    if (svc_.checkTime) Skip("Check_Sched: queue times", svc_.checkTime);
    s_.Q_End = now_ + s_.Q_Len;
    s_.Sched_Time = now_ + s_.Q_Ahead;
    if (svc_.display)
        Skip("Check_Sched: status bar",
             [&] { svc_.display->setQueuePanels(CDateText(s_.Q_End), CDateText(s_.Sched_Time)); });
}

bool ScheduleEvaluation::rollovers() {
    SettingsRow* row = svc_.settings;
    if (!row || !row->refresh()) {
        note("Check_Sched: settings row",
             QStringLiteral("no settings row; the rollovers wait and the weight limiter stays on"));
        return false;
    }
    const double today = DatePart(now_);
    // Whether a period's date is due: an empty date is (a cleared row rolls
    // over at once); one that cannot be read is left for the operator.
    auto due = [&](int ordinal, const char* name, auto&& passed) {
        const Value v = row->value(ordinal);
        if (v.isNull()) return true;
        const auto d = dateOf(v);
        if (!d) {
            note("Check_Sched: settings row",
                 QString::fromLatin1(name) + QStringLiteral(" cannot be read as a date: ") + v.toText());
            return false;
        }
        return static_cast<bool>(passed(*d));
    };
    auto save = [&](int ordinal, const char* name) {
        if (!row->setValue(ordinal, Value::date(today)))
            note("Check_Sched: settings row", QString::fromLatin1(name) + QStringLiteral(" cannot be saved"));
    };

    // Any stored date other than today counts, a later one included. TwoFor_On is assigned, not
    // just cleared, so a Tuesday with the option also switches it on. The new date is saved before
    // the chart is written, so once saved, a chart that fails waits for the next day change
    // instead of being retried on every call.
    if (due(setupcol::CurrentDay, "Current Day", [&](double d) { return d != today; })) {
        s_.Log_Path = LogFileName(today);
        // Block Party ends at the day change, except on Tuesdays with its option.
        s_.TwoFor_On = Weekday(today) == 3 && s_.TwoFor_Tue;
        save(setupcol::CurrentDay, "Current Day");
        if (!svc_.songs || !svc_.songs->requestChart())
            note("Check_Sched: request chart",
                 QStringLiteral("the request chart cannot be written; the songs keep their places"));
    }
    // The week turns on the 8th day after the stored date, the month on the 31st.
    if (due(setupcol::CurrentWeek, "Current Week", [&](double d) { return today - d > 7; })) {
        save(setupcol::CurrentWeek, "Current Week");
        if (!svc_.songs || !svc_.songs->shiftWeeks())
            note("Check_Sched: weekly requests",
                 QStringLiteral("the weekly request counts cannot be shifted; the songs keep theirs"));
    }
    // Only the date moves here; the monthly request sum is written by shiftWeeks().
    if (due(setupcol::CurrentMonth, "Current Month", [&](double d) { return today - d > 30; }))
        save(setupcol::CurrentMonth, "Current Month");
    return true;
}

bool ScheduleEvaluation::limiterOn(bool haveSettings) {
    // This test also guards the use of svc_.settings below, which may be null when there is no
    // settings row.
    if (!haveSettings) return true;
    bool later = false;
    Skip("Check_Sched: Time For New Day", [&] {
        const auto newDay = SecondsOfDay(svc_.settings->value(setupcol::TimeForNewDay));
        // With Time For New Day at 06:00 (21600), 02:00 gives true and the limiter is off, while
        // 07:00 gives false and it is on. An empty or unreadable time leaves it on.
        later = newDay && *newDay > secondsOfMoment(now_);
    });
    return !later;
}

void ScheduleEvaluation::weightCycle() {
    selection::CategoryWeights* w = svc_.weights;
    const int rows = w && w->refresh() ? w->rowCount() : 0;
    auto playsLeft = [&](int i) {
        const auto count = numberOf(w->count(i));
        const auto weight = numberOf(w->weight(i));
        // Weight 5 with count 3 has plays left, 5 with 5 has none. An unlimited category does not
        // qualify, so it cannot hold back the reset by itself.
        return count && weight && *count != kUnlimited && *weight > *count;
    };
    // A category that the previous call activated and that has plays left
    // keeps the cycle going. The first weights row takes no part.
    bool found = false;
    for (int i = 1; i < rows && !found; ++i) {
        Skip("Check_Sched: weights", [&] {
            const Value type = w->type(i);
            if (type.isNull()) return;
            const QString name = type.toText();
            // Entries start at 1, and complete() fills the unused tail, so the first unused entry
            // ends the list.
            for (int e = 1; e <= kActiveCategories && s_.Act_Cat[e] != QLatin1String(kNoCategory); ++e) {
                if (s_.Act_Cat[e] == name && playsLeft(i)) {
                    found = true;
                    return;
                }
            }
        });
    }
    // The cycle restarts when no active category has plays left or when Wt_Reset asks for it. The
    // reset covers every limited row from the second on, not just the active categories; empty
    // counts and 99 stay as they are.
    if (found && !s_.Wt_Reset) return;
    s_.Wt_Reset = false;
    for (int i = 1; i < rows; ++i) {
        Skip("Check_Sched: weights", [&] {
            const auto count = numberOf(w->count(i));
            if (count && *count != kUnlimited && !w->setCount(i, QStringLiteral("0")))
                Fail(QStringLiteral("the count of weights row %1 cannot be saved").arg(i + 1));
        });
    }
}

int ScheduleEvaluation::rowState(const ScheduleRow& row) {
    // An override that has run out ends at the first row evaluated after it.
    if (s_.Ovr_Until < now_) s_.Ovr_On = 0;
    // During override 1 only the rows with OvrSel equal to 1 run, and their other conditions are
    // not looked at. Any other nonzero Ovr_On stops every row.
    if (s_.Ovr_On == 1) return met(equals(row[col::OvrSel], Value(1))) ? kForced : kNotRunning;
    if (s_.Ovr_On != 0) return kNotRunning;

    int st = kNotRunning;
    if (isYes(row[col::Power])) st = kRunning;
    // Run Now needs Power as well. A forced row skips the tests below, since each of them requires
    // kRunning.
    if (isYes(row[col::RunNow]) && st == kRunning) st = kForced;
    if (isFalse(row[col::DOMALL]) && st == kRunning) {
        // An empty DOM1 gives no answer to the comparison, and the row keeps running.
        const auto same = equals(row[col::DOM1], Value(Day(s_.Sched_Time)));
        if (same && !*same) st = kNotRunning;
    }
    if (st == kRunning) {
        // The time of day at which the next songs start, wrapped past midnight.
        const long long t = secondsOfMoment(TimePart(now_) + s_.Q_Ahead);
        st = InTimeWindow(row[col::STime], row[col::ETime], t) ? kRunning : kNotRunning;
    }
    // The weekday is that of Sched_Time, not of now. A window from 22:00 to 02:00 that opens on
    // Monday therefore needs Tuesday set as well to go on after midnight. An empty weekday field
    // does not stop the row.
    if (st == kRunning && isFalse(row[weekdayColumn(Weekday(s_.Sched_Time))])) st = kNotRunning;
    return st;
}

void ScheduleEvaluation::schedulePass(bool limiter) {
    // Reset before the table is read: if that fails, complete() still finds Cat_Cnt at 1 and
    // clears the whole list, so no category of the previous call survives.
    s_.Chart_Sched = 0;
    s_.Cat_Cnt = 1;
    ScheduleTable* table = svc_.schedules;
    int rows = 0;
    if (!table || !Met("Check_Sched: schedules", [&] { return table->refresh(); })) {
        note("Check_Sched: schedules", QStringLiteral("the table Schedule cannot be read; no category is active"));
        return;
    }
    Skip("Check_Sched: schedules", [&] { rows = table->rowCount(); });
    if (rows == 0)
        note("Check_Sched: schedules", QStringLiteral("the table Schedule has no rows; no category is active"));

    for (int i = 0; i < rows; ++i) {
        Skip("Check_Sched: schedule row", [&] {
            const std::optional<ScheduleRow> row = table->read(i);
            if (!row) Fail(QStringLiteral("schedule row %1 cannot be read; it does not run").arg(i + 1));
            const int st = rowState(*row);
            // "Running Now?" of a row that stopped; left alone during an override.
            if (s_.Ovr_On == 0 && st == kNotRunning && isYes((*row)[col::DOWALL]) && !table->setRunning(i, false))
                note("Check_Sched: schedule row",
                     QStringLiteral("\"Running Now?\" of schedule row %1 cannot be saved").arg(i + 1));
            if (st == kNotRunning) return;
            // A row whose UsePL is yes or empty turns on the charts for markSongs() instead of
            // adding its category.
            if (isFalse((*row)[col::UsePL])) activate((*row)[col::Type1], limiter);
            else s_.Chart_Sched = 1;
            // Unlike the clearing above, this also happens during an override, so forced rows are
            // shown as running.
            if (isFalse((*row)[col::DOWALL]) && !table->setRunning(i, true))
                note("Check_Sched: schedule row",
                     QStringLiteral("\"Running Now?\" of schedule row %1 cannot be saved").arg(i + 1));
        });
    }
}

bool ScheduleEvaluation::addActive(const QString& category) {
    // Cat_Cnt is the next free index during the pass. At 101 all entries from 1 to 100 are taken.
    if (s_.Cat_Cnt > kActiveCategories) {
        note(
            "Check_Sched: active categories",
            QStringLiteral("more than %1 activations; %2 is not activated again").arg(kActiveCategories).arg(category));
        return false;
    }
    s_.Act_Cat[s_.Cat_Cnt] = category;
    s_.Cat_Cnt += 1;
    return true;
}

void ScheduleEvaluation::activate(const Value& type1, bool limiter) {
    const QString separator = QStringLiteral(", ");
    // With the limiter off the weights are not consulted, so a category that has used up its plays
    // is activated too.
    if (!limiter) {
        limiterLabel_ = QString::fromLatin1(kLimiterOff);
        // An empty category takes an empty entry and is not listed.
        const QString name = type1.isNull() ? QString() : type1.toText();
        if (addActive(name) && !type1.isNull()) active_ += name + separator;
        return;
    }
    limiterLabel_ = QString::fromLatin1(kLimiterOn);
    selection::CategoryWeights* w = svc_.weights;
    if (!w || type1.isNull()) return;
    const QString name = type1.toText();
    const int rows = w->rowCount();
    // Each matching weights row counts by itself, from the second row on. A category without a
    // match lands in neither list and does not play.
    for (int i = 1; i < rows; ++i) {
        Skip("Check_Sched: weights", [&] {
            const Value type = w->type(i);
            if (type.isNull() || type.toText() != name) return;
            const auto count = numberOf(w->count(i));
            const auto weight = numberOf(w->weight(i));
            // Weight 5 with count 4 may play, 5 with 5 is listed as disabled. A count of 99 may
            // play whatever the weight is, even an empty one.
            const bool mayPlay = (count && weight && *weight > *count) || (count && *count == kUnlimited);
            if (!mayPlay) {
                disabled_ += name + separator;
            } else if (addActive(name)) {
                active_ += name + separator;
            }
        });
    }
}

void ScheduleEvaluation::complete() {
    if (svc_.display) {
        Skip("Check_Sched: labels", [&] {
            // No label is set unless some row reached activate(), so the display keeps its earlier
            // text.
            if (limiterLabel_) svc_.display->setLimiterLabel(*limiterLabel_);
            svc_.display->setCategoryLabels(active_, disabled_);
        });
        Skip("Check_Sched: category window", [&] { svc_.display->refreshCategoryWindow(); });
    }
    // After three activations Cat_Cnt is 4: entries 4 to 100 become unused and Cat_Cnt ends as 3,
    // the number of active entries. Both markSongs() and the next weightCycle() rely on this.
    for (int i = s_.Cat_Cnt; i <= kActiveCategories; ++i) s_.Act_Cat[i] = QString::fromLatin1(kNoCategory);
    s_.Cat_Cnt -= 1;
}

void ScheduleEvaluation::markSongs() {
    // The same category twice marks the same songs as once.
    std::vector<QString> categories;
    std::set<QString> seen;
    // The set only detects repeats; the vector keeps the order of activation.
    for (int i = 1; i <= s_.Cat_Cnt && i <= kActiveCategories; ++i)
        if (seen.insert(s_.Act_Cat[i]).second) categories.push_back(s_.Act_Cat[i]);
    // The exception from Fail is caught by the Skip around this step in Check_Sched().
    if (!svc_.songs || !svc_.songs->markSelectable(categories, s_.Chart_Sched == 1))
        Fail(QStringLiteral("the songs cannot be marked; they keep the marks of the last evaluation"));
}

}  // namespace snv::schedule
