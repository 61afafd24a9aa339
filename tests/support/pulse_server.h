#pragma once
// A PulseAudio server of the test's own, for the tests that play real
// players into a real sound server: run from a folder of its own (its socket,
// runtime and settings there, reached by no other program), with one null
// sink that takes the sound as a sound card would. It ends with the test.
#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/child_process.h"
#include "tests/support/real_time.h"

namespace snv::testing {

class PulseServer {
public:
    // Starts the server; false (with why()) when it could not.
    bool start() {
        if (!dir_.isValid()) return fail("no folder for the server");
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) return fail("pulseaudio is not installed (scripts/deps.sh installs it)");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir_.path());
        env.insert("XDG_RUNTIME_DIR", dir_.path());
        env.insert("XDG_CONFIG_HOME", dir_.path());
        proc_.setProcessEnvironment(env);
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        endWithProgram(proc_);
        proc_.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                              "--log-target=stderr", "-L", "module-null-sink sink_name=air", "-L",
                              "module-native-protocol-unix auth-anonymous=1 socket=" + socket()});
        if (!proc_.waitForStarted(10000)) return fail("pulseaudio did not start");
        if (!waitReal([&] { return QFileInfo::exists(socket()) || proc_.state() != QProcess::Running; }, 20000) ||
            proc_.state() != QProcess::Running) {
            return fail("pulseaudio did not open its socket: " + proc_.readAll());
        }
        return true;
    }
    ~PulseServer() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(5000)) proc_.kill();
        proc_.waitForFinished(5000);
    }
    // The environment of a client of this server.
    void addClientEnvironment(QProcessEnvironment& env) const {
        env.insert("PULSE_SERVER", "unix:" + socket());
        env.insert("PULSE_SINK", "air");
    }
    QByteArray why() const { return why_; }

private:
    QString socket() const { return dir_.filePath(QStringLiteral("native")); }
    bool fail(const QByteArray& why) {
        why_ = why;
        return false;
    }

    QTemporaryDir dir_;
    QProcess proc_;
    QByteArray why_;
};

}  // namespace snv::testing
