// The break scheduler on the virtual clock over a real snvmgr.mdb: which
// records fire, the break order they write, the records they mark and the
// break end state they arm; and the break end check with its countdown and
// actions.
#include "station/manager/break_scheduler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/recordset.h"
#include "shared/break_order.h"
#include "station/manager/frm_reboot.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/main_tick.h"
#include "tests/support/schedule_rows.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::SnvstState;
using station::state;
using testing::ScheduleRow;

// 15 June 2024 is a Saturday.
constexpr double kToday = 45458;

double at(int h, int m, int s) { return kToday + TimeSerial(h, m, s); }

class ScanTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        db = stationDb();
    }
    // Adds the records, scans them once at `now` and leaves them open in rs.
    void scan(const std::vector<ScheduleRow>& rows, double now) {
        for (const ScheduleRow& r : rows) ASSERT_TRUE(r.insertInto(db)) << db.lastError().toStdString();
        clock.set(now);
        ASSERT_TRUE(rs.open(db, "Schedule"));
        station::ScheduleScan(rs, state(), now, orderFile(), [this] { ++repaints; });
    }
    QString orderFile() const { return home.filePath("djsm.ini"); }
    // A case of a table from nothing: no schedule, no order, the start state.
    void startAfresh() {
        rs.close();
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Schedule\""));
        QFile::remove(orderFile());
        station::resetState();
    }
    Value column(const QString& name, const char* col) {
        return *db.scalar(QStringLiteral("SELECT \"%1\" FROM \"Schedule\" WHERE \"Name\" = ?1").arg(col),
                          {Value(name)});
    }
    // The bytes the shared writer gives for an order.
    QByteArray writerBytes(const BreakOrder& o) const {
        const QString ref = home.filePath("reference.ini");
        EXPECT_TRUE(WriteBreakOrder(o, ref));
        return FileBytes(ref);
    }

    Database db;
    Recordset rs;
    int repaints = 0;
};

TEST_F(ScanTest, DueTestsOnTheVirtualClock) {
    const double saturday = kToday, sunday = kToday + 1;
    struct Case {
        const char* name;
        ScheduleRow row;
        double now;
        bool fires;
    };
    const auto daily = [&] { return ScheduleRow::daily("r", kToday); };
    const Case cases[] = {
        {"40 min 20 s before the start", daily(), at(20, 19, 40), false},
        {"39 min 50 s before the start", daily(), at(20, 20, 10), true},
        {"start time passed (started late)", daily(), at(22, 0, 0), true},
        {"23:59:59 start at 23:20:00", daily().times(TimeSerial(23, 59, 59), TimeSerial(23, 59, 59)), at(23, 20, 0),
         false},
        {"23:59:59 start after 23:20", daily().times(TimeSerial(23, 59, 59), TimeSerial(23, 59, 59)), at(23, 20, 1),
         true},
        {"00:10 start just after midnight", daily().times(TimeSerial(0, 10, 0), TimeSerial(0, 30, 0)), at(0, 0, 5),
         true},
        {"no start time", daily().set("STime", Value()), at(22, 0, 0), false},
        {"Sunday only, on a Saturday", daily().set("DOWALL", false).set("Su", true), saturday + TimeSerial(22, 0, 0),
         false},
        {"Sunday only, on a Sunday",
         daily().set("DOWALL", false).set("Su", true).set("NextRunDate", Value::date(sunday)),
         sunday + TimeSerial(22, 0, 0), true},
        {"Saturday only, on a Saturday", daily().set("DOWALL", false).set("Sa", true), at(22, 0, 0), true},
        {"day of month 15 on the 15th", daily().set("DOMALL", false).set("DOM1", 15), at(22, 0, 0), true},
        {"day of month 16 on the 15th", daily().set("DOMALL", false).set("DOM1", 16), at(22, 0, 0), false},
        {"start date tomorrow", daily().set("UseStartDate", true).set("Start Date", Value::date(kToday + 1)),
         at(22, 0, 0), false},
        {"start date today", daily().set("UseStartDate", true).set("Start Date", Value::date(kToday)), at(22, 0, 0),
         true},
        {"power off", daily().set("Power", false), at(22, 0, 0), false},
        {"next run tomorrow", daily().set("NextRunDate", Value::date(kToday + 1)), at(22, 0, 0), false},
        {"no next run date", daily().set("NextRunDate", Value()), at(22, 0, 0), false},
        {"Run Now on a disabled record", daily().set("Power", false).set("Run Now", true), at(12, 0, 0), true},
        {"Run Now on a record due next week", daily().set("NextRunDate", Value::date(kToday + 7)).set("Run Now", true),
         at(12, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        repaints = 0;
        scan({c.row}, c.now);
        const double day = DatePart(c.now);
        EXPECT_EQ(QFile::exists(orderFile()), c.fires);
        EXPECT_EQ(column("r", "RunningNow").toBool(), c.fires);
        EXPECT_FALSE(column("r", "Run Now").toBool());
        EXPECT_EQ(state().Brk_State, c.fires ? 1 : 0);
        EXPECT_EQ(repaints, c.fires ? 1 : 0);
        if (c.fires) {
            EXPECT_EQ(DatePart(column("r", "NextRunDate").toDouble()), day + 1);
        }
    }
}

TEST_F(ScanTest, TheOrderIsTheSharedWritersLinesForTheRecord) {
    ScheduleRow r = ScheduleRow::daily("news", kToday);
    r.times(TimeSerial(21, 15, 0), TimeSerial(21, 45, 30))
        .set("SystemBoot", true)
        .set("ProgramRestart", true)
        .set("NewDB1", "d:\\music\\new.mdb")
        .set("NewDB2", "x")
        .set("BlockPty", true)
        .set("BlockPtyCnt", 7)
        .set("CDEnable", true)
        .set("FadeOut", true)
        .set("EndOfSelection", false)
        .set("EndOfSet", true);
    scan({r}, at(20, 40, 0));

    BreakOrder expected;
    expected.Sm_Boot = expected.Sm_Restart = true;
    expected.Sm_NewDb = "d:\\music\\new.mdb";
    expected.NewDB2 = "x";
    expected.Sm_BrkStart = TimeSerial(21, 15, 0);
    expected.Sm_BrkEnd = TimeSerial(21, 45, 30);
    expected.Sm_BrkDate = kToday;  // the day of writing
    expected.Sm_BlkPty = true;
    expected.Sm_BlkSongs = 7;
    expected.Sm_CD = expected.Sm_Fade = expected.Sm_SetEnd = true;
    const QByteArray bytes = FileBytes(orderFile());
    EXPECT_EQ(bytes, writerBytes(expected));
    EXPECT_TRUE(bytes.contains("\r\n[9:15:00 PM]\r\n[Break End]\r\n[9:45:30 PM]\r\nFalse\r\n[6/15/2024]\r\n"));

    // With an end date the date line is that date (a station started afresh).
    rs.close();
    ASSERT_TRUE(db.executeNative("DELETE FROM \"Schedule\""));
    QFile::remove(orderFile());
    station::resetState();
    r.set("UseEndDate", true).set("End Date", Value::date(kToday + 2));
    scan({r}, at(20, 40, 0));
    expected.UseEndDate = true;
    expected.Sm_BrkDate = kToday + 2;
    EXPECT_EQ(FileBytes(orderFile()), writerBytes(expected));
}

TEST_F(ScanTest, OfRecordsDueTogetherTheEarliestIsOrderedAndTheOthersStayDue) {
    // Stored order: "b" before "a" (the editor's name order is the other way).
    ScheduleRow b = ScheduleRow::daily("b", kToday);
    b.times(TimeSerial(21, 0, 0), TimeSerial(23, 30, 0)).set("ProgramRestart", true);
    ScheduleRow a = ScheduleRow::daily("a", kToday);
    a.times(TimeSerial(20, 50, 0), TimeSerial(23, 0, 0)).set("SystemBoot", true).set("WarnBoot", true);
    ScheduleRow old = ScheduleRow::daily("old", kToday);
    old.times(TimeSerial(8, 0, 0), TimeSerial(9, 0, 0))
        .set("NextRunDate", Value::date(kToday + 1))
        .set("RunningNow", true);  // cued by an earlier scan, its break over
    SkipLog log;
    scan({b, a, old}, at(20, 30, 0));

    EXPECT_EQ(repaints, 1);
    const std::optional<BreakOrder> order = ParseBreakOrder(FileBytes(orderFile()));
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->Sm_Boot);
    EXPECT_DOUBLE_EQ(order->Sm_BrkStart, TimeSerial(20, 50, 0));
    EXPECT_TRUE(column("a", "RunningNow").toBool());
    EXPECT_EQ(DatePart(column("a", "NextRunDate").toDouble()), kToday + 1);
    EXPECT_FALSE(column("old", "RunningNow").toBool());
    // "b" is still due, as it was.
    EXPECT_FALSE(column("b", "RunningNow").toBool());
    EXPECT_EQ(DatePart(column("b", "NextRunDate").toDouble()), kToday);
    // The break end state is the ordered break's.
    const SnvstState& st = state();
    EXPECT_DOUBLE_EQ(st.Brk_End, TimeSerial(23, 0, 0));
    EXPECT_EQ(st.Brk_Date, kToday);
    EXPECT_EQ(st.Sys_Boot, 1);
    EXPECT_EQ(st.Boot_Warn, 1);
    EXPECT_EQ(st.Pgm_Rst, 0);
    // What "b" waits for is said once, however often it is scanned.
    for (int i = 1; i <= 10; ++i) station::ScheduleScan(rs, state(), at(20, 30, 36 * i), orderFile(), {});
    EXPECT_EQ(log.entries().filter("\"b\" is due").size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_TRUE(log.entries().filter("\"b\" is due")[0].endsWith(
        "the break schedule \"b\" is due and waits until snv1 has taken the order for the break \"a\" (which "
        "ends 6/15/2024 11:00:00 PM)"));
    EXPECT_EQ(DatePart(column("b", "NextRunDate").toDouble()), kToday);
}

// The break ordered before holds the next one back only while its order
// waits untaken (the main program keeps a newer order unopened while it
// holds a break) and while a restart or reboot armed by its firing is
// pending; an order still untaken at its break's end is logged as not run
// and replaced.
TEST_F(ScanTest, TheNextBreakWaitsWhileTheOrderBeforeIsUntakenOrItsRestartIsPending) {
    const double now = at(20, 30, 0);
    struct Case {
        const char* name;
        bool orderInFile;        // the order before is still in djsm.ini
        double untilSecondsAgo;  // the break before ended so long before now (negative: ahead)
        double pendingRestart;   // end actions pending: -1 none, else Pgm_Rst
        bool ordered;
        bool notTaken;  // the order before logged as not taken
    };
    const Case cases[] = {
        {"nothing before", false, 3600, -1, true, false},
        {"its order untaken, its break running", true, -60, -1, false, false},
        {"its order untaken at its end", true, 0, -1, true, true},
        {"its order untaken an hour past its end", true, 3600, -1, true, true},
        {"taken, its break running", false, -60, -1, true, false},
        {"taken, ended a second ago", false, 1, -1, true, false},
        {"its restart pending", false, 3600, 1, false, false},
        {"its end pending without a restart", false, -60, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        SnvstState& st = state();
        st.Brk_Name = "before";
        st.Brk_Until = now - c.untilSecondsAgo / kDaySeconds;
        const BreakOrder before;
        if (c.orderInFile) {
            ASSERT_TRUE(WriteBreakOrder(before, orderFile()));
        }
        if (c.pendingRestart >= 0) {
            st.Brk_State = 1;
            st.Brk_End = TimeSerial(19, 0, 0);
            st.Brk_Date = kToday;
            st.Pgm_Rst = c.pendingRestart;
        }
        SkipLog log;
        scan({ScheduleRow::daily("next", kToday).set("WarnBoot", true)}, now);
        EXPECT_EQ(column("next", "RunningNow").toBool(), c.ordered);
        EXPECT_EQ(DatePart(column("next", "NextRunDate").toDouble()), kToday + (c.ordered ? 1 : 0));
        EXPECT_EQ(log.entries().filter("\"next\" is due").size(), c.ordered ? 0 : 1);
        EXPECT_EQ(log.entries().filter("\"before\" did not run: snv1 did not take its order").size(),
                  c.notTaken ? 1 : 0)
            << log.entries().join('\n').toStdString();
        if (c.ordered) {
            EXPECT_DOUBLE_EQ(ParseBreakOrder(FileBytes(orderFile()))->Sm_BrkStart, TimeSerial(21, 0, 0));
            EXPECT_EQ(st.Brk_Name, "next");
            EXPECT_EQ(st.Boot_Warn, 1);
        } else {
            EXPECT_EQ(QFile::exists(orderFile()), c.orderInFile);
            if (c.orderInFile) {
                EXPECT_EQ(ParseBreakOrder(FileBytes(orderFile())), before);
            }
            EXPECT_EQ(st.Brk_Name, "before");
            EXPECT_EQ(st.Boot_Warn, 0);
            EXPECT_EQ(st.Pgm_Rst, c.pendingRestart > 0 ? 1 : 0);
            EXPECT_DOUBLE_EQ(st.Brk_End, c.pendingRestart >= 0 ? TimeSerial(19, 0, 0) : 0);
        }
    }
}

// The station manager started again while the break it ordered last may
// still run: that break is the record still cued, fired the day before its
// next run date. Its order waiting untaken holds the next back until its
// end, when it is logged as not run; taken, the next is ordered at once and
// one lying within it is skipped.
TEST_F(ScanTest, AfterAStartTheCuedBreakIsTheOneOrderedBefore) {
    ScheduleRow before = ScheduleRow::daily("before", kToday);
    before.times(TimeSerial(20, 0, 0), TimeSerial(21, 0, 0))
        .set("NextRunDate", Value::date(kToday + 1))
        .set("RunningNow", true);
    ScheduleRow next = ScheduleRow::daily("next", kToday);
    next.times(TimeSerial(21, 5, 0), TimeSerial(21, 15, 0));
    BreakOrder waiting;
    waiting.Sm_BrkStart = TimeSerial(20, 0, 0);
    waiting.Sm_BrkEnd = TimeSerial(21, 0, 0);
    waiting.Sm_BrkDate = kToday;
    ASSERT_TRUE(WriteBreakOrder(waiting, orderFile()));
    SkipLog log;
    scan({before, next}, at(20, 30, 0));
    EXPECT_FALSE(column("next", "RunningNow").toBool());
    EXPECT_EQ(log.entries()
                  .filter("\"next\" is due and waits until snv1 has taken the order for the break \"before\" (which "
                          "ends 6/15/2024 9:00:00 PM)")
                  .size(),
              1)
        << log.entries().join('\n').toStdString();
    station::ScheduleScan(rs, state(), at(20, 59, 59), orderFile(), {});
    EXPECT_EQ(ParseBreakOrder(FileBytes(orderFile())), waiting);
    station::ScheduleScan(rs, state(), at(21, 0, 0), orderFile(), {});
    EXPECT_EQ(log.entries().filter("\"before\" did not run").size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_FALSE(column("before", "RunningNow").toBool());
    EXPECT_EQ(state().Sch_Missed[column("before", "ID").toDouble()], "order not taken");
    EXPECT_TRUE(column("next", "RunningNow").toBool());
    EXPECT_DOUBLE_EQ(ParseBreakOrder(FileBytes(orderFile()))->Sm_BrkStart, TimeSerial(21, 5, 0));

    // Its order taken: the next is ordered at once, one within it skipped.
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    ScheduleRow within = ScheduleRow::daily("within", kToday);
    within.times(TimeSerial(20, 40, 0), TimeSerial(20, 50, 0));
    scan({before, within, next}, at(20, 30, 0));
    EXPECT_TRUE(column("next", "RunningNow").toBool());
    EXPECT_FALSE(column("within", "RunningNow").toBool());
    EXPECT_EQ(DatePart(column("within", "NextRunDate").toDouble()), kToday + 1);
    EXPECT_EQ(log.entries()
                  .filter("\"within\" from 6/15/2024 8:40:00 PM to 6/15/2024 8:50:00 PM is skipped: it lies within "
                          "the break \"before\" (which ends 6/15/2024 9:00:00 PM)")
                  .size(),
              1)
        << log.entries().join('\n').toStdString();

    // A cued break already over holds nothing back.
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    scan({before, next}, at(21, 0, 2));
    EXPECT_TRUE(column("next", "RunningNow").toBool());

    // One added after a later break was ordered is skipped, and the log
    // says which break was ordered before it, not that it lies within it.
    ASSERT_NO_FATAL_FAILURE(startAfresh());
    scan({next}, at(20, 30, 0));
    ASSERT_TRUE(column("next", "RunningNow").toBool());
    ScheduleRow added = ScheduleRow::daily("added", kToday);
    added.times(TimeSerial(20, 40, 0), TimeSerial(20, 50, 0));
    rs.close();
    scan({added}, at(20, 31, 0));
    EXPECT_EQ(log.entries()
                  .filter("\"added\" from 6/15/2024 8:40:00 PM to 6/15/2024 8:50:00 PM is skipped: the break "
                          "\"next\" from 6/15/2024 9:05:00 PM to 6/15/2024 9:15:00 PM was ordered before it")
                  .size(),
              1)
        << log.entries().join('\n').toStdString();
    EXPECT_TRUE(log.entries().filter("\"added\" from").filter("lies within").isEmpty());
}

// The station manager sees when its order was taken: one first seen gone at
// or after its break's end was dropped unplayed by snv1; it is logged once,
// its record no longer cued and marked for the editor, and the next break
// is ordered at once. One seen gone before its end ran: nothing is said.
TEST_F(ScanTest, AnOrderTakenOnlyAfterItsBreaksEndDidNotRun) {
    const struct {
        const char* name;
        double seenGone;  // seconds after the break's end (20:30:00)
        bool missed;
    } cases[] = {
        {"seen gone a second before its end", -1, false},
        {"seen gone at its end", 0, true},
        {"seen gone a minute after", 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        ScheduleRow news = ScheduleRow::daily("news", kToday), ads = ScheduleRow::daily("ads", kToday);
        news.times(TimeSerial(20, 0, 0), TimeSerial(20, 30, 0));
        ads.times(TimeSerial(20, 40, 0), TimeSerial(20, 50, 0));
        scan({news, ads}, at(19, 50, 0));
        ASSERT_TRUE(column("news", "RunningNow").toBool());
        const double seen = at(20, 30, 0) + c.seenGone / kDaySeconds;
        EXPECT_FALSE(station::breakOrderMoved(state(), at(20, 29, 0), orderFile())) << "still waiting";
        ASSERT_TRUE(RemoveBreakOrder(orderFile()));  // taken by snv1
        EXPECT_TRUE(station::breakOrderMoved(state(), seen, orderFile()));
        SkipLog log;
        station::ScheduleScan(rs, state(), seen, orderFile(), {});
        station::ScheduleScan(rs, state(), seen + 60 / kDaySeconds, orderFile(), {});
        EXPECT_EQ(log.entries().filter("\"news\" did not run: snv1 took its order at").size(), c.missed ? 1 : 0)
            << log.entries().join('\n').toStdString();
        EXPECT_FALSE(column("news", "RunningNow").toBool());
        EXPECT_TRUE(column("ads", "RunningNow").toBool()) << "the next is ordered";
        const auto missed = state().Sch_Missed.find(column("news", "ID").toDouble());
        if (c.missed) {
            ASSERT_NE(missed, state().Sch_Missed.end());
            EXPECT_EQ(missed->second, "order taken after its end");
        } else {
            EXPECT_EQ(missed, state().Sch_Missed.end());
        }
    }
}

TEST_F(ScanTest, RunNowWithoutTimesIsClearedAndLoggedWithoutAnOrder) {
    SkipLog log;
    scan({ScheduleRow::daily("r", kToday).set("ETime", Value()).set("Run Now", true)}, at(12, 0, 0));
    EXPECT_FALSE(QFile::exists(orderFile()));
    EXPECT_FALSE(column("r", "Run Now").toBool());
    EXPECT_FALSE(column("r", "RunningNow").toBool());
    EXPECT_EQ(state().Brk_State, 0);
    EXPECT_EQ(log.entries().filter("no start or end time").size(), 1);
}

TEST_F(ScanTest, AnOrderThatCannotBeWrittenLeavesTheRecordToFireAtTheNextScan) {
    SkipLog log;
    const auto failures = [&] { return log.entries().filter("cannot be written"); };
    ASSERT_TRUE(QDir().mkpath(orderFile()));  // a folder in the file's place
    scan({ScheduleRow::daily("r", kToday).set("Power", false).set("Run Now", true)}, at(12, 0, 0));
    EXPECT_EQ(failures().size(), 1);
    EXPECT_TRUE(column("r", "Run Now").toBool());
    EXPECT_FALSE(column("r", "RunningNow").toBool());
    EXPECT_EQ(state().Brk_State, 0);
    // Tried at every scan for an hour, said once.
    for (int i = 1; i <= 100; ++i) station::ScheduleScan(rs, state(), at(12, 0, 36 * i), orderFile(), {});
    EXPECT_EQ(failures().size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_TRUE(column("r", "Run Now").toBool());

    ASSERT_TRUE(QDir(orderFile()).removeRecursively());
    station::ScheduleScan(rs, state(), at(13, 1, 0), orderFile(), {});
    EXPECT_TRUE(QFile::exists(orderFile()));
    EXPECT_FALSE(column("r", "Run Now").toBool());
    EXPECT_TRUE(column("r", "RunningNow").toBool());

    // Taken; the next order fails again after a write that succeeded: said anew.
    ASSERT_TRUE(QFile::remove(orderFile()));
    ASSERT_TRUE(QDir().mkpath(orderFile()));
    rs.close();
    ASSERT_TRUE(db.executeNative("UPDATE \"Schedule\" SET \"Run Now\" = 1"));
    ASSERT_TRUE(rs.open(db, "Schedule"));
    station::ScheduleScan(rs, state(), at(13, 2, 0), orderFile(), {});
    station::ScheduleScan(rs, state(), at(13, 2, 36), orderFile(), {});
    EXPECT_EQ(failures().size(), 2) << log.entries().join('\n').toStdString();
}

TEST_F(ScanTest, TheBreakEndDateOfAFiring) {
    struct Case {
        const char* name;
        double start, end;
        double now;
        double endDate;  // 0: no end date
        double brkDate;
    };
    const Case cases[] = {
        {"ahead of its start", TimeSerial(21, 0, 0), TimeSerial(22, 0, 0), at(20, 20, 10), 0, kToday},
        {"over midnight", TimeSerial(23, 0, 0), TimeSerial(1, 0, 0), at(22, 20, 10), 0, kToday + 1},
        {"ends 23:59:59", TimeSerial(22, 0, 0), TimeSerial(23, 59, 59), at(21, 20, 10), 0, kToday},
        {"fired late, within the break", TimeSerial(21, 0, 0), TimeSerial(22, 0, 0), at(21, 30, 0), 0, kToday},
        {"fired late, over midnight", TimeSerial(23, 0, 0), TimeSerial(1, 0, 0), at(23, 30, 0), 0, kToday + 1},
        {"with an end date", TimeSerial(21, 0, 0), TimeSerial(6, 0, 0), at(20, 30, 0), kToday + 3, kToday + 3},
        // The main program ends such a break at its end time after the start.
        {"end date already past", TimeSerial(21, 0, 0), TimeSerial(22, 0, 0), at(20, 30, 0), kToday - 3, kToday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        ScheduleRow r = ScheduleRow::daily("r", kToday);
        r.times(c.start, c.end).set("ProgramRestart", true);
        if (c.endDate > 0) r.set("UseEndDate", true).set("End Date", Value::date(c.endDate));
        scan({r}, c.now);
        EXPECT_EQ(state().Brk_State, 1);
        EXPECT_EQ(state().Brk_Date, c.brkDate);
        EXPECT_DOUBLE_EQ(state().Brk_End, c.end);
        EXPECT_EQ(state().Pgm_Rst, 1);
    }
}

TEST_F(ScanTest, ABreakDueAfterItsEndIsSkippedAndARunNowOrderedMissesItsEndActions) {
    struct Case {
        const char* name;
        bool restart, boot, warn;
        bool runNow;  // fired by Run Now rather than by its schedule
        bool missed;  // its end actions logged as missed
    };
    const Case cases[] = {
        {"restart", true, false, false, false, false},
        {"reboot with warning", false, true, true, false, false},
        {"no end action", false, false, false, false, false},
        {"reboot by Run Now", false, true, false, true, true},
        {"restart and reboot by Run Now", true, true, true, true, true},
        {"no end action by Run Now", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(startAfresh());
        SkipLog log;
        ScheduleRow r = ScheduleRow::daily("late", kToday);
        r.set("ProgramRestart", c.restart).set("SystemBoot", c.boot).set("WarnBoot", c.warn);
        if (c.runNow) r.set("Power", false).set("Run Now", true);
        scan({r}, at(22, 30, 0));  // the break was 21:00 to 22:00
        // Done for today either way.
        EXPECT_EQ(DatePart(column("late", "NextRunDate").toDouble()), kToday + 1);
        EXPECT_FALSE(column("late", "Run Now").toBool());
        // A scheduled one is not ordered (the main program would start and
        // end it at once); the operator's Run Now is.
        EXPECT_EQ(QFile::exists(orderFile()), c.runNow);
        EXPECT_EQ(column("late", "RunningNow").toBool(), c.runNow);
        EXPECT_EQ(log.entries().filter("is skipped").size(), c.runNow ? 0 : 1);
        if (!c.runNow) {
            const QString line = log.entries().filter("is skipped")[0];
            EXPECT_TRUE(line.contains("\"late\" from 6/15/2024 9:00:00 PM to 6/15/2024 10:00:00 PM is skipped"));
            // Its end actions are said not to have happened.
            const char* actions = c.restart ? "restart of snv1" : c.boot ? "reboot" : nullptr;
            if (actions) {
                EXPECT_TRUE(line.endsWith(QStringLiteral("its end passed before it could be ordered; its ") + actions +
                                          " at the end of the break did not happen"))
                    << line.toStdString();
            } else {
                EXPECT_FALSE(line.contains("did not happen")) << line.toStdString();
            }
        }
        // Its end actions are never armed for 22:00 of a later day (a break
        // without any is pending until the next end check clears it).
        const SnvstState& st = state();
        EXPECT_EQ(st.Brk_State, c.runNow && !c.restart && !c.boot ? 1 : 0);
        EXPECT_EQ(st.Sys_Boot, 0);
        EXPECT_EQ(st.Pgm_Rst, 0);
        EXPECT_EQ(log.entries().filter("is missed").size(), c.missed ? 1 : 0) << log.entries().join("\n").toStdString();
        if (c.missed) {
            EXPECT_TRUE(log.entries().filter("is missed")[0].contains("\"late\" fired after its end"));
            EXPECT_EQ(log.entries().filter("is missed")[0].contains("reboot"), c.boot);
        }
    }
}

// A powered record that will not run says why once, at whatever scan, until
// the record changes; one set right is forgotten and says it again when it
// breaks again.
TEST_F(ScanTest, AScheduleThatWillNotRunIsLoggedOnceUntilItChanges) {
    const auto fault = [](const SkipLog& log) { return log.entries().filter("\"r\": will not run"); };
    SkipLog log;
    // Due from 20:20 on: scanned every 36 s for two hours over its window.
    scan({ScheduleRow::daily("r", kToday).set("ETime", Value())}, at(20, 0, 0));
    for (int i = 1; i <= 200; ++i)
        station::ScheduleScan(rs, state(), at(20, 0, 0) + i * 36 / kDaySeconds, orderFile(), {});
    ASSERT_EQ(fault(log).size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_TRUE(fault(log)[0].endsWith("the break schedule \"r\": will not run: no end time"));
    EXPECT_FALSE(QFile::exists(orderFile()));
    EXPECT_EQ(DatePart(column("r", "NextRunDate").toDouble()), kToday);

    const auto change = [&](const char* sql) {
        ASSERT_TRUE(db.executeNative(sql));
        ASSERT_TRUE(rs.Requery());
        for (int i = 0; i < 3; ++i) station::ScheduleScan(rs, state(), at(23, 0, 0), orderFile(), {});
    };
    // Changed, still without an end time: said again, once.
    change("UPDATE Schedule SET STime = 0.9");
    EXPECT_EQ(fault(log).size(), 2);
    EXPECT_TRUE(fault(log)[1].endsWith("will not run: no end time"));
    change("UPDATE Schedule SET STime = NULL");
    EXPECT_EQ(fault(log).size(), 3);
    EXPECT_TRUE(fault(log)[2].endsWith("will not run: no start or end time"));
    change("UPDATE Schedule SET Power = 0");  // off: nothing to say
    change("UPDATE Schedule SET Power = 1");
    EXPECT_EQ(fault(log).size(), 4);
    // The scan's own columns are no change.
    change("UPDATE Schedule SET RunningNow = 1, NextRunDate = NextRunDate + 3");
    EXPECT_EQ(fault(log).size(), 4);
    // Not logged when it has nothing to say.
    station::resetState();
    log.clear();
    change("UPDATE Schedule SET STime = 0.9, ETime = 0.95, NextRunDate = NextRunDate + 1");
    EXPECT_TRUE(fault(log).isEmpty());
}

// ---- The break end check

class EndCheckTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        window = &station::frmStationMgr::instance();
    }
    // A pending break ending at `end` on `date`.
    void arm(double end, double date, bool restart, bool boot, bool warn) {
        SnvstState& st = state();
        st.Brk_End = end;
        st.Brk_Date = date;
        st.Pgm_Rst = restart;
        st.Sys_Boot = boot;
        st.Boot_Warn = warn;
        st.Brk_State = 1;
    }
    void checkAt(double now) {
        clock.set(now);
        window->Brk_EndCheck();
    }
    bool warningShown() const { return station::FrmReboot::isLoaded() && station::FrmReboot::instance().Visible(); }
    QString countdown() const { return station::FrmReboot::instance().Text1.Text(); }

    station::frmStationMgr* window = nullptr;
    TestReboot reboot;
    // The ticks of these tests do the break end check alone.
    station::ScopedMainTickHooks quiet{
        {.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = [] {}, .Sch_Scan = [] {}}};
};

TEST_F(EndCheckTest, TheWarningCountsDownByTheTimeOfDayAndTheRebootComesOnTheEndDay) {
    arm(TimeSerial(2, 0, 0), kToday + 1, false, true, true);
    const struct {
        double now;
        const char* text;
    } steps[] = {
        {at(23, 0, 0), "02:59:59"},  // the 23:59:59 rule loses a second
        {at(23, 59, 59), "02:00:00"},
        {kToday + 1 + TimeSerial(0, 0, 0), "02:00:00"},
        {kToday + 1 + TimeSerial(1, 59, 59), "00:00:01"},
    };
    for (const auto& s : steps) {
        checkAt(s.now);
        ASSERT_TRUE(warningShown());
        EXPECT_EQ(countdown(), s.text);
        EXPECT_EQ(reboot.calls, 0);
    }
    checkAt(kToday + 1 + TimeSerial(2, 0, 0));
    EXPECT_EQ(countdown(), "00:00:00");
    EXPECT_EQ(reboot.calls, 1);
    EXPECT_EQ(state().Brk_State, 0);
    EXPECT_TRUE(launcher.starts.empty());
    // The warning stays (the reboot takes it away); the window moved one height down at load.
    EXPECT_TRUE(warningShown());
    station::FrmReboot& w = station::FrmReboot::instance();
    EXPECT_EQ(w.Caption(), "REBOOT WARNING!");
    EXPECT_EQ(w.Frame1.Caption(), "Time Remaining");
    EXPECT_EQ(w.Command1.Caption(), "Cancel Reboot");
    EXPECT_TRUE(w.Label1.Caption().startsWith("Warning! The Sonvare Music System Station Manager Will Reboot"));
    EXPECT_EQ(w.Top(), 2400 + w.Height());
}

TEST_F(EndCheckTest, OverOneDayUntilTwoDaysRemain) {
    arm(TimeSerial(6, 0, 0), kToday + 3, false, true, true);
    checkAt(at(12, 0, 0));
    EXPECT_EQ(countdown(), "Over 1 day");
    checkAt(kToday + 1 + TimeSerial(23, 0, 0));
    EXPECT_EQ(countdown(), "Over 1 day");
    checkAt(kToday + 2 + TimeSerial(0, 0, 0));
    EXPECT_EQ(countdown(), "06:00:00");
    EXPECT_EQ(reboot.calls, 0);
}

TEST_F(EndCheckTest, EndActionsByTheirSwitches) {
    struct Case {
        const char* name;
        bool restart, boot, warn;
        bool window;
        int reboots;
        std::size_t starts;
    };
    const Case cases[] = {
        {"restart only", true, false, false, false, 0, 1},
        {"reboot only, no warning", false, true, false, false, 1, 0},
        {"both, warned", true, true, true, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        window = &station::frmStationMgr::instance();
        reboot.calls = 0;
        launcher.starts.clear();
        std::size_t startsAtReboot = 99;
        {
            // The reboot is asked for before the start.
            struct Watch : RecordingReboot {
                TestLauncher* l;
                std::size_t* seen;
                bool reboot() override {
                    *seen = l->starts.size();
                    return RecordingReboot::reboot();
                }
            } watch;
            watch.l = &launcher;
            watch.seen = &startsAtReboot;
            setSystemReboot(&watch);
            arm(TimeSerial(22, 0, 0), kToday, c.restart, c.boot, c.warn);
            checkAt(at(21, 59, 59));
            EXPECT_EQ(state().Brk_State, 1);
            EXPECT_TRUE(launcher.starts.empty());
            checkAt(at(22, 0, 0));
            EXPECT_EQ(watch.calls, c.reboots);
            setSystemReboot(&reboot);
        }
        EXPECT_EQ(warningShown(), c.window);
        EXPECT_EQ(state().Brk_State, 0);
        ASSERT_EQ(launcher.starts.size(), c.starts);
        if (c.starts) {
            EXPECT_TRUE(launcher.starts[0].program.endsWith("snv1"));
        }
        if (c.reboots) {
            EXPECT_EQ(startsAtReboot, 0u);
        }
        // Nothing again at the next ticks.
        window->Timer1.fire();
        EXPECT_EQ(launcher.starts.size(), c.starts);
    }
}

TEST_F(EndCheckTest, CancelRebootDropsTheRebootAndTheRestart) {
    arm(TimeSerial(22, 0, 0), kToday, true, true, true);
    checkAt(at(21, 0, 0));
    ASSERT_TRUE(warningShown());
    station::FrmReboot::instance().Command1.Click();
    EXPECT_FALSE(station::FrmReboot::isLoaded());
    EXPECT_EQ(state().Brk_State, 0);
    for (int i = 0; i < 3; ++i) {
        clock.set(at(22, 0, i));
        window->Timer1.fire();
    }
    EXPECT_EQ(reboot.calls, 0);
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_FALSE(station::FrmReboot::isLoaded());
}

TEST_F(EndCheckTest, AnEndMissedWhileTheTickWasHeldIsActedOnAtTheNextCheck) {
    arm(TimeSerial(23, 0, 0), kToday, true, false, false);
    checkAt(kToday + 1 + TimeSerial(1, 0, 0));  // the tick was held over midnight
    EXPECT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(state().Brk_State, 0);
}

// A copy of snv1 still running at a restart break's end (a break started in
// its last seconds ends it only then, and its process lets go of the install
// folder only after its whole teardown, slower on a busy machine) is waited
// for: snv1 is started at the first tick after the copy has gone. One still
// there two minutes after the end is said, with why, and no start follows;
// neither when snv1 is not installed. The wait is said when it begins.
TEST_F(EndCheckTest, TheRestartWaitsForACopyStillRunningAndSaysWhyWhenItStays) {
    const struct {
        const char* name;
        int goneAt;  // seconds after the end the copy lets go; -1: it stays
    } cases[] = {
        {"gone 2 s after the end", 2},
        {"gone 25 s after the end", 25},
        {"gone 119 s after the end", 119},
        {"still there", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.starts.clear();
        SkipLog log;
        std::optional<InstanceLock> running(std::in_place, "snv1");
        ASSERT_TRUE(running->tryLock());
        arm(TimeSerial(22, 0, 0), kToday, true, false, false);
        int startedAt = -1;
        for (int second = 0; second <= 130; ++second) {
            if (second == c.goneAt) running.reset();
            clock.set(at(22, 0, 0) + second / kDaySeconds);
            window->Timer1.fire();
            if (startedAt < 0 && !launcher.starts.empty()) startedAt = second;
            const bool waiting = second < 120 && (c.goneAt < 0 || second < c.goneAt);
            if (waiting) {
                EXPECT_EQ(state().Brk_State, 1) << second;
            }
        }
        EXPECT_EQ(launcher.starts.size(), c.goneAt < 0 ? 0u : 1u);
        EXPECT_EQ(startedAt, c.goneAt);
        EXPECT_EQ(state().Brk_State, 0);
        // The wait is said as it begins.
        EXPECT_EQ(log.entries().filter("its restart waits for it to end itself").size(), 1);
        const QStringList said = log.entries().filter("did not happen");
        ASSERT_EQ(said.size(), c.goneAt < 0 ? 1 : 0) << log.entries().join('\n').toStdString();
        if (c.goneAt < 0) {
            EXPECT_TRUE(
                said[0].endsWith("snv1 was still running 120 s after the break's end (snv1 did not end itself "
                                 "in the break); it is not started again"))
                << said[0].toStdString();
        }
    }
    SkipLog log;
    launcher.programsInstalled = false;
    arm(TimeSerial(22, 0, 0), kToday, true, false, false);
    checkAt(at(22, 0, 0));
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(log.entries().filter("not installed").size(), 1);
    EXPECT_EQ(state().Brk_State, 0);
}

// snv1 still running at the end of a restart and reboot break that did not
// run will not end itself for it: the end actions are let go at the first
// check, said with why, with no reboot to cut snv1 off and no wait to hold
// the next break back, and its warning taken away. One whose held break has
// started is waited for (the reboot requested first, its warning kept), and
// the wait is said once, as it begins.
TEST_F(EndCheckTest, TheEndActionsOfABreakThatDidNotRunAreLetGoAtOnceWhileSnv1Runs) {
    enum Held { None, NotStarted, Started };
    const struct {
        const char* name;
        bool orderWaits;  // its order still in djsm.ini
        Held held;        // snv1's held-break file
        QString missed;   // the scan said it did not run
        QString why;      // "": waited for
    } cases[] = {
        {"its order untaken", true, None, "", "snv1 had not taken its order by the break's end"},
        {"held, not started", false, NotStarted, "",
         "snv1 had not started its break by its end (its playout was held)"},
        {"said not to have run", false, None, "let go unplayed", "its break did not run (let go unplayed)"},
        {"held and started", false, Started, "", ""},
    };
    const QString orderFile = MapPath(BreakOrderPath());
    BreakOrder order;
    order.Sm_Restart = order.Sm_Boot = true;
    order.Sm_BrkStart = TimeSerial(21, 50, 0);
    order.Sm_BrkEnd = TimeSerial(22, 0, 0);
    order.Sm_BrkDate = kToday;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.starts.clear();
        reboot.calls = 0;
        QFile::remove(orderFile);
        QFile::remove(HeldBreakBeside(orderFile));
        SkipLog log;
        InstanceLock running("snv1");
        ASSERT_TRUE(running.tryLock());
        if (station::FrmReboot::isLoaded()) Forms::unload<station::FrmReboot>();
        arm(TimeSerial(22, 0, 0), kToday, true, true, true);
        SnvstState& st = state();
        st.Brk_ActName = "news";
        st.Brk_ActId = st.Brk_Id = 7;
        st.Brk_ActOrder = order;
        st.Sch_Missed.clear();
        if (!c.missed.isEmpty()) st.Sch_Missed[7] = c.missed;
        if (c.orderWaits) {
            ASSERT_TRUE(WriteBreakOrder(order, orderFile));
        }
        if (c.held != None) {
            ASSERT_TRUE(WriteLines(HeldBreakBeside(orderFile), HeldBreakLines(order, c.held == Started)));
        }

        for (int second = 0; second < 5; ++second) {
            clock.set(at(22, 0, second));
            window->Timer1.fire();
        }
        EXPECT_TRUE(launcher.starts.empty());
        const QStringList letGo = log.entries().filter("did not happen");
        const QStringList waits = log.entries().filter("its restart waits for it to end itself, up to 120 s");
        // The reboot's warning goes with a reboot let go; one requested keeps it.
        EXPECT_EQ(warningShown(), c.why.isEmpty());
        if (c.why.isEmpty()) {
            EXPECT_EQ(state().Brk_State, 1);
            EXPECT_EQ(reboot.calls, 1);
            EXPECT_TRUE(letGo.isEmpty()) << letGo.join('\n').toStdString();
            EXPECT_EQ(waits.size(), 1) << log.entries().join('\n').toStdString();
            continue;
        }
        EXPECT_EQ(state().Brk_State, 0);
        EXPECT_EQ(reboot.calls, 0);
        EXPECT_TRUE(waits.isEmpty());
        ASSERT_EQ(letGo.size(), 1) << log.entries().join('\n').toStdString();
        EXPECT_EQ(letGo[0].section(": ", 1).toStdString(),
                  ("the reboot and restart of snv1 at the end of the break \"news\" did not happen: " + c.why +
                   "; snv1 runs on and is not started again")
                      .toStdString());
    }
}

TEST_F(EndCheckTest, ARefusedRebootIsLoggedAndNotRetried) {
    SkipLog log;
    reboot.result = false;
    arm(TimeSerial(22, 0, 0), kToday, false, true, false);
    checkAt(at(22, 0, 0));
    window->Timer1.fire();
    EXPECT_EQ(reboot.calls, 1);
    EXPECT_EQ(log.entries().filter("refused").size(), 1);
}

}  // namespace
}  // namespace snv
