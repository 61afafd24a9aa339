/*
 * Waits on a condition with a time limit while keeping the event loop running, and answers HTTP
 * requests from inside that same loop. Nothing is served while a test blocks, so a test fills the
 * table, starts a load and then waits with waitUntil. Each new connection is wired to serve, which
 * collects the request, looks up its path and either answers and closes or parks the socket in
 * held_.
 */
#include "tests/browser/web_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>

namespace snv {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

LoopbackServer::LoopbackServer() {
    // Port 0 lets the system pick a free port; hostAndPort() reads the chosen one back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // drained.
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

LoopbackServer::~LoopbackServer() {
    // Closing the server only stops it listening; held sockets have to be disconnected separately.
    release();
    server_.close();
}

QString LoopbackServer::hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }

QString LoopbackServer::url(const QString& path) const { return QStringLiteral("http://") + hostAndPort() + path; }

void LoopbackServer::page(const QString& path, const QString& title, const QString& bodyHtml) {
    Response r;
    r.body = QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body>%2</body></html>")
                 .arg(title, bodyHtml.isEmpty() ? title : bodyHtml)
                 .toUtf8();
    set(path, r);
}

void LoopbackServer::set(const QString& path, const Response& response) { table_[path] = response; }

int LoopbackServer::held() const {
    int n = 0;
    // A socket deleted after its disconnect leaves a null QPointer here, which counts as 0.
    for (const auto& s : held_) n += s && s->state() == QAbstractSocket::ConnectedState;
    return n;
}

void LoopbackServer::release() {
    for (const auto& s : held_) {
        if (s) s->disconnectFromHost();
    }
    held_.clear();
}

void LoopbackServer::serve(QTcpSocket* socket) {
    // One request per connection; the request line and headers are small.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > 65536) {
        socket->abort();
        return;
    }
    if (!request.contains("\r\n\r\n")) {
        // A request can arrive in pieces, so the part read so far is kept on the socket for the
        // next readyRead.
        socket->setProperty("request", request);
        return;
    }
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
    // The path keeps its query string, here and in the lookup: "/a?b=1" is not "/a".
    if (path != QLatin1String("/favicon.ico")) requests_.append(path);

    const auto it = table_.constFind(path);
    QByteArray head;
    QByteArray body;
    bool hold = false;
    if (it == table_.constEnd()) {
        body = "<html><head><title>Not found</title></head><body>Not found</body></html>";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
    } else {
        body = it->body;
        hold = it->hold;
        head = "HTTP/1.1 200 OK\r\nContent-Type: " + it->contentType + "\r\n" + it->extraHeaders;
    }
    head += "Cache-Control: no-store\r\n";
    if (hold) {
        // Promise more than is sent: the page stays loading.
        head += "Content-Length: " + QByteArray::number(body.size() + 100000) + "\r\n\r\n";
        socket->write(head + body);
        held_.append(socket);
        return;
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // Pending data is still written before the socket closes.
    socket->disconnectFromHost();
}

}  // namespace snv
