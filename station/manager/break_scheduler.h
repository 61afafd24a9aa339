#pragma once
// The break scheduler: which schedule records of snvmgr.mdb fire, the break
// order a firing writes for the main program (djsm.ini, through the shared
// writer), and the break end state the firing arms for the end check.
//
// The scan goes over the table Schedule in stored order (the main window's
// Data1). A record is due when its NextRunDate is today or earlier and
//  - its start time is less than 2400 s ahead (or has passed): now + 2400 s
//    is later than STime + 1 s, both on the same base day, so after 23:20
//    every start time passes;
//  - DOWALL, or the column of today's weekday (Mo .. Su);
//  - not UseStartDate, or today is its Start Date;
//  - Power;
//  - DOMALL, or DOM1 is today's day of the month.
// Run Now makes a record due whatever these tests say, once. A record
// without a start or an end time is never due; its Run Now is cleared,
// logged: its order could be neither written nor taken.
//
// The main program holds one break at a time, so a scan orders at most one:
// of the due records, the one whose break starts first (in stored order
// among equals). The others stay due, untouched, and each logs once what it
// waits for. No break is ordered while the one ordered before waits in the
// order file (the main program deletes the file when it takes an order), or
// while a restart or reboot armed by the firing before is pending (the next
// firing would replace it). Once the main program has taken an order (the
// main tick looks for the file on every tick), the next break is ordered at
// once: the main program keeps it unopened while it holds a break and takes
// it when that break ends, so a break set where another ends follows it
// without a gap. A due record whose end has passed
// meanwhile (as the main program places it, see BreakTimes in
// shared/break_order.h), or which lies wholly within the break ordered
// before, is not ordered: it is logged as skipped (with its reboot or
// restart, which do not happen either) and done for the day
// (NextRunDate tomorrow). An order still untaken when its break's end comes
// is logged (its schedule did not run), its record no longer cued, and the
// file removed; the next break is then ordered. So is an order snv1 took only
// after its break's end, which it drops unplayed: its record of the take
// (djtaken.ini, shared/break_order.h) says so, with the moment it took it;
// without a record of this order (an older snv1), one first seen gone at or
// after its break's end counts as such. So is a break snv1 took and held but
// let go before it started (its end came while its tick was held or while it
// was not running): its record of takes says so later, and the breaks held
// are watched for that (the last kBreakTakesKept), each until the same
// order is written again (an end date repeats it day after day): snv1's
// records of it are then of the new break. A Run Now is always ordered
// in its turn. After a start of the station manager the break ordered
// before is the record still cued (RunningNow), fired the day before its
// NextRunDate.
//
// Ordering writes the order and then marks the record: RunningNow, Run Now
// cleared, NextRunDate tomorrow; the others lose RunningNow. An order that
// cannot be written is logged (once, until the failure changes or a write
// succeeds) and the record is left unmarked, so it fires at the next scan. The firing arms the break end state: the end
// at ETime on Brk_Date, the day on which the main program ends the break it takes from the order (today, tomorrow when
// the break ends after midnight, the record's End Date with UseEndDate); and its restart, reboot and warning switches.
// A break with a restart or a reboot whose end has already passed when it fires (Run Now after the end) arms nothing:
// its end actions are logged as missed, never carried out at that time on a later day.
//
// Every powered record that will not run as it is set up (scheduleFault) is
// logged once, until the record changes; the editor's status line says the
// same.
//
// The end check (each main tick while a break is pending) compares full
// date-times, so an end missed while the tick was held is acted on at the
// next tick. Its actions: the reboot request (a refusal is logged, not
// retried), then the start of snv1 through the launcher, once no copy of
// snv1 holds the install folder's instance lock (that copy would otherwise
// be asked by the new one whether to run twice): a copy that has not ended
// itself (its break started in its last seconds ends it only at its end, or
// once the break's fade is over, and its process lets go only after its
// whole teardown) is waited for, said when the wait begins, looked at on
// each tick, up to kRestartWaitSeconds (shared/break_order.h), and started
// as soon as it has gone; one that stays is logged with why, and no start
// follows. Nor when snv1 is not installed (logged, nothing shown).
//
// A restart or reboot whose break did not run cannot come while snv1 runs:
// snv1 ends itself only inside the break. As soon as that is known (the
// scan says the break did not run: its order untaken at its end, taken after
// it, or held and let go; or, at the end, snv1 still holds the break
// without having started it), the end actions are let go, said with why:
// no reboot cuts snv1 off, no wait holds the next break back, and the next
// break is ordered at once. With snv1 not running they stay: the restart
// starts it at the break's end.
//
// Nor does a restart or reboot come that snv1 let go in a break that ran
// (under the operator's hold, ended early by the operator's Resume, or held
// long past its end): its record says Ran (an older snv1 recorded a drop
// dated inside the break). Such a break ran: it is said once, as run with
// its restart or reboot let go, never as not run, and the editor marks
// nothing; the end actions go with it while snv1 runs. Each start of snv1
// at a break's end is logged.

#include <QString>
#include <functional>

#include "shared/break_order.h"

namespace snv {
class Recordset;
}

namespace snv::station {

struct SnvstState;

// The order the current record gives when written on `today`.
BreakOrder scheduleOrder(const Recordset& rs, double today);

// Whether the current record passes its schedule tests at `now` (Run Now aside).
bool scheduleDue(const Recordset& rs, double now);

// Arms the break end state of the current record fired at `now`; false (the
// state unchanged, the missed end actions logged) for a break with a restart
// or a reboot whose end has passed.
bool armBreakEnd(SnvstState& st, const Recordset& rs, double now);

// A schedule as the break editor shows it (the texts of its boxes).
struct ScheduleSetup {
    bool power = false;
    QString nextRun;  // NextRunDate
    bool allMonth = false;
    QString dayOfMonth;  // DOM1
    bool daily = false;
    bool anyWeekday = false;  // one of Mo .. Su
    bool useStartDate = false;
    QString startDate;
    QString startTime;
    bool useEndDate = false;
    QString endDate;
    QString endTime;
};

// Why a powered schedule can never run as it is set up, "" when it can (or
// is off): it has no next run date (the scan fires no record without one),
// no day of the month (neither "Active All Month" nor a day 1 to 31), no
// weekday (neither "Daily" nor a day ticked), no start or no end time (its
// order could be neither written nor taken), or its fixed end date and time
// come before its start (on its start date, else its next run date).
QString scheduleFault(const ScheduleSetup& s);

// The break editor's status line for a record: "This Schedule Is Cued To
// Run Next" while it is cued (RunningNow); "did not run: " and `missed`
// when its last break did not run (SnvstState::Sch_Missed); "will not run: "
// and the fault of a powered record that can never run ("not as set: end
// before start": that one fires, its end date not kept); else empty (the
// line is hidden).
QString scheduleStatus(bool cued, const ScheduleSetup& s, const QString& missed = {});

// The current record as the editor shows it.
ScheduleSetup scheduleSetup(const Recordset& rs);

// The columns of the current record that the operator sets, as one text
// (not Run Now, RunningNow and NextRunDate, which the scan writes).
QString schedulePrint(const Recordset& rs);

// Logs why the powered schedule set up as `s` (the current record of rs,
// named `name`) will not run, or is not run as set, unless that was logged
// last for the record as it is (schedulePrint); a schedule that can run is
// forgotten. So each reason is logged once until the record changes.
void sayScheduleStatus(SnvstState& st, const Recordset& rs, const QString& name, const ScheduleSetup& s);

// Looks whether the order written last still waits in `orderFile` (each
// main tick, and at the start of each scan). True when the scan is due at
// once: snv1 has taken it (the file is gone), so that the next break is
// ordered now and its order waits before that break is due; or its break's
// end has come with it still waiting; or snv1's record of takes has changed
// while a break it held is watched. Once gone, snv1's records of the take
// beside it (BreakTakeBeside), when of this order, give the moment of the
// take (Brk_Taken) and whether snv1 held the break, dropped the order, or
// held it and let it go since (Brk_Take); without one, Brk_Taken is the
// moment it was first seen gone.
bool breakOrderMoved(SnvstState& st, double now, const QString& orderFile);

// One scan over the records of rs (an open recordset of the table Schedule,
// stored order), writing the order to `orderFile` (a native path). repaint
// runs after a firing. A failing recordset operation raises (Fail): the
// scan ends there, what was done stays.
void ScheduleScan(Recordset& rs, SnvstState& st, double now, const QString& orderFile,
                  const std::function<void()>& repaint);

// The countdown of the reboot warning at `now`: "Over 1 day" while the end
// date is two or more days ahead, else the time of day left to the end time
// as "hh:mm:ss" (past the end time of today: 23:59:59 less the time of day
// plus the end time).
QString breakCountdown(const SnvstState& st, double now);

// The pending break's end has come: Brk_Date at Brk_End is now or earlier.
bool breakEndDue(const SnvstState& st, double now);

// The end actions at `now`: the reboot request when asked, then the start of
// snv1 when asked, and Brk_State back to 0. While snv1 still runs the start
// waits, Brk_State still pending (called again at each check), up to
// kRestartWaitSeconds; then it is logged as not done. While snv1 runs and its
// break is known not to have run (its schedule missed, its order in
// `orderFile` untaken, the held break beside it not started), neither the
// reboot nor the restart is done, and that is said with why, at once.
void runBreakEndActions(SnvstState& st, double now, const QString& orderFile);

}  // namespace snv::station
