// The real encoder's helper programs (ffmpeg and the icecast2 stream server,
// on a free loopback port) end with the program that started them: a
// program ended by SIGKILL leaves none running, SIGTERM closes it with its
// encoders stopped, and a start ends a server of ours that an earlier run
// left holding the port. The program here is this test program run again
// as a holder (EncoderHolder below) in a process of its own. Every wait is
// bounded.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "platform/child_process.h"
#include "platform/encoder.h"
#include "platform/encoder_ffmpeg.h"
#include "platform/encoder_icecast.h"
#include "platform/encoder_profile.h"
#include "platform/end.h"
#include "tests/support/patient_encoder.h"
#include "tests/support/real_time.h"
#include "tests/support/stream_profile.h"
#include "tests/support/stream_server.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

using testing::freeLoopbackPort;
using testing::LoopbackStreamProfile;
using testing::waitReal;

constexpr char kHolderPort[] = "SNV_TEST_HOLDER_PORT";
// How long the holder may take to load and start streaming, and a program
// asked to end to end: bounds a loaded machine keeps (a sanitized test
// program loads slowly, and its encoder waits up to its start limit).
constexpr int kComesUpMs = testing::kPatientStartMs + 60000;
constexpr int kEndsMs = 120000;

// Run only as the holder (EncoderEndTest::startHolder): a program that
// streams on the port it is given, closes on SIGTERM as the programs do, and
// says the ids of its ffmpeg and server and the server's folder.
TEST(EncoderHolder, DISABLED_StreamsUntilItsProgramEnds) {
    const int port = qEnvironmentVariableIntValue(kHolderPort);
    if (port <= 0) GTEST_SKIP() << "run by EncoderEndTest only";
    TestProgramEnd ending;
    closeOnTerminationSignals({});
    QTemporaryDir dir;
    ASSERT_TRUE(writeProfile(dir.filePath("net.asd"), LoopbackStreamProfile(port)));
    std::unique_ptr<Encoder> enc = testing::patient(CreateEncoder());
    enc->LoadASD(dir.filePath("net.asd"));
    enc->Start();
    auto* real = dynamic_cast<FfmpegEncoder*>(enc.get());
    ASSERT_NE(real, nullptr);
    std::printf("holding %lld %lld %s\n", real->ffmpegProcessId(), real->serverProcessId(),
                QFile::encodeName(QFileInfo(real->serverConfigPath()).path()).constData());
    std::fflush(stdout);
    // Ended by the test that started it, or with it.
    EXPECT_TRUE(waitReal([] { return programEnded(); }, 600000));
    EXPECT_FALSE(enc->IsStarted());
}

// Gone, or ended and waiting to be collected.
bool gone(long long pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// Whether a socket listens on 127.0.0.1:port, as the system's table of TCP sockets says.
bool listening(int port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true;
    }
    return false;
}

// The real user id a process runs as; nullopt when it is gone.
std::optional<uid_t> realUid(long long pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Uid:")) return static_cast<uid_t>(line.mid(4).simplified().split(' ').value(0).toUInt());
    return std::nullopt;
}

class EncoderEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        icecast = QStandardPaths::findExecutable("icecast2");
        ASSERT_FALSE(icecast.isEmpty()) << "icecast2 is not installed";
    }

    struct Holder {
        QProcess proc;
        int port = 0;
        long long ffmpeg = 0, server = 0;
        QString folder;
    };
    // Starts this test program as a holder streaming on a free port (or the
    // one given), with its temporary files in tmp when given.
    void startHolder(Holder& h, const QString& tmp = {}, int port = 0) {
        h.port = port > 0 ? port : freeLoopbackPort();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!tmp.isEmpty()) env.insert("TMPDIR", tmp);
        env.insert(kHolderPort, QString::number(h.port));
        env.insert("SNV_LINK_PORT", QString::number(h.port));
        env.insert("SNV_CAPTURE", QString::fromLatin1(testing::toneCapture()));
        h.proc.setProcessEnvironment(env);
        endWithProgram(h.proc);
        h.proc.start(QCoreApplication::applicationFilePath(),
                     {"--gtest_filter=EncoderHolder.*", "--gtest_also_run_disabled_tests"});
        QByteArray out;
        waitReal(
            [&] {
                out += h.proc.readAllStandardOutput();
                return h.proc.state() == QProcess::NotRunning ||
                       (out.contains("holding ") && out.indexOf('\n', out.indexOf("holding ")) > 0);
            },
            kComesUpMs);
        out += h.proc.readAllStandardOutput();
        ASSERT_TRUE(out.contains("holding ") && out.indexOf('\n', out.indexOf("holding ")) > 0)
            << "the holder " << (h.proc.state() == QProcess::NotRunning ? "ended" : "still runs")
            << " without saying it streams, after " << kComesUpMs / 1000 << " s at most:\n"
            << out.toStdString() << h.proc.readAllStandardError().toStdString();
        const QByteArray line = out.mid(out.indexOf("holding ")).split('\n').first();
        const QList<QByteArray> parts = line.split(' ');
        ASSERT_EQ(parts.size(), 4) << line.toStdString();
        h.ffmpeg = parts[1].toLongLong();
        h.server = parts[2].toLongLong();
        h.folder = QFile::decodeName(parts[3]);
        ASSERT_GT(h.ffmpeg, 0);
        ASSERT_GT(h.server, 0);
        ASSERT_TRUE(QFileInfo::exists(h.folder));
    }
    // A new stream server takes the port.
    void expectPortTaken(int port) {
        IcecastServer next(icecast);
        EXPECT_NO_THROW(next.start(port, "127.0.0.1", "/live"));
        EXPECT_TRUE(next.running());
        next.stop();
    }

    QString icecast;
};

TEST_F(EncoderEndTest, AProgramKilledLeavesNoFfmpegOrServerAndTheNextStartTakesThePort) {
    Holder h;
    ASSERT_NO_FATAL_FAILURE(startHolder(h));
    ASSERT_FALSE(gone(h.ffmpeg));
    ASSERT_FALSE(gone(h.server));
    ASSERT_EQ(::kill(static_cast<pid_t>(h.proc.processId()), SIGKILL), 0);
    ASSERT_TRUE(h.proc.waitForFinished(kEndsMs)) << "the killed holder did not end";
    EXPECT_TRUE(waitReal([&] { return gone(h.ffmpeg) && gone(h.server); }, kEndsMs));
    expectPortTaken(h.port);
    // The killed program's password folder went with that start.
    EXPECT_FALSE(QFileInfo::exists(h.folder));
}

TEST_F(EncoderEndTest, SigtermClosesTheProgramWithItsEncodersStopped) {
    Holder h;
    ASSERT_NO_FATAL_FAILURE(startHolder(h));
    ASSERT_EQ(::kill(static_cast<pid_t>(h.proc.processId()), SIGTERM), 0);
    ASSERT_TRUE(h.proc.waitForFinished(kEndsMs)) << "the holder did not close on SIGTERM";
    EXPECT_EQ(h.proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(h.proc.exitCode(), 0) << h.proc.readAllStandardOutput().toStdString();
    EXPECT_TRUE(gone(h.ffmpeg));
    EXPECT_TRUE(gone(h.server));
    EXPECT_FALSE(QFileInfo::exists(h.folder));
}

TEST_F(EncoderEndTest, AStartEndsAServerOfOursThatAnEarlierRunLeftOnThePort) {
    // The configuration a server of ours runs with, as an earlier run left
    // it: in a folder of ours with no program holding it, started apart from
    // any program of ours (run by root, changing to its own user as it did).
    int port = 0;
    QByteArray config;
    QString folder;
    {
        IcecastServer model(icecast);
        port = testing::startOnFreePort(model, "/live");
        QFile f(model.configPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        config = f.readAll();
        folder = QFileInfo(model.configPath()).path();
    }
    QTemporaryDir left(QDir::tempPath() + "/snv-icecast-XXXXXX");
    ASSERT_TRUE(left.isValid());
    left.setAutoRemove(false);
    config.replace(QFile::encodeName(folder), QFile::encodeName(left.path()));
    // The user it ends up running as, as our servers do.
    uid_t serverUid = geteuid();
    if (geteuid() == 0) {
        QByteArray user = "nobody", group = "nogroup";
        serverUid = 65534;
        if (const passwd* pw = getpwnam("icecast2")) {
            user = "icecast2";
            serverUid = pw->pw_uid;
            if (const struct group* gr = getgrgid(pw->pw_gid)) group = gr->gr_name;
        } else if (const passwd* nobody = getpwnam("nobody")) {
            serverUid = nobody->pw_uid;
        }
        config.replace("<chroot>0</chroot>", "<chroot>0</chroot><changeowner><user>" + user + "</user><group>" + group +
                                                 "</group></changeowner>");
    }
    const QString configPath = left.filePath("icecast.xml");
    {
        QFile f(configPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(config);
    }
    // It names the program that started it, which has ended.
    QProcess owner;
    owner.start("/bin/true");
    ASSERT_TRUE(owner.waitForStarted(kEndsMs));
    const qint64 ownerPid = owner.processId();
    ASSERT_TRUE(owner.waitForFinished(kEndsMs));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SNV_STREAM_OWNER", QString::number(ownerPid));
    QProcess earlier;
    earlier.setProcessEnvironment(env);
    earlier.setProgram(icecast);
    earlier.setArguments({"-c", configPath});
    earlier.setStandardOutputFile(QProcess::nullDevice());
    earlier.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    ASSERT_TRUE(earlier.startDetached(&pid));
    // Seen listening in the system's socket table, not by connecting: a
    // connection that comes while icecast2 sets itself up may crash it. It
    // takes its port before it changes to its own user, and is what an
    // earlier run leaves only once it has (a server of ours never runs as
    // root). A start in a test beside this one may end it first, as it
    // ends every server an ended run left, and remove its folder.
    ASSERT_TRUE(waitReal(
        [&] {
            return (listening(port) && realUid(pid) == serverUid) || (gone(pid) && !QFileInfo::exists(left.path()));
        },
        kComesUpMs))
        << "the earlier run's server neither came up nor went";

    expectPortTaken(port);
    EXPECT_TRUE(waitReal([&] { return gone(pid); }, kEndsMs));
    // Its folder goes with it (a test beside this one, sweeping the same
    // temporary folder, may be the one that ends it and removes the folder).
    EXPECT_TRUE(waitReal([&] { return !QFileInfo::exists(left.path()); }, kEndsMs));
    if (!gone(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Two programs stream at once with one temporary folder; a cleaner takes
// the second one's lock file. The first, restarted, leaves the second's
// server running: only a server whose program ended is ended.
TEST_F(EncoderEndTest, ARestartLeavesAnotherRunningProgramsServerWhoseLockFileWent) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Passable for a server run as its own user, as the system's temporary folder is.
    ASSERT_TRUE(QFile::setPermissions(
        tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    Holder first, second;
    ASSERT_NO_FATAL_FAILURE(startHolder(first, tmp.path()));
    ASSERT_NO_FATAL_FAILURE(startHolder(second, tmp.path()));
    ASSERT_TRUE(second.folder.startsWith(tmp.path()));
    ASSERT_TRUE(QFile::remove(second.folder + "/owner.lock"));

    ASSERT_EQ(::kill(static_cast<pid_t>(first.proc.processId()), SIGTERM), 0);
    ASSERT_TRUE(first.proc.waitForFinished(kEndsMs)) << "the holder did not close on SIGTERM";
    Holder again;
    ASSERT_NO_FATAL_FAILURE(startHolder(again, tmp.path(), first.port));

    EXPECT_FALSE(gone(second.server));
    EXPECT_FALSE(gone(second.ffmpeg));
    QTcpSocket s;
    s.connectToHost("127.0.0.1", static_cast<quint16>(second.port));
    EXPECT_TRUE(s.waitForConnected(2000));
    EXPECT_TRUE(QFileInfo::exists(second.folder));

    for (Holder* h : {&again, &second}) {
        ::kill(static_cast<pid_t>(h->proc.processId()), SIGTERM);
        EXPECT_TRUE(h->proc.waitForFinished(kEndsMs));
        EXPECT_TRUE(waitReal([&] { return gone(h->server) && gone(h->ffmpeg); }, kEndsMs));
    }
}

}  // namespace
}  // namespace snv
