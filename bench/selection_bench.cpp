// Selection engine benchmark: filling one whole set (six slots, as Run Juke
// Box does) through the program's FillSlot, from music databases of 1,000,
// 10,000 and 100,000 songs with realistic rules: categories (most songs
// active), minimum gaps, time windows on some songs, play limits on some, a
// few open requests, a chart with its intros, timed promos; with the block
// party off and on.
//
// The names are a station's: artists drawn from one per eight songs with a
// Zipf-like spread of songs per artist (at 100,000 songs about 11,000
// distinct artists, the largest with a few hundred songs, most with one to
// ten), and titles of one to six words with varied initial letters, some of
// them common to many artists.
//
// Every measured set starts from the same moment: after a few sets of warm-up
// (so a block and the engine's history are under way), the library's rows,
// the category counts, the engine's state and the clock are put back to that
// moment before each set; only the random source and the two listener
// requests of the set differ. One set in three begins with the least-played
// or the last-played turn of rotation due (in turn), as about one set in
// three does in the program; the others begin with it far off. A fixed
// number of sets is measured; the counters give the median and the worst set
// of each kind (plain sets, least-played sets, last-played sets), and the
// larger runs the ratio of their median to the 1,000-song median.
//
// The generated databases are kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; each benchmark works on a fresh copy.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/sqlitestmt.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/selection/selection_host.h"
#include "player/selection/selection_call.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;
using namespace snv::selection;

const double kStart = DateSerial(2024, 6, 12) + TimeSerial(10, 0, 0);
const double kSetLength = TimeSerial(0, 20, 0);
constexpr int kWarmUpSets = 6;
constexpr int kMeasuredSets = 30;

// ---- names

// Words made of syllables: as many distinct ones as needed, every initial letter.
class Words {
public:
    explicit Words(std::mt19937& rnd) : rnd_(rnd) {}

    QString word(int minSyllables, int maxSyllables) {
        static const char* const kOnsets[] = {"b",  "br", "c", "ch", "d", "dr", "f",  "fl", "g", "gr", "h",  "j",
                                              "k",  "l",  "m", "n",  "p", "pr", "qu", "r",  "s", "sh", "st", "t",
                                              "tr", "v",  "w", "y",  "z", "",   "",   "",   "",  "x"};
        static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "io", "ou", "y"};
        static const char* const kCodas[] = {"", "", "", "n", "r", "l", "s", "m", "nd", "st", "x", "ck"};
        const int n = minSyllables + static_cast<int>(rnd_() % static_cast<unsigned>(maxSyllables - minSyllables + 1));
        QString w;
        for (int i = 0; i < n; ++i) {
            w += QLatin1String(kOnsets[rnd_() % std::size(kOnsets)]);
            w += QLatin1String(kVowels[rnd_() % std::size(kVowels)]);
            w += QLatin1String(kCodas[rnd_() % std::size(kCodas)]);
        }
        w[0] = w[0].toUpper();
        return w;
    }

private:
    std::mt19937& rnd_;
};

// `count` distinct artist names: people, bands with "The", one-word acts,
// a few with "&" or a featured name, some in lower case.
QStringList artistNames(int count, std::mt19937& rnd) {
    Words words(rnd);
    QSet<QString> seen;
    QStringList out;
    while (out.size() < count) {
        QString name;
        const unsigned kind = rnd() % 100;
        if (kind < 45) {
            name = words.word(1, 3) + QLatin1Char(' ') + words.word(1, 4);
        } else if (kind < 60) {
            name = QStringLiteral("The ") + words.word(2, 3) + QLatin1Char('s');
        } else if (kind < 85) {
            name = words.word(2, 4);
        } else if (kind < 95) {
            name = words.word(1, 3) + QStringLiteral(" & ") + words.word(1, 3);
        } else {
            name = words.word(1, 3).toLower() + QLatin1Char(' ') + words.word(1, 2).toLower();
        }
        if (!seen.contains(name)) {
            seen.insert(name);
            out << name;
        }
    }
    return out;
}

QString songTitle(std::mt19937& rnd, Words& words) {
    static const char* const kCommon[] = {"Home", "Stay",        "Hold On", "Forever",   "Tonight", "Angel",
                                          "Run",  "Without You", "Intro",   "Let It Go", "Summer",  "Believe"};
    if (rnd() % 100 < 8) return QLatin1String(kCommon[rnd() % std::size(kCommon)]);
    static const char* const kSmall[] = {"of", "the", "in", "a", "my", "to", "and", "for"};
    const int n = 1 + static_cast<int>(rnd() % 6);
    QString t;
    for (int i = 0; i < n; ++i) {
        if (i > 0) t += QLatin1Char(' ');
        t += (i > 0 && rnd() % 4 == 0) ? QLatin1String(kSmall[rnd() % std::size(kSmall)]) : words.word(1, 3);
    }
    return t;
}

// ---- the library

bool build(const QString& path, int songs) {
    QString error;
    if (!fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(static_cast<unsigned>(songs));
    auto chance = [&](int percent) { return static_cast<int>(rnd() % 100) < percent; };
    const QStringList categories = builtInCategories();

    // The artist of rank k has a share of 1 / (k + 30) of the songs.
    const QStringList artists = artistNames(std::max(20, songs / 8), rnd);
    std::vector<double> shares;
    for (int k = 1; k <= artists.size(); ++k) shares.push_back(1.0 / (k + 30));
    std::discrete_distribution<int> artistOf(shares.begin(), shares.end());
    Words words(rnd);

    Transaction tx(db);
    detail::Stmt st(
        db.handle(),
        QStringLiteral(
            "INSERT INTO Recordings1 (Title, Artist, Category, Type, \"Long title\", Sel, \"Total Request\", "
            "\"Min Time Between Plays\", \"Last Played\", \"Max Play Day\", \"How Many Today\", \"Max Play "
            "Week\", "
            "\"How Many This Week\", \"Max Month\", \"How Many This Month\", \"Valid Start time\", \"Valid "
            "End Time\", "
            "\"Valid Sunday\", AccessDate, Source, T40, D40, \"Schedule Select\", \"Daily Reset\", \"Weekly "
            "Reset\", "
            "\"Monthly Reset\", Length) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
            "?21, ?22, ?23, "
            "?24, ?25, ?26, ?27)"));
    const int promos = 12;  // station promos, each in a window of its own hour
    for (int i = 0; i < songs; ++i) {
        QList<Value> v;
        QString title = songTitle(rnd, words);
        QString artist = artists[artistOf(rnd)];
        QString source;
        int t40 = 0, d40 = 0;
        double start = 0, end = 0;
        if (i < promos) {
            source = QStringLiteral("Timed Promo");
            title = QStringLiteral("Station promo %1").arg(i + 1);
            artist = QStringLiteral("Station");
            start = TimeSerial(6 + i, 0, 0);
            end = TimeSerial(6 + i, 15, 0);
        } else if (i < promos + 40) {
            source = QStringLiteral("Top40");  // the chart's intros
            title = QStringLiteral("Top 40 at %1").arg(i - promos + 1);
            artist = QStringLiteral("Station");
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
          << Value(QStringLiteral("c:\\music\\%1\\%2 %3.mp3").arg(artist, title).arg(i)) << Value(0LL)
          << Value(static_cast<long long>(rnd() % 300))
          << Value::date(TimeSerial(1 + static_cast<int>(rnd() % 4), 0, 0))
          << Value::date(kStart - (rnd() % 30000) / 1000.0)
          << Value(static_cast<long long>(limited ? 1 + rnd() % 3 : 0)) << Value(static_cast<long long>(rnd() % 2))
          << Value(static_cast<long long>(limited ? 5 + rnd() % 5 : 0)) << Value(static_cast<long long>(rnd() % 5))
          << Value(static_cast<long long>(limited ? 20 + rnd() % 10 : 0)) << Value(static_cast<long long>(rnd() % 20))
          << Value::date(start) << Value::date(end) << Value(!chance(10)) << Value::date(kStart - 2) << Value(source)
          << Value(static_cast<long long>(t40)) << Value(static_cast<long long>(d40))
          << Value(static_cast<long long>(active ? 1 : 0)) << Value::date(kStart + 0.5) << Value::date(kStart + 3)
          << Value::date(kStart + 15)
          << Value::date(TimeSerial(0, 3 + static_cast<int>(rnd() % 3), static_cast<int>(rnd() % 60)));
        for (int p = 0; p < v.size(); ++p) bindValue(st.get(), p + 1, v[p]);
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        sqlite3_reset(st.get());
    }
    return tx.commit() && EnsureSongIndexes(db);
}

void removeDatabase(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
}

// A fresh copy of the cached library of that size, under a name of its own
// (the program's engine keeps its connection while the name stays the same).
QString workCopy(int songs, bool blockParty) {
    const QString cached = benchDir() + QStringLiteral("/selection_v3_%1.mdb").arg(songs);
    if (!QFile::exists(cached) && !build(cached, songs)) {
        QFile::remove(cached);
        return {};
    }
    const QString work = benchDir() + QStringLiteral("/selection_work_%1_%2.mdb").arg(songs).arg(blockParty ? 1 : 0);
    removeDatabase(work);
    if (!QFile::copy(cached, work)) return {};
    // The song table's indexes as the program's start-up makes them.
    Database db = Database::open(work, nullptr, Database::Sharing::Separate);
    if (!db.isOpen() || !EnsureSongIndexes(db)) return {};
    return work;
}

// ---- the moment every measured set starts from

// A copy of the tables a set changes (the songs' play state and requests, the
// category counts), kept in a database attached to a connection of the
// benchmark's own; restore() writes back the rows that differ.
class LibrarySnapshot {
public:
    explicit LibrarySnapshot(const QString& path) : db_(Database::open(path, nullptr, Database::Sharing::Separate)) {
        const QString snap = path + QStringLiteral(".moment");
        QFile::remove(snap);
        Database::create(snap).close();
        ok_ = db_.isOpen() && db_.executeNative(QStringLiteral("ATTACH DATABASE ?1 AS moment"), {Value(snap)});
        for (const TableDef* t : {&songTableDef(), &categoryWeightsTableDef()}) {
            const QString name = detail::quoteIdentifier(QString::fromLatin1(t->name));
            QStringList columns, differ;
            for (const ColumnDef& c : t->columns) {
                if (QLatin1String(c.type) == QLatin1String("KEY")) continue;
                const QString col = detail::quoteIdentifier(QString::fromLatin1(c.name));
                columns << col;
                differ << QStringLiteral("m.%1 IS NOT s.%1").arg(col);
            }
            ok_ = ok_ && db_.executeNative(
                             QStringLiteral("CREATE TABLE moment.%1 AS SELECT rowid AS snap_key, * FROM main.%1; "
                                            "CREATE UNIQUE INDEX moment.snap_%2 ON %1 (snap_key)")
                                 .arg(name)
                                 .arg(restores_.size()));
            restores_ << QStringLiteral(
                             "UPDATE main.%1 SET (%2) = (SELECT %2 FROM moment.%1 s WHERE s.snap_key = "
                             "main.%1.rowid) "
                             "WHERE rowid IN (SELECT m.rowid FROM main.%1 m JOIN moment.%1 s ON s.snap_key = "
                             "m.rowid "
                             "WHERE %3)")
                             .arg(name, columns.join(u','), differ.join(QStringLiteral(" OR ")));
        }
    }
    bool ok() const { return ok_; }
    Database& db() { return db_; }
    bool restore() {
        for (const QString& sql : restores_)
            if (!db_.executeNative(sql)) return false;
        return true;
    }

private:
    Database db_;
    QStringList restores_;
    bool ok_ = false;
};

// Medians of the runs so far, by kind of set, block party and size, for the ratio.
std::map<std::tuple<int, int, int>, double>& medians() {
    static std::map<std::tuple<int, int, int>, double> m;
    return m;
}

// The kinds of set measured.
enum SetKind { kPlain = 0, kLeastPlayed = 1, kLastPlayed = 2 };

// One whole set, as Run Juke Box fills it: slots 1 to 6 through FillSlot.
// The song behind a chart intro plays in the next set, so slot 13 is emptied.
int fillSet(Snv1State& st) {
    int filled = 0;
    for (int slot = 1; slot <= 6; ++slot) {
        st.Sl_Table.clear(13);
        st.Ply_Ld = slot;
        FillSlot();
        filled += st.Sl_Table.Sl_State[slot] == 1 ? 1 : 0;
    }
    return filled;
}

void startSet(Snv1State& st, double at) {
    st.Q_Len = 0;
    st.Q_End = at;
    st.Sched_Time = at;
}

void BM_FillSet(benchmark::State& bench) {
    const int songs = static_cast<int>(bench.range(0));
    const bool blockParty = bench.range(1) != 0;
    const QString path = workCopy(songs, blockParty);
    if (path.isEmpty()) {
        bench.SkipWithError("cannot make the library");
        return;
    }
    VirtualClock clock(kStart);
    setClock(&clock);
    resetState();
    Snv1State& st = state();
    st.DB_Path = path;
    st.TwoFor_On = blockParty;
    st.TwoX_On = 1;
    st.Chart_Every = 4;
    st.Snip_Max = 1;
    SelectionHost& host = selectionHost();
    MemorySelectionDisplay display;
    SeededRandom random(1234);
    host.setDisplay(&display);
    host.setRandom(&random);

    // Warm-up: the first sets of a run, untimed.
    for (int i = 0; i < kWarmUpSets; ++i) {
        startSet(st, clock.now());
        fillSet(st);
        clock.set(clock.now() + kSetLength);
    }
    LibrarySnapshot moment(path);
    const Snv1State engineAtMoment = st;
    const double timeAtMoment = clock.now();
    if (!moment.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(moment.db().lastError()));
        bench.SkipWithError("cannot keep the library's state");
        host.useOwnServices();
        setClock(nullptr);
        return;
    }

    std::mt19937 rnd(99);
    std::vector<double> times[3];
    int sets = 0;
    int filled = 0;
    for (auto _ : bench) {
        // Back to the moment; listeners ask for two songs.
        if (!moment.restore()) {
            bench.SkipWithError("cannot restore the library");
            break;
        }
        st = engineAtMoment;
        // Every third set begins with a turn of the least-played or the
        // last-played query due (they take turns); the others with it far off.
        SetKind kind = kPlain;
        if (sets % 3 == 2) {
            kind = (sets / 3) % 2 == 0 ? kLeastPlayed : kLastPlayed;
            st.LP_Cnt = st.LP_Every + 1;
            st.LP_Alt = kind == kLeastPlayed ? 1 : 0;
        } else {
            st.LP_Cnt = 0;
        }
        clock.set(timeAtMoment);
        random = SeededRandom(1000 + sets);
        for (int i = 0; i < 2; ++i)
            moment.db().executeNative(
                QStringLiteral("UPDATE Recordings1 SET Sel = Sel + 1, AccessDate = ?1 WHERE RecID = ?2"),
                {Value::date(clock.now() - 1), Value(static_cast<long long>(1 + rnd() % songs))});
        startSet(st, clock.now());

        const auto begin = std::chrono::steady_clock::now();
        filled += fillSet(st);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        bench.SetIterationTime(took.count());
        times[kind].push_back(took.count() * 1000.0);
        ++sets;
    }
    static const char* const kPrefix[] = {"", "least_", "last_"};
    for (int kind = kPlain; kind <= kLastPlayed; ++kind) {
        std::vector<double>& t = times[kind];
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        const double median = t[t.size() / 2];
        const std::string prefix = kPrefix[kind];
        medians()[{kind, blockParty ? 1 : 0, songs}] = median;
        bench.counters[prefix + "median_ms"] = median;
        bench.counters[prefix + "worst_ms"] = t.back();
        const auto small = medians().find({kind, blockParty ? 1 : 0, 1000});
        if (songs != 1000 && small != medians().end() && small->second > 0)
            bench.counters[prefix + "median_vs_1k"] = median / small->second;
    }
    if (sets > 0) bench.counters["slots_filled_per_set"] = static_cast<double>(filled) / static_cast<double>(sets);
    host.useOwnServices();
    host.setDatabase(QString());
    resetState();
    setClock(nullptr);
    removeDatabase(path);
    removeDatabase(path + QStringLiteral(".moment"));
}

}  // namespace

BENCHMARK(BM_FillSet)
    ->ArgNames({"songs", "block_party"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kMeasuredSets)
    ->UseManualTime();
