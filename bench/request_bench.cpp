// Jukebox page benchmark: the operator's actions on the page window, shown
// (offscreen unless QT_QPA_PLATFORM says otherwise), each timed from the
// press until the window is repainted (its pending events handled, then
// painted at once), on music databases of 1,000, 10,000 and 100,000 songs:
// every sort, a letter jump, Prev and Next Letter, the search box with its
// list opened (at once, and after typing) and a search pick, Next Page and a
// request press; entering playlist mode (every open request cleared) and
// saving a 40-song playlist; the page tick's nightly job (the web list and
// the four automatic chart playlists).
//
// The generated databases are kept in $TMPDIR/snv_bench (or /tmp/snv_bench)
// between runs; each benchmark works on a fresh copy.

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/sqlitestmt.h"
#include "platform/timer.h"
#include "player/library/schema.h"
#include "player/requests/request.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"

namespace {

using namespace snv;

// A word of syllables with any initial letter.
QString word(std::mt19937& rnd) {
    static const char* const kOnsets[] = {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m",  "n",  "p", "qu",
                                          "r", "s", "t", "v", "w", "x", "y", "z", "",  "st", "br", "tr"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ai", "ea", "ou"};
    QString w;
    for (int i = 0, n = 1 + static_cast<int>(rnd() % 3); i < n; ++i) {
        w += QLatin1String(kOnsets[rnd() % std::size(kOnsets)]);
        w += QLatin1String(kVowels[rnd() % std::size(kVowels)]);
    }
    w[0] = w[0].toUpper();
    return w;
}

bool build(const QString& path, int songs) {
    QString error;
    if (!selection::fixtures::makeMusicDatabase(path, &error)) return false;
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    std::mt19937 rnd(static_cast<unsigned>(songs));
    static const char* const kCategories[] = {"Pop", "Rock", "AM", "Country", "Dance", "Always"};
    Transaction tx(db);
    detail::Stmt st(
        db.handle(),
        QStringLiteral("INSERT INTO Recordings1 (Title, Artist, Category, \"Long title\", \"Total Request\", "
                       "\"CreationDate\", T40, \"Request This Month\", Source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                       "?7, ?8, ?9)"));
    for (int i = 0; i < songs; ++i) {
        const QString title = word(rnd) + QLatin1Char(' ') + word(rnd);
        const QString artist = word(rnd) + QLatin1Char(' ') + word(rnd);
        bindValue(st.get(), 1, Value(title));
        bindValue(st.get(), 2, Value(artist));
        bindValue(st.get(), 3, Value(QString::fromLatin1(kCategories[rnd() % std::size(kCategories)])));
        bindValue(st.get(), 4, Value(QStringLiteral("c:\\music\\%1.mp3").arg(i)));
        bindValue(st.get(), 5, Value(static_cast<long long>(rnd() % 500)));
        bindValue(st.get(), 6, Value::date(44000.0 + rnd() % 1500));
        bindValue(st.get(), 7, Value(static_cast<long long>(rnd() % 100 == 0 ? 1 + rnd() % 40 : 0)));
        bindValue(st.get(), 8, Value(static_cast<long long>(rnd() % 20 == 0 ? 1 + rnd() % 9 : 0)));
        bindValue(st.get(), 9, rnd() % 200 == 0 ? Value(QStringLiteral("Snipit")) : Value(QString()));
        if (sqlite3_step(st.get()) != SQLITE_DONE) return false;
        sqlite3_reset(st.get());
    }
    return tx.commit();
}

QString library(int songs) {
    const QString path = benchDir() + QStringLiteral("/request_v1_%1.mdb").arg(songs);
    if (!QFile::exists(path) && !build(path, songs)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

// The boxes answered: Yes to questions, a name, an order number, OK.
class Answers : public Dialogs {
public:
    MsgBoxResult msgBox(const QString&, int style, const QString&) override {
        return (style & 7) == vbYesNo || (style & 7) == vbYesNoCancel ? vbYes : vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString& defaultText) override {
        return defaultText.isEmpty() ? QStringLiteral("Bench List") : defaultText;
    }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

// The page loaded over a fresh copy of the library of state.range(0) songs.
class PageScope {
public:
    explicit PageScope(benchmark::State& state) {
        benchApplication();
        const QString source = library(static_cast<int>(state.range(0)));
        copy_ = benchDir() + QStringLiteral("/request_work.mdb");
        QFile::remove(copy_);
        if (source.isEmpty() || !QFile::copy(source, copy_)) {
            state.SkipWithError("cannot make the library");
            return;
        }
        {
            // The song table's indexes as start-up gives them.
            Database db = Database::open(copy_, nullptr, Database::Sharing::Separate);
            if (!db.isOpen() || !EnsureSongIndexes(db)) {
                state.SkipWithError("cannot give the library its indexes");
                return;
            }
        }
        // An install folder of its own: the web list and the marquee pages
        // are written there, never into the operator's.
        previousHome_ = qgetenv("SNV_HOME");
        qputenv("SNV_HOME", home_.path().toUtf8());
        QDir(home_.path()).mkpath(QStringLiteral("web"));
        QFile header(home_.path() + QStringLiteral("/web/snvshdr.htm"));
        if (header.open(QIODevice::WriteOnly)) header.write("<html><body>Now playing</body></html>\r\n");
        header.close();
        Timer::useVirtualDriver(true);
        // The marquee's browser is no part of what is timed.
        setMarqueeHooks({[](Container* on) {
            return MarqueeControl{std::make_unique<Frame>(on), [](const QString&) {}};
        }});
        setDialogs(&answers_);
        resetState();
        snv::state().DB_Path = copy_;
        Request::instance().Show();
        QCoreApplication::processEvents();
    }
    ~PageScope() {
        resetAllForms();
        setDialogs(nullptr);
        setMarqueeHooks({});
        Timer::useVirtualDriver(false);
        resetState();
        QFile::remove(copy_);
        if (previousHome_.isNull()) qunsetenv("SNV_HOME");
        else qputenv("SNV_HOME", previousHome_);
    }

private:
    Answers answers_;
    QString copy_;
    QTemporaryDir home_;
    QByteArray previousHome_;
};

Request& page() { return Request::instance(); }

// A press on the shown page, until the page is repainted.
template <typename Press>
void pressed(Press press) {
    press();
    QCoreApplication::processEvents();
    page().Refresh();
}

void BM_Sort(benchmark::State& state) {
    PageScope scope(state);
    const int index = static_cast<int>(state.range(1));
    for (auto _ : state) pressed([&] { page().BtnSrt_Click(index); });
    state.counters["songs"] = static_cast<double>(state.range(0));
}

void BM_Letter(benchmark::State& state) {
    PageScope scope(state);
    int letter = 0;
    for (auto _ : state) pressed([&] { page().BLtr_Click(letter++ % 26); });
}

void BM_PrevLetter(benchmark::State& state) {
    PageScope scope(state);
    page().BLtr_Click(12);
    for (auto _ : state) pressed([] { page().Command2_Click(); });
}

void BM_NextLetter(benchmark::State& state) {
    PageScope scope(state);
    for (auto _ : state) pressed([] { page().Command5_Click(); });
}

void BM_SearchPick(benchmark::State& state) {
    PageScope scope(state);
    page().Command11_Click();
    long long row = 0;
    const long long step = std::max<long long>(page().DBCombo1.ListCount() / 7, 1);
    for (auto _ : state) {
        pressed([&] { page().DBCombo1.pick(row % page().DBCombo1.ListCount()); });
        row += step;
        state.PauseTiming();
        page().DBCombo1.setVisible(true);
        state.ResumeTiming();
    }
}

// The page's window made active (under a window manager that takes a while).
bool activate() {
    QWidget* window = page().widget();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QElapsedTimer waited;
    waited.start();
    while (!window->isActiveWindow() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window->isActiveWindow();
}

// Srch and the search list, on a page loaded afresh: the press shows the
// search box, gives its edit field the focus, types "Qua" (state.range(1)
// 1; 0 types nothing: the list's first opening) and opens the list, until
// the list is painted.
void BM_SearchOpen(benchmark::State& state) {
    PageScope scope(state);
    const bool typing = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetAllForms();
        Request::instance().Show();
        QCoreApplication::processEvents();
        if (!activate()) state.SkipWithError("the page's window did not become active");
        auto* combo = qobject_cast<QComboBox*>(page().DBCombo1.widget());
        state.ResumeTiming();
        page().Command11_Click();
        combo->lineEdit()->setFocus(Qt::MouseFocusReason);
        if (typing) {
            for (const QChar c : QStringLiteral("Qua")) {
                QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(combo->lineEdit(), &key);
            }
        }
        combo->showPopup();
        QCoreApplication::processEvents();
        QWidget* list = combo->view()->window();
        list->repaint();
        state.PauseTiming();
        if (!combo->view()->isVisible()) state.SkipWithError("the search list did not open");
        combo->hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(page().DBCombo1.ListCount());
}

void BM_NextPage(benchmark::State& state) {
    PageScope scope(state);
    for (auto _ : state) pressed([] { page().Command4_Click(); });
}

void BM_Request(benchmark::State& state) {
    PageScope scope(state);
    for (auto _ : state) pressed([] { page().RB_Click(3); });
}

void BM_EnterPlaylistMode(benchmark::State& state) {
    PageScope scope(state);
    Database db = page().datPrimaryRS.Recordset().database();
    for (auto _ : state) {
        state.PauseTiming();
        resetAllForms();
        snv::state().Pl_Mode = kPlOff;
        Request::instance();
        // Open requests all over the library.
        db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 1 WHERE RecID % 50 = 0"));
        Request::instance().Show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        pressed([] { page().BtnSrt_Click(10); });
    }
}

void BM_SavePlaylist40(benchmark::State& state) {
    PageScope scope(state);
    for (auto _ : state) {
        state.PauseTiming();
        page().BtnSrt_Click(10);
        // 40 songs numbered, each from below the ones numbered before.
        for (int i = 0; i < 40; ++i) {
            snv::state().Pg_Start = 50;
            page().Command3_Click();
            page().Command4_Click();
            page().RB_Click(1);
        }
        state.ResumeTiming();
        pressed([] { page().BtnSrt_Click(11); });
    }
}

// One page tick at 14:00 that finds the nightly job due: the web list and
// the four chart playlists, on a library charted in every chart.
void BM_NightlyJob(benchmark::State& state) {
    PageScope scope(state);
    VirtualClock clock(DateSerial(2024, 6, 15) + TimeSerial(14, 0, 0));
    setClock(&clock);
    Database db = page().datPrimaryRS.Recordset().database();
    db.executeNative(QStringLiteral("UPDATE Recordings1 SET D40 = 1 + RecID % 30 WHERE RecID % 97 = 0"));
    db.executeNative(QStringLiteral("UPDATE Recordings1 SET C40 = 1 + RecID % 50 WHERE RecID % 89 = 0"));
    db.executeNative(QStringLiteral("UPDATE Recordings1 SET AM40 = 1 + RecID % 90 WHERE RecID % 83 = 0"));
    Snv1State& st = snv::state();
    st.Run_Mode = 0;
    for (auto _ : state) {
        st.Daily_Job = 0;
        st.First_Run = 0;
        page().TimerMar_Timer();
        if (st.Daily_Job != 1) state.SkipWithError("the nightly job did not run");
        if (!QFile::exists(qEnvironmentVariable("SNV_HOME") + QStringLiteral("/web/djstat.txt")))
            state.SkipWithError("the nightly job wrote no web list");
    }
    setClock(nullptr);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000, 100000}) b->Arg(n);
}

}  // namespace

BENCHMARK(BM_Sort)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Letter)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrevLetter)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NextLetter)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchPick)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchOpen)->ArgsProduct({{1000, 10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_NextPage)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Request)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EnterPlaylistMode)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SavePlaylist40)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NightlyJob)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
