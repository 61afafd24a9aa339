#pragma once
// A private icecast2 server for one net profile: started with a generated
// configuration in an owner-only folder (the port and address of the
// profile, passwords made new for every run, an alias from "/" to the mount
// so the bare link plays), fed by this program over one source connection,
// asked for its mounts and listeners, and ended with the stream.
//
// The source and admin passwords stay in the configuration file and in the
// requests this program sends; they are never in an argument list or a log
// line. icecast2 refuses to run as root: started by root, the configuration
// makes it change to its own system user (icecast2, else nobody).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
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
    // EncoderError with icecast's reason when it does not (port taken, ...).
    void start(int port, const QString& address, const QString& mount);
    // Opens the source connection for the mount; throws EncoderError when
    // the server does not take it.
    void connectSource(const QString& contentType, const QString& description);
    // Sends stream data; false when the source connection is lost.
    bool feed(const QByteArray& data);
    // Ends the source connection and the server and removes its folder.
    void stop();

    bool running() const;
    // The mount's listeners; nullopt when the mount is not on the server.
    std::optional<int> listeners();
    int port() const { return port_; }

    // For tests: the server's process id (0 when none) and its configuration file.
    long long processId() const;
    QString configPath() const;

private:
    std::optional<QByteArray> adminGet(const QString& path, int timeoutMs);
    QString host() const;
    QString tail();

    QString program_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<QTcpSocket> source_;
    QByteArray err_;
    QString sourcePassword_, adminPassword_, mount_, address_;
    int port_ = 0;
};

}  // namespace snv
