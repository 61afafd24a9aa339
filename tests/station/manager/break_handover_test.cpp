// Both programs on one virtual clock in one process: the station manager's
// schedule scan fires a record into the install folder, the main program's
// own playout tick takes the order from djsm.ini, breaks at the start time
// and, for a restart break, ends itself within the break; the station
// manager then starts snv1 once, at the break's end moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/datetime.h"
#include "platform/media_sim.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/timer.h"
#include "player/playout/breaks.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "shared/break_order.h"
#include "shared/station_files.h"
#include "station/manager/break_scheduler.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/main_tick.h"
#include "station/state.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/schedule_rows.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"
#include "tests/support/text_lines.h"

namespace snv::testing {
namespace {

// The main program killed at `at` (seconds after the run), its players
// silent with it, and started again (its jukebox run) at `startAt`; with
// `manager` the station manager goes and comes back with it, else it
// runs on (its window is loaded again at once, its memory kept: both
// live in this one process).
struct Kill {
    double at = -1;
    double startAt = -1;
    bool manager = false;
};

// The station manager alone stopped at `at` (seconds after the run) until
// `until`: held (its thread stopped: its tick does not run, its memory
// stays) or killed (its memory gone; at `until` it is started again, its
// window loading anew). The main program runs on.
struct ManagerOff {
    double at = -1;
    double until = -1;
    bool killed = false;
};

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

    // The main program's start values, normal use, logging on.
    void freshMainState() {
        resetState();
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.Log_Mode = 0;
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
        st.Log_Path = LogFileName(clock.now());
    }

    // Both programs as before a start: no windows, start values, no record, no order.
    void freshPrograms() {
        resetAllForms();
        freshMainState();
        station::resetState();
        nextSong = 0;
        QFile::remove(MapPath(HeldBreakPath()));
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Schedule\""));
        QFile::remove(MapPath(BreakOrderPath()));
        QFile::remove(MapPath(BreakTakePath()));
        Request::instance();
    }

    struct Run {
        double brkStart = -1;        // when the main program's (first) break started
        double brkEnd = -1;          // when it ended (a plain break)
        double ended = -1;           // when the main program ended itself
        std::vector<double> starts;  // when the station manager started snv1
        // Every break of the main program: when it started and ended. A
        // break carried over into the next ends where that one starts.
        std::vector<std::pair<double, double>> breaks;
        std::vector<int> blockSongs;  // the block party's song count at each break's start
        // What the listener hears: the moments a player became audible, and
        // the stretches during which one was.
        std::vector<double> heardStarts;
        std::vector<std::pair<double, double>> heard;

        // Seconds heard within [from, to).
        double heardWithin(double from, double to) const {
            double total = 0;
            for (const auto& [a, b] : heard) total += std::max(0.0, std::min(b, to) - std::max(a, from));
            return total;
        }
        // The moments within [from, to) at which a player became audible.
        std::vector<double> startsWithin(double from, double to) const {
            std::vector<double> within;
            for (double t : heardStarts)
                if (t >= from && t < to) within.push_back(t);
            return within;
        }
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
    // program's jukebox starts `mainAfter` seconds past runAt. Each of
    // `presses` is done once at its moment (seconds past runAt).
    Run run(double runAt, const std::vector<ScheduleRow>& rows, double managerAfter, double until, double mainAfter = 0,
            Kill kill = {}, ManagerOff off = {}, std::vector<std::pair<double, std::function<void()>>> presses = {}) {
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
        // A kill leaves no timer of the main program: the listener's record
        // and the moments of the kill and the start are kept by a pace of its own.
        std::optional<Timer> pace;
        if (kill.at >= 0) {
            pace.emplace([] {});
            pace->setInterval(100);
            pace->setEnabled(true);
        }
        auto seconds = [&] { return (clock.now() - t0) * kDaySeconds; };
        bool inBreak = false;
        std::pair<double, double> held;
        std::set<const SimMediaPlayer*> audible;
        bool killed = false, startedAgain = false, managerOff = false, managerBack = false;
        sched.runUntil(
            [&] {
                for (auto& [at, press] : presses)
                    if (press && seconds() >= at) std::exchange(press, {})();
                if (off.at >= 0 && !managerOff && seconds() >= off.at) {
                    managerOff = true;
                    station::frmStationMgr::instance().Timer1.setEnabled(false);
                    if (off.killed) station::resetState();
                }
                if (managerOff && !managerBack && seconds() >= off.until) {
                    managerBack = true;
                    station::frmStationMgr& manager = station::frmStationMgr::instance();
                    if (off.killed) manager.Form_Load();
                    manager.Timer1.setEnabled(true);
                }
                if (kill.at >= 0 && !killed && seconds() >= kill.at) {
                    killed = true;
                    running.reset();
                    resetAllForms();
                    freshMainState();
                    if (kill.manager) station::resetState();
                    else station::frmStationMgr::instance();
                }
                if (killed && !startedAgain && seconds() >= kill.startAt) {
                    startedAgain = true;
                    running.emplace(QStringLiteral("snv1"));
                    EXPECT_TRUE(running->tryLock());
                    Request::instance();
                    if (kill.manager) station::frmStationMgr::instance();
                    DJMain::instance().mnu_File_Run_Click();
                }
                const Snv1State& st = state();
                const int phase = st.Brk_Phase;
                // A break begins when the phase turns to 2, or when the break
                // held changes within phase 2 (carried over to the next).
                const std::pair<double, double> now{st.Sm_BrkStartAt, st.Sm_BrkEndAt};
                if (phase == kBrkOn && (!inBreak || now != held)) {
                    if (inBreak) out.breaks.back().second = seconds();
                    inBreak = true;
                    held = now;
                    out.breaks.emplace_back(seconds(), -1);
                    out.blockSongs.push_back(st.Blk_Songs);
                }
                // Left in the tick that presses Resume, which may arm the next break at once.
                if (inBreak && phase != kBrkOn) {
                    inBreak = false;
                    out.breaks.back().second = seconds();
                }
                // Audible: playing, not muted, above -20 dB.
                std::set<const SimMediaPlayer*> nowAudible;
                for (SimMediaPlayer* p : SimMediaPlayer::all())
                    if (p->PlayState() == media::kPlaying && !p->Mute() && p->Volume() > -2000) nowAudible.insert(p);
                for (const SimMediaPlayer* p : nowAudible)
                    if (!audible.contains(p)) out.heardStarts.push_back(seconds());
                if (audible.empty() && !nowAudible.empty()) out.heard.emplace_back(seconds(), until);
                if (!audible.empty() && nowAudible.empty()) out.heard.back().second = seconds();
                audible = std::move(nowAudible);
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
        // The station manager starts after the break's start: its first scan
        // (2.7 s) fires it, the main program's next tick takes it and breaks
        // at once; the end is today's.
        {"fired late", TimeSerial(12, 0, 0), TimeSerial(12, 2, 0), TimeSerial(12, 10, 0), 150, 152.7, 600, 700},
        {"ending 23:59:59", TimeSerial(23, 40, 0), TimeSerial(23, 45, 0), TimeSerial(23, 59, 59), 0, 300, 1199, 1300},
        // Fired 1.5 s before the break's end: the main program ends itself at
        // the end, before the break would end; the station manager, finding it
        // still running there, waits for it and starts it once it has gone.
        {"fired in its last seconds", TimeSerial(12, 0, 0), TimeSerial(12, 2, 0), TimeSerial(12, 2, 10), 125.8, 128.5,
         130, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        SkipLog log;
        const Run r = run(c.runAt, c.start, c.end, true, c.managerAfter, c.until);
        EXPECT_WITHIN_AFTER(r.brkStart, c.breakAt, 0.301);
        // The main program ends itself about 3 s into the break, or at its
        // end when that comes first.
        if (r.brkStart + 2.7 < c.endAt) {
            EXPECT_NEAR(r.ended, r.brkStart + 2.7, 0.01);
        } else {
            EXPECT_WITHIN_AFTER(r.ended, c.endAt, 0.301);
        }
        ASSERT_EQ(r.starts.size(), 1u) << log.entries().join('\n').toStdString();
        EXPECT_WITHIN_AFTER(r.starts[0], c.endAt, 0.901);
        EXPECT_GE(r.starts[0], r.ended);
        EXPECT_EQ(station::state().Brk_State, 0);
        EXPECT_EQ(log.entries().filter("did not happen").size(), 0) << log.entries().join('\n').toStdString();
        // The station manager says that it started the new copy, once.
        EXPECT_EQ(log.entries().filter("snv1 is started again at the end of the break \"news\"").size(), 1)
            << log.entries().join('\n').toStdString();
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
// where another ends, or starting inside it, carries over from the other at
// its end. One lying within another is skipped and logged; an order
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
        // Each set where the one before ends: taken at that one's end (its
        // end + 1 s), into which it carries over.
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
        // waiting since 12:00:03 at its start and breaks once its first set
        // has loaded (eleven ticks, 3.3 s), its first song held until the
        // break's end.
        {"snv1 started inside the first break",
         hms(12, 0, 0),
         false,
         {{"news", hms(12, 5, 0), hms(12, 8, 0)}, {"ads", hms(12, 8, 0), hms(12, 11, 0)}},
         800,
         {{360, 363.601, 481}, {481, 481.601, 661}},
         0,
         360},
        // It starts after the first break's end: that order, untaken, is
        // logged by the station manager (on its tick at 12:08:00) and the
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
            // No song starts while a break runs (nor at the start of one
            // the main program was started inside).
            EXPECT_EQ(r.startsWithin(r.breaks[i].first, r.breaks[i].second), std::vector<double>{});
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

namespace snv::testing {
namespace {

// Breaks set back to back as the listener hears them: the next order is
// written as soon as the main program has taken the one before, and taken
// at that break's end, which carries over into the next: from the first
// break's start (once its fade is over, or the song on air has ended with
// FadeOut off) to the last break's end no player is heard and none starts;
// every break starts within 2 s of its time with its own settings, none is
// dropped, and the chain plays again after the last.
TEST_F(BreakHandoverTest, ChainedBreaksPlayNothingBetweenThem) {
    struct Record {
        const char* name;
        int start, end;  // seconds after the run (12:00:00)
    };
    struct Case {
        const char* name;
        std::vector<Record> records;
        bool fade;
        double silentFrom;  // nothing heard from here to the last break's end
    };
    // The first song plays from 3.3 s (once its set has loaded) to 183.3 s;
    // the first break starts at 150 s and fades it (6 s), or lets it end.
    const Case cases[] = {
        {"five 30-s breaks",
         {{"b1", 150, 180}, {"b2", 180, 210}, {"b3", 210, 240}, {"b4", 240, 270}, {"b5", 270, 300}},
         true,
         162},
        {"news, an ID of 10 s and adverts",
         {{"news", 150, 175}, {"more news", 175, 200}, {"id", 200, 210}, {"ads", 210, 240}},
         true,
         162},
        {"70 s after another, FadeOut off", {{"first", 150, 200}, {"seventy", 200, 270}}, false, 184},
        {"70 s after another, FadeOut on", {{"first", 150, 200}, {"seventy", 200, 270}}, true, 162},
    };
    const double runAt = TimeSerial(12, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        std::vector<ScheduleRow> rows;
        int songs = 2;
        for (const Record& r : c.records) {
            ScheduleRow row = ScheduleRow::daily(r.name, day);
            row.times(runAt + r.start / kDaySeconds, runAt + r.end / kDaySeconds)
                .set("FadeOut", c.fade)
                .set("EndOfSelection", !c.fade)
                .set("BlockPtyCnt", songs++);
            rows.push_back(row);
        }
        SkipLog log;
        const double last = c.records.back().end;
        const Run r = run(runAt, rows, 0, last + 60);
        const QString said = log.entries().join('\n');
        ASSERT_EQ(r.breaks.size(), c.records.size()) << said.toStdString();
        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(c.records[i].name);
            EXPECT_GE(r.breaks[i].first, c.records[i].start - 0.001);
            EXPECT_LT(r.breaks[i].first, c.records[i].start + 2.0);
            EXPECT_EQ(r.blockSongs[i], static_cast<int>(i) + 2);
        }
        EXPECT_WITHIN_AFTER(r.breaks.back().second, last + 1, 0.301);
        EXPECT_EQ(r.startsWithin(c.records.front().start, last + 1), std::vector<double>{}) << said.toStdString();
        EXPECT_EQ(r.heardWithin(c.silentFrom, last + 1), 0.0);
        // The chain plays again after the last break.
        EXPECT_GT(r.heardWithin(last + 1, last + 3), 1.5);
        for (const char* loss : {"is dropped", "did not run", "is skipped"})
            EXPECT_EQ(log.entries().filter(loss).size(), 0) << loss << "\n" << said.toStdString();
    }
}

// The main program killed 20 s into a 90-s break and started again 5 s
// later (alone, or with the station manager): it holds the rest of that
// break, so nothing plays before its end, says so, and the next break set
// where it ends follows as it would have.
TEST_F(BreakHandoverTest, AMainProgramStartedAgainInsideABreakPlaysNothingBeforeItsEnd) {
    const double runAt = TimeSerial(12, 0, 0);
    for (const bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "both programs" : "snv1 alone");
        freshPrograms();
        const double day = DatePart(clock.now());
        ScheduleRow news = ScheduleRow::daily("news", day), ads = ScheduleRow::daily("ads", day);
        news.times(runAt + 150 / kDaySeconds, runAt + 240 / kDaySeconds).set("FadeOut", true);
        ads.times(runAt + 240 / kDaySeconds, runAt + 270 / kDaySeconds).set("FadeOut", true);
        SkipLog log;
        const Run r = run(runAt, {news, ads}, 0, 330, 0, {.at = 170, .startAt = 175, .manager = manager});
        const QString said = log.entries().join('\n');
        EXPECT_EQ(r.startsWithin(150, 271), std::vector<double>{}) << said.toStdString();
        EXPECT_EQ(r.heardWithin(162, 271), 0.0);
        EXPECT_GT(r.heardWithin(271, 273), 1.5);
        // The news (ended by the kill, held again once the first set has
        // loaded), then the adverts at their time.
        ASSERT_EQ(r.breaks.size(), 3u) << said.toStdString();
        EXPECT_WITHIN_AFTER(r.breaks[0].second, 170, 0.301);
        EXPECT_LT(r.breaks[1].first, 180);
        EXPECT_GE(r.breaks[2].first, 240);
        EXPECT_LT(r.breaks[2].first, 242);
        EXPECT_EQ(log.entries().filter("was held when the program ended").size(), 1) << said.toStdString();
        for (const char* loss : {"is dropped", "did not run", "is skipped"})
            EXPECT_EQ(log.entries().filter(loss).size(), 0) << loss << "\n" << said.toStdString();
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// The station manager stopped just after it ordered a short break (its
// first scan, 2.7 s after its start, 2.3 s before the break): the main
// program takes that order on its next tick and runs the break while the
// station manager is away. Held across the break, the station manager
// finds the order gone only after the break's end: snv1's record of the
// take tells it the break was held, so nothing is said to have not run, and
// the next break is ordered at once and starts at its time. Killed and
// started again at the break's end, it orders the next break at its first
// scan, which the main program takes on its next tick: on time when that
// break starts later, else at once, the log saying how late.
TEST_F(BreakHandoverTest, AStationManagerAwayAcrossAShortBreakDelaysNoBreakAfterItNorCallsItNotRun) {
    struct Case {
        const char* name;
        int firstEnd;                 // the first break runs from 150 s to this (seconds after the run)
        int nextStart, nextEnd;       // the break after it
        ManagerOff off;               // the station manager away
        double nextFrom, nextBefore;  // the next break starts within these
        bool late;                    // and the log says it started late
    };
    const Case cases[] = {
        {"held 7 s across a 3-s break", 153, 163, 193, {147.8, 155, false}, 163, 163.301, false},
        {"killed before a 10-s ID, back at its end, adverts 10 s after",
         160,
         170,
         230,
         {147.8, 160, true},
         170,
         170.301,
         false},
        // Its first scan comes 2.7 s after its start again.
        {"killed before a 10-s ID, back at its end, adverts right after",
         160,
         160,
         220,
         {147.8, 160, true},
         162.7,
         163.301,
         true},
    };
    const double runAt = TimeSerial(12, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        ScheduleRow first = ScheduleRow::daily("id", day), next = ScheduleRow::daily("ads", day);
        first.times(runAt + 150 / kDaySeconds, runAt + c.firstEnd / kDaySeconds).set("FadeOut", true);
        next.times(runAt + c.nextStart / kDaySeconds, runAt + c.nextEnd / kDaySeconds).set("FadeOut", true);
        SkipLog log;
        const Run r = run(runAt, {first, next}, 145, c.nextEnd + 30, 0, {}, c.off);
        const QString said = log.entries().join('\n');
        ASSERT_EQ(r.breaks.size(), 2u) << said.toStdString();
        EXPECT_WITHIN_AFTER(r.breaks[0].first, 150, 0.301);
        EXPECT_WITHIN_AFTER(r.breaks[0].second, c.firstEnd + 1, 0.301);
        EXPECT_GE(r.breaks[1].first, c.nextFrom - 0.001);
        EXPECT_LT(r.breaks[1].first, c.nextBefore);
        EXPECT_WITHIN_AFTER(r.breaks[1].second, c.nextEnd + 1, 0.301);
        EXPECT_EQ(log.entries().filter("late: its order came at").size(), c.late ? 1 : 0) << said.toStdString();
        for (const char* loss : {"is dropped", "did not run", "is skipped"})
            EXPECT_EQ(log.entries().filter(loss).size(), 0) << loss << "\n" << said.toStdString();
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// The station manager's judgement of a take, from the record the main
// program's own order intake wrote: an order it held ran, however late the
// station manager saw it gone; one it dropped (taken after the break's end)
// did not, and the moment named is the main program's. Without a record of
// this order (an older main program, or the record of another order) the
// moment the station manager first saw it gone decides, as before.
TEST_F(BreakHandoverTest, TheStationManagerJudgesATakeBySnv1sRecordOfIt) {
    const double day = DatePart(clock.now());
    const auto hms = [day](int h, int m, int s) { return day + TimeSerial(h, m, s); };
    enum Taker { Snv1, OlderSnv1, OlderSnv1AfterAnotherTake };
    const struct {
        const char* name;
        Taker taker;
        double takenAt, seenGoneAt;  // the break runs from 20:00 to 20:30
        double missedAt;             // the moment the log names, 0: not missed
    } cases[] = {
        {"held, seen gone after the end", Snv1, hms(19, 55, 0), hms(20, 31, 0), 0},
        {"held inside the break, seen gone after the end", Snv1, hms(20, 29, 59), hms(20, 30, 30), 0},
        {"dropped after the end, seen gone later", Snv1, hms(20, 30, 10), hms(20, 32, 0), hms(20, 30, 10)},
        {"no record, seen gone after the end", OlderSnv1, hms(19, 55, 0), hms(20, 31, 0), hms(20, 31, 0)},
        {"no record, seen gone before the end", OlderSnv1, hms(19, 55, 0), hms(20, 29, 0), 0},
        {"a record of another order", OlderSnv1AfterAnotherTake, hms(19, 55, 0), hms(20, 31, 0), hms(20, 31, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const QString orderFile = MapPath(BreakOrderPath());
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        ScheduleRow news = ScheduleRow::daily("news", day);
        ASSERT_TRUE(news.times(TimeSerial(20, 0, 0), TimeSerial(20, 30, 0)).insertInto(db));
        Recordset rs;
        ASSERT_TRUE(rs.open(db, "Schedule"));
        station::SnvstState& st = station::state();
        clock.set(hms(19, 50, 0));
        station::ScheduleScan(rs, st, clock.now(), orderFile, {});
        ASSERT_TRUE(QFile::exists(orderFile));

        clock.set(c.takenAt);
        if (c.taker == Snv1) {
            SM_Check();
        } else {
            if (c.taker == OlderSnv1AfterAnotherTake) {
                const BreakOrder other = *ParseBreakOrder(FileBytes(orderFile));
                BreakOrder earlier = other;
                earlier.Sm_BrkStart = TimeSerial(19, 0, 0);
                ASSERT_TRUE(WriteBreakTake(BreakTake{earlier, false, hms(19, 52, 0)}));
            }
            ASSERT_TRUE(RemoveBreakOrder());
        }
        ASSERT_FALSE(QFile::exists(orderFile));

        SkipLog log;
        clock.set(c.seenGoneAt);
        EXPECT_TRUE(station::breakOrderMoved(st, clock.now(), orderFile));
        station::ScheduleScan(rs, st, clock.now(), orderFile, {});
        const QStringList missed = log.entries().filter("\"news\" did not run");
        if (c.missedAt > 0) {
            ASSERT_EQ(missed.size(), 1) << log.entries().join('\n').toStdString();
            EXPECT_TRUE(
                missed[0].contains("snv1 took its order at " + CDateText(c.missedAt) + ", after the break's end"))
                << missed[0].toStdString();
        } else {
            EXPECT_TRUE(missed.isEmpty()) << missed.join('\n').toStdString();
        }
        EXPECT_EQ(st.Sch_Missed.size(), c.missedAt > 0 ? 1u : 0u);
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// A restart break snv1 ran with its restart let go, as its record says
// (Ran), or as an older snv1 recorded it (a drop after the take, dated
// inside the break): the station manager says once that the break ran, its
// restart let go, lets go of the restart it armed (snv1 runs on: no second
// copy is started, nothing waits for one) and marks nothing missed,
// whichever of its looks finds the record first. An older snv1's drop dated
// at the break's end or later is still a break let go unplayed.
TEST_F(BreakHandoverTest, TheStationManagerSaysARestartBreakWhoseRestartSnv1LetGoRan) {
    const double day = DatePart(clock.now());
    const auto hms = [day](int h, int m, int s) { return day + TimeSerial(h, m, s); };
    const struct {
        const char* name;
        bool older;          // an older snv1's record: Dropped for the restart let go
        double letGoAt;      // the break runs from 20:00 to 20:30
        bool seenHeld;       // the station manager saw the take before the let-go
        bool endCheckFirst;  // its end check looks at 20:30:00, before its scan
        bool ran;            // else the break is said not to have run
    } cases[] = {
        {"Ran, the take seen before", false, hms(20, 0, 3), true, false, true},
        {"Ran, found with the take", false, hms(20, 0, 3), false, false, true},
        {"Ran at the break's end, found by the end check", false, hms(20, 30, 0), true, true, true},
        {"an older snv1's drop inside the break", true, hms(20, 0, 3), true, false, true},
        {"an older snv1's drop after the break's end", true, hms(20, 30, 5), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const QString orderFile = MapPath(BreakOrderPath());
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        ScheduleRow news = ScheduleRow::daily("news", day);
        ASSERT_TRUE(news.times(TimeSerial(20, 0, 0), TimeSerial(20, 30, 0)).set("ProgramRestart", true).insertInto(db));
        Recordset rs;
        ASSERT_TRUE(rs.open(db, "Schedule"));
        station::SnvstState& st = station::state();
        TestLauncher launcher;
        InstanceLock running(QStringLiteral("snv1"));  // snv1 runs throughout
        ASSERT_TRUE(running.tryLock());
        const auto look = [&](double now) {
            clock.set(now);
            station::breakOrderMoved(st, now, orderFile);
            station::ScheduleScan(rs, st, now, orderFile, {});
            if (st.Brk_State == st.kBrkPending && station::breakEndDue(st, now))
                station::runBreakEndActions(st, now, orderFile);
        };
        SkipLog log;
        look(hms(19, 50, 0));
        ASSERT_EQ(st.Pgm_Rst, 1);
        const std::optional<BreakOrder> order = ParseBreakOrder(FileBytes(orderFile));
        ASSERT_TRUE(order);
        // snv1 takes the order: its record first, then the file goes.
        ASSERT_TRUE(WriteBreakTake(BreakTake{*order, false, hms(19, 55, 0)}));
        ASSERT_TRUE(RemoveBreakOrder());
        if (c.seenHeld) look(hms(19, 56, 0));
        ASSERT_TRUE(WriteBreakTake(BreakTake{*order, c.older, c.letGoAt, !c.older}));
        if (c.endCheckFirst) {
            clock.set(hms(20, 30, 0));
            station::runBreakEndActions(st, clock.now(), orderFile);
        }
        look(std::max(c.letGoAt, hms(20, 0, 4)) + 1 / kDaySeconds);
        look(hms(20, 31, 0));
        look(hms(20, 33, 0));
        const QString said = log.entries().join('\n');

        EXPECT_TRUE(launcher.starts.empty()) << "a second copy was started";
        EXPECT_NE(st.Brk_State, st.kBrkPending) << "the restart still waits";
        EXPECT_EQ(log.entries().filter("waits for it to end itself").size(), 0) << said.toStdString();
        const QStringList ran = log.entries().filter("the break schedule \"news\" ran (to ");
        const QStringList missed = log.entries().filter("\"news\" did not run");
        if (c.ran) {
            ASSERT_EQ(ran.size(), 1) << said.toStdString();
            EXPECT_EQ(
                ran[0].mid(ran[0].indexOf(": ") + 2).toStdString(),
                ("the break schedule \"news\" ran (to " + CDateText(hms(20, 30, 0)) +
                 "), its restart let go by snv1 at " + CDateText(c.letGoAt) + ": snv1 runs on and is not started again")
                    .toStdString());
            EXPECT_TRUE(missed.isEmpty()) << said.toStdString();
            EXPECT_EQ(log.entries().filter("did not happen").size(), 0) << said.toStdString();
            EXPECT_TRUE(st.Sch_Missed.empty());
        } else {
            EXPECT_TRUE(ran.isEmpty()) << said.toStdString();
            ASSERT_EQ(missed.size(), 1) << said.toStdString();
            EXPECT_TRUE(missed[0].contains("snv1 let it go unplayed at " + CDateText(c.letGoAt)))
                << missed[0].toStdString();
            EXPECT_EQ(st.Sch_Missed.size(), 1u);
        }
    }
}

// A break the main program took and held but let go before it started (its
// end came while the operator's File > Pause held the tick, or while the
// program was not running): recorded as dropped in djtaken.ini, so the station
// manager says it did not run, its record is no longer cued and the editor
// says "did not run"; the next break, taken then, runs at its time.
TEST_F(BreakHandoverTest, ABreakHeldAndLetGoBeforeItsStartIsSaidNotToHaveRun) {
    const double runAt = TimeSerial(12, 0, 0);
    // The first song plays from 3.3 s to 183.3 s; the news from 300 s to 360 s.
    const struct {
        const char* name;
        Kill kill;
        bool pause;  // the operator's File > Pause at 100 s and again (play on) at 400 s
    } cases[] = {
        {"the operator's File > Pause across it", {}, true},
        {"snv1 not running across it", {.at = 200, .startAt = 400, .manager = false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        ScheduleRow news = ScheduleRow::daily("news", day), ads = ScheduleRow::daily("ads", day);
        news.times(runAt + 300 / kDaySeconds, runAt + 360 / kDaySeconds);
        ads.times(runAt + 600 / kDaySeconds, runAt + 660 / kDaySeconds);
        std::vector<std::pair<double, std::function<void()>>> presses;
        ScriptedDialogs boxes;
        if (c.pause) {
            boxes.answerMsgBox(vbOK, "I Hate It When The Music Stops WARNING");
            presses.emplace_back(100, [] { DJMain::instance().mnu_File_Pause_Click(); });
            presses.emplace_back(400, [] { DJMain::instance().mnu_File_Pause_Click(); });
        }
        SkipLog log;
        const Run r = run(runAt, {news, ads}, 0, 700, 0, c.kill, {}, presses);
        boxes.verifyDone();
        const QString said = log.entries().join('\n');

        // Only the adverts ran, at their time.
        EXPECT_EQ(r.breaks.size(), 1u) << said.toStdString();
        if (!r.breaks.empty()) EXPECT_WITHIN_AFTER(r.breaks.back().first, 600, 0.301);
        // snv1's record: the news taken, then dropped at 400 s.
        bool dropped = false;
        for (const BreakTake& t : ReadBreakTakes())
            if (t.dropped && t.order.Sm_BrkStart == TimePart(runAt + 300 / kDaySeconds)) {
                dropped = true;
                EXPECT_GE((t.at - (day + runAt)) * kDaySeconds, 399.0);
            }
        EXPECT_TRUE(dropped) << FileBytes(MapPath(BreakTakePath())).toStdString();
        // The station manager says so, once, and the editor shows it.
        const QStringList missed = log.entries().filter("\"news\" did not run");
        EXPECT_EQ(missed.size(), 1) << said.toStdString();
        for (const QString& line : missed)
            EXPECT_TRUE(line.contains("snv1 let it go unplayed at ")) << line.toStdString();
        EXPECT_EQ(log.entries().filter("did not run:").size(), 1) << said.toStdString();
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        const double newsId = db.scalar("SELECT ID FROM Schedule WHERE Name = 'news'")->toDouble();
        EXPECT_FALSE(db.scalar("SELECT RunningNow FROM Schedule WHERE Name = 'news'")->toBool());
        const auto missedOf = station::state().Sch_Missed.find(newsId);
        EXPECT_EQ(
            station::scheduleStatus(false, {}, missedOf == station::state().Sch_Missed.end() ? "" : missedOf->second),
            "did not run: let go unplayed");
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// A break set with an end date already past gives the same order every day.
// Held on the first day and run, let go on the second: said once not to have
// run, for the second day's break, with the reason of that day, however the
// second day's order went. Yesterday's take, watched for a drop, is not
// matched to today's record of the same order.
TEST_F(BreakHandoverTest, ABreakRepeatingItsOrderLetGoOnTheSecondDayIsSaidNotToHaveRunOnceForThatDay) {
    const double day1 = DatePart(clock.now()), day2 = DateAddDays(day1, 1);
    const auto at = [](double day, int h, int m, int s) { return day + TimeSerial(h, m, s); };
    // The second day's events in snv1's record (djtaken.ini), each with the
    // moment the station manager scans; `held` scans between take and drop.
    const struct {
        const char* name;
        double takenAt;  // 0: not taken in time
        bool seenHeld;   // the station manager saw the take before the drop
        double droppedAt;
        QString why, missed;
    } cases[] = {
        {"taken after its end", 0, false, at(day2, 20, 30, 10),
         "snv1 took its order at " + CDateText(at(day2, 20, 30, 10)) + ", after the break's end",
         "order taken after its end"},
        {"held and let go, seen only after", at(day2, 19, 55, 0), false, at(day2, 20, 30, 5),
         "snv1 let it go unplayed at " + CDateText(at(day2, 20, 30, 5)), "let go unplayed"},
        {"held, seen held, then let go", at(day2, 19, 55, 0), true, at(day2, 20, 30, 5),
         "snv1 let it go unplayed at " + CDateText(at(day2, 20, 30, 5)), "let go unplayed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const QString orderFile = MapPath(BreakOrderPath());
        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        ScheduleRow news = ScheduleRow::daily("news", day1);
        news.times(TimeSerial(20, 0, 0), TimeSerial(20, 30, 0))
            .set("UseEndDate", Value(true))
            .set("End Date", Value::date(DateAddDays(day1, -3)));
        ASSERT_TRUE(news.insertInto(db));
        const double newsId = db.scalar("SELECT ID FROM Schedule WHERE Name = 'news'")->toDouble();
        Recordset rs;
        ASSERT_TRUE(rs.open(db, "Schedule"));
        station::SnvstState& st = station::state();
        const auto scanAt = [&](double now) {
            clock.set(now);
            station::breakOrderMoved(st, now, orderFile);
            station::ScheduleScan(rs, st, now, orderFile, {});
        };
        // snv1 takes (or drops) the order waiting: its record first, then the file goes.
        const auto snv1Takes = [&](bool dropped, double now) {
            const std::optional<BreakOrder> order = ParseBreakOrder(FileBytes(orderFile));
            ASSERT_TRUE(order);
            ASSERT_TRUE(WriteBreakTake(BreakTake{*order, dropped, now}));
            ASSERT_TRUE(RemoveBreakOrder());
        };

        // The first day: ordered, taken and held, run.
        SkipLog log;
        scanAt(at(day1, 19, 50, 0));
        const BreakOrder first = *ParseBreakOrder(FileBytes(orderFile));
        snv1Takes(false, at(day1, 19, 55, 0));
        scanAt(at(day1, 19, 56, 0));
        scanAt(at(day1, 20, 31, 0));

        // The second day: the same order.
        scanAt(at(day2, 19, 50, 0));
        ASSERT_TRUE(QFile::exists(orderFile));
        ASSERT_TRUE(SameBreakOrder(*ParseBreakOrder(FileBytes(orderFile)), first));
        if (c.takenAt > 0) {
            snv1Takes(false, c.takenAt);
            if (c.seenHeld) scanAt(c.takenAt + 1 / kDaySeconds);
            ASSERT_TRUE(WriteBreakTake(BreakTake{first, true, c.droppedAt}));
        } else {
            snv1Takes(true, c.droppedAt);
        }
        scanAt(at(day2, 20, 31, 0));
        scanAt(at(day2, 20, 32, 0));

        const QStringList missed = log.entries().filter("\"news\" did not run");
        EXPECT_EQ(missed.size(), 1) << log.entries().join('\n').toStdString();
        for (const QString& line : missed)
            EXPECT_TRUE(line.endsWith(c.why + " (" + CDateText(at(day2, 20, 30, 0)) + ")")) << line.toStdString();
        const auto missedOf = st.Sch_Missed.find(newsId);
        EXPECT_EQ((missedOf == st.Sch_Missed.end() ? QString() : missedOf->second).toStdString(),
                  c.missed.toStdString());
    }
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// The operator's hold set 15 s before a restart (or reboot) break, a live
// link held, by the request page's Break or the on-air window's Pause At
// End: snv1 lets the restart go at the break's tenth tick and records the
// break as run with its restart let go; the station manager, told by that
// record, says so once, starts no second copy, reboots nothing and waits for
// nothing: the news 30 s after the restart break's end runs at its time.
// Neither program says the break did not run, and the editor marks nothing.
// Nothing plays from the end of the restart break's fade until the
// operator's Resume, from the window that set the hold.
TEST_F(BreakHandoverTest, TheOperatorsHoldBeforeARestartBreakKeepsTheHoldAndStartsNoSecondCopy) {
    const double runAt = TimeSerial(12, 0, 0);
    const struct {
        const char* name;
        bool boot;
        bool onAir;  // the on-air window's Pause At End and Resume, else the request page's Break and Resume
    } cases[] = {
        {"restart, the request page's Break", false, false},
        {"reboot, the request page's Break", true, false},
        {"restart, the on-air window's Pause At End", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        ScheduleRow restart = ScheduleRow::daily("restart", day), news = ScheduleRow::daily("news", day);
        restart.times(runAt + 100 / kDaySeconds, runAt + 120 / kDaySeconds)
            .set("FadeOut", true)
            .set(c.boot ? "SystemBoot" : "ProgramRestart", true);
        news.times(runAt + 150 / kDaySeconds, runAt + 180 / kDaySeconds).set("FadeOut", true);
        // The restart (or reboot) still pending for the station manager.
        const auto restartPending = [] {
            const station::SnvstState& st = station::state();
            return st.Brk_State == st.kBrkPending && (st.Pgm_Rst == 1 || st.Sys_Boot == 1);
        };
        const auto hold = [onAir = c.onAir] {
            if (onAir) FrmOnAir::instance().Command1_Click();  // Pause At End
            else Request::instance().Command7_Click();         // Break
        };
        const auto resume = [onAir = c.onAir] {
            if (onAir) FrmOnAir::instance().Command2_Click();
            else Request::instance().Command7_Click();
        };
        std::optional<bool> pendingAt110;
        std::vector<std::pair<double, std::function<void()>>> presses;
        presses.emplace_back(85, hold);
        presses.emplace_back(110, [&] { pendingAt110 = restartPending(); });
        presses.emplace_back(200, resume);
        TestReboot reboot;
        SkipLog log;
        const Run r = run(runAt, {restart, news}, 0, 240, 0, {}, {}, presses);
        const QString said = log.entries().join('\n');

        EXPECT_LT(r.ended, 0) << "snv1 ended itself under the hold\n" << said.toStdString();
        EXPECT_TRUE(r.starts.empty()) << "a second copy was started";
        EXPECT_EQ(reboot.calls, 0);
        EXPECT_EQ(pendingAt110, false) << "the station manager still waits for the restart";
        EXPECT_EQ(r.heardWithin(112, 200), 0.0) << "music over the hold";
        EXPECT_GT(r.heardWithin(200, 202), 1.5) << "the operator's Resume plays";
        ASSERT_EQ(r.breaks.size(), 2u) << said.toStdString();
        EXPECT_WITHIN_AFTER(r.breaks[1].first, 150, 0.301);
        const char* what = c.boot ? "reboot" : "restart";
        // Each program says once that the break ran with its restart let go.
        EXPECT_EQ(
            log.entries().filter(QStringLiteral("ran, its %1 let go: the operator's hold stood").arg(what)).size(), 1)
            << said.toStdString();
        const QStringList ran = log.entries().filter(QStringLiteral("the break schedule \"restart\" ran (to "));
        ASSERT_EQ(ran.size(), 1) << said.toStdString();
        EXPECT_TRUE(ran[0].contains(QStringLiteral("its %1 let go by snv1 at ").arg(what))) << ran[0].toStdString();
        EXPECT_TRUE(
            ran[0].endsWith(c.boot ? ": the computer is not rebooted" : ": snv1 runs on and is not started again"))
            << ran[0].toStdString();
        EXPECT_EQ(log.entries().filter("did not run").size(), 0) << said.toStdString();
        EXPECT_EQ(log.entries().filter("did not happen").size(), 0) << said.toStdString();
        EXPECT_TRUE(station::state().Sch_Missed.empty()) << "the editor marks the break missed";
    }
}

// A restart break that snv1 cannot run: its playout held across it (the
// operator's File > Pause, or its process stopped, after it took the order
// or before it came). At the break's end the station manager knows that the
// restart cannot come (its order untaken, or held and never started), says
// so with why, and orders the next break at once: the news 30 s after it
// runs at its time once snv1 goes on. The waiting line names the restart
// break all along; no copy is started and snv1 does not end.
TEST_F(BreakHandoverTest, ARestartThatCannotComeIsNotWaitedFor) {
    const double runAt = TimeSerial(12, 0, 0);
    const struct {
        const char* name;
        bool pause;           // File > Pause, else the tick stopped (as a stopped process)
        double heldFrom;      // seconds after the run, to 125 s
        double managerAfter;  // the station manager's start
        const char* why;
    } cases[] = {
        {"File > Pause across it", true, 80, 0, "snv1 had not started its break by its end (its playout was held)"},
        {"its process stopped across it", false, 80, 0,
         "snv1 had not started its break by its end (its playout was held)"},
        {"its process stopped before the order came", false, 21, 20, "snv1 had not taken its order by the break's end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshPrograms();
        const double day = DatePart(clock.now());
        ScheduleRow restart = ScheduleRow::daily("restart", day), news = ScheduleRow::daily("news", day);
        restart.times(runAt + 100 / kDaySeconds, runAt + 120 / kDaySeconds).set("ProgramRestart", true);
        news.times(runAt + 150 / kDaySeconds, runAt + 180 / kDaySeconds).set("FadeOut", true);
        ScriptedDialogs boxes;
        std::vector<std::pair<double, std::function<void()>>> presses;
        if (c.pause) {
            boxes.answerMsgBox(vbOK, "I Hate It When The Music Stops WARNING");
            presses.emplace_back(c.heldFrom, [] { DJMain::instance().mnu_File_Pause_Click(); });
            presses.emplace_back(125, [] { DJMain::instance().mnu_File_Pause_Click(); });
        } else {
            presses.emplace_back(c.heldFrom, [] { frmViewer::instance().TimerViewer.setEnabled(false); });
            presses.emplace_back(125, [] { frmViewer::instance().TimerViewer.setEnabled(true); });
        }
        std::optional<bool> pendingAfterEnd;
        presses.emplace_back(121.5, [&] {
            const station::SnvstState& st = station::state();
            pendingAfterEnd = st.Brk_State == st.kBrkPending && st.Pgm_Rst == 1;
        });
        SkipLog log;
        const Run r = run(runAt, {restart, news}, c.managerAfter, 240, 0, {}, {}, presses);
        boxes.verifyDone();
        const QString said = log.entries().join('\n');

        EXPECT_EQ(pendingAfterEnd, false) << "the station manager still waits for the restart";
        EXPECT_LT(r.ended, 0);
        EXPECT_TRUE(r.starts.empty());
        ASSERT_EQ(r.breaks.size(), 1u) << said.toStdString();
        EXPECT_WITHIN_AFTER(r.breaks[0].first, 150, 0.301);
        const QStringList letGo = log.entries().filter("at the end of the break \"restart\" did not happen");
        ASSERT_EQ(letGo.size(), 1) << said.toStdString();
        EXPECT_TRUE(letGo[0].contains(QStringLiteral("did not happen: ") + c.why)) << letGo[0].toStdString();
        // While snv1 held the order, the news waited for the restart, named.
        if (c.heldFrom > 21) {
            EXPECT_GE(log.entries().filter("waits for the restart of snv1 at the end of the break \"restart\"").size(),
                      1)
                << said.toStdString();
        }
        EXPECT_EQ(log.entries().filter("the break \"\"").size(), 0) << said.toStdString();
        EXPECT_EQ(log.entries().filter("is skipped").size(), 0) << said.toStdString();
    }
}

}  // namespace
}  // namespace snv::testing
