// Both programs on one virtual clock in one process: the station manager's
// schedule scan fires a record into the install folder, the main program's
// own playout tick takes the order from djsm.ini, breaks at the start time
// and, for a restart break, ends itself within the break; the station
// manager then starts snv1 once, at the break's end moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/paths.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "shared/break_order.h"
#include "shared/station_files.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/main_tick.h"
#include "station/state.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/schedule_rows.h"
#include "tests/support/test_services.h"

namespace snv::testing {
namespace {

class BreakHandoverTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        station::resetState();
        ASSERT_TRUE(EnsureNewInstallStationFiles());
        makeLibrary(plainSongs(60));  // the players run with 50 or more
        Request::instance();          // loaded at start-up
    }
    void TearDown() override {
        JukeboxTest::TearDown();
        station::resetState();
    }

    // Both programs as before a start: no windows, start values, no record, no order.
    void freshPrograms() {
        resetAllForms();
        resetState();
        station::resetState();
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.Log_Mode = 0;
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
        st.Log_Path = LogFileName(clock.now());
        nextSong = 0;
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Schedule\""));
        QFile::remove(MapPath(BreakOrderPath()));
        Request::instance();
    }

    struct Run {
        double brkStart = -1;        // when the main program's (first) break started
        double brkEnd = -1;          // when it ended (a plain break)
        double ended = -1;           // when the main program ended itself
        std::vector<double> starts;  // when the station manager started snv1
        // Every break of the main program: when it started and ended.
        std::vector<std::pair<double, double>> breaks;
    };

    // The main program runs from `runAt` (today, time of day); the station
    // manager starts `managerAfter` seconds later with one record from
    // `start` to `end`; everything runs until `until` seconds past runAt.
    Run run(double runAt, double start, double end, bool restart, double managerAfter, double until) {
        const double day = DatePart(clock.now());
        ScheduleRow row = ScheduleRow::daily("news", day);
        row.times(start, end).set("ProgramRestart", restart);
        return run(runAt, {row}, managerAfter, until);
    }

    // The same with the records `rows`, put in in this order; the main
    // program's jukebox starts `mainAfter` seconds past runAt.
    Run run(double runAt, const std::vector<ScheduleRow>& rows, double managerAfter, double until,
            double mainAfter = 0) {
        Run out;
        const double day = DatePart(clock.now());
        clock.set(day + runAt);
        TestLauncher launcher;
        std::optional<TestProgramEnd> ended(std::in_place);
        std::optional<InstanceLock> running(std::in_place, QStringLiteral("snv1"));
        EXPECT_TRUE(running->tryLock());  // the main program's own instance lock
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        for (const ScheduleRow& row : rows) EXPECT_TRUE(row.insertInto(db));
        station::ScopedMainTickHooks quiet(
            {.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}});

        const auto ms = [](double seconds) { return static_cast<long long>(seconds * 1000); };
        if (mainAfter <= managerAfter) {
            sched.runFor(ms(mainAfter));
            DJMain::instance().mnu_File_Run_Click();
            sched.runFor(ms(managerAfter) - ms(mainAfter));
            station::frmStationMgr::instance();
        } else {
            sched.runFor(ms(managerAfter));
            station::frmStationMgr::instance();
            sched.runFor(ms(mainAfter) - ms(managerAfter));
            DJMain::instance().mnu_File_Run_Click();
        }

        const long long stop = ms(until) - std::max(ms(managerAfter), ms(mainAfter));
        const double t0 = day + runAt;
        auto seconds = [&] { return (clock.now() - t0) * kDaySeconds; };
        bool inBreak = false;
        sched.runUntil(
            [&] {
                const int phase = state().Brk_Phase;
                if (phase == kBrkOn && !inBreak) {
                    inBreak = true;
                    out.breaks.emplace_back(seconds(), -1);
                }
                // Left in the tick that presses Resume, which may arm the next break at once.
                if (inBreak && phase != kBrkOn) {
                    inBreak = false;
                    out.breaks.back().second = seconds();
                }
                if (phase == kBrkOn && out.brkStart < 0) out.brkStart = seconds();
                if (out.brkStart >= 0 && phase == kBrkNone && out.brkEnd < 0 && out.ended < 0) out.brkEnd = seconds();
                if (ended && ended->calls > 0) {
                    // The main program's process is gone: its tick stops, its lock is dropped.
                    out.ended = seconds();
                    frmViewer::instance().TimerViewer.setEnabled(false);
                    ended.reset();
                    running.reset();
                }
                if (launcher.starts.size() > out.starts.size()) {
                    EXPECT_TRUE(launcher.starts.back().program.endsWith("snv1"));
                    out.starts.push_back(seconds());
                }
                return false;
            },
            stop);
        return out;
    }
};

// Moments are checked to the tick: the main program's 300 ms, the station manager's 900 ms.
#define EXPECT_WITHIN_AFTER(seconds, moment, tick) \
    do {                                           \
        EXPECT_GE((seconds), (moment)-0.001);      \
        EXPECT_LT((seconds), (moment) + (tick));   \
    } while (0)

TEST_F(BreakHandoverTest, APlainBreakStartsAtItsStartAndEndsAfterItsEnd) {
    // 12:00 run; the record fires at the station manager's first scan (36 s).
    const Run r = run(TimeSerial(12, 0, 0), TimeSerial(12, 5, 0), TimeSerial(12, 10, 0), false, 0, 700);
    EXPECT_WITHIN_AFTER(r.brkStart, 300.0, 0.301);
    EXPECT_WITHIN_AFTER(r.brkEnd, 601.0, 0.301);
    EXPECT_LT(r.ended, 0);
    EXPECT_TRUE(r.starts.empty());
    EXPECT_EQ(station::state().Brk_State, 0);
}

TEST_F(BreakHandoverTest, ARestartBreakEndsTheMainProgramAndTheStationManagerStartsItOnceAtTheEnd) {
    const struct {
        const char* name;
        double runAt, start, end;
        double managerAfter;  // seconds after the run
        double breakAt;       // seconds after the run the break starts
        double endAt;         // seconds after the run snv1 is started
        double until;
    } cases[] = {
        {"on the day", TimeSerial(12, 0, 0), TimeSerial(12, 5, 0), TimeSerial(12, 10, 0), 0, 300, 600, 700},
        {"over midnight", TimeSerial(23, 30, 0), TimeSerial(23, 40, 0), TimeSerial(0, 10, 0), 0, 600, 2400, 2500},
        // The station manager starts after the break's start: the first scan
        // (36 s) fires it, the main program's next poll (the 5th, 225 s) takes
        // it and breaks at once; the end is today's.
        {"fired late", TimeSerial(12, 0, 0), TimeSerial(12, 2, 0), TimeSerial(12, 10, 0), 150, 225, 600, 700},
        {"ending 23:59:59", TimeSerial(23, 40, 0), TimeSerial(23, 45, 0), TimeSerial(23, 59, 59), 0, 300, 1199, 1300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const Run r = run(c.runAt, c.start, c.end, true, c.managerAfter, c.until);
        EXPECT_WITHIN_AFTER(r.brkStart, c.breakAt, 0.301);
        // The main program ends itself about 3 s into the break.
        EXPECT_NEAR(r.ended, r.brkStart + 2.7, 0.01);
        ASSERT_EQ(r.starts.size(), 1u);
        EXPECT_WITHIN_AFTER(r.starts[0], c.endAt, 0.901);
        EXPECT_EQ(station::state().Brk_State, 0);
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// Several records due in one scan of the station manager, at its start and
// in the first scan after midnight: each break runs in the main program in
// its turn, the earliest first. The next is ordered once the main program
// has taken the one before, and taken by it when that one ends: a break set
// where another ends, or starting inside it, starts within a tick or two of
// the other's end. One lying within another is skipped and logged; an order
// the main program (started late) did not take by its break's end is logged
// as not run, and the next break still runs at its time.
TEST_F(BreakHandoverTest, BreaksDueTogetherRunOneAfterTheOther) {
    struct Record {
        const char* name;
        double start, end;
    };
    struct Expected {
        double startFrom, startBefore;  // seconds after the run the break starts
        double endAt;                   // and ends (to the tick)
    };
    struct Case {
        const char* name;
        double runAt;
        bool tomorrow;  // the records fired today: due again from midnight
        std::vector<Record> records;
        double until;
        std::vector<Expected> breaks;
        int skipped;           // breaks logged as skipped
        double mainAfter = 0;  // the main program's jukebox starts so long after the run
        int notTaken = 0;      // orders logged as not taken by snv1
    };
    const auto hms = [](int h, int m, int s) { return TimeSerial(h, m, s); };
    const Case cases[] = {
        {"two at a start, the later stored first",
         hms(12, 0, 0),
         false,
         {{"second", hms(12, 10, 0), hms(12, 13, 0)}, {"first", hms(12, 5, 0), hms(12, 8, 0)}},
         900,
         {{300, 300.301, 481}, {600, 600.301, 781}},
         0},
        {"three at a start",
         hms(12, 0, 0),
         false,
         {{"a", hms(12, 5, 0), hms(12, 7, 0)},
          {"c", hms(12, 13, 0), hms(12, 15, 0)},
          {"b", hms(12, 9, 0), hms(12, 11, 0)}},
         1000,
         {{300, 300.301, 421}, {540, 540.301, 661}, {780, 780.301, 901}},
         0},
        {"two just after midnight",
         hms(23, 58, 0),
         true,
         {{"late", hms(0, 12, 0), hms(0, 15, 0)}, {"early", hms(0, 5, 0), hms(0, 8, 0)}},
         1100,
         {{420, 420.301, 601}, {840, 840.301, 1021}},
         0},
        {"three just after midnight",
         hms(23, 58, 0),
         true,
         {{"x", hms(0, 5, 0), hms(0, 7, 0)}, {"y", hms(0, 9, 0), hms(0, 11, 0)}, {"z", hms(0, 13, 0), hms(0, 15, 0)}},
         1100,
         {{420, 420.301, 541}, {660, 660.301, 781}, {900, 900.301, 1021}},
         0},
        // Each set where the one before ends: taken at that one's Resume
        // (its end + 1 s), started at the next tick.
        {"three back to back",
         hms(12, 0, 0),
         false,
         {{"news", hms(12, 5, 0), hms(12, 8, 0)},
          {"ads", hms(12, 8, 0), hms(12, 11, 0)},
          {"promo", hms(12, 11, 0), hms(12, 14, 0)}},
         1000,
         {{300, 300.301, 481}, {481, 481.601, 661}, {661, 661.601, 841}},
         0},
        // The second starts while the first runs: taken when the first ends,
        // it starts at once and ends at its own end.
        {"the second starting inside the first",
         hms(12, 0, 0),
         false,
         {{"long", hms(12, 5, 0), hms(12, 10, 0)}, {"overlapping", hms(12, 8, 0), hms(12, 15, 0)}},
         1000,
         {{300, 300.301, 601}, {601, 601.601, 901}},
         0},
        // The main program starts inside the first break: it takes the order
        // waiting since 12:00:36 at its start and breaks once its first set
        // has loaded (eleven ticks, 3.3 s).
        {"snv1 started inside the first break",
         hms(12, 0, 0),
         false,
         {{"news", hms(12, 5, 0), hms(12, 8, 0)}, {"ads", hms(12, 8, 0), hms(12, 11, 0)}},
         800,
         {{360, 363.601, 481}, {481, 481.601, 661}},
         0,
         360},
        // It starts after the first break's end: that order, untaken, is
        // logged by the station manager (at its scan of 12:08:24) and the
        // next ordered at once; the main program takes it at its start.
        {"snv1 started after the first break",
         hms(12, 0, 0),
         false,
         {{"news", hms(12, 5, 0), hms(12, 8, 0)}, {"ads", hms(12, 8, 0), hms(12, 11, 0)}},
         800,
         {{540, 543.601, 661}},
         0,
         540,
         1},
        // The middle one lies wholly inside the first: skipped; the third runs.
        {"one passing while another runs",
         hms(12, 0, 0),
         false,
         {{"long", hms(12, 5, 0), hms(12, 20, 0)},
          {"inside", hms(12, 10, 0), hms(12, 15, 0)},
          {"after", hms(12, 25, 0), hms(12, 28, 0)}},
         1800,
         {{300, 300.301, 1201}, {1500, 1500.301, 1681}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        std::vector<ScheduleRow> rows;
        for (const Record& r : c.records) {
            ScheduleRow row = ScheduleRow::daily(r.name, day + (c.tomorrow ? 1 : 0));
            rows.push_back(row.times(r.start, r.end));
        }
        SkipLog log;
        const Run r = run(c.runAt, rows, 0, c.until, c.mainAfter);
        ASSERT_EQ(r.breaks.size(), c.breaks.size()) << log.entries().join('\n').toStdString();
        for (std::size_t i = 0; i < c.breaks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(r.breaks[i].first, c.breaks[i].startFrom - 0.001);
            EXPECT_LT(r.breaks[i].first, c.breaks[i].startBefore);
            EXPECT_WITHIN_AFTER(r.breaks[i].second, c.breaks[i].endAt, 0.301);
        }
        EXPECT_EQ(log.entries().filter("is skipped").size(), c.skipped) << log.entries().join('\n').toStdString();
        EXPECT_EQ(log.entries().filter("did not take its order").size(), c.notTaken)
            << log.entries().join('\n').toStdString();
        // No order is dropped by the main program: none comes after its end.
        EXPECT_EQ(log.entries().filter("is dropped").size(), 0) << log.entries().join('\n').toStdString();
        // Every record is done for its day; no order is left behind.
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        const double runDay = DatePart(day + c.runAt + c.until / kDaySeconds);
        for (const Record& rec : c.records)
            EXPECT_EQ(
                DatePart(db.scalar("SELECT NextRunDate FROM Schedule WHERE Name = ?1", {Value(rec.name)})->toDouble()),
                runDay + 1)
                << rec.name;
        EXPECT_FALSE(QFile::exists(MapPath(BreakOrderPath())));
    }
}

}  // namespace
}  // namespace snv::testing
