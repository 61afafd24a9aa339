// Library editor tools benchmark: the whole-table passes of the program
// director window on a library of 100,000 songs (chart clearing, the counter
// pass, the drive repair, the file validation), each from its button to its
// closing box, and the database import of a delivery of 20,000 rows into that
// library, offscreen with every box answered.
//
// The library and the delivery are kept in $TMPDIR/snv_bench (or
// /tmp/snv_bench) and made on the first run; the install folder is a folder
// of its own there, and the delivery's folder is reached as drive d:.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "bench/bench_support.h"
#include "platform/database.h"
#include "platform/dbfield.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/sqlitestmt.h"
#include "player/library/frm_sonvare_db.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

constexpr int kSongs = 100000;
constexpr int kDelivered = 20000;

// Every question answered Yes, every message OK; the drive repair moves the
// library between d: and e:, the validation reports on every drive.
class ToolAnswers : public Dialogs {
public:
    MsgBoxResult msgBox(const QString&, int, const QString&) override { return vbYes; }
    QString inputBox(const QString& prompt, const QString& title, const QString&) override {
        if (title == QLatin1String("Existing Drive Selection")) return from;
        if (title == QLatin1String("NEW Drive Selection")) return to;
        (void)prompt;
        return {};
    }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
    QString from = QStringLiteral("d");
    QString to = QStringLiteral("e");
};

// Rows with chart places, open requests and drive paths, in one transaction.
bool fill(const QString& path, int songs, const QString& drive) {
    if (QFile::exists(path)) return true;
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    Transaction tx(db);
    detail::Stmt st(db.handle(), QStringLiteral("INSERT INTO Recordings1 (Title, Artist, \"Long title\", T40, Sel, "
                                                "RTW) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    for (int i = 0; i < songs; ++i) {
        sqlite3_reset(st.get());
        bindValue(st.get(), 1, Value(QStringLiteral("Song %1").arg(i)));
        bindValue(st.get(), 2, Value(QStringLiteral("Artist %1").arg(i % 2000)));
        bindValue(st.get(), 3, Value(QStringLiteral("%1:\\music\\song %2.mp3").arg(drive).arg(i)));
        bindValue(st.get(), 4, Value(i % 40));
        bindValue(st.get(), 5, Value(i % 7));
        bindValue(st.get(), 6, Value(i % 3));
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
    }
    return tx.commit();
}

QString home() { return benchDir() + QStringLiteral("/tools_home"); }
QString library() { return home() + QStringLiteral("/dj1.mdb"); }
QString deliveryCopy() { return benchDir() + QStringLiteral("/tools_delivery.mdb"); }

// The editor, loaded and shown on the library.
frmSonvareDb* editor(ToolAnswers& answers, RecordingLauncher& viewer) {
    benchApplication();
    QDir().mkpath(home());
    QDir().mkpath(benchDir() + QStringLiteral("/tools_d/coll"));
    qputenv("SNV_HOME", home().toUtf8());
    qputenv("SNV_DRIVES", ("d=" + benchDir() + "/tools_d").toUtf8());
    if (!fill(library(), kSongs, QStringLiteral("d")) || !fill(deliveryCopy(), kDelivered, QStringLiteral("d")))
        return nullptr;
    setDialogs(&answers);
    setLauncher(&viewer);
    resetAllForms();
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    state().Run_Mode = 0;
    frmSonvareDb& w = frmSonvareDb::instance();
    w.Show();
    return &w;
}

void done() {
    resetAllForms();
    setDialogs(nullptr);
    setLauncher(nullptr);
}

void BM_EditorTool(benchmark::State& s) {
    ToolAnswers answers;
    RecordingLauncher viewer;
    frmSonvareDb* w = editor(answers, viewer);
    if (!w) {
        s.SkipWithError("cannot make the library");
        return;
    }
    for (auto _ : s) {
        s.PauseTiming();
        // The repair moves the library to the other drive each run.
        Database db = Database::open(library());
        const bool onD =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE \"Long title\" LIKE 'd:%'"))->toInt() > 0;
        answers.from = onD ? QStringLiteral("d") : QStringLiteral("e");
        answers.to = onD ? QStringLiteral("e") : QStringLiteral("d");
        s.ResumeTiming();
        switch (s.range(0)) {
        case 0: w->ClrAll(0).setValue(true); break;
        case 1: w->Command8(1).setValue(true); break;
        case 2: w->CmdRepAll.setValue(true); break;
        default: w->ValidFilesBtn.setValue(true); break;
        }
    }
    done();
}
BENCHMARK(BM_EditorTool)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DatabaseImport(benchmark::State& s) {
    ToolAnswers answers;
    RecordingLauncher viewer;
    frmSonvareDb* w = editor(answers, viewer);
    if (!w) {
        s.SkipWithError("cannot make the library");
        return;
    }
    long long added = 0;
    for (auto _ : s) {
        s.PauseTiming();
        Database db = Database::open(library());
        db.executeNative(QStringLiteral("DELETE FROM Recordings1 WHERE RecID > ?1"), {Value(kSongs)});
        const QString delivered = benchDir() + QStringLiteral("/tools_d/coll/djimp.mdb");
        QFile::remove(delivered);
        QFile::copy(deliveryCopy(), delivered);
        QFile list(home() + QStringLiteral("/linstall.txt"));
        if (list.open(QIODevice::WriteOnly)) list.write("Collection\r\nd:\\coll\r\n");
        list.close();
        s.ResumeTiming();
        w->DJ_Imp();
        s.PauseTiming();
        added = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1"))->toInt() - kSongs;
        s.ResumeTiming();
    }
    s.counters["added"] = static_cast<double>(added);
    if (added != kDelivered) s.SkipWithError("not every row was added");
    done();
}
BENCHMARK(BM_DatabaseImport)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
