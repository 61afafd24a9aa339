// Request intake benchmark: one check above item 255 (no limit of five) of
// 5,000 listener requests against a music library of 100,000 songs, worked
// in slices as the intake window does. Reported: the whole check and the
// longest slice the user-interface thread was held (max_slice_ms; a slice
// ends after the item under way when 50 ms have passed, so it may run over
// by one item's commit) and the slices per check.
//
// The generated library is kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; each run works on a fresh copy.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <random>

#include "platform/database.h"
#include "platform/dbfield.h"
#include "platform/sqlitestmt.h"
#include "player/requests/intake.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

constexpr int kSongs = 100000, kItems = 5000;

QString title(int i) { return QStringLiteral("Song %1").arg(i, 6, 10, QLatin1Char('0')); }

QString library() {
    const QString path = benchDir() + QStringLiteral("/intake_v1.mdb");
    if (QFile::exists(path)) return path;
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return {};
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    Transaction tx(db);
    detail::Stmt st(db.handle(), QStringLiteral("INSERT INTO Recordings1 (Title, Artist, Sel) VALUES (?1, ?2, 0)"));
    for (int i = 0; i < kSongs; ++i) {
        bindValue(st.get(), 1, Value(title(i)));
        bindValue(st.get(), 2, Value(QStringLiteral("Artist %1").arg(i % 5000)));
        if (sqlite3_step(st.get()) != SQLITE_DONE) {
            QFile::remove(path);
            return {};
        }
        sqlite3_reset(st.get());
    }
    if (!tx.commit()) {
        QFile::remove(path);
        return {};
    }
    return path;
}

void BM_IntakeCheck(benchmark::State& state) {
    const QString source = library();
    const QString folder = benchDir() + QStringLiteral("/intake/");
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("dj1.mdb");
    QFile::remove(copy);
    if (source.isEmpty() || !QFile::copy(source, copy)) {
        state.SkipWithError("cannot make the library");
        return;
    }
    // 255 spent items, then 5,000 requests: one in ten names no song.
    std::mt19937 rnd(7);
    QByteArray lines;
    for (int i = 0; i < 255; ++i) lines += "None\r\n";
    for (int i = 0; i < kItems; ++i)
        lines += (i % 10 == 9 ? QStringLiteral("No such song %1").arg(i) : title(static_cast<int>(rnd() % kSongs)))
                     .toUtf8() +
                 "\r\n";
    QFile f(folder + QStringLiteral("newreq.snf"));
    if (!f.open(QIODevice::WriteOnly) || f.write(lines) != lines.size()) {
        state.SkipWithError("cannot write the request file");
        return;
    }
    f.close();
    Database db = Database::open(copy, nullptr, Database::Sharing::Separate);
    long long maxSlice = 0, slices = 0;
    for (auto _ : state) {
        Snv1State& st = snv::state();
        st.Dir_Interval = 10;
        st.Dir_LastTime = 0;
        for (int i = 1; i <= 5; ++i) st.Dir_Recent[i] = QStringLiteral("None");
        IntakeView view;
        view.label12 = QStringLiteral("255");
        IntakeRun run(st, view, db, folder, 46000.0);
        bool done = false;
        while (!done) {
            QElapsedTimer t;
            t.start();
            done = run.step();
            maxSlice = std::max(maxSlice, t.elapsed());
            ++slices;
        }
        if (view.label12 != QString::number(255 + kItems)) state.SkipWithError("the check did not take every item");
    }
    state.counters["max_slice_ms"] = static_cast<double>(maxSlice);
    state.counters["slices"] = benchmark::Counter(static_cast<double>(slices), benchmark::Counter::kAvgIterations);
    QFile::remove(folder + QStringLiteral("newreq.snf"));
    QFile::remove(folder + QStringLiteral("reqclear.snf"));
    db = Database();
    QFile::remove(copy);
}
BENCHMARK(BM_IntakeCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
