/*
 * Lets a later copy of a program ask the running one to come forward, over a local socket that
 * carries one fixed line and its echo. Both sides build the same socket name from the program name
 * and install folder. The listener stays in a static slot and answers from the event loop, while
 * the caller blocks until it reads the echo or a wait runs out.
 */
#include "platform/front_call.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>

#include "platform/paths.h"

namespace snv {

namespace {

constexpr int kCallWaitMs = 1000;
const QByteArray kCall = QByteArrayLiteral("front\n");

// Hashing turns a path of any length into 16 hex digits. Both copies must get the same text from
// InstallDir(), or they miss each other.
QString serverName(const QString& program) {
    const QByteArray folder = InstallDir().toUtf8();
    return QStringLiteral("snv-") + program + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

std::unique_ptr<QLocalServer>& serverSlot() {
    static std::unique_ptr<QLocalServer> server;
    return server;
}

}  // namespace

bool listenForFrontCalls(const QString& program, std::function<void()> toFront) {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(program);
    // A socket left by a copy that crashed: the caller holds the program's
    // instance lock, so no copy listens on it.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) return false;
    QLocalServer* s = server.get();
    QObject::connect(s, &QLocalServer::newConnection, s, [s, toFront = std::move(toFront)] {
        while (QLocalSocket* socket = s->nextPendingConnection()) {
            // Runs on readyRead and once directly, since bytes that came before the connect raise
            // no new signal. The peek leaves a partial call such as "fro" buffered until the rest
            // arrives.
            auto take = [socket, toFront] {
                if (!socket->peek(kCall.size()).startsWith(kCall)) return;
                socket->readAll();
                socket->write(kCall);
                // The echo leaves before toFront runs, so slow window work does not hold up the
                // waiting caller.
                socket->flush();
                socket->disconnectFromServer();
                if (toFront) toFront();
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, take);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            take();
        }
    });
    serverSlot() = std::move(server);
    return true;
}

void stopFrontCalls() { serverSlot().reset(); }

bool callToFront(const QString& program) {
    QLocalSocket socket;
    socket.connectToServer(serverName(program));
    if (!socket.waitForConnected(kCallWaitMs)) return false;
    socket.write(kCall);
    if (!socket.waitForBytesWritten(kCallWaitMs)) return false;
    // The answer comes once the running copy has taken the call.
    while (!socket.readAll().contains(kCall))
        if (!socket.waitForReadyRead(kCallWaitMs)) return false;
    return true;
}

}  // namespace snv
