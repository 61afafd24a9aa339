#pragma once
// Support for the tests that drive the web engine: a tiny HTTP server on the
// loopback interface and a bounded wait for the engine's reports.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace snv {

// Processes events until the condition holds; false when it still does not
// after timeoutMs (a bound for a slow machine, not a pause: it returns as
// soon as the condition holds).
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// Answers HTTP GET requests on 127.0.0.1 from a table of paths. A path not in
// the table gets 404. A held path sends its headers and the start of its body
// and then keeps the connection open until release() or the end of the server.
class LoopbackServer : public QObject {
public:
    struct Response {
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QByteArray extraHeaders;  // whole header lines, each ending in "\r\n"
        bool hold = false;
    };

    LoopbackServer();
    ~LoopbackServer() override;

    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString& path) const;
    // The address without the scheme ("127.0.0.1:<port>").
    QString hostAndPort() const;
    void page(const QString& path, const QString& title, const QString& bodyHtml = {});
    void set(const QString& path, const Response& response);
    // Paths asked for, in order (the engine's own /favicon.ico left out).
    QStringList requests() const { return requests_; }
    int count(const QString& path) const { return static_cast<int>(requests_.count(path)); }
    // Number of held connections open now.
    int held() const;
    // Finishes and closes every held connection.
    void release();

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QMap<QString, Response> table_;
    QStringList requests_;
    QList<QPointer<QTcpSocket>> held_;
};

}  // namespace snv
