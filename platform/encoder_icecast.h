#pragma once
// A private icecast2 server for one net profile: started with a generated
// configuration in an owner-only folder (the port and address of the
// profile, a second port when asked, passwords made new for every run, an
// alias from "/" to the mount so the bare link plays on either port), fed
// by this program over one source connection, asked for its mounts and
// listeners, and ended with the stream. Its end by any other cause (killed,
// crashed) is told at once through its ended handler.
//
// The status (is the mount on the server, how many listen) is polled in the
// background: pollStatus() sends or reads one request without waiting, and
// listeners() gives the answer of the last poll at once. A poll that gets no
// answer within a few seconds counts as the mount being gone.
//
// The source and admin passwords stay in the configuration file and in the
// requests this program sends; they are never in an argument list or a log
// line. icecast2 refuses to run as root: started by root, it runs as its own
// system user (icecast2, else nobody) from the start, and that user owns its
// folder.
//
// The server ends with this program (child_process.h). Its folder holds a
// lock file that this program holds while the server runs, and the server's
// environment names this program; a start first ends the servers of ours
// that a run which ended left behind (found by their configuration in a
// folder of ours, run as the user our servers run as, whose parent is no
// longer the program that started them), so their port is free again, and
// removes the folders such runs left. A server whose lock file alone went
// (a cleaner of old temporary files) is left running.

#include <QByteArray>
#include <QObject>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

class QProcess;
class QTcpSocket;

namespace snv {

class IcecastServer {
public:
    // program: the icecast2 program to run.
    explicit IcecastServer(QString program);
    ~IcecastServer();
    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    // Starts the server and waits (bounded) until it answers; throws
    // EncoderError with icecast's reason when it does not (port taken,
    // another server on the port, ...). A linkPort other than 0 and port is
    // a second port the server also listens on. A server that crashes as it
    // starts (icecast2 may, when a connection comes in while it sets itself
    // up on a busy machine) is started again, up to kStartCrashRelaunches
    // times, each logged; launch()/pollReady() do the same.
    void start(int port, const QString& address, const QString& mount, int linkPort = 0);
    // How long (seconds) the server keeps a source connection that sends
    // nothing before it drops the mount; set before start(). It must cover
    // the wait for the encoder's first output.
    static constexpr int kSourceTimeoutS = 10;
    static constexpr int kStartCrashRelaunches = 2;
    void setSourceTimeout(int seconds) { sourceTimeoutS_ = seconds; }
    // Opens the source connection for the mount; throws EncoderError when
    // the server does not take it.
    void connectSource(const QString& contentType, const QString& description);

    // The same start in steps that never wait, the event loop moving the
    // connections on between them: launch() starts the server (throws
    // EncoderError when it cannot), pollReady() says whether it answers
    // yet, set up (its statistics made; on Failed, failure() says why and
    // the server is stopped);
    // beginSource() opens the source connection and pollSource() says
    // whether the server took it (throws EncoderError when it refused).
    // Before launch(), the caller waits for the servers of ours that are
    // ending (processesEnding(program())), which may hold the port still.
    enum class Readiness { Waiting, Ready, Failed };
    void launch(int port, const QString& address, const QString& mount, int linkPort = 0);
    Readiness pollReady();
    QString failure() const { return failure_; }
    void beginSource(const QString& contentType, const QString& description);
    bool pollSource();
    const QString& program() const { return program_; }
    // Sends stream data; false when the source connection is lost.
    bool feed(const QByteArray& data);
    // Ends the source connection and the server (killed, and waited for
    // briefly) and removes its folder; stopAside() does not wait.
    void stop();
    void stopAside();

    bool running() const;
    // Whether the server's process has ended, looked at now: also true
    // inside a wait that runs no events, where running() still reads as
    // the event loop last saw it.
    bool endedNow();
    // Runs (from the event loop) when the server ends without stop(): killed, crashed.
    void setEndedHandler(std::function<void()> handler) { ended_ = std::move(handler); }
    // Sends the next status request or reads its answer; never waits.
    void pollStatus();
    // Asks for the status now and waits for the answer (bounded); a poll
    // under way is dropped.
    void pollNow();
    // The mount's listeners at the last poll (0 right after the source was
    // taken); nullopt when the mount was not on the server or the poll failed.
    std::optional<int> listeners() const;
    int port() const { return port_; }

    // For tests: the server's process id (0 when none) and its configuration file.
    long long processId() const;
    QString configPath() const;

private:
    // The body of an admin page; nullopt when there is none. *status is
    // the HTTP status of the answer (0 without one).
    std::optional<QByteArray> adminGet(const QString& path, int timeoutMs, int* status = nullptr);
    QByteArray adminRequest(const QString& path) const;
    QByteArray sourceRequest(const QString& contentType, const QString& description) const;
    // The server's answer to the source request: throws EncoderError unless it took the stream.
    void sourceTaken(const QByteArray& answer);
    Readiness launchFailed(const QString& why);
    // One launch of the server (launch() and every relaunch).
    void spawn(int port, const QString& address, const QString& mount, int linkPort);
    // The server crashed (a signal) before it answered, and may be started again.
    bool crashedStarting();
    void relaunch();
    void end(bool wait);
    QString host() const;
    // Reads what the server printed (its log and its fatal errors, in one channel).
    void takeOutput();
    // Why the server did not come up: its error lines, else how it ended;
    // never one of its warnings.
    QString reason();
    // How the server's process ended ("was ended by signal 11 (...)", "ended with exit code 1").
    QString endedHow() const;
    void finishPoll(const std::optional<int>& listeners);
    void failPoll(const QString& why);

    QString program_;
    std::function<void()> ended_;
    // What the ended handler is delivered through: it goes with this server.
    QObject notifier_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<QTcpSocket> source_;
    std::unique_ptr<QTcpSocket> poll_;
    QByteArray pollAnswer_;
    bool pollSent_ = false;
    QElapsedTimer pollSince_, lastPoll_;
    std::optional<int> listeners_;
    bool pollFailureLogged_ = false;
    QByteArray output_;
    // The steps of a start that never waits.
    QElapsedTimer readySince_, probeSince_, probeAt_, sourceSince_;
    std::unique_ptr<QTcpSocket> probe_;
    QByteArray probeAnswer_, sourceRequest_, sourceAnswer_;
    bool probeSent_ = false;
    // The server could not take its port, and what answers there was asked.
    bool ownerAsked_ = false;
    QString failure_;
    QString sourcePassword_, adminPassword_, mount_, address_;
    int port_ = 0;
    int linkPort_ = 0;
    // How often this start launched the server again after a crash.
    int relaunches_ = 0;
    int lockFd_ = -1;
    int sourceTimeoutS_ = kSourceTimeoutS;
};

}  // namespace snv
