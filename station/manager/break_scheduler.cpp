#include "station/manager/break_scheduler.h"

#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <QStringList>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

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
    st.Brk_ActId = rs.value(col::ID).toDouble();
    st.Brk_ActName = recordName(rs);
    st.Brk_ActOrder = scheduleOrder(rs, today);
    st.Rst_Wait = 0;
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

// A stored date or time as its box shows it ("" for none).
QString boxText(const Value& v) { return v.isNull() ? QString() : CDateText(v.toDouble()); }
}  // namespace

ScheduleSetup scheduleSetup(const Recordset& rs) {
    ScheduleSetup s;
    s.power = yes(rs, col::Power);
    s.nextRun = boxText(rs.value(col::NextRunDate));
    s.allMonth = yes(rs, col::DOMALL);
    s.dayOfMonth = rs.value(col::DOM1).toText();
    s.daily = yes(rs, col::DOWALL);
    for (int c = col::Mo; c <= col::Su; ++c) s.anyWeekday = s.anyWeekday || yes(rs, c);
    s.useStartDate = yes(rs, col::UseStartDate);
    s.startDate = boxText(rs.value(col::StartDate));
    s.startTime = boxText(rs.value(col::STime));
    s.useEndDate = yes(rs, col::UseEndDate);
    s.endDate = boxText(rs.value(col::EndDate));
    s.endTime = boxText(rs.value(col::ETime));
    return s;
}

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
    const bool noStart = !dateIn(s.startTime), noEnd = !dateIn(s.endTime);
    if (noStart && noEnd) return QStringLiteral("no start or end time");
    if (noStart) return QStringLiteral("no start time");
    if (noEnd) return QStringLiteral("no end time");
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

QString scheduleStatus(bool cued, const ScheduleSetup& s, const QString& missed) {
    if (cued) return QStringLiteral("This Schedule Is Cued To Run Next");
    if (!missed.isEmpty()) return QStringLiteral("did not run: ") + missed;
    const QString fault = scheduleFault(s);
    if (fault.isEmpty()) return {};
    // A fixed end before the start does not keep the break from firing: the
    // main program ends it at its end time after the start instead.
    return (fault == QLatin1String("end before start") ? QStringLiteral("not as set: ")
                                                       : QStringLiteral("will not run: ")) +
           fault;
}

QString schedulePrint(const Recordset& rs) {
    QStringList values;
    for (int c = 0; c < rs.fieldCount(); ++c)
        if (c != col::RunNow && c != col::RunningNow && c != col::NextRunDate) values << rs.value(c).toText();
    return values.join(QLatin1Char('\x1f'));
}

void sayScheduleStatus(SnvstState& st, const Recordset& rs, const QString& name, const ScheduleSetup& s) {
    const double id = rs.value(col::ID).toDouble();
    const QString status = scheduleStatus(false, s);
    if (status.isEmpty()) {
        st.Sch_Fault.erase(id);
        return;
    }
    const QString line = QStringLiteral("the break schedule \"") + name + QStringLiteral("\": ") + status;
    const QString said = line + QLatin1Char('\n') + schedulePrint(rs);
    const auto before = st.Sch_Fault.find(id);
    if (before != st.Sch_Fault.end() && before->second == said) return;
    st.Sch_Fault[id] = said;
    Notice("Sch_Scan", line);
}

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// A full date-time in whole seconds on the scale of endMoment.
long long momentSeconds(double v) { return endMoment(v, v); }

// A record's break as the main program holds the order written for it now.
BreakWindow orderWindow(const Recordset& rs, double now) { return BreakTimes(scheduleOrder(rs, DatePart(now)), now); }

// The break ordered last has reached its end: its order, if still untaken,
// is of no use any more (the main program drops such an order).
bool orderedOver(const SnvstState& st, double now) { return clockSeconds(now) >= momentSeconds(st.Brk_Until); }

// A due schedule waits for the order of the break `name` (ending `until`) to be taken.
QString untilTaken(const QString& name, double until) {
    return QStringLiteral("until snv1 has taken the order for the break ") + quoted(name) +
           QStringLiteral(" (which ends ") + CDateText(until) + QLatin1Char(')');
}

// What a due schedule waits for, "" when a break may be ordered now. The
// order written last must have been taken: the main program deletes the file
// when it takes an order, and keeps a newer one unopened while it holds one,
// so the next break is ordered as soon as the one before is taken. A restart
// or reboot armed by the firing before must have run (or been cancelled):
// the next firing would replace it.
QString orderBlocked(const SnvstState& st, const QString& orderFile) {
    const QFileInfo file(orderFile);
    if (file.exists() && !file.isDir()) {
        if (st.Brk_Name.isEmpty())
            return QStringLiteral("until snv1 has taken the break order waiting in ") + orderFile;
        return untilTaken(st.Brk_Name, st.Brk_Until);
    }
    if (st.Brk_State == st.kBrkPending && (st.Pgm_Rst == 1 || st.Sys_Boot == 1)) {
        QStringList actions;
        if (st.Sys_Boot == 1) actions << QStringLiteral("reboot");
        if (st.Pgm_Rst == 1) actions << QStringLiteral("restart of snv1");
        return QStringLiteral("for the ") + actions.join(QStringLiteral(" and ")) +
               QStringLiteral(" at the end of the break ") + quoted(st.Brk_ActName) + QStringLiteral(" (") +
               CDateText(DatePart(st.Brk_Date) + TimePart(st.Brk_End)) + QLatin1Char(')');
    }
    return {};
}

// After a start of the station manager: the current record is the one cued
// (RunningNow) by the last firing, on the day before its NextRunDate; while
// that break may still run, it is the break ordered before (`orderFile` is
// where its order may still wait).
void recallOrdered(SnvstState& st, const Recordset& rs, double now, const QString& orderFile) {
    const Value next = rs.value(col::NextRunDate);
    if (next.isNull() || rs.value(col::STime).isNull() || rs.value(col::ETime).isNull()) return;
    const double fired = DateAddDays(DatePart(next.toDouble()), -1);
    if (fired > DatePart(now)) return;
    const BreakWindow window = BreakTimes(scheduleOrder(rs, fired), now);
    if (BreakEndDue(window, now)) return;
    st.Brk_Name = recordName(rs);
    st.Brk_Id = rs.value(col::ID).toDouble();
    st.Brk_Until = window.end;
    st.Brk_From = window.start;
    // Its order still waiting is watched as one written now.
    const QFileInfo file(orderFile);
    if (file.exists() && !file.isDir()) {
        st.Brk_Seen = now;
        st.Brk_Order = scheduleOrder(rs, fired);
        st.Brk_Wrote = now;
    }
    Notice("Sch_Scan", QStringLiteral("the break schedule ") + quoted(st.Brk_Name) +
                           QStringLiteral(" was ordered before this start; its break ends ") + CDateText(window.end));
}

// Whether a copy of snv1 holds the install folder's instance lock.
bool mainProgramRunning() {
    InstanceLock probe(QStringLiteral("snv1"));
    if (!probe.tryLock() && probe.lastError().isEmpty()) return true;
    probe.unlock();
    return false;
}

// The end actions pending (a restart or a reboot) will not come: said with
// why, and let go, so that the next break is ordered at once. The reboot
// goes with them (its warning is taken away by the main tick).
void letGoEndActions(SnvstState& st, const QString& why) {
    QStringList actions;
    if (st.Sys_Boot == 1) actions << QStringLiteral("reboot");
    if (st.Pgm_Rst == 1) actions << QStringLiteral("restart of snv1");
    Notice("Brk_EndCheck", QStringLiteral("the ") + actions.join(QStringLiteral(" and ")) +
                               QStringLiteral(" at the end of the break ") + quoted(st.Brk_ActName) +
                               QStringLiteral(" did not happen: ") + why +
                               QStringLiteral("; snv1 runs on and is not started again"));
    st.Brk_State = 0;
    st.Rst_Wait = 0;
    st.Sys_Boot = 0;
    st.Pgm_Rst = 0;
}

// The break of `order` did not run (`why`). When its firing armed a restart
// or a reboot that is still pending and snv1 runs, snv1 has not ended itself
// for it and will not: the end actions are let go now rather than waited
// for. With snv1 not running they stay, to start it at the break's end.
void endActionsNotRun(SnvstState& st, const BreakOrder& order, const QString& why) {
    if (st.Brk_State != st.kBrkPending || (st.Pgm_Rst != 1 && st.Sys_Boot != 1)) return;
    if (!SameBreakOrder(order, st.Brk_ActOrder) || !mainProgramRunning()) return;
    letGoEndActions(st, QStringLiteral("its break did not run (") + why + QLatin1Char(')'));
}

// The break ordered last did not run: said once, its record no longer cued
// and marked for the editor, and forgotten, so that the next may be ordered.
// A restart or reboot it armed is let go while snv1 runs.
void orderedMissed(Recordset& rs, SnvstState& st, long long orderedPos, const QString& why, const QString& missed) {
    Notice("Sch_Scan", QStringLiteral("the break schedule ") + quoted(st.Brk_Name) + QStringLiteral(" did not run: ") +
                           why + QStringLiteral(" (") + CDateText(st.Brk_Until) + QLatin1Char(')'));
    st.Sch_Missed[st.Brk_Id] = missed;
    endActionsNotRun(st, st.Brk_Order, why);
    if (orderedPos >= 0) {
        if (!rs.setAbsolutePosition(orderedPos)) Fail(rs.lastError());
        if (yes(rs, col::RunningNow)) saveFields(rs, {{col::RunningNow, Value(false)}});
    }
    st.Brk_Name.clear();
    st.Brk_Id = 0;
    st.Brk_Until = 0;
    st.Brk_From = 0;
    st.Brk_Seen = 0;
    st.Brk_Taken = 0;
    st.Brk_Take = st.kTakeUnknown;
    st.Brk_Wrote = 0;
}

// Marks the current record done for today without an order: Run Now
// cleared, NextRunDate tomorrow.
void passOver(Recordset& rs, double today) {
    saveFields(rs, {{col::RunNow, Value(false)}, {col::NextRunDate, Value::date(DateAddDays(today, 1))}});
}

// A due break that will not run: done for today, logged, and its record
// says so in the editor.
void skipBreak(Recordset& rs, SnvstState& st, double today, double id, const QString& name, const BreakWindow& w,
               const QString& why) {
    // Its end actions go with it: nothing is armed for a break not ordered.
    QStringList actions;
    if (yes(rs, col::SystemBoot)) actions << QStringLiteral("reboot");
    if (yes(rs, col::ProgramRestart)) actions << QStringLiteral("restart of snv1");
    passOver(rs, today);
    st.Sch_Missed[id] = QStringLiteral("skipped");
    QString line = QStringLiteral("the break schedule ") + quoted(name) + QStringLiteral(" from ") +
                   CDateText(w.start) + QStringLiteral(" to ") + CDateText(w.end) + QStringLiteral(" is skipped: ") +
                   why;
    if (!actions.isEmpty())
        line += QStringLiteral("; its ") + actions.join(QStringLiteral(" and ")) +
                QStringLiteral(" at the end of the break did not happen");
    Notice("Sch_Scan", line);
}

// snv1's records of `order` written at `wrote`, the newest first.
std::vector<BreakTake> takesOf(const BreakOrder& order, double wrote, const QString& takeFile) {
    std::vector<BreakTake> takes;
    if (wrote <= 0) return takes;
    for (const BreakTake& t : ReadBreakTakes(takeFile))
        if (SameBreakOrder(t.order, order) && clockSeconds(t.at) + 1 >= clockSeconds(wrote)) takes.push_back(t);
    return takes;
}

// snv1's newest record of a break it held (`takes`, the newest first) when
// it says that the break ran with its restart or reboot let go: a Ran
// record; or, as an older snv1 recorded that, a drop of a restart or reboot
// break after a take, dated before the break's end (`until`): snv1 lets a
// break it held go unplayed only once its end has come, so such a drop can
// only be a restart let go inside the break.
std::optional<BreakTake> restartLetGoTake(const std::vector<BreakTake>& takes, double until) {
    if (takes.empty()) return std::nullopt;
    const BreakTake& newest = takes.front();
    if (newest.restartLetGo) return newest;
    const bool heldBefore = std::any_of(takes.begin() + 1, takes.end(), [](const BreakTake& t) { return !t.dropped; });
    if (newest.dropped && heldBefore && (newest.order.Sm_Boot || newest.order.Sm_Restart) &&
        clockSeconds(newest.at) < momentSeconds(until))
        return newest;
    return std::nullopt;
}

// The break of the schedule `name` (ending `until`) ran, and snv1 let its
// restart or reboot go (`take`): said once. The end actions its firing
// armed, still pending while snv1 runs, go with it: no reboot cuts snv1
// off, no second copy is started and nothing waits for one. No longer
// watched for a drop.
void sayRestartLetGo(SnvstState& st, const char* where, const QString& name, double until, const BreakTake& take) {
    std::erase_if(st.Brk_Held, [&take](const SnvstState::HeldBreak& h) { return SameBreakOrder(h.order, take.order); });
    QStringList what;
    if (take.order.Sm_Boot) what << QStringLiteral("reboot");
    if (take.order.Sm_Restart) what << QStringLiteral("restart");
    QString line = QStringLiteral("the break schedule ") + quoted(name) + QStringLiteral(" ran (to ") +
                   CDateText(until) + QStringLiteral("), its ") + what.join(QStringLiteral(" and ")) +
                   QStringLiteral(" let go by snv1 at ") + CDateText(take.at);
    if (st.Brk_State == st.kBrkPending && (st.Pgm_Rst == 1 || st.Sys_Boot == 1) &&
        SameBreakOrder(take.order, st.Brk_ActOrder) && mainProgramRunning()) {
        QStringList kept;
        if (st.Sys_Boot == 1) kept << QStringLiteral("the computer is not rebooted");
        if (st.Pgm_Rst == 1) kept << QStringLiteral("snv1 runs on and is not started again");
        line += QStringLiteral(": ") + kept.join(QStringLiteral(" and "));
        st.Brk_State = 0;
        st.Rst_Wait = 0;
        st.Sys_Boot = 0;
        st.Pgm_Rst = 0;
    }
    if (take == st.Brk_LetGoSaid) return;
    st.Brk_LetGoSaid = take;
    Notice(where, line);
}

// Whether snv1's record of takes has changed since last looked at while a
// break it held is watched.
bool heldTakesChanged(SnvstState& st, const QString& orderFile) {
    if (st.Brk_Held.empty()) return false;
    const QFileInfo file(BreakTakeBeside(orderFile));
    const QString seen = file.exists() ? QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('/') +
                                             QString::number(file.size())
                                       : QString();
    if (seen == st.Brk_TakesSeen) return false;
    st.Brk_TakesSeen = seen;
    return true;
}

// The break ordered last was taken and held: watched for a later drop.
void watchHeld(SnvstState& st) {
    auto& held = st.Brk_Held;
    // An order the same as one watched (a fixed end date repeats the order
    // day after day) replaces it.
    std::erase_if(held, [&st](const SnvstState::HeldBreak& h) { return SameBreakOrder(h.order, st.Brk_Order); });
    held.push_back({st.Brk_Id, st.Brk_Name, st.Brk_Order, st.Brk_Wrote, st.Brk_Until});
    if (held.size() > static_cast<std::size_t>(kBreakTakesKept)) held.erase(held.begin());
}

// Breaks snv1 took and held, then let go before they started (its end came
// while its tick was held, or while it was not running): each said once as
// not run, its record no longer cued and marked for the editor.
void heldLetGo(Recordset& rs, SnvstState& st, const std::map<double, long long>& positions, long long orderedPos,
               const QString& orderFile) {
    if (st.Brk_Held.empty()) return;
    const QString takeFile = BreakTakeBeside(orderFile);
    std::vector<SnvstState::HeldBreak> still;
    for (const SnvstState::HeldBreak& h : st.Brk_Held) {
        const std::vector<BreakTake> takes = takesOf(h.order, h.wrote, takeFile);
        if (const std::optional<BreakTake> letGo = restartLetGoTake(takes, h.until)) {
            sayRestartLetGo(st, "Sch_Scan", h.name, h.until, *letGo);
            continue;
        }
        if (takes.empty() || !takes.front().dropped) {
            still.push_back(h);
            continue;
        }
        const QString why = QStringLiteral("snv1 let it go unplayed at ") + CDateText(takes.front().at);
        if (h.id == st.Brk_Id && h.wrote == st.Brk_Wrote) {
            orderedMissed(rs, st, orderedPos, why, QStringLiteral("let go unplayed"));
            continue;
        }
        Notice("Sch_Scan", QStringLiteral("the break schedule ") + quoted(h.name) + QStringLiteral(" did not run: ") +
                               why + QStringLiteral(" (") + CDateText(h.until) + QLatin1Char(')'));
        st.Sch_Missed[h.id] = QStringLiteral("let go unplayed");
        endActionsNotRun(st, h.order, why);
        const auto at = positions.find(h.id);
        if (at != positions.end()) {
            if (!rs.setAbsolutePosition(at->second)) Fail(rs.lastError());
            if (yes(rs, col::RunningNow)) saveFields(rs, {{col::RunningNow, Value(false)}});
        }
    }
    st.Brk_Held = std::move(still);
}

}  // namespace

bool breakOrderMoved(SnvstState& st, double now, const QString& orderFile) {
    const bool takesChanged = heldTakesChanged(st, orderFile);
    if (st.Brk_Name.isEmpty() || st.Brk_Seen <= 0) return takesChanged;
    const QFileInfo file(orderFile);
    if (file.exists() && !file.isDir()) {
        st.Brk_Seen = now;
        return takesChanged || orderedOver(st, now);
    }
    st.Brk_Seen = 0;
    st.Brk_Taken = now;
    st.Brk_Take = st.kTakeUnknown;
    // snv1's records of this order (the same order, no earlier than it was
    // written; a record's moment is cut to the second), the newest first:
    // when it was taken and whether the break was held (or held and let go
    // since). The station manager may not have looked for a while (stopped,
    // or its tick held), so the moment it sees the order gone says little.
    const std::vector<BreakTake> takes = takesOf(st.Brk_Order, st.Brk_Wrote, BreakTakeBeside(orderFile));
    if (!takes.empty()) {
        st.Brk_Taken = takes.front().at;
        const bool heldBefore = std::any_of(takes.begin() + 1, takes.end(),
                                            [](const BreakTake& t) { return !t.dropped; });
        st.Brk_Take = restartLetGoTake(takes, st.Brk_Until) ? st.kTakeRan
                      : !takes.front().dropped              ? st.kTakeHeld
                      : heldBefore                          ? st.kTakeLetGo
                                                            : st.kTakeDropped;
        if (st.Brk_Take == st.kTakeRan) st.Brk_RanTake = takes.front();
    }
    return true;
}

void ScheduleScan(Recordset& rs, SnvstState& st, double now, const QString& orderFile,
                  const std::function<void()>& repaint) {
    const double today = DatePart(now);
    // The last position, then from the first record.
    if (!rs.MoveLast()) Fail(rs.lastError());
    const long long n = rs.AbsolutePosition();
    if (!rs.MoveFirst()) Fail(rs.lastError());
    // The due records; the one whose break starts first is ordered.
    struct Due {
        long long pos;
        double start;  // on the linear scale
        BreakWindow window;
        double id;
        QString name;
        bool runNow;
    };
    std::vector<Due> due;
    long long orderedPos = -1;              // the record of the break ordered last
    std::map<double, long long> positions;  // of each record, by ID
    while (!rs.Eof() && rs.AbsolutePosition() <= n) {
        const double id = rs.value(col::ID).toDouble();
        positions.emplace(id, rs.AbsolutePosition());
        const QString name = recordName(rs);
        sayScheduleStatus(st, rs, name, scheduleSetup(rs));
        if (st.Brk_Name.isEmpty() && yes(rs, col::RunningNow)) recallOrdered(st, rs, now, orderFile);
        if (!st.Brk_Name.isEmpty() && id == st.Brk_Id) orderedPos = rs.AbsolutePosition();
        const bool runNow = yes(rs, col::RunNow);
        // A break without both times can be neither ordered nor taken (a
        // powered one has said so above, once).
        const bool timed = !rs.value(col::STime).isNull() && !rs.value(col::ETime).isNull();
        if (runNow && !timed) {
            Notice("Sch_Scan", QStringLiteral("the break schedule ") + quoted(name) +
                                   QStringLiteral(" has no start or end time; its Run Now orders no break"));
            saveFields(rs, {{col::RunNow, Value(false)}});
        } else if (timed && (runNow || scheduleDue(rs, now))) {
            const BreakWindow window = orderWindow(rs, now);
            if (!runNow && BreakEndDue(window, now)) {
                // Its end has passed (another break ran, its order waited, or
                // the station manager was not running): the main program
                // would drop it as soon as it took it. Not ordered.
                skipBreak(rs, st, today, id, name, window, QStringLiteral("its end passed before it could be ordered"));
            } else {
                due.push_back({rs.AbsolutePosition(), DateToLinear(window.start), window, id, name, runNow});
            }
        }
        if (!rs.MoveNext()) Fail(rs.lastError());
    }

    // The order written last still waits at its break's end: snv1 did not
    // take it (not running, or not playing). Said once, its record no longer
    // cued and marked as not run, and the file removed, so that the next
    // break may be ordered and no later start of snv1 finds it.
    breakOrderMoved(st, now, orderFile);
    const QFileInfo file(orderFile);
    if (!st.Brk_Name.isEmpty() && file.exists() && !file.isDir() && orderedOver(st, now)) {
        QFile::remove(orderFile);
        orderedMissed(rs, st, orderedPos, QStringLiteral("snv1 did not take its order before the break's end"),
                      QStringLiteral("order not taken"));
    }
    // Taken only at or after its break's end: snv1 dropped it unplayed. Its
    // record says so; without one, the moment it was first seen gone tells.
    if (!st.Brk_Name.isEmpty() && st.Brk_Taken > 0) {
        const bool dropped = st.Brk_Take == st.kTakeUnknown ? clockSeconds(st.Brk_Taken) >= momentSeconds(st.Brk_Until)
                                                            : st.Brk_Take == st.kTakeDropped;
        if (st.Brk_Take == st.kTakeRan) {
            sayRestartLetGo(st, "Sch_Scan", st.Brk_Name, st.Brk_Until, st.Brk_RanTake);
        } else if (st.Brk_Take == st.kTakeLetGo) {
            orderedMissed(rs, st, orderedPos, QStringLiteral("snv1 let it go unplayed at ") + CDateText(st.Brk_Taken),
                          QStringLiteral("let go unplayed"));
        } else if (dropped) {
            orderedMissed(rs, st, orderedPos,
                          QStringLiteral("snv1 took its order at ") + CDateText(st.Brk_Taken) +
                              QStringLiteral(", after the break's end"),
                          QStringLiteral("order taken after its end"));
        } else if (st.Brk_Take == st.kTakeHeld) {
            watchHeld(st);
        }
        st.Brk_Taken = 0;
        st.Brk_Take = st.kTakeUnknown;
    }
    // A break held before may have been let go since.
    heldLetGo(rs, st, positions, orderedPos, orderFile);

    // A due break lying wholly within the break ordered last (ending with it
    // or before, when the main program takes the next order) cannot run:
    // skipped as one whose end has passed. A Run Now is always ordered.
    if (!st.Brk_Name.isEmpty() && !orderedOver(st, now)) {
        const long long holds = momentSeconds(st.Brk_Until) + 1;
        std::vector<Due> runnable;
        for (const Due& d : due) {
            if (d.runNow || momentSeconds(d.window.end) > holds) {
                runnable.push_back(d);
                continue;
            }
            if (!rs.setAbsolutePosition(d.pos)) Fail(rs.lastError());
            // One that starts before the break ordered last (added or made
            // due after that order was written) cannot be ordered either:
            // the main program holds that break until its end.
            const bool before = st.Brk_From > 0 && momentSeconds(d.window.start) < momentSeconds(st.Brk_From);
            skipBreak(rs, st, today, d.id, d.name, d.window,
                      before ? QStringLiteral("the break ") + quoted(st.Brk_Name) + QStringLiteral(" from ") +
                                   CDateText(st.Brk_From) + QStringLiteral(" to ") + CDateText(st.Brk_Until) +
                                   QStringLiteral(" was ordered before it, and no other break is ordered until "
                                                  "that one ends")
                             : QStringLiteral("it lies within the break ") + quoted(st.Brk_Name) +
                                   QStringLiteral(" (which ends ") + CDateText(st.Brk_Until) + QLatin1Char(')'));
        }
        due = std::move(runnable);
    }
    if (due.empty()) {
        st.Sch_Wait.clear();
        return;
    }
    // The first to start (the first in stored order among equals).
    const Due first = *std::min_element(due.begin(), due.end(),
                                        [](const Due& a, const Due& b) { return a.start < b.start; });

    // Firing: the order first; a record whose order cannot be written stays
    // as it is, and the failure is said once until it changes or a write
    // succeeds.
    const QString blocked = orderBlocked(st, orderFile);
    bool written = false;
    BreakOrder order;
    if (blocked.isEmpty()) {
        if (!rs.setAbsolutePosition(first.pos)) Fail(rs.lastError());
        order = scheduleOrder(rs, today);
        written = WriteBreakOrder(order, orderFile);
        if (!written) {
            const QString line = QStringLiteral("the break order ") + orderFile +
                                 QStringLiteral(" cannot be written; the break schedule ") + quoted(first.name) +
                                 QStringLiteral(" is ordered as soon as it can be (tried at every scan)");
            if (line != st.Sch_WriteFail) Notice("Sch_Scan", line);
            st.Sch_WriteFail = line;
        } else {
            st.Sch_WriteFail.clear();
        }
    }

    // The others wait their turn, each saying once what it waits for (and
    // again when it waits anew).
    QString waitFor = blocked;
    if (waitFor.isEmpty())
        waitFor = written ? untilTaken(first.name, first.window.end)
                          : QStringLiteral("until the break ") + quoted(first.name) +
                                QStringLiteral(" is ordered (its order cannot be written)");
    std::map<double, QString> waits;
    for (const Due& d : due) {
        if (!blocked.isEmpty() || d.id != first.id) {
            const QString line = QStringLiteral("the break schedule ") + quoted(d.name) +
                                 QStringLiteral(" is due and waits ") + waitFor;
            const auto said = st.Sch_Wait.find(d.id);
            if (said == st.Sch_Wait.end() || said->second != line) Notice("Sch_Scan", line);
            waits[d.id] = line;
        }
    }
    st.Sch_Wait = std::move(waits);
    if (!written) return;

    saveFields(rs, {{col::RunNow, Value(false)},
                    {col::RunningNow, Value(true)},
                    {col::NextRunDate, Value::date(DateAddDays(today, 1))}});
    // A break held before with this same order (an end date repeats it day
    // after day) is done with: snv1's records of this order from now on are
    // of the break just ordered, never of that one.
    std::erase_if(st.Brk_Held, [&order](const SnvstState::HeldBreak& h) { return SameBreakOrder(h.order, order); });
    st.Brk_Name = first.name;
    st.Brk_Id = first.id;
    st.Brk_Until = first.window.end;
    st.Brk_From = first.window.start;
    st.Brk_Seen = now;
    st.Brk_Taken = 0;
    st.Brk_Take = st.kTakeUnknown;
    st.Brk_Order = order;
    st.Brk_Wrote = now;
    st.Sch_Missed.erase(first.id);
    if (repaint) repaint();
    armBreakEnd(st, rs, now);
    // Only the record that fired stays cued.
    if (!rs.MoveFirst()) Fail(rs.lastError());
    while (!rs.Eof() && rs.AbsolutePosition() <= n) {
        if (rs.AbsolutePosition() != first.pos && yes(rs, col::RunningNow))
            saveFields(rs, {{col::RunningNow, Value(false)}});
        if (!rs.MoveNext()) Fail(rs.lastError());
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

// Starts snv1 for the end of the break `name`, unless none is installed;
// the start is logged.
void startMainProgram(const QString& name) {
    if (!launcher().installed(QStringLiteral("snv1"))) {
        Notice("Brk_EndCheck", QStringLiteral("snv1 is not installed; it cannot be started at the end of the break"));
        return;
    }
    if (!startProgram(QStringLiteral("snv1"))) {
        Notice("Brk_EndCheck", QStringLiteral("snv1 could not be started at the end of the break"));
        return;
    }
    Notice("Brk_EndCheck", QStringLiteral("snv1 is started again at the end of the break ") + quoted(name));
}

// snv1's record that the break whose end actions are pending ran with its
// restart or reboot let go, if it says so.
std::optional<BreakTake> actLetGo(const SnvstState& st, const QString& orderFile) {
    double wrote = 0;
    if (!st.Brk_Name.isEmpty() && st.Brk_Id == st.Brk_ActId && SameBreakOrder(st.Brk_Order, st.Brk_ActOrder))
        wrote = st.Brk_Wrote;
    for (const SnvstState::HeldBreak& h : st.Brk_Held)
        if (SameBreakOrder(h.order, st.Brk_ActOrder)) wrote = h.wrote;
    return restartLetGoTake(takesOf(st.Brk_ActOrder, wrote, BreakTakeBeside(orderFile)),
                            DatePart(st.Brk_Date) + TimePart(st.Brk_End));
}

// Why the restart or reboot pending cannot come while snv1 runs past its
// break's end, "" while it may: the break did not run (the scan has said
// so), its order still waits untaken, or snv1 still holds the break
// without having started it (its playout held since before the start): a
// break is never started once its end has come, so snv1 will drop it.
QString restartCannotCome(const SnvstState& st, const QString& orderFile) {
    const auto missed = st.Sch_Missed.find(st.Brk_ActId);
    if (missed != st.Sch_Missed.end())
        return QStringLiteral("its break did not run (") + missed->second + QLatin1Char(')');
    const QFileInfo file(orderFile);
    if (st.Brk_Id == st.Brk_ActId && file.exists() && !file.isDir())
        return QStringLiteral("snv1 had not taken its order by the break's end");
    const QString held = HeldBreakBeside(orderFile);
    if (QFileInfo(held).isFile()) {
        const BreakOrderRead read = ReadBreakOrder(held);
        if (read.status == BreakOrderStatus::Ready && SameBreakOrder(read.order, st.Brk_ActOrder) &&
            !HeldBreakStarted(held))
            return QStringLiteral("snv1 had not started its break by its end (its playout was held)");
    }
    return {};
}

}  // namespace

void runBreakEndActions(SnvstState& st, double now, const QString& orderFile) {
    const bool running = (st.Pgm_Rst == 1 || st.Sys_Boot == 1) && mainProgramRunning();
    // snv1 still runs and will not end itself: neither the reboot (it
    // would cut snv1 off) nor a wait for a restart that cannot come.
    if (running) {
        // The break ran and snv1 let its restart or reboot go (recorded at
        // the break's end, perhaps, before the scan looked).
        if (const std::optional<BreakTake> letGo = actLetGo(st, orderFile)) {
            sayRestartLetGo(st, "Brk_EndCheck", st.Brk_ActName, DatePart(st.Brk_Date) + TimePart(st.Brk_End), *letGo);
            if (st.Brk_State != st.kBrkPending) return;
        }
        const QString why = restartCannotCome(st, orderFile);
        if (!why.isEmpty()) {
            letGoEndActions(st, why);
            return;
        }
    }
    // The reboot first, once.
    if (st.Rst_Wait <= 0 && st.Sys_Boot == 1 && !systemReboot().reboot())
        Notice("Brk_EndCheck", QStringLiteral("the reboot at the end of the break was refused"));
    if (st.Pgm_Rst == 1) {
        if (running) {
            // snv1 ends itself in a restart break, at the latest at its end
            // (or once the break's fade is over): waited for a while, the
            // end check asking again at each tick.
            if (st.Rst_Wait <= 0) {
                st.Rst_Wait = now;
                Notice("Brk_EndCheck", QStringLiteral("snv1 still runs at the end of the break ") +
                                           quoted(st.Brk_ActName) +
                                           QStringLiteral("; its restart waits for it to end itself, up to ") +
                                           QString::number(kRestartWaitSeconds) + QStringLiteral(" s"));
            }
            if ((now - st.Rst_Wait) * kDaySeconds < kRestartWaitSeconds) return;
            Notice("Brk_EndCheck",
                   QStringLiteral("the restart of snv1 at the end of the break ") + quoted(st.Brk_ActName) +
                       QStringLiteral(" did not happen: snv1 was still running ") +
                       QString::number(kRestartWaitSeconds) +
                       QStringLiteral(" s after the break's end (snv1 did not end itself in the break); it is not "
                                      "started again"));
        } else {
            startMainProgram(st.Brk_ActName);
        }
    }
    st.Brk_State = 0;
    st.Rst_Wait = 0;
}

}  // namespace snv::station
