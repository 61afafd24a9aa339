// The stream server's start as the operator and the log see it: a stand-in
// for icecast2 (a shell script that says icecast2's harmless configuration
// warning first, as icecast2 does at every start) fails in the ways the real
// one can, or runs the real icecast2 after a failed first launch. Every wait
// is bounded; the server listens on a free loopback port.
#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/encoder.h"
#include "platform/encoder_icecast.h"
#include "platform/errors.h"
#include "tests/support/real_time.h"
#include "tests/support/stream_server.h"

namespace snv {
namespace {

using testing::freeLoopbackPort;
using testing::waitReal;

// A stand-in for icecast2: every launch says the configuration warning and
// counts itself; the first `failing` launches then do `failure` (every
// launch when failing is -1), the others run the real icecast2.
class StandInServer {
public:
    StandInServer(const QByteArray& failure, int failing) {
        // Run by root, the server runs as its own user: it must reach the
        // script and write its count.
        QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write(
            "#!/bin/sh\n"
            "n=$(cat '" +
            QFile::encodeName(countPath()) +
            "' 2>/dev/null || echo 0)\n"
            "echo $((n + 1)) > '" +
            QFile::encodeName(countPath()) +
            "'\n"
            "echo '[2026-01-05  12:00:00] WARN CONFIG/_parse_root Warning, <admin> contact not configured, "
            "using default value \"icemaster@localhost\".' >&2\n");
        if (failing < 0) script.write(failure + "\n");
        else script.write("if [ \"$n\" -lt " + QByteArray::number(failing) + " ]; then " + failure + "; fi\n");
        script.write("exec '" + QFile::encodeName(QStandardPaths::findExecutable("icecast2")) + "' \"$@\"\n");
        script.close();
        QFile::setPermissions(program(), QFileDevice::Permissions(0x7755));
    }
    QString program() const { return dir_.filePath("icecast2"); }
    int launches() const {
        QFile f(countPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    }

private:
    QString countPath() const { return dir_.filePath("launches"); }
    QTemporaryDir dir_;
};

class IcecastServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(QStandardPaths::findExecutable("icecast2").isEmpty()); }
};

// A start that fails says the server's own reason, never its warning: the
// fatal line it prints on its standard output, or how it ended when it said
// nothing. A server killed as it starts is tried twice more, each logged.
TEST_F(IcecastServerTest, AFailedStartSaysTheServersRealReasonNotItsWarning) {
    struct Case {
        const char* name;
        QByteArray failure;
        const char* reason;
        int launches;
    };
    const Case cases[] = {
        {"a fatal line on its standard output", "echo 'FATAL: Could not start logging'; exit 1",
         "FATAL: Could not start logging", 1},
        {"killed without a word", "kill -KILL $$", "it was ended by signal 9 (Killed) without an error line", 3},
        {"ended without a word", "exit 3", "it ended with exit code 3 without an error line", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInServer standIn(c.failure, -1);
        SkipLog log;
        IcecastServer server(standIn.program());
        const int port = freeLoopbackPort();
        QString why;
        try {
            server.start(port, "127.0.0.1", "/live");
        } catch (const EncoderError& e) {
            why = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(why.toStdString(),
                  QString("icecast2 did not start on port %1: %2").arg(port).arg(c.reason).toStdString());
        EXPECT_EQ(standIn.launches(), c.launches);
        EXPECT_EQ(log.entries().filter("it is started again").size(), c.launches - 1)
            << log.entries().join('\n').toStdString();
        EXPECT_FALSE(server.running());
    }
}

// icecast2 may crash as it starts when a connection comes in while it sets
// itself up on a busy machine: the start launches it again and goes on,
// whether it waits (start) or goes in steps (launch and pollReady, the
// program's own broadcast start).
TEST_F(IcecastServerTest, AServerThatCrashesAsItStartsIsStartedAgain) {
    for (const bool steps : {false, true}) {
        SCOPED_TRACE(steps ? "in steps" : "waiting");
        StandInServer standIn("kill -SEGV $$", 1);
        SkipLog log;
        IcecastServer server(standIn.program());
        const int port = freeLoopbackPort();
        if (steps) {
            server.launch(port, "127.0.0.1", "/live");
            IcecastServer::Readiness ready = IcecastServer::Readiness::Waiting;
            EXPECT_TRUE(waitReal(
                [&] {
                    ready = server.pollReady();
                    return ready != IcecastServer::Readiness::Waiting;
                },
                30000));
            EXPECT_EQ(ready, IcecastServer::Readiness::Ready) << server.failure().toStdString();
        } else {
            EXPECT_NO_THROW(server.start(port, "127.0.0.1", "/live"));
        }
        EXPECT_TRUE(server.running());
        EXPECT_EQ(standIn.launches(), 2);
        EXPECT_EQ(log.entries()
                      .filter(QString("icecast2 was ended by signal 11 (Segmentation fault) as it started on port %1: "
                                      "it is started again")
                                  .arg(port))
                      .size(),
                  1)
            << log.entries().join('\n').toStdString();
        server.stop();
    }
}

// A server of the test's own whose port was taken the moment it bound it
// starts on another port.
TEST_F(IcecastServerTest, ATestsOwnServerWhosePortIsTakenStartsOnAnother) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress("127.0.0.1"), 0));
    int picks = 0;
    IcecastServer server(QStandardPaths::findExecutable("icecast2"));
    const int port = testing::startOnFreePort(
        server, "/live", [&] { return picks++ == 0 ? static_cast<int>(taken.serverPort()) : freeLoopbackPort(); });
    EXPECT_EQ(picks, 2);
    EXPECT_NE(port, taken.serverPort());
    EXPECT_EQ(server.port(), port);
    EXPECT_TRUE(server.running());
    server.stop();
}

}  // namespace
}  // namespace snv
