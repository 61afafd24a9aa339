#pragma once
// A real FTP server for the transfer tests: tests/support/ftp_server.py run
// with Debian's python3 on a free port of 127.0.0.1, in a temporary root,
// with users A and B and a command log. Stopped with the object; a test
// process that ends otherwise (killed, aborted) takes it with it: the server
// watches the pipe of its standard input and its parent.
//
// A test that stages a moment inside a request (a stop while the server
// holds the request file's fetch) has the server hold that request
// (hold()) and waits for the server's own record of it (records("HELD")),
// never for a time: the request waits for its reply until the test lets it
// go (release()) or the client leaves (the server then never carries it out
// and records "ABANDONED").

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <utility>

#include "platform/transfer.h"
#include "tests/support/real_time.h"

namespace snv::testing {

class TestFtpServer {
public:
    static constexpr const char* kUserA = "stationa";
    static constexpr const char* kPassA = "pw-A-s3cret";
    static constexpr const char* kUserB = "stationb";
    static constexpr const char* kPassB = "pw-B-s3cret";
    // Account B's password on the server started next (any printable text).
    QString passB = QLatin1String(kPassB);

    // Starts the server in a mode of the script ("normal", "throttle", "drop",
    // "refuse", "tls", "norename", "stall", "hang", "dropget", "droprename",
    // "norenameall", "quota", "trickle", "inuse", "nodelete", "nolist", "list450", "nosize", "nosize550",
    // "nolistright", "busy", "noappend", "emptylist", "announce", "norest", "lostlate", "lostdrop";
    // several joined by commas), with the
    // script's further options in extra ("--quota", "1000"; "--slow", "DELE,RNTO"
    // for a host slow to answer them); false when it did
    // not come up. A port that another program took between its pick and the
    // server's bind is no failure: the server starts again on another one.
    bool start(const QString& mode = QStringLiteral("normal"), const QStringList& extra = {}) {
        if (!dir_.isValid()) return false;
        QDir(dir_.path()).mkpath(QStringLiteral("root"));
        for (int attempt = 0; attempt < kPortTries; ++attempt) {
            port_ = pickPort();
            if (port_ == 0) return false;
            const Launch launched = launch(mode, extra);
            if (launched != Launch::PortTaken) return launched == Launch::Up;
        }
        return false;
    }
    // The server goes away (its port refuses connections) and comes back on
    // the same port with the same files, in mode.
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(kAnswerMs);
    }
    bool startAgain(const QString& mode, const QStringList& extra = {}) { return launch(mode, extra) == Launch::Up; }

    // Every later `request` ("RETR newreq.hld": a command and a file's name)
    // is held before the server carries it out, and recorded "HELD RETR
    // newreq.hld"; false when the server did not take the hold.
    bool hold(const QString& request) { return tell(QStringLiteral("hold ") + request); }
    // The requests held now are carried out (each recorded "RELEASED ...").
    bool release() { return tell(QStringLiteral("release")); }
    // No more holds; a request held now stays held until released.
    bool stopHolding() { return tell(QStringLiteral("free")); }
    // How many lines of the log begin with `word` ("HELD", "ABANDONED",
    // "LATE", "RETR"): the server's records so far, read as they come.
    int records(const QString& word) {
        QFile f(logPath());
        if (f.open(QIODevice::ReadOnly) && f.seek(logRead_)) {
            const QByteArray more = f.readAll();
            const qsizetype end = more.lastIndexOf('\n') + 1;  // whole lines only
            for (const QByteArray& line : more.left(end).split('\n'))
                if (!line.isEmpty())
                    ++records_[QString::fromUtf8(line.first(line.contains(' ') ? line.indexOf(' ') : line.size()))];
            logRead_ += end;
        }
        const auto found = records_.find(word);
        return found == records_.end() ? 0 : found->second;
    }
    // How the server's port is chosen (a test may hand it a taken one first).
    std::function<int()> pickPort = freeLoopbackPort;
    static constexpr int kPortTries = 5;
    ~TestFtpServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kAnswerMs);
        }
    }

    int port() const { return port_; }
    qint64 pid() const { return process_.processId(); }
    QString host() const { return QStringLiteral("127.0.0.1:") + QString::number(port_); }
    TransferAccount accountA() const { return {host(), QLatin1String(kUserA), QLatin1String(kPassA)}; }
    TransferAccount accountB() const { return {host(), QLatin1String(kUserB), passB}; }
    QString root() const { return dir_.filePath(QStringLiteral("root")); }
    // A's login folder, B's login folder and B's sibling folder.
    QString folderA() const { return root() + QStringLiteral("/a"); }
    QString folderB() const { return root() + QStringLiteral("/b/web"); }
    QString sgraph() const { return root() + QStringLiteral("/b/sgraph"); }
    QString certPath() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString logPath() const { return dir_.filePath(QStringLiteral("commands.log")); }
    QStringList log() const {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QByteArray serverStderr() { return std::exchange(stderr_, {}) + process_.readAllStandardError(); }

private:
    // A line to the server's standard input, true once the server said it took effect.
    bool tell(const QString& line) {
        if (process_.state() != QProcess::Running) return false;
        process_.write(line.toUtf8() + '\n');
        process_.waitForBytesWritten(kAnswerMs);
        const QByteArray done = "DONE " + QByteArray::number(++told_) + '\n';
        waitReal(
            [&] {
                process_.waitForReadyRead(20);
                said_ += process_.readAllStandardOutput();
                return said_.contains(done) || process_.state() != QProcess::Running;
            },
            kAnswerMs);
        return said_.contains(done);
    }
    // How long the server may take to start, end or answer a command: only a
    // server that is stuck takes that long.
    static constexpr int kAnswerMs = 120000;

    enum class Launch { Up, PortTaken, Failed };
    Launch launch(const QString& mode, const QStringList& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SNV_FTP_USER_A"), QLatin1String(kUserA));
        env.insert(QStringLiteral("SNV_FTP_PASS_A"), QLatin1String(kPassA));
        env.insert(QStringLiteral("SNV_FTP_USER_B"), QLatin1String(kUserB));
        env.insert(QStringLiteral("SNV_FTP_PASS_B"), passB);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(SNV_FIXTURES "/../support/ftp_server.py"), QStringLiteral("--port"),
                                   QString::number(port_), QStringLiteral("--root"), root(), QStringLiteral("--log"),
                                   logPath(), QStringLiteral("--mode"), mode, QStringLiteral("--cert"), certPath()} +
                           extra);
        if (!process_.waitForStarted(kAnswerMs)) return Launch::Failed;
        told_ = 0;
        said_.clear();
        QByteArray out;
        const bool ready = waitReal(
            [&] {
                process_.waitForReadyRead(20);
                out += process_.readAllStandardOutput();
                return out.contains("READY") || process_.state() == QProcess::NotRunning;
            },
            kAnswerMs);
        if (ready && out.contains("READY")) return Launch::Up;
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kAnswerMs);
        }
        stderr_ = process_.readAllStandardError();
        return stderr_.contains("Address already in use") ? Launch::PortTaken : Launch::Failed;
    }

    QTemporaryDir dir_;
    QProcess process_;
    QByteArray stderr_;
    int port_ = 0;
    int told_ = 0;     // lines sent to the server's standard input
    QByteArray said_;  // what the server said on its standard output after READY
    qint64 logRead_ = 0;
    std::map<QString, int> records_;
};

}  // namespace snv::testing
