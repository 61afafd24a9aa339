// The main program ends on a termination signal (what a shutdown of the
// station's computer sends) whatever it is doing, within a few seconds, with
// no box shown and its databases sound; every way out with nobody at the
// program (a signal, a restart break, the display server gone) stores the
// editors' edits that can be stored and logs the rest; and a signal or a
// kill in the middle of a database import leaves the library and the
// delivery as they were and no working file behind. The
// program is this test program run again as a holder (TerminationHolder
// below) in a process of its own: Main() on an install folder of its own,
// brought into one state. Every wait is bounded.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <cstdio>
#include <functional>

#include "platform/child_process.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/form.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/schema.h"
#include "player/playout/breaks.h"
#include "player/requests/request.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/dj_main.h"
#include "player/startup/startup.h"
#include "player/state.h"
#include "tests/support/real_time.h"
#include "tests/support/program_holder.h"
#include "tests/support/x_display.h"

namespace snv {
namespace {

using testing::waitReal;

constexpr char kHolderState[] = "SNV_TEST_TERM_STATE";
// How the holder ends by itself once in its state ("restart": a restart
// break), or what holds it ("block": the window's thread is held in a
// call that does not return; "slow teardown": what follows the close does
// not end).
constexpr char kHolderWay[] = "SNV_TEST_TERM_WAY";
constexpr int kDelivered = 30000;
// The working file of a pass under way the holder keeps in its install folder.
constexpr char kWorkingFile[] = "pass-under-way.tmp";

// A stand-in for a call that does not return for minutes (a transfer's wait,
// a hung share, a player's call): reads the holder's standard input, which
// the test writes to or closes at its end.
void holdUntilReleased() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The holder's boxes: each is written out and answered with its default
// button; the database import's question says the import is about to run.
class HolderDialogs : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int style, const QString&) override {
        testing::sayToParent("box: " + text.left(60).toUtf8().replace('\n', ' ').replace('\r', ' '));
        if (text.contains(QLatin1String("We have detected"))) testing::sayToParent("ready");
        return msgBoxDefault(style);
    }
    QString inputBox(const QString& prompt, const QString&, const QString&) override {
        testing::sayToParent("box: " + prompt.left(60).toUtf8());
        return QStringLiteral("Holder list");
    }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

// Run only as the holder (TerminationTest::run): the main program started on
// SNV_HOME and brought into the state named, then left to its events.
TEST(TerminationHolder, DISABLED_RunsTheProgramInAState) {
    const QByteArray which = qgetenv(kHolderState);
    if (which.isEmpty()) GTEST_SKIP() << "run by TerminationTest only";
    HolderDialogs answers;
    // A box open and the CD panel's drive use the real boxes: one that opens
    // waits for an operator who never comes.
    const bool realBoxes = which == "box" || which == "cd";
    testing::startHeldProgram(realBoxes ? nullptr : &answers);
    ASSERT_FALSE(programEnded());
    if (which == "box") {
        // Opened by a handler of the event loop, as the windows open theirs.
        QTimer::singleShot(0, [] {
            QTimer::singleShot(50, [] { testing::sayToParent("ready"); });
            MsgBox(QStringLiteral("A question nobody answers"), vbYesNo);
        });
    } else if (which == "playlist") {
        Request& page = Request::instance();
        page.Show();
        page.BtnSrt(10).setValue(true);
        ASSERT_EQ(state().Pl_Mode, kPlEditing);
        testing::sayToParent("ready");
    } else if (which == "edits") {
        // A title typed in the program director; in the schedule editor a
        // name beside an end time it cannot store.
        DJMain& main = DJMain::instance();
        main.mnu_Options_DisplayTime_Click();
        frmSonvareDb::instance().txtFields(2).setText(QStringLiteral("Held title"));
        main.mnu_View_Schedule1_Click();
        frmSchedule1& schedules = frmSchedule1::instance();
        schedules.datPrimaryRS.Recordset().MoveNext();
        schedules.txtFields(1).setText(QStringLiteral("Rock Late"));
        schedules.Combo5.setText(QStringLiteral("half past two"));
        testing::sayToParent("ready");
        if (qEnvironmentVariable(kHolderWay) == QLatin1String("restart")) {
            // A restart break on its tenth tick, as the playout tick runs it.
            QTimer::singleShot(0, [] {
                Snv1State& st = state();
                st.Sm_Restart = true;
                st.Sm_Loaded = 1;
                st.Brk_Phase = kBrkOn;
                st.Sm_BrkStartAt = Now() - 3.0 / 86400;
                st.Sm_BrkEndAt = Now() + 60.0 / 86400;
                st.Tick_Cnt = kBreakEndTicks - 1;
                Brk_TimeStep();
            });
        }
    } else if (which == "import") {
        // "ready" comes with the import's question.
        QTimer::singleShot(0, [] { DJMain::instance().mnu_Options_DisplayTime_Click(); });
    } else {
        testing::sayToParent("ready");
    }
    const QString way = qEnvironmentVariable(kHolderWay);
    // A pass under way with its working file.
    const QString working = QDir(qEnvironmentVariable("SNV_HOME")).filePath(kWorkingFile);
    QFile(working).open(QIODevice::WriteOnly);
    RemovedAtEnd removed(working);
    if (way == QLatin1String("block")) {
        // A handler of the event loop that does not return.
        QTimer::singleShot(0, [] {
            testing::sayToParent("blocked");
            holdUntilReleased();
        });
    }
    // As the program's main: a close before the event loop runs ends it.
    if (!programEnded()) QCoreApplication::exec();
    if (way == QLatin1String("slow teardown")) {
        // What follows the close (the players ended, the windows destroyed) takes long.
        testing::sayToParent("teardown");
        holdUntilReleased();
    }
}

// A music database of `rows` songs.
bool fillLibrary(const QString& path, int rows) {
    if (!CreateMusicDatabase(path)) return false;
    Database db = Database::open(path, nullptr, Database::Sharing::Separate);
    return db.executeNative(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                       "INSERT INTO Recordings1 (Title, Artist, \"Long title\", Category) "
                       "SELECT 'Song ' || i, 'Artist ' || (i % 500), 'd:\\coll\\Song ' || i || '.mp3', 'Always' "
                       "FROM n"),
        {Value(rows)});
}

// One run of the holder: its install folder, its drive d: and its process.
struct HolderRun {
    QTemporaryDir home, drives;
    QProcess proc;
    QByteArray out;
    bool ignoreHangUps = false;

    // A delivery of kDelivered rows on d:\coll named by linstall.txt.
    void deliver() {
        ASSERT_TRUE(QDir().mkpath(drives.filePath("d/coll")));
        ASSERT_TRUE(fillLibrary(drives.filePath("d/coll/djimp.mdb"), kDelivered));
        QFile list(home.filePath("linstall.txt"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("Collection\r\nd:\\coll\r\n");
    }
    bool delivered() const {
        return QFileInfo::exists(home.filePath("linstall.txt")) &&
               QFileInfo::exists(drives.filePath("d/coll/djimp.mdb"));
    }
    // Starts the holder in a state, on `env` (this program's environment
    // when empty: no display of its own).
    void start(const QByteArray& which, QProcessEnvironment env = {}) {
        if (env.isEmpty()) {
            env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        env.insert(kHolderState, QString::fromLatin1(which));
        env.insert("SNV_HOME", home.path());
        env.insert("SNV_DRIVES", "d=" + drives.filePath("d"));
        env.insert("TMPDIR", drives.path());  // where the import's working file goes
        proc.setProcessEnvironment(env);
        endWithProgram(proc);
        if (ignoreHangUps) {
            // As nohup starts a program: SIGHUP ignored from the start.
            const std::function<void()> parentDeath = proc.childProcessModifier();
            proc.setChildProcessModifier([parentDeath] {
                ::signal(SIGHUP, SIG_IGN);
                if (parentDeath) parentDeath();
            });
        }
        proc.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=TerminationHolder.*", "--gtest_also_run_disabled_tests"});
        proc.waitForStarted(30000);
    }
    // Whether the holder said it is in its state (reads what it wrote).
    bool ready() { return said("ready"); }
    // Whether the holder said that line.
    bool said(const QByteArray& line) {
        out += proc.readAllStandardOutput();
        return out.startsWith(line + '\n') || out.contains('\n' + line + '\n');
    }
    // Ends the holder's call that does not return (holdUntilReleased).
    void release() { proc.closeWriteChannel(); }
    bool workingFileLeft() const { return QFileInfo::exists(home.filePath(kWorkingFile)); }
    // The logs of SQLite's write-ahead journal left in the install folder.
    QStringList journalsLeft() const {
        return QDir(home.path()).entryList({"*-wal", "*-shm", "*-journal"}, QDir::Files);
    }
    // Where what it wrote after "ready" begins.
    qsizetype afterReady() const { return out.startsWith("ready\n") ? 6 : out.indexOf("\nready\n") + 7; }
    bool running() const { return proc.state() == QProcess::Running; }
    QString failure() { return QString::fromUtf8(out + proc.readAllStandardError()); }
    // Every database of the install folder passes SQLite's own check.
    void expectSound() const {
        for (const QString& f : QDir(home.path()).entryList({"*.mdb"}, QDir::Files)) {
            Database db = Database::open(home.filePath(f), nullptr, Database::Sharing::Separate);
            ASSERT_TRUE(db.isOpen()) << f.toStdString();
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).value_or(Value()).toText(), "ok")
                << f.toStdString();
            db.close();
        }
    }
    // The delivery's songs in the library (not the automatic playlists' rows
    // a start may add meanwhile).
    long long songs() const {
        Database db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE \"Long title\" IS NOT 'DJPL'"))
            .value_or(Value(-1))
            .toInt();
    }
};

// The runs start together and each is signalled once it is in its state.
TEST(TerminationTest, SigtermEndsTheProgramWithinTenSecondsInEveryState) {
    const struct {
        const char* state;
        std::function<void(HolderRun&)> prepare;
    } cases[] = {
        {"started", {}},
        // djbp.ini records the CD panel as shown; this machine has no drive.
        {"cd",
         [](HolderRun& r) {
             QFile ini(r.home.filePath("djbp.ini"));
             ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
             ini.write(
                 "0\r\n0\r\n 2\r\n 5\r\nFalse\r\nTrue\r\nTrue\r\n 7\r\n 0\r\nTrue\r\n 2\r\n 210\r\n 7950\r\n"
                 " 11565\r\n 525\r\n 2\r\n 3\r\n 15\r\n");
         }},
        {"box", {}},
        {"playlist", {}},
        {"import", [](HolderRun& r) { r.deliver(); }},
    };
    constexpr size_t kRuns = std::size(cases);
    std::array<HolderRun, kRuns> runs;
    for (size_t i = 0; i < kRuns; ++i) {
        ASSERT_TRUE(runs[i].home.isValid() && runs[i].drives.isValid());
        if (cases[i].prepare) {
            ASSERT_NO_FATAL_FAILURE(cases[i].prepare(runs[i]));
        }
        runs[i].start(cases[i].state);
    }
    std::array<qsizetype, kRuns> seen{};
    std::array<QElapsedTimer, kRuns> since;
    std::array<bool, kRuns> signalled{};
    const bool allEnded = waitReal(
        [&] {
            bool all = true;
            for (size_t i = 0; i < kRuns; ++i) {
                HolderRun& r = runs[i];
                if (!signalled[i] && r.running() && r.ready()) {
                    seen[i] = r.out.size();
                    since[i].start();
                    signalled[i] = ::kill(static_cast<pid_t>(r.proc.processId()), SIGTERM) == 0;
                }
                all = all && (!r.running() || (signalled[i] && since[i].elapsed() > 10000));
            }
            return all;
        },
        180000);
    EXPECT_TRUE(allEnded);
    for (size_t i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(cases[i].state);
        HolderRun& r = runs[i];
        ASSERT_TRUE(signalled[i]) << "never in its state: " << r.failure().toStdString();
        r.proc.waitForFinished(0);
        const bool ended = !r.running();
        if (!ended) {
            r.proc.kill();
            r.proc.waitForFinished(5000);
        }
        r.out += r.proc.readAllStandardOutput();
        EXPECT_TRUE(ended) << "still running 10 s after the signal: " << r.out.toStdString();
        EXPECT_EQ(r.proc.exitStatus(), QProcess::NormalExit) << "ended by the close's watchdog, not by the close";
        EXPECT_FALSE(r.out.mid(seen[i]).contains("box: "))
            << "a box after the signal: " << r.out.mid(seen[i]).toStdString();
        // A close from inside a box's loop ends the process without the
        // program's teardown: its databases were closed first, so no log
        // waits for the next start. Looked at before the check below opens
        // them, which takes up a log left. (The holder itself has no
        // teardown after its event loop, unlike the program's main.)
        if (QString::fromLatin1(cases[i].state) == QLatin1String("box")) {
            EXPECT_EQ(r.journalsLeft().join(", ").toStdString(), "");
        }
        r.expectSound();
        EXPECT_FALSE(r.workingFileLeft());
        if (QString::fromLatin1(cases[i].state) == QLatin1String("import")) {
            // All or nothing; nothing added leaves the delivery for another try.
            const long long n = r.songs();
            EXPECT_TRUE(n == 0 || n == kDelivered) << n;
            if (n == 0) {
                EXPECT_TRUE(r.delivered());
            }
        }
    }
}

// A music database of three songs and a schedule "Rock", for the holder's edits.
void editsLibrary(HolderRun& r) {
    ASSERT_TRUE(r.home.isValid() && r.drives.isValid());
    ASSERT_TRUE(fillLibrary(r.home.filePath("dj1.mdb"), 3));
    Database db = Database::open(r.home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
    ASSERT_TRUE(db.executeNative(QStringLiteral("INSERT INTO Schedule (Name) VALUES ('Rock')")));
}

// After the holder's "edits" ended: the program director's title is stored,
// the schedule whose end time cannot be read is not and the log names it,
// the log says why the program closed, and no box came.
void expectEditsEnded(HolderRun& r, qsizetype seen, const QString& why) {
    ASSERT_GT(seen, 0);
    r.out += r.proc.readAllStandardOutput();
    EXPECT_FALSE(r.out.mid(seen).contains("box: ")) << r.out.mid(seen).toStdString();
    const QString log = QString::fromUtf8(r.proc.readAllStandardError());
    EXPECT_TRUE(log.contains(why + ": the program closes")) << log.toStdString();
    EXPECT_TRUE(log.contains("the edit standing in \"Sonvare Schedule\" was not stored: ETime: 'half past two'"))
        << log.toStdString();
    r.expectSound();
    Database db = Database::open(r.home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE Title = 'Held title'"))->toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Schedule WHERE Name = 'Rock'"))->toInt(), 1);
}

// Every way out with nobody at the program, with edits standing in the
// editors: what can be stored is (the program director's title), what
// cannot (a schedule whose end time cannot be read) is logged by window and
// field, the log says why the program closed, and it ends without a box.
TEST(TerminationTest, EveryUnattendedWayOutStoresTheEditsThatCanBeStoredAndLogsTheRest) {
    const struct {
        const char* way;
        int signal;  // 0: the holder ends by itself
        const char* why;
    } ways[] = {
        {"SIGTERM", SIGTERM, "a termination signal (SIGTERM)"},
        {"SIGINT", SIGINT, "an interrupt (SIGINT)"},
        {"SIGHUP", SIGHUP, "the terminal or session that started the program closed (SIGHUP)"},
        {"restart", 0, "a restart break"},
    };
    // The runs start together; each is signalled once it is in its state.
    constexpr size_t kRuns = std::size(ways);
    std::array<HolderRun, kRuns> runs;
    for (size_t i = 0; i < kRuns; ++i) {
        ASSERT_NO_FATAL_FAILURE(editsLibrary(runs[i]));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(kHolderWay, QString::fromLatin1(ways[i].way));
        runs[i].start("edits", env);
    }
    std::array<bool, kRuns> signalled{};
    EXPECT_TRUE(waitReal(
        [&] {
            bool all = true;
            for (size_t i = 0; i < kRuns; ++i) {
                HolderRun& r = runs[i];
                if (!signalled[i] && r.running() && r.ready())
                    signalled[i] = ways[i].signal == 0 ||
                                   ::kill(static_cast<pid_t>(r.proc.processId()), ways[i].signal) == 0;
                all = all && !r.running();
            }
            return all;
        },
        180000));
    for (size_t i = 0; i < kRuns; ++i) {
        SCOPED_TRACE(ways[i].way);
        HolderRun& r = runs[i];
        r.proc.waitForFinished(0);
        if (r.running()) {
            r.proc.kill();
            r.proc.waitForFinished(5000);
        }
        ASSERT_TRUE(r.ready()) << "never in its state: " << r.failure().toStdString();
        EXPECT_EQ(r.proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(r.proc.exitCode(), 0);
        expectEditsEnded(r, r.afterReady(), QString::fromLatin1(ways[i].why));
    }
}

// Started with hang-ups ignored (nohup), the program outlives its terminal:
// a SIGHUP does nothing, and the SIGTERM after it is what closes it.
TEST(TerminationTest, AProgramStartedWithHangUpsIgnoredOutlivesItsTerminal) {
    HolderRun r;
    ASSERT_TRUE(r.home.isValid() && r.drives.isValid());
    r.ignoreHangUps = true;
    r.start("started");
    ASSERT_TRUE(waitReal([&] { return r.ready() || !r.running(); }, 120000));
    ASSERT_TRUE(r.running()) << r.failure().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(r.proc.processId()), SIGHUP), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(r.proc.processId()), SIGTERM), 0);
    ASSERT_TRUE(r.proc.waitForFinished(15000));
    EXPECT_EQ(r.proc.exitStatus(), QProcess::NormalExit);
    const QString log = QString::fromUtf8(r.proc.readAllStandardError());
    EXPECT_TRUE(log.contains("a termination signal (SIGTERM): the program closes")) << log.toStdString();
    EXPECT_FALSE(log.contains("SIGHUP")) << log.toStdString();
}

// Whether a signal sent to the process waits to be taken (the handler has
// not begun); false once it has, or when the process is gone.
bool signalPending(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    const unsigned long long bit = 1ULL << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n'))
        if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) &&
            (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) != 0)
            return true;
    return false;
}

// A termination signal ends the program within its limit whatever its
// window's thread is doing, and what follows a close that stored everything
// is never cut by the backstop. The holder's call that does not return is
// released at the end of each test only: without the backstop armed by the
// signal itself the program would end only then.
class SignalLimitTest : public ::testing::Test {
protected:
    // Starts the holder in `state`, held as `way` says.
    void start(HolderRun& r, const char* state, const char* way) {
        ASSERT_TRUE(r.home.isValid() && r.drives.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(kHolderWay, QString::fromLatin1(way));
        r.start(state, env);
    }
    // Waits for the holder to end, at most `seconds` (a loaded machine's room
    // included), then releases it and collects it.
    bool endsWithin(HolderRun& r, unsigned seconds) {
        const bool ended = waitReal([&] { return !r.running(); }, static_cast<int>(seconds) * 1000);
        r.release();
        if (!r.proc.waitForFinished(60000)) r.proc.kill();
        r.proc.waitForFinished(5000);
        return ended;
    }
    // What the end of a limit gives a loaded machine besides.
    static constexpr unsigned kRoomSeconds = 60;
};

// Held in a call that does not return, the window's thread cannot run the
// close: the backstop the signal armed ends the process (SIGALRM's default
// action) within the limit, its working files removed. The edits standing
// then are lost, as at a kill; the databases stay sound.
TEST_F(SignalLimitTest, ASignalEndsTheProgramWithinItsLimitWhileTheWindowsThreadIsHeld) {
    HolderRun r;
    ASSERT_NO_FATAL_FAILURE(editsLibrary(r));
    ASSERT_NO_FATAL_FAILURE(start(r, "edits", "block"));
    ASSERT_TRUE(waitReal([&] { return r.said("blocked") || !r.running(); }, 120000));
    ASSERT_TRUE(r.running()) << r.failure().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(r.proc.processId()), SIGTERM), 0);
    EXPECT_TRUE(endsWithin(r, kSignalEndSeconds + kRoomSeconds))
        << "still running " << kSignalEndSeconds + kRoomSeconds << " s after the signal";
    EXPECT_EQ(r.proc.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(r.proc.exitCode(), SIGALRM) << "ended by the backstop";
    EXPECT_FALSE(r.workingFileLeft());
    r.expectSound();
}

// A second signal ends the program at once, whatever the first one's close
// is waiting for: by the signal's own default action, not the backstop's,
// the working files removed.
TEST_F(SignalLimitTest, ASecondSignalEndsTheProgramAtOnce) {
    HolderRun r;
    ASSERT_NO_FATAL_FAILURE(start(r, "started", "block"));
    ASSERT_TRUE(waitReal([&] { return r.said("blocked") || !r.running(); }, 120000));
    ASSERT_TRUE(r.running()) << r.failure().toStdString();
    const qint64 pid = r.proc.processId();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    // Taken by its handler: another SIGTERM now is a second one, not the
    // same one twice.
    ASSERT_TRUE(waitReal([&] { return !signalPending(pid, SIGTERM); }, 120000));
    const qint64 secondAfterMs = sinceFirst.elapsed();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    EXPECT_TRUE(endsWithin(r, kSignalEndSeconds + kRoomSeconds));
    EXPECT_EQ(r.proc.exitStatus(), QProcess::CrashExit);
    // A machine so loaded that the second signal came after the first one's
    // limit leaves the end to the backstop.
    if (secondAfterMs < static_cast<qint64>(kSignalEndSeconds) * 1000) {
        EXPECT_EQ(r.proc.exitCode(), SIGTERM) << "not ended at once by the second signal";
    }
    EXPECT_FALSE(r.workingFileLeft());
    r.expectSound();
}

// After a close that stored the edits, a teardown that does not end is not
// killed by the backstop: it has a limit of its own, at whose end the
// process ends with status 0, its working files removed.
TEST_F(SignalLimitTest, ATeardownSlowerThanTheSignalsLimitEndsWithStatusZero) {
    HolderRun r;
    ASSERT_NO_FATAL_FAILURE(editsLibrary(r));
    ASSERT_NO_FATAL_FAILURE(start(r, "edits", "slow teardown"));
    ASSERT_TRUE(waitReal([&] { return r.ready() || !r.running(); }, 120000));
    ASSERT_TRUE(r.running()) << r.failure().toStdString();
    const qsizetype seen = r.afterReady();
    ASSERT_EQ(::kill(static_cast<pid_t>(r.proc.processId()), SIGTERM), 0);
    EXPECT_TRUE(endsWithin(r, kSignalEndSeconds + kTeardownSeconds + kRoomSeconds));
    EXPECT_TRUE(r.said("teardown")) << "the close did not end: " << r.failure().toStdString();
    EXPECT_EQ(r.proc.exitStatus(), QProcess::NormalExit) << "killed in its teardown";
    EXPECT_EQ(r.proc.exitCode(), 0);
    EXPECT_FALSE(r.workingFileLeft());
    expectEditsEnded(r, seen, QStringLiteral("a termination signal (SIGTERM)"));
}

// The display server goes away under the program (the X server ended) with
// edits standing: what can be stored is, the rest is logged, and the
// process ends as the toolkit ends it (status 1), without a box.
class DisplayLossTest : public testing::XDisplayTest {};

TEST_F(DisplayLossTest, TheDisplayServerGoingAwayStoresTheEditsThatCanBeStoredAndLogsTheRest) {
    ASSERT_TRUE(startServer()) << "Xvfb did not start";
    HolderRun r;
    ASSERT_NO_FATAL_FAILURE(editsLibrary(r));
    r.start("edits", env_);
    ASSERT_TRUE(waitReal([&] { return r.ready() || !r.running(); }, 120000));
    ASSERT_TRUE(r.running()) << r.failure().toStdString();
    server_.process->kill();
    ASSERT_TRUE(server_.process->waitForFinished(15000));
    ASSERT_TRUE(r.proc.waitForFinished(15000));
    EXPECT_EQ(r.proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(r.proc.exitCode(), 1);
    // The databases were closed before the process ended: no write-ahead log
    // waits for the next start (looked at before the checks open them).
    EXPECT_EQ(r.journalsLeft().join(", ").toStdString(), "");
    EXPECT_FALSE(r.workingFileLeft());
    expectEditsEnded(r, r.afterReady(), QStringLiteral("the display server went away"));
}

// An import ended in the middle by a termination signal or a kill: the
// library and the delivery stay as they were, and no working file outlives
// the program (a kill's goes at the next start).
TEST(TerminationTest, AnImportEndedMidwayLeavesTheLibraryTheDeliveryAndNoWorkingFile) {
    for (const int signal : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGKILL");
        // A quick machine may end the import before the signal lands: then it
        // is tried again, a few times at most.
        bool landed = false;
        for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
            HolderRun r;
            ASSERT_TRUE(r.home.isValid() && r.drives.isValid());
            ASSERT_NO_FATAL_FAILURE(r.deliver());
            r.start("import");
            ASSERT_TRUE(waitReal([&] { return r.ready() || !r.running(); }, 120000));
            const QString pid = QString::number(r.proc.processId());
            const auto workingFiles = [&](const QString& owner) {
                return QDir(r.drives.path()).entryInfoList({"snv-import-" + owner + "-*"}, QDir::Files);
            };
            // The rows are being written: the import's working file grows.
            const auto writing = [&] {
                for (const QFileInfo& f : workingFiles(pid))
                    if (f.size() > 1024 * 1024) return true;
                return false;
            };
            ASSERT_TRUE(waitReal([&] { return writing() || !r.running(); }, 60000));
            r.out += r.proc.readAllStandardOutput();
            if (!r.running() || r.out.contains("Records were ADDED")) continue;
            ASSERT_EQ(::kill(static_cast<pid_t>(r.proc.processId()), signal), 0);
            ASSERT_TRUE(r.proc.waitForFinished(15000));
            r.out += r.proc.readAllStandardOutput();
            if (r.out.contains("Records were ADDED")) continue;
            landed = true;
            r.expectSound();
            EXPECT_EQ(r.songs(), 0);
            EXPECT_TRUE(r.delivered());
            if (signal != SIGKILL) {
                EXPECT_EQ(workingFiles(pid).size(), 0) << "the end removes the working file";
                continue;
            }
            // Nothing runs at a kill: the file stays until the next start.
            EXPECT_EQ(workingFiles(pid).size(), 1);
            r.out.clear();
            r.start("started");
            ASSERT_TRUE(waitReal([&] { return r.ready() || !r.running(); }, 120000)) << r.failure().toStdString();
            ASSERT_TRUE(r.running()) << r.failure().toStdString();
            EXPECT_EQ(workingFiles(pid).size(), 0) << "the start removes the working file a killed import left";
            ::kill(static_cast<pid_t>(r.proc.processId()), SIGTERM);
            EXPECT_TRUE(r.proc.waitForFinished(15000));
        }
        EXPECT_TRUE(landed) << "the import ended before the signal in every try";
    }
}

}  // namespace
}  // namespace snv
