// Schedule evaluation benchmark: one Check_Sched on music databases of
// 1,000, 10,000 and 100,000 songs (two category texts each out of the eight
// built-in categories, a chart, request counts on a third of the songs),
// through the same data controls the program uses:
//  - Steady: no rollover due, the same active categories as the call before;
//  - Switch: the active categories change between calls (Rock alone, then
//    every other category), so most Schedule Select flags change. The flags
//    are written in slices after the call (the schedule window's timer);
//    the counters give the longest stretches the main thread is held (the
//    call, one turn of the timer) and the longest time until every flag is
//    written;
//  - Rollover: the request chart and the weekly shift are due.
//
// The generated databases are kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; each benchmark works on a fresh copy.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <random>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "platform/sqlitestmt.h"
#include "player/library/schema.h"
#include "player/requests/queue_times.h"
#include "player/schedule/mark_pass.h"
#include "player/schedule/schedule_data.h"
#include "player/schedule/schedule_eval.h"
#include "player/selection/selection_data.h"
#include "player/settings/setup_schema.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

const double kStart = DateSerial(2024, 6, 12) + TimeSerial(10, 0, 0);

bool build(const QString& path, int songs) {
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(static_cast<unsigned>(songs));
    const QStringList categories = builtInCategories();
    Transaction tx(db);
    detail::Stmt st(db.handle(),
                    QStringLiteral("INSERT INTO Recordings1 (Title, Artist, Category, Type, \"Long title\", T40, "
                                   "RTW, \"Request Week1\", \"Request Week2\", \"Request This Month\", "
                                   "\"Request AllTime\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    for (int i = 0; i < songs; ++i) {
        const QString title = QStringLiteral("Song %1").arg(i);
        const QString artist = QStringLiteral("Artist %1").arg(rnd() % static_cast<unsigned>(std::max(10, songs / 5)));
        const bool requested = rnd() % 3 == 0;
        auto count = [&] { return Value(static_cast<long long>(requested ? rnd() % 6 : 0)); };
        const QList<Value> v{Value(title),
                             Value(artist),
                             Value(categories[static_cast<int>(rnd() % categories.size())]),
                             Value(categories[static_cast<int>(rnd() % categories.size())]),
                             Value(QStringLiteral("c:\\music\\%1.mp3").arg(title)),
                             Value(static_cast<long long>(i < 40 ? i + 1 : 0)),
                             count(),
                             count(),
                             count(),
                             count(),
                             count()};
        for (int p = 0; p < v.size(); ++p) bindValue(st.get(), p + 1, v[p]);
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        sqlite3_reset(st.get());
    }
    return db.executeNative(QStringLiteral("DELETE FROM Schedule")) && tx.commit();
}

// Fresh copies of the cached library of that size and of a settings database.
bool workCopy(int songs, QString* music, QString* settings) {
    const QString cached = benchDir() + QStringLiteral("/schedule_v2_%1.mdb").arg(songs);
    if (!QFile::exists(cached) && !build(cached, songs)) {
        QFile::remove(cached);
        return false;
    }
    *music = benchDir() + QStringLiteral("/schedule_work.mdb");
    *settings = benchDir() + QStringLiteral("/schedule_setup.mdb");
    for (const QString& f : {*music, *settings})
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(f + QLatin1String(suffix));
    if (!QFile::copy(cached, *music) || !CreateSetupDatabase(*settings)) return false;
    // The song table's indexes as the program's start-up makes them (a
    // library cached by an earlier version gets the current set).
    Database db = Database::open(*music, nullptr, Database::Sharing::Separate);
    return db.isOpen() && EnsureSongIndexes(db);
}

enum Mode { kSteady, kSwitch, kRollover };

// The run's fixed date and time, with the wall's monotonic scale: the
// marking pass measures its call's budget on the program's clock, so its
// slices are timed as in the program.
class BenchClock : public VirtualClock {
public:
    using VirtualClock::VirtualClock;
    long long monotonicMs() const override { return wall_.monotonicMs(); }

private:
    SystemClock wall_;
};

void BM_CheckSched(benchmark::State& state, Mode mode) {
    const int songs = static_cast<int>(state.range(0));
    BenchClock clock(kStart);
    setClock(&clock);
    QString music, settingsPath;
    if (!workCopy(songs, &music, &settingsPath)) {
        setClock(nullptr);
        state.SkipWithError("cannot make the library");
        return;
    }
    {
        Snv1State st;
        DataControl dataSched, mainDB, dsearch, data2, dataTcheck;
        for (auto [control, file, source] :
             {std::tuple{&dataSched, music, "Schedule"}, std::tuple{&mainDB, music, "Recordings1"},
              std::tuple{&dsearch, music, "DSearch"}, std::tuple{&data2, settingsPath, "Setup"},
              std::tuple{&dataTcheck, music, "SRequest"}}) {
            control->setDatabaseName(file);
            control->setRecordSource(QString::fromLatin1(source));
        }
        schedule::DataControlScheduleTable schedules([&]() -> DataControl& { return dataSched; });
        schedule::DataControlSettingsRow settings([&]() -> DataControl& { return data2; });
        // What the schedule window keeps between evaluations.
        schedule::SelectableMarks marks;
        schedule::DataControlSongTable songTable([&]() -> DataControl& { return mainDB; }, &marks);
        selection::DataControlWeights weights(dsearch);
        schedule::MemoryScheduleDisplay display;
        schedule::ScheduleServices services{&schedules, &settings, &songTable, &weights, &display, [&] {
                                                // The request page's queue times over "SRequest".
                                                st.Q_Len = QueuedLength(st.Sl_Table, st.Ply_Now);
                                                st.Q_Ahead = st.Q_Len;
                                                dataTcheck.Refresh();
                                                std::vector<OpenRequest> open;
                                                Recordset& rs = dataTcheck.Recordset();
                                                for (; !rs.Eof(); rs.MoveNext())
                                                    open.push_back({rs.value(8), rs.value(58)});
                                                AddRequestedLength(open, &st.Q_Ahead);
                                            }};
        Database db = Database::open(music);
        Database setup = Database::open(settingsPath);
        // Rock alone, or every other category.
        const QStringList categories = builtInCategories();
        for (const QString& c : categories)
            db.executeNative(QStringLiteral("INSERT INTO Schedule (Name, Power, Type1) VALUES (?1, ?2, ?1)"),
                             {Value(c), Value(c == QLatin1String("Rock"))});
        auto switchCategories = [&] {
            db.executeNative(QStringLiteral("UPDATE Schedule SET Power = NOT Power"));
            // A random pick ends the weight cycle's turn: every category may play again.
            st.Wt_Reset = true;
        };
        schedule::ScheduleEvaluation evaluation(st, services);
        auto timerTurns = [&] {
            double longest = 0;
            while (marks.underWay()) {
                const auto begin = std::chrono::steady_clock::now();
                marks.resume();
                longest = std::max(
                    longest,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
            }
            return longest;
        };
        evaluation.Check_Sched();  // opens everything; the first marks
        timerTurns();
        std::mt19937 rnd(7);
        long long active = 0;
        double longestCall = 0, longestTurn = 0, longestDone = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (mode == kSwitch) switchCategories();
            if (mode == kRollover) {
                setup.executeNative(QStringLiteral("UPDATE Setup SET \"Current Day\" = ?1, \"Current Week\" = ?2"),
                                    {Value::date(DatePart(clock.now()) - 1), Value::date(DatePart(clock.now()) - 8)});
                // New requests this week, so the shift has rows to move.
                db.executeNative(
                    QStringLiteral("UPDATE Recordings1 SET RTW = ?1 WHERE RecID % 3 = ?2"),
                    {Value(static_cast<long long>(1 + rnd() % 4)), Value(static_cast<long long>(rnd() % 3))});
            }
            state.ResumeTiming();
            const auto begin = std::chrono::steady_clock::now();
            evaluation.Check_Sched();
            const double call =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            active += st.Cat_Cnt;
            if (marks.underWay()) {
                state.PauseTiming();
                longestTurn = std::max(longestTurn, timerTurns());
                longestDone = std::max(
                    longestDone,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
                state.ResumeTiming();
            } else {
                longestDone = std::max(longestDone, call);
            }
            longestCall = std::max(longestCall, call);
        }
        state.counters["longest_call_ms"] = longestCall;
        state.counters["longest_timer_turn_ms"] = longestTurn;
        state.counters["longest_until_flags_ms"] = longestDone;
        state.counters["active_categories"] = benchmark::Counter(static_cast<double>(active),
                                                                 benchmark::Counter::kAvgIterations);
    }
    CloseConnections(music);
    CloseConnections(settingsPath);
    setClock(nullptr);
}

// Each case on the three library sizes; the slow ones get time for several runs.
const bool kRegistered = [] {
    for (const auto& [name, mode] :
         {std::pair{"BM_CheckSched/Steady", kSteady}, std::pair{"BM_CheckSched/Switch", kSwitch},
          std::pair{"BM_CheckSched/Rollover", kRollover}})
        benchmark::RegisterBenchmark(name, BM_CheckSched, mode)
            ->ArgName("songs")
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(mode == kSteady ? 1.0 : 3.0);
    return true;
}();

}  // namespace
