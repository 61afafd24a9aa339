// Selection engine benchmark: filling one whole set (six slots, as Run Juke
// Box does) from music databases of 1,000, 10,000 and 100,000 songs with
// realistic rules: categories (most songs active), minimum gaps, time windows
// on some songs, play limits on some, a few open requests, a chart with its
// intros, timed promos; with the block party off and on.
//
// The generated databases are kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; each benchmark works on a fresh copy, on a virtual clock that
// moves 20 minutes per set.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <random>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "platform/sqlitestmt.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/selection/selection_data.h"
#include "player/selection/selection_engine.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;
using namespace snv::selection;

const double kStart = DateSerial(2024, 6, 12) + TimeSerial(10, 0, 0);

QString benchDir() {
    const QString base = qEnvironmentVariableIsSet("TMPDIR") ? qEnvironmentVariable("TMPDIR") : QStringLiteral("/tmp");
    QDir().mkpath(base + QStringLiteral("/snv_bench"));
    return base + QStringLiteral("/snv_bench");
}

bool build(const QString& path, int songs) {
    QString error;
    if (!fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(static_cast<unsigned>(songs));
    auto chance = [&](int percent) { return static_cast<int>(rnd() % 100) < percent; };
    const QStringList categories = builtInCategories();
    Transaction tx(db);
    detail::Stmt st(db.handle(),
                    QStringLiteral(
                        "INSERT INTO Recordings1 (Title, Artist, Category, Type, \"Long title\", Sel, \"Total Request\", "
                        "\"Min Time Between Plays\", \"Last Played\", \"Max Play Day\", \"How Many Today\", \"Max Play Week\", "
                        "\"How Many This Week\", \"Max Month\", \"How Many This Month\", \"Valid Start time\", \"Valid End Time\", "
                        "\"Valid Sunday\", AccessDate, Source, T40, D40, \"Schedule Select\", \"Daily Reset\", \"Weekly Reset\", "
                        "\"Monthly Reset\", Length) VALUES "
                        "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, "
                        "?24, ?25, ?26, ?27)"));
    const int promos = 12;  // station promos, each in a window of its own hour
    for (int i = 0; i < songs; ++i) {
        QList<Value> v;
        const QString title = QStringLiteral("Song %1").arg(i);
        const QString artist = QStringLiteral("Artist %1").arg(rnd() % static_cast<unsigned>(std::max(10, songs / 5)));
        QString source;
        int t40 = 0, d40 = 0;
        double start = 0, end = 0;
        if (i < promos) {
            source = QStringLiteral("Timed Promo");
            start = TimeSerial(6 + i, 0, 0);
            end = TimeSerial(6 + i, 15, 0);
        } else if (i < promos + 40) {
            source = QStringLiteral("Top40");  // the chart's intros
            t40 = i - promos + 1;
        } else if (i < promos + 80) {
            t40 = i - promos - 39;  // the Top 40
        } else if (i < promos + 100) {
            d40 = i - promos - 79;  // part of the Dance chart
        } else if (chance(20)) {
            start = TimeSerial(6, 0, 0);  // daytime songs
            end = TimeSerial(22, 0, 0);
        }
        const bool limited = chance(30);
        const bool active = source.isEmpty() && (t40 > 0 || d40 > 0 || chance(70));
        v << Value(title) << Value(artist) << Value(categories[static_cast<int>(rnd() % categories.size())])
          << Value(categories[static_cast<int>(rnd() % categories.size())])
          << Value(QStringLiteral("c:\\music\\%1\\%2.mp3").arg(artist, title)) << Value(0LL)
          << Value(static_cast<long long>(rnd() % 300)) << Value::date(TimeSerial(1 + static_cast<int>(rnd() % 4), 0, 0))
          << Value::date(kStart - (rnd() % 30000) / 1000.0)
          << Value(static_cast<long long>(limited ? 1 + rnd() % 3 : 0)) << Value(static_cast<long long>(rnd() % 2))
          << Value(static_cast<long long>(limited ? 5 + rnd() % 5 : 0)) << Value(static_cast<long long>(rnd() % 5))
          << Value(static_cast<long long>(limited ? 20 + rnd() % 10 : 0)) << Value(static_cast<long long>(rnd() % 20))
          << Value::date(start) << Value::date(end) << Value(!chance(10)) << Value::date(kStart - 2) << Value(source)
          << Value(static_cast<long long>(t40)) << Value(static_cast<long long>(d40))
          << Value(static_cast<long long>(active ? 1 : 0)) << Value::date(kStart + 0.5) << Value::date(kStart + 3)
          << Value::date(kStart + 15) << Value::date(TimeSerial(0, 3 + static_cast<int>(rnd() % 3), static_cast<int>(rnd() % 60)));
        for (int p = 0; p < v.size(); ++p) bindValue(st.get(), p + 1, v[p]);
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        sqlite3_reset(st.get());
    }
    return tx.commit();
}

// A fresh copy of the cached library of that size.
QString workCopy(int songs) {
    const QString cached = benchDir() + QStringLiteral("/selection_v2_%1.mdb").arg(songs);
    if (!QFile::exists(cached) && !build(cached, songs)) {
        QFile::remove(cached);
        return {};
    }
    const QString work = benchDir() + QStringLiteral("/selection_work.mdb");
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(work + QLatin1String(suffix));
    if (!QFile::copy(cached, work)) return {};
    return work;
}

void BM_FillSet(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    const QString path = workCopy(songs);
    if (path.isEmpty()) {
        state.SkipWithError("cannot make the library");
        return;
    }
    VirtualClock clock(kStart);
    setClock(&clock);
    {
        Snv1State st;
        st.TwoFor_On = state.range(1) != 0;
        st.TwoX_On = 1;
        st.Chart_Every = 4;
        st.Snip_Max = 1;
        DataControl data3, dsearch, dataPL;
        for (DataControl* c : {&data3, &dsearch, &dataPL}) c->setDatabaseName(path);
        dsearch.setRecordSource(QStringLiteral("DSearch"));
        dataPL.setRecordSource(QStringLiteral("Playlist"));
        RecordsetSongStore store(data3);
        DataControlWeights weights(dsearch);
        DataControlPlaylist playlists(dataPL);
        MemorySelectionDisplay display;
        SeededRandom random(1234);
        SelectionEngine engine(st, SelectionServices{&store, &weights, &playlists, &display, &random, {}});

        Database db = Database::open(path);
        store.run(QStringLiteral("NormSel"));  // opens the database (and makes the stage indexes) untimed
        std::mt19937 rnd(99);
        int filled = 0, sets = 0;
        for (auto _ : state) {
            // Listeners ask for two songs per set.
            state.PauseTiming();
            for (int i = 0; i < 2; ++i)
                db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = Sel + 1, AccessDate = ?1 WHERE RecID = ?2"),
                                 {Value::date(clock.now() - 1), Value(static_cast<long long>(1 + rnd() % songs))});
            state.ResumeTiming();
            st.Q_Len = 0;
            st.Q_End = clock.now();
            st.Sched_Time = clock.now();
            for (int slot = 1; slot <= 6; ++slot) {
                st.Sl_Table.clear(13);  // the song behind a chart intro plays in the next set
                st.Ply_Ld = slot;
                engine.autoRunForSlot();
                filled += st.Sl_Table.Sl_State[slot] == kSlChosen ? 1 : 0;
            }
            ++sets;
            clock.set(clock.now() + TimeSerial(0, 20, 0));
        }
        state.counters["slots_filled_per_set"] = sets ? static_cast<double>(filled) / sets : 0;
        state.counters["random_picks"] = Val(display.panels[7]);
    }
    setClock(nullptr);
}

}  // namespace

BENCHMARK(BM_FillSet)
    ->ArgNames({"songs", "block_party"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
