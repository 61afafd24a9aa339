// The station manager ended by a signal (a shutdown, the terminal that
// started it closed) with edits standing in its editors (the break editor,
// the web settings, account B's boxes, the station information fields):
// each is stored, the log says why the program closed, and no box comes.
// The program is this test program run again as a holder (StationEndHolder
// below) in a process of its own. Every wait is bounded.
#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/child_process.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/launcher.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/ftp_account.h"
#include "station/manager/main.h"
#include "tests/support/real_time.h"

namespace snv {
namespace {

using station::frmStationMgr;
using testing::waitReal;

constexpr char kHolder[] = "SNV_TEST_STATION_END";

// One line to the parent on standard output, at once.
void sayToParent(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// Every box is said to the parent and answered with its default button.
class HolderDialogs : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int style, const QString&) override {
        sayToParent("box: " + text.left(60).toUtf8().replace('\n', ' ').replace('\r', ' '));
        return msgBoxDefault(style);
    }
    QString inputBox(const QString& prompt, const QString&, const QString&) override {
        sayToParent("box: " + prompt.left(60).toUtf8());
        return {};
    }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

// Run only as the holder: the station manager started on SNV_HOME as its
// main starts it, an edit typed in each of its editors, then left to its events.
TEST(StationEndHolder, DISABLED_RunsTheStationManagerWithEditsStanding) {
    if (qgetenv(kHolder).isEmpty()) GTEST_SKIP() << "run by StationEndTest only";
    HolderDialogs answers;
    setDialogs(&answers);
    RecordingLauncher launcher;  // snv1 counts as installed; nothing is started
    setLauncher(&launcher);
    setProgramEnd(nullptr);
    station::closeProgramOnTerminationSignals();
    station::Main();
    ASSERT_FALSE(programEnded());
    frmStationMgr& w = frmStationMgr::instance();
    // The main tick's schedule scan would store the break editor's record itself.
    w.Timer1.setEnabled(false);
    w.txtFields(1).setText(QStringLiteral("Evening News"));
    w.Text4.setText(QStringLiteral("/radio/"));
    w.Text1.setText(QStringLiteral("ftp.typed.example"));
    w.TxStInf(0).setText(QStringLiteral("Typed welcome"));
    sayToParent("ready");
    if (!programEnded()) QCoreApplication::exec();
    setLauncher(nullptr);
    setDialogs(nullptr);
}

TEST(StationEndTest, ASignalStoresTheEditsStandingInEveryEditor) {
    const struct {
        const char* name;
        int signal;
        const char* why;
    } ways[] = {
        {"SIGTERM", SIGTERM, "a termination signal (SIGTERM)"},
        {"SIGHUP", SIGHUP, "the terminal or session that started the program closed (SIGHUP)"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHolder, "1");
        env.insert("SNV_HOME", home.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proc.setProcessEnvironment(env);
        endWithProgram(proc);
        proc.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=StationEndHolder.*", "--gtest_also_run_disabled_tests"});
        QByteArray out;
        const auto ready = [&] {
            out += proc.readAllStandardOutput();
            return out.startsWith("ready\n") || out.contains("\nready\n");
        };
        ASSERT_TRUE(waitReal([&] { return ready() || proc.state() == QProcess::NotRunning; }, 120000));
        ASSERT_EQ(proc.state(), QProcess::Running) << (out + proc.readAllStandardError()).toStdString();
        const qsizetype seen = out.size();
        ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), way.signal), 0);
        ASSERT_TRUE(proc.waitForFinished(15000));
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), 0);
        out += proc.readAllStandardOutput();
        EXPECT_FALSE(out.mid(seen).contains("box: ")) << out.mid(seen).toStdString();
        const QString log = QString::fromUtf8(proc.readAllStandardError());
        EXPECT_TRUE(log.contains(QString::fromLatin1(way.why) + ": the program closes")) << log.toStdString();

        Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Schedule WHERE Name = 'Evening News'")->toInt(), 1);
        EXPECT_EQ(db.scalar("SELECT \"EndClipName\" FROM \"Transfer\"")->toText(), "/radio/");
        EXPECT_EQ(station::ReadFtpAccount(home.filePath("station/ftpacct.txt")).HostB, "ftp.typed.example");
        QFile info(home.filePath("station/wbinfo.txt"));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        EXPECT_TRUE(info.readAll().startsWith("Typed welcome\r\n"));
    }
}

}  // namespace
}  // namespace snv
