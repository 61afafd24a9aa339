// Database engine benchmarks on music databases of 1,000, 10,000 and 100,000
// songs: opening the stage queries, walking them by Move n while reading
// every field of 50 rows, re-running a query and finding a row after an
// Update, compaction, and the start-up upkeep (compaction, backup rotation and
// a weekly copy in an install folder of its own).
//
// The generated databases are kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; delete the folder to make them again.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <random>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/db_lock.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/sqlitestmt.h"
#include "player/library/schema.h"
#include "player/startup/db_upkeep.h"
#include "player/state.h"

namespace {

using namespace snv;

const char* const kNormSel = "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0);";
const char* const kLastPlay =
    "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Last Played];";
const char* const kTitleSort = "SELECT * from Recordings1 ORDER BY Recordings1.[Title];";

QString cacheDir() {
    const QString base = qEnvironmentVariableIsSet("TMPDIR") ? qEnvironmentVariable("TMPDIR") : QStringLiteral("/tmp");
    QDir().mkpath(base + QStringLiteral("/snv_bench"));
    return base + QStringLiteral("/snv_bench");
}

// Fills a new music database with `songs` generated rows and the three stage queries.
bool build(const QString& path, int songs) {
    QString error;
    if (!CreateMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(songs);
    const QStringList categories = builtInCategories();
    Transaction tx(db);
    detail::Stmt st(
        db.handle(),
        QStringLiteral("INSERT INTO Recordings1 (Title, Artist, Category, Type, Speed, \"Long title\", "
                       "\"Total Request\", \"Last Played\", \"Max Play Day\", \"Schedule Select\", \"Size\", "
                       "\"Mix Out\", \"CreationDate\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 6, 6, ?11)"));
    for (int i = 0; i < songs; ++i) {
        const QString title = QStringLiteral("Song %1 %2").arg(rnd() % 100000).arg(i);
        const QString artist = QStringLiteral("Artist %1").arg(rnd() % 2000);
        const QString path = QStringLiteral("c:\\music\\%1\\%2.mp3").arg(artist, title);
        bindValue(st.get(), 1, Value(title));
        bindValue(st.get(), 2, Value(artist));
        bindValue(st.get(), 3, Value(categories[int(rnd() % categories.size())]));
        bindValue(st.get(), 4, Value(categories[int(rnd() % categories.size())]));
        bindValue(st.get(), 5, Value(QString()));
        bindValue(st.get(), 6, Value(path));
        bindValue(st.get(), 7, Value(static_cast<long long>(rnd() % 500)));
        bindValue(st.get(), 8, Value::date(44000.0 + (rnd() % 1000000) / 1000.0));
        bindValue(st.get(), 9, Value(static_cast<long long>(rnd() % 4)));
        bindValue(st.get(), 10, Value(static_cast<long long>(rnd() % 2)));
        bindValue(st.get(), 11, Value::date(43000.0 + (rnd() % 2000)));
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        sqlite3_reset(st.get());
    }
    return tx.commit() && db.createQueryDef("NormSel", kNormSel) && db.createQueryDef("LastPlay", kLastPlay) &&
           db.createQueryDef("Title Sort", kTitleSort);
}

// The cached database of that size, made on first use.
QString library(int songs) {
    const QString path = cacheDir() + QStringLiteral("/music_v2_%1.mdb").arg(songs);
    if (!QFile::exists(path) && !build(path, songs)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

Database openLibrary(benchmark::State& state) {
    const QString path = library(static_cast<int>(state.range(0)));
    Database db = Database::open(path, nullptr, Database::Sharing::Separate);
    if (!db.isOpen()) state.SkipWithError("cannot make the library");
    return db;
}

// Moves through the whole result by even steps, reading every field of 50 rows.
long long walk50(Recordset& rs) {
    long long sum = 0;
    rs.MoveFirst();
    const long long step = std::max<long long>(1, rs.RecordCount() / 50);
    for (int i = 0; i < 50 && !rs.Eof(); ++i) {
        for (int f = 0; f < rs.fieldCount(); ++f) sum += static_cast<long long>(rs.value(f).kind());
        rs.Move(step);
    }
    return sum;
}

void BM_OpenStageQuery(benchmark::State& state, const char* query) {
    Database db = openLibrary(state);
    for (auto _ : state) {
        Recordset rs;
        rs.open(db, QString::fromLatin1(query));
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    state.counters["songs"] = static_cast<double>(state.range(0));
}

void BM_OpenAndWalk50(benchmark::State& state) {
    Database db = openLibrary(state);
    for (auto _ : state) {
        Recordset rs;
        rs.open(db, QStringLiteral("NormSel"));
        benchmark::DoNotOptimize(walk50(rs));
    }
}

void BM_Walk50(benchmark::State& state) {
    Database db = openLibrary(state);
    Recordset rs;
    rs.open(db, QStringLiteral("NormSel"));
    for (auto _ : state) benchmark::DoNotOptimize(walk50(rs));
}

// Stamps a row's Last Played (it moves to the end of LastPlay's order), runs
// the query again and finds the row by its bookmark.
void BM_UpdateRequeryReposition(benchmark::State& state) {
    Database db = openLibrary(state);
    Recordset rs;
    rs.open(db, QStringLiteral("LastPlay"));
    double stamp = 46000.0;
    for (auto _ : state) {
        rs.MoveFirst();
        rs.Move(rs.RecordCount() / 3);
        const auto key = rs.bookmark();
        rs.Edit();
        rs.setValue(song::LastPlayed, Value::date(stamp += 0.001));
        rs.Update();
        rs.Requery();
        if (!rs.setBookmark(key)) state.SkipWithError("row not found after the update");
    }
}

void BM_Compact(benchmark::State& state) {
    const QString src = library(static_cast<int>(state.range(0)));
    const QString dst = cacheDir() + QStringLiteral("/compact_target.mdb");
    QFile::remove(dst);
    for (auto _ : state) {
        QString error;
        if (!CompactDatabase(src, dst, &error)) state.SkipWithError(error.toUtf8().constData());
        state.PauseTiming();
        QFile::remove(dst);
        state.ResumeTiming();
    }
}

// One start-up's upkeep of a library in an install folder of its own, on a
// Sunday: the compaction, the three rotating copies, the rename over the
// active database and the weekly copy. The folder is brought to the steady
// state (all three backups present) before the timing starts.
void BM_StartupUpkeep(benchmark::State& state) {
    const QString src = library(static_cast<int>(state.range(0)));
    QTemporaryDir home(cacheDir() + QStringLiteral("/upkeep-XXXXXX"));
    if (src.isEmpty() || !home.isValid() || !QFile::copy(src, home.filePath(QStringLiteral("dj1.mdb")))) {
        state.SkipWithError("cannot set up the install folder");
        return;
    }
    qputenv("SNV_HOME", home.path().toUtf8());
    VirtualClock sunday(45459.5);  // 16 June 2024
    setClock(&sunday);
    resetState();
    snv::state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    snv::state().Run_Mode = 0;
    InstanceLock lock(QStringLiteral("snv1"), home.path());
    DatabaseLock dbLock;
    for (int i = 0; i < 3; ++i) DB_Upkeep(lock, dbLock);
    for (auto _ : state) {
        if (DB_Upkeep(lock, dbLock) != UpkeepResult::Done) state.SkipWithError("the upkeep did not run");
    }
    state.counters["MB"] = static_cast<double>(QFile(home.filePath(QStringLiteral("dj1.mdb"))).size()) / 1e6;
    setClock(nullptr);
    qunsetenv("SNV_HOME");
}

}  // namespace

BENCHMARK_CAPTURE(BM_OpenStageQuery, NormSel, "NormSel")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenStageQuery, LastPlay, "LastPlay")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenStageQuery, TitleSort, "Title Sort")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndWalk50)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk50)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateRequeryReposition)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compact)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StartupUpkeep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
