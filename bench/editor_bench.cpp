// Library editor benchmark: the program director window on a music database
// of 100,000 songs, offscreen. Each benchmark times one operator action until
// its row is shown with the record display done: each of the eleven sorts,
// Next Letter and Previous Letter across a group of about 3,800 rows, and a
// title or an artist search (the search button, then a double-click).
//
// The database is kept in $TMPDIR/snv_bench (or /tmp/snv_bench) as
// editor_100000.mdb and made on the first run.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <random>

#include "bench/bench_support.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/sqlitestmt.h"
#include "player/library/browse.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/song_table.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

constexpr int kSongs = 100000;

QString benchDb() {
    const QString base = qEnvironmentVariableIsSet("TMPDIR") ? qEnvironmentVariable("TMPDIR") : QStringLiteral("/tmp");
    QDir().mkpath(base + QStringLiteral("/snv_bench"));
    return base + QStringLiteral("/snv_bench/editor_100000.mdb");
}

// Titles begin with one of 26 letters (about 3,800 rows a letter), artists
// with one of 2,000 names; some rows carry requests, chart places, a role.
bool build(const QString& path) {
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(7);
    Transaction tx(db);
    detail::Stmt st(
        db.handle(),
        QStringLiteral("INSERT INTO Recordings1 (Title, Artist, Category, Type, Speed, \"Long title\", "
                       "\"Total Request\", \"Request This Month\", \"Min Time Between Plays\", \"Last Played\", "
                       "\"Max Play Day\", \"Max Play Week\", \"Max Month\", Source, T40, \"Schedule Select\", "
                       "Length) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"));
    const QStringList categories{"Rock", "Pop", "Dance", "Country", "Jazz"};
    for (int i = 0; i < kSongs; ++i) {
        const QChar letter(u'A' + static_cast<char16_t>(rnd() % 26));
        const QString title = letter + QStringLiteral("song %1").arg(rnd() % 1000000);
        QList<Value> v{Value(title),
                       Value(QStringLiteral("Artist %1").arg(rnd() % 2000)),
                       Value(categories[static_cast<int>(rnd() % 5)]),
                       Value(categories[static_cast<int>(rnd() % 5)]),
                       Value(categories[static_cast<int>(rnd() % 5)]),
                       Value(QStringLiteral("c:\\music\\%1.mp3").arg(i)),
                       Value(static_cast<int>(rnd() % 500)),
                       Value(rnd() % 20 == 0 ? 1 + static_cast<int>(rnd() % 5) : 0),
                       Value::date(TimeSerial(1, 0, 0)),
                       Value::date(DateSerial(2024, 6, 1) + (rnd() % 3000) / 100.0),
                       Value(static_cast<int>(rnd() % 4)),
                       Value(static_cast<int>(rnd() % 10)),
                       Value(static_cast<int>(rnd() % 30)),
                       i % 500 == 0 ? Value(QStringLiteral("Snipit")) : Value(),
                       Value(i < 40 ? i + 1 : 0),
                       Value(rnd() % 10 == 0 ? 0 : 1),
                       Value::date(TimeSerial(0, 3, 30))};
        sqlite3_reset(st.get());
        for (int p = 0; p < v.size(); ++p) bindValue(st.get(), p + 1, v[p]);
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
    }
    return tx.commit();
}

// The editor, loaded and shown on the benchmark database.
frmSonvareDb& editor() {
    benchApplication();
    if (!frmSonvareDb::isLoaded()) {
        const QString path = benchDb();
        if (!QFile::exists(path) && !build(path)) {
            QFile::remove(path);
            return frmSonvareDb::instance();
        }
        state().DB_Path = path;
        state().Run_Mode = 0;
        frmSonvareDb::instance().Show();
    }
    return frmSonvareDb::instance();
}

void BM_EditorSort(benchmark::State& s) {
    frmSonvareDb& w = editor();
    const browse::SortEntry& e = browse::sortTable()[static_cast<size_t>(s.range(0))];
    s.SetLabel(e.caption);
    void (frmSonvareDb::*press[])() = {
        &frmSonvareDb::SortTitle_Click,      &frmSonvareDb::SortArtist_Click,   &frmSonvareDb::SortNone_Click,
        &frmSonvareDb::SortRequest_Click,    &frmSonvareDb::SortSpecial_Click,  &frmSonvareDb::SortTop40_Click,
        &frmSonvareDb::SortTopCountry_Click, &frmSonvareDb::SortTopDance_Click, &frmSonvareDb::Command5_Click,
        &frmSonvareDb::Command4_Click,       &frmSonvareDb::Command6_Click};
    for (auto _ : s) (w.*press[s.range(0)])();
    if (w.Data1.Caption() != QLatin1String("Record: 1")) s.SkipWithError("the sort did not show its first row");
}
BENCHMARK(BM_EditorSort)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// From the first row of the "M" group to the next group, and from the last
// row of the "N" group back over the "M" group.
void BM_EditorLetter(benchmark::State& s) {
    frmSonvareDb& w = editor();
    const bool next = s.range(0) == 1;
    s.SetLabel(next ? "Next Letter" : "Previous Letter");
    w.TitleSrcBtn_Click();
    Recordset& rs = w.Data1.Recordset();
    long long first = -1, last = -1;
    for (long long i = 0; i < rs.RecordCount(); ++i) {
        const QString t = rs.valueAt(i, song::Title).toText();
        if (t.startsWith(u'M') && first < 0) first = i;
        if (t.startsWith(u'M')) last = i;
    }
    for (auto _ : s) {
        s.PauseTiming();
        rs.setAbsolutePosition(next ? first : last);
        s.ResumeTiming();
        if (next) w.CmdNextLetter_Click();
        else w.CmdPrevLetter_Click();
    }
    s.counters["rows_walked"] = static_cast<double>(last - first + 1);
}
BENCHMARK(BM_EditorLetter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EditorSearch(benchmark::State& s) {
    frmSonvareDb& w = editor();
    const bool byTitle = s.range(0) == 1;
    s.SetLabel(byTitle ? "Title search" : "Artist search");
    Recordset probe;
    probe.open(w.Data1.database(), QStringLiteral("SELECT * FROM Recordings1 WHERE RecID = ?"), {Value(kSongs / 2)});
    const QString text = probe.value(byTitle ? song::Title : song::Artist).toText();
    for (auto _ : s) {
        if (byTitle) {
            w.TitleSrcBtn_Click();
            w.DBComboTitleSrch.setText(text);
            w.DBComboTitleSrch_DblClick();
        } else {
            w.ArtistSrcBtn_Click();
            w.DBComboArtistSearch.setText(text);
            w.DBComboArtistSearch_DblClick();
        }
    }
    if (w.Data1.Recordset().value(byTitle ? song::Title : song::Artist).toText() != text)
        s.SkipWithError("the search did not land on its row");
}
BENCHMARK(BM_EditorSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
