// Folder import benchmark: the Auto Load Wizard adding a folder of 1,000
// generated WAV files (add all, no questions) into a library of 10,000 and of
// 100,000 songs, offscreen, with the wizard's progress label written for each
// file. Each run removes the rows the run before added. And the wizard's
// look at the files of a library of 100,000 songs whose files are there
// (100 rows for each of the 1,000 files), which each pass makes when it starts.
//
// The libraries and the WAV folder are kept in $TMPDIR/snv_bench (or
// /tmp/snv_bench) and made on the first run; the folder is reached as drive d:.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "bench/bench_support.h"
#include "platform/database.h"
#include "platform/dbfield.h"
#include "platform/dialogs.h"
#include "platform/sqlitestmt.h"
#include "platform/wav.h"
#include "player/library/ad_wiz.h"
#include "player/library/folder_import.h"
#include "player/library/frm_sonvare_db.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

constexpr int kFiles = 1000;

// The import's boxes answered: add all, no other folder, every message OK.
class ImportAnswers : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int, const QString&) override {
        if (text.startsWith(QLatin1String("Would you like to add ALL NEW"))) return vbYes;
        if (text.startsWith(QLatin1String("Would you like to add another Folder"))) return vbNo;
        return vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString& d) override { return d; }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

bool makeWavs(const QString& folder) {
    if (QDir(folder).entryList(QDir::Files).size() == kFiles) return true;
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i)
        if (!writeToneWav(folder + QStringLiteral("/Tune %1 - Band %2.wav").arg(i).arg(i % 50), 0.02)) return false;
    return true;
}

QString missingFile(int i) { return QStringLiteral("c:\\music\\song %1.mp3").arg(i); }

// A file of the WAV folder, named in other letter case.
QString wavFile(int i) { return QStringLiteral("d:\\tune %1 - band %2.WAV").arg(i % kFiles).arg(i % kFiles % 50); }

bool makeLibrary(const QString& path, int songs, QString (*file)(int) = missingFile) {
    if (QFile::exists(path)) return true;
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    Transaction tx(db);
    detail::Stmt st(db.handle(), QStringLiteral("INSERT INTO Recordings1 (Title, Artist, \"Long title\") "
                                                "VALUES (?1, ?2, ?3)"));
    for (int i = 0; i < songs; ++i) {
        sqlite3_reset(st.get());
        bindValue(st.get(), 1, Value(QStringLiteral("Song %1").arg(i)));
        bindValue(st.get(), 2, Value(QStringLiteral("Artist %1").arg(i % 2000)));
        bindValue(st.get(), 3, Value(file(i)));
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
    }
    return tx.commit();
}

void BM_FolderImport(benchmark::State& s) {
    benchApplication();
    const int songs = static_cast<int>(s.range(0));
    const QString wavs = benchDir() + QStringLiteral("/wavs");
    const QString library = benchDir() + QStringLiteral("/add_%1.mdb").arg(songs);
    if (!makeWavs(wavs) || !makeLibrary(library, songs)) {
        s.SkipWithError("cannot make the files");
        return;
    }
    qputenv("SNV_DRIVES", ("d=" + wavs).toUtf8());
    ImportAnswers answers;
    setDialogs(&answers);
    resetAllForms();
    state().DB_Path = library;
    state().Run_Mode = 0;
    frmSonvareDb& w = frmSonvareDb::instance();
    w.Show();
    w.Dir1.setPath(QStringLiteral("d:"));
    long long added = 0;
    for (auto _ : s) {
        s.PauseTiming();
        Database db = Database::open(library);
        db.executeNative(QStringLiteral("DELETE FROM Recordings1 WHERE RecID > ?1"), {Value(songs)});
        w.SortNone_Click();
        w.SrchGo_Click();
        s.ResumeTiming();
        AdWiz::instance().Command1_Click();
        s.PauseTiming();
        added = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1"))->toInt() - songs;
        s.ResumeTiming();
    }
    s.counters["added"] = static_cast<double>(added);
    if (added != kFiles) s.SkipWithError("not every file was added");
    resetAllForms();
    setDialogs(nullptr);
}
BENCHMARK(BM_FolderImport)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LibraryFiles(benchmark::State& s) {
    const QString wavs = benchDir() + QStringLiteral("/wavs");
    const QString library = benchDir() + QStringLiteral("/files_100000.mdb");
    qputenv("SNV_DRIVES", ("d=" + wavs).toUtf8());
    if (!makeWavs(wavs) || !makeLibrary(library, 100000, wavFile)) {
        s.SkipWithError("cannot make the files");
        return;
    }
    Database db = Database::open(library);
    for (auto _ : s) {
        folderimport::LibraryFiles files;
        if (!files.read(db)) s.SkipWithError("the library cannot be read");
        if (!files.holds(wavs + QStringLiteral("/Tune 7 - Band 7.wav"))) s.SkipWithError("a file is not found");
    }
}
BENCHMARK(BM_LibraryFiles)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
