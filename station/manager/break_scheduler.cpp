#include "station/manager/break_scheduler.h"

#include <QStringList>
#include <cmath>
#include <optional>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/reboot.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "shared/station_files.h"
#include "station/state.h"

namespace snv::station {

namespace {

namespace col = schedule_col;

// How far ahead of its start time a record fires.
constexpr long long kLeadSeconds = 2400;

bool yes(const Recordset& rs, int column) { return rs.value(column).toBool(); }

// Seconds into the day of a date-time value, to the second.
long long secondsOfDay(double v) { return std::llround(TimePart(v) * kDaySeconds) % 86400; }

// Whole seconds into the day of the clock: a moment counts from its second
// on, never earlier (a stored time is rounded, the clock is not).
long long clockSecondsOfDay(double now) {
    return static_cast<long long>(std::floor(TimePart(now) * kDaySeconds + 1e-6)) % 86400;
}

QString recordName(const Recordset& rs) { return rs.value(col::Name).toText(); }

// The moment of a break end (a date and a time of day) and of the clock, in
// whole seconds on one scale.
long long endMoment(double date, double endTime) {
    return std::llround(DateToLinear(DatePart(date))) * 86400 + secondsOfDay(endTime);
}
long long clockSeconds(double now) {
    return static_cast<long long>(std::floor(DateToLinear(now) * kDaySeconds + 1e-6));
}

// Edit, set, save; raises when the record cannot be saved.
void saveFields(Recordset& rs, std::initializer_list<std::pair<int, Value>> fields) {
    if (!rs.Edit()) Fail(rs.lastError());
    for (const auto& [column, value] : fields)
        if (!rs.setValue(column, value)) {
            const QString error = rs.lastError();
            rs.CancelUpdate();
            Fail(error);
        }
    if (!rs.Update()) {
        const QString error = rs.lastError();
        rs.CancelUpdate();
        Fail(error);
    }
}

}  // namespace

BreakOrder scheduleOrder(const Recordset& rs, double today) {
    BreakOrder o;
    o.Sm_Boot = yes(rs, col::SystemBoot);
    o.Sm_Restart = yes(rs, col::ProgramRestart);
    o.Sm_NewDb = rs.value(col::NewDB1).toText();
    o.NewDB2 = rs.value(col::NewDB2).toText();
    o.Sm_BrkStart = TimePart(rs.value(col::STime).toDouble());
    o.Sm_BrkEnd = TimePart(rs.value(col::ETime).toDouble());
    o.UseEndDate = yes(rs, col::UseEndDate);
    const Value endDate = rs.value(col::EndDate);
    o.Sm_BrkDate = o.UseEndDate && !endDate.isNull() ? DatePart(endDate.toDouble()) : DatePart(today);
    const Value songs = rs.value(col::BlockPtyCnt);
    if (!songs.isNull()) o.Sm_BlkSongs = CInt(songs.toDouble());
    o.Sm_BlkPty = yes(rs, col::BlockPty);
    o.Sm_CD = yes(rs, col::CDEnable);
    o.Sm_Fade = yes(rs, col::FadeOut);
    o.Sm_SelEnd = yes(rs, col::EndOfSelection);
    o.Sm_SetEnd = yes(rs, col::EndOfSet);
    return o;
}

bool scheduleDue(const Recordset& rs, double now) {
    const double today = DatePart(now);
    const Value next = rs.value(col::NextRunDate);
    if (next.isNull() || DatePart(next.toDouble()) > today) return false;
    const Value start = rs.value(col::STime);
    // now + 2400 s later than the start + 1 s, both on the base day.
    if (start.isNull() || clockSecondsOfDay(now) + kLeadSeconds <= secondsOfDay(start.toDouble()) + 1) return false;
    // Weekday: Sunday = 1 .. Saturday = 7; the columns run Monday (Mo) .. Sunday (Su).
    const int dayColumn = col::Mo + (Weekday(today) + 5) % 7;
    if (!yes(rs, col::DOWALL) && !yes(rs, dayColumn)) return false;
    if (yes(rs, col::UseStartDate)) {
        const Value on = rs.value(col::StartDate);
        if (on.isNull() || DatePart(on.toDouble()) != today) return false;
    }
    if (!yes(rs, col::Power)) return false;
    if (!yes(rs, col::DOMALL) && CInt(rs.value(col::DOM1).toDouble()) != Day(today)) return false;
    return true;
}

bool armBreakEnd(SnvstState& st, const Recordset& rs, double now) {
    const double today = DatePart(now);
    // The break as the main program holds the order written now: its end is
    // the end time on the first day on or after the order's date that is not
    // before the start (the next day for a break over midnight, the record's
    // End Date with UseEndDate).
    const BreakWindow window = BreakTimes(scheduleOrder(rs, today), now);
    const double end = static_cast<double>(secondsOfDay(rs.value(col::ETime).toDouble())) / kDaySeconds;
    const double date = DatePart(window.end);
    const bool restart = yes(rs, col::ProgramRestart), boot = yes(rs, col::SystemBoot);
    // A break whose end has already passed (fired late: the station manager
    // was not running, or Run Now after the end time) is over before it
    // starts; its end actions would otherwise come at that time on a later
    // day, outside any break.
    if ((restart || boot) && endMoment(date, end) <= clockSeconds(now)) {
        QStringList actions;
        if (boot) actions << QStringLiteral("reboot");
        if (restart) actions << QStringLiteral("restart of snv1");
        Notice("Sch_Scan", QStringLiteral("the break schedule \"") + recordName(rs) +
                               QStringLiteral("\" fired after its end (") + ClockHHMMSS(end) + QStringLiteral(" on ") +
                               CDateText(date) + QStringLiteral("); its ") + actions.join(QStringLiteral(" and ")) +
                               QStringLiteral(" at the end of the break is missed"));
        return false;
    }
    st.Brk_End = end;
    st.Brk_Date = date;
    st.Pgm_Rst = restart ? 1 : 0;
    st.Sys_Boot = boot ? 1 : 0;
    st.Boot_Warn = yes(rs, col::WarnBoot) ? 1 : 0;
    st.Brk_State = st.kBrkPending;
    return true;
}

namespace {
// The date or time a box holds; nullopt for none.
std::optional<double> dateIn(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = ParseDateText(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
}  // namespace

QString scheduleFault(const ScheduleSetup& s) {
    if (!s.power) return {};
    const std::optional<double> next = dateIn(s.nextRun);
    if (!next) return QStringLiteral("no next run date");
    if (!s.allMonth) {
        bool ok = false;
        const double day = s.dayOfMonth.trimmed().toDouble(&ok);
        if (!ok || day < 1 || day > 31 || day != std::floor(day)) return QStringLiteral("no day of month");
    }
    if (!s.daily && !s.anyWeekday) return QStringLiteral("no weekday");
    if (s.useEndDate) {
        const std::optional<double> endDate = dateIn(s.endDate), endTime = dateIn(s.endTime);
        const std::optional<double> startDate = s.useStartDate ? dateIn(s.startDate) : next;
        const std::optional<double> startTime = dateIn(s.startTime);
        if (endDate && endTime && startDate && startTime &&
            DatePart(*endDate) + TimePart(*endTime) < DatePart(*startDate) + TimePart(*startTime))
            return QStringLiteral("end before start");
    }
    return {};
}

QString scheduleStatus(bool cued, const ScheduleSetup& s) {
    if (cued) return QStringLiteral("This Schedule Is Cued To Run Next");
    const QString fault = scheduleFault(s);
    if (fault.isEmpty()) return {};
    // A fixed end before the start does not keep the break from firing: the
    // main program ends it at its end time after the start instead.
    return (fault == QLatin1String("end before start") ? QStringLiteral("not as set: ")
                                                       : QStringLiteral("will not run: ")) +
           fault;
}

void ScheduleScan(Recordset& rs, SnvstState& st, double now, const QString& orderFile,
                  const std::function<void()>& repaint) {
    // 1.
    bool Sch_Hit = false;
    long long Sch_Pos = -1;
    const double today = DatePart(now);
    // 3. The last position, then from the first record.
    if (!rs.MoveLast()) Fail(rs.lastError());
    const long long n = rs.AbsolutePosition();
    if (!rs.MoveFirst()) Fail(rs.lastError());
    // 4.
    while (!rs.Eof() && rs.AbsolutePosition() <= n) {
        const bool runNow = yes(rs, col::RunNow);
        const bool hit = runNow || scheduleDue(rs, now);
        if (hit && (rs.value(col::STime).isNull() || rs.value(col::ETime).isNull())) {
            Notice("Sch_Scan", QStringLiteral("the break schedule \"") + recordName(rs) +
                                   QStringLiteral("\" has no start or end time and does not fire"));
            if (runNow) saveFields(rs, {{col::RunNow, Value(false)}});
        } else if (hit) {
            // Firing: the order first; a record whose order cannot be written stays as it is.
            if (!WriteBreakOrder(scheduleOrder(rs, today), orderFile)) {
                Notice("Sch_Scan", QStringLiteral("the break order ") + orderFile +
                                       QStringLiteral(" cannot be written; the break schedule \"") + recordName(rs) +
                                       QStringLiteral("\" fires at the next scan"));
            } else {
                saveFields(rs, {{col::RunNow, Value(false)},
                                {col::RunningNow, Value(true)},
                                {col::NextRunDate, Value::date(DateAddDays(today, 1))}});
                Sch_Hit = true;
                Sch_Pos = rs.AbsolutePosition();
                if (repaint) repaint();
                armBreakEnd(st, rs, now);
            }
        }
        if (!rs.MoveNext()) Fail(rs.lastError());
    }
    // 5. Only the record that fired last stays cued.
    if (Sch_Hit) {
        if (!rs.MoveFirst()) Fail(rs.lastError());
        while (!rs.Eof() && rs.AbsolutePosition() <= n) {
            if (rs.AbsolutePosition() != Sch_Pos && yes(rs, col::RunningNow))
                saveFields(rs, {{col::RunningNow, Value(false)}});
            if (!rs.MoveNext()) Fail(rs.lastError());
        }
    }
}

QString breakCountdown(const SnvstState& st, double now) {
    if (DateAddDays(DatePart(now), 2) <= DatePart(st.Brk_Date)) return QStringLiteral("Over 1 day");
    const long long t = clockSecondsOfDay(now);
    const long long end = secondsOfDay(st.Brk_End);
    const long long left = t > end ? (86399 - t) + end : end - t;
    return ClockHHMMSS(static_cast<double>(left) / kDaySeconds);
}

bool breakEndDue(const SnvstState& st, double now) { return endMoment(st.Brk_Date, st.Brk_End) <= clockSeconds(now); }

namespace {

// Starts snv1 for the end of the break, unless a copy still runs or none is installed.
void restartMainProgram() {
    InstanceLock probe(QStringLiteral("snv1"));
    if (!probe.tryLock() && probe.lastError().isEmpty()) {
        Notice("Brk_EndCheck",
               QStringLiteral("snv1 is still running at the end of the break; it is not started again"));
        return;
    }
    probe.unlock();
    if (!launcher().installed(QStringLiteral("snv1"))) {
        Notice("Brk_EndCheck", QStringLiteral("snv1 is not installed; it cannot be started at the end of the break"));
        return;
    }
    if (!startProgram(QStringLiteral("snv1")))
        Notice("Brk_EndCheck", QStringLiteral("snv1 could not be started at the end of the break"));
}

}  // namespace

void runBreakEndActions(SnvstState& st) {
    st.Brk_State = 0;
    if (st.Sys_Boot == 1 && !systemReboot().reboot())
        Notice("Brk_EndCheck", QStringLiteral("the reboot at the end of the break was refused"));
    if (st.Pgm_Rst == 1) restartMainProgram();
}

}  // namespace snv::station
