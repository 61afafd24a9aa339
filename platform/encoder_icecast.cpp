#include "platform/encoder_icecast.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <QXmlStreamReader>

#include "platform/encoder.h"

namespace snv {

namespace {

constexpr int kReadyLimitMs = 8000;
constexpr qsizetype kTailBytes = 4096;

QString randomSecret() {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// The user and group icecast2 changes to when started by root.
std::pair<QString, QString> dropOwner() {
    if (const passwd* pw = getpwnam("icecast2")) {
        if (const group* gr = getgrgid(pw->pw_gid))
            return {QStringLiteral("icecast2"), QString::fromLocal8Bit(gr->gr_name)};
    }
    return {QStringLiteral("nobody"), QStringLiteral("nogroup")};
}

QByteArray basicAuth(const QString& user, const QString& password) {
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

}  // namespace

IcecastServer::IcecastServer(QString program) : program_(std::move(program)) {}

IcecastServer::~IcecastServer() { stop(); }

QString IcecastServer::host() const {
    return address_.isEmpty() || address_ == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : address_;
}

QString IcecastServer::tail() {
    if (proc_) err_ += proc_->readAllStandardError();
    QString text = QString::fromUtf8(err_).trimmed();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The error lines tell why; access-log lines are left out.
    QStringList errors;
    for (const QString& l : lines)
        if (l.contains(QLatin1String("EROR")) || l.contains(QLatin1String("ERROR")) ||
            l.contains(QLatin1String("Could not")))
            errors << l.trimmed();
    if (!errors.isEmpty()) return errors.join(QStringLiteral("; "));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

void IcecastServer::start(int port, const QString& address, const QString& mount) {
    stop();
    port_ = port;
    address_ = address;
    mount_ = mount;
    sourcePassword_ = randomSecret();
    adminPassword_ = randomSecret();
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/snv-icecast-XXXXXX"));
    if (!dir_->isValid()) throw EncoderError(QStringLiteral("the server's folder cannot be made"));
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString share = QDir(QStringLiteral("/usr/share/icecast2")).exists() ? QStringLiteral("/usr/share/icecast2")
                                                                               : dir_->path();
    QString owner;
    if (geteuid() == 0) {
        const auto [user, grp] = dropOwner();
        owner = QStringLiteral("<changeowner><user>%1</user><group>%2</group></changeowner>").arg(esc(user), esc(grp));
    }
    const QString bind = address.isEmpty() ? QString()
                                           : QStringLiteral("<bind-address>%1</bind-address>").arg(esc(address));
    const QString config =
        QStringLiteral(
            "<icecast>\n"
            "<limits><clients>100</clients><sources>2</sources><source-timeout>10</source-timeout></limits>\n"
            "<authentication><source-password>%1</source-password><admin-user>admin</admin-user>"
            "<admin-password>%2</admin-password></authentication>\n"
            "<hostname>%3</hostname>\n"
            "<listen-socket><port>%4</port>%5</listen-socket>\n"
            "<fileserve>0</fileserve>\n"
            "<paths><basedir>%6</basedir><webroot>%6/web</webroot><adminroot>%6/admin</adminroot>"
            "<logdir>%7</logdir><alias source=\"/\" destination=\"%8\"/></paths>\n"
            "<logging><accesslog>-</accesslog><errorlog>-</errorlog><loglevel>2</loglevel></logging>\n"
            "<security><chroot>0</chroot>%9</security>\n"
            "</icecast>\n")
            .arg(sourcePassword_, adminPassword_, esc(host()), QString::number(port), bind, esc(share),
                 esc(dir_->path()), esc(mount), owner);
    QFile f(configPath());
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(config.toUtf8()) < 0) {
        throw EncoderError(QStringLiteral("the server's configuration cannot be written"));
    }
    f.close();

    proc_ = std::make_unique<QProcess>();
    proc_->setProgram(program_);
    proc_->setArguments({QStringLiteral("-c"), configPath()});
    proc_->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(proc_.get(), &QProcess::readyReadStandardError, proc_.get(), [this] {
        err_ += proc_->readAllStandardError();
        if (err_.size() > kTailBytes) err_ = err_.right(kTailBytes);
    });
    proc_->start();
    if (!proc_->waitForStarted(5000)) {
        const QString why = proc_->errorString();
        stop();
        throw EncoderError(QStringLiteral("icecast2 did not start: ") + why);
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kReadyLimitMs) {
        if (proc_->waitForFinished(0) || proc_->state() == QProcess::NotRunning) break;
        if (adminGet(QStringLiteral("/admin/stats"), 1000)) return;
        QThread::msleep(50);
    }
    const QString why = tail();
    stop();
    throw EncoderError(QStringLiteral("icecast2 did not start on port ") + QString::number(port) +
                       QStringLiteral(": ") + (why.isEmpty() ? QStringLiteral("no answer") : why));
}

void IcecastServer::connectSource(const QString& contentType, const QString& description) {
    source_ = std::make_unique<QTcpSocket>();
    source_->connectToHost(host(), static_cast<quint16>(port_));
    if (!source_->waitForConnected(3000))
        throw EncoderError(QStringLiteral("no source connection: ") + source_->errorString());
    QByteArray request = "PUT " + mount_.toUtf8() + " HTTP/1.0\r\n";
    request += "Host: " + host().toUtf8() + ':' + QByteArray::number(port_) + "\r\n";
    request += "Authorization: " + basicAuth(QStringLiteral("source"), sourcePassword_) + "\r\n";
    request += "Content-Type: " + contentType.toUtf8() + "\r\n";
    request += "Ice-Public: 0\r\n";
    request += "Ice-Name: " + description.toUtf8().replace('\r', ' ').replace('\n', ' ') + "\r\n\r\n";
    source_->write(request);
    source_->waitForBytesWritten(3000);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains("\r\n\r\n") && t.elapsed() < 5000) {
        if (!source_->waitForReadyRead(200) && source_->state() != QAbstractSocket::ConnectedState) break;
        answer += source_->readAll();
    }
    const QByteArray status = answer.left(answer.indexOf('\r'));
    if (!status.startsWith("HTTP/1.") || !status.contains(" 200")) {
        source_.reset();
        throw EncoderError(QStringLiteral("the server refused the stream: ") +
                           (status.isEmpty() ? QStringLiteral("no answer") : QString::fromUtf8(status)));
    }
}

bool IcecastServer::feed(const QByteArray& data) {
    if (!source_ || source_->state() != QAbstractSocket::ConnectedState) return false;
    return source_->write(data) == data.size();
}

void IcecastServer::stop() {
    if (source_) {
        source_->abort();
        source_.reset();
    }
    if (proc_) {
        if (proc_->state() != QProcess::NotRunning) {
            proc_->terminate();
            if (!proc_->waitForFinished(5000)) {
                proc_->kill();
                proc_->waitForFinished(2000);
            }
        }
        proc_.reset();
    }
    dir_.reset();
    err_.clear();
}

bool IcecastServer::running() const { return proc_ && proc_->state() == QProcess::Running; }

long long IcecastServer::processId() const { return running() ? proc_->processId() : 0; }

QString IcecastServer::configPath() const { return dir_ ? dir_->filePath(QStringLiteral("icecast.xml")) : QString(); }

std::optional<QByteArray> IcecastServer::adminGet(const QString& path, int timeoutMs) {
    QTcpSocket s;
    s.connectToHost(host(), static_cast<quint16>(port_));
    if (!s.waitForConnected(timeoutMs)) return std::nullopt;
    QByteArray request = "GET " + path.toUtf8() + " HTTP/1.0\r\n";
    request += "Host: " + host().toUtf8() + "\r\n";
    request += "Authorization: " + basicAuth(QStringLiteral("admin"), adminPassword_) + "\r\n\r\n";
    s.write(request);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!s.waitForReadyRead(100)) {
            if (s.state() != QAbstractSocket::ConnectedState) break;
            continue;
        }
        answer += s.readAll();
        if (answer.contains("</icestats>")) break;
        if (answer.contains("\r\n\r\n") && !answer.left(answer.indexOf('\r')).contains(" 200")) break;
    }
    answer += s.readAll();
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0 || !answer.startsWith("HTTP/1.") || !answer.left(answer.indexOf('\r')).contains(" 200"))
        return std::nullopt;
    const QByteArray body = answer.mid(end + 4);
    if (!body.contains("<icestats")) return std::nullopt;
    return body;
}

std::optional<int> IcecastServer::listeners() {
    if (!running()) return std::nullopt;
    const std::optional<QByteArray> stats = adminGet(QStringLiteral("/admin/stats"), 2000);
    if (!stats) return std::nullopt;
    QXmlStreamReader xml(*stats);
    bool inMount = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            inMount = xml.attributes().value(QLatin1String("mount")) == mount_;
        } else if (inMount && xml.isStartElement() && xml.name() == QLatin1String("listeners")) {
            return xml.readElementText().toInt();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("source")) {
            if (inMount) return 0;
        }
    }
    return std::nullopt;
}

}  // namespace snv
