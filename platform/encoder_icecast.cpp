#include "platform/encoder_icecast.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QXmlStreamReader>

#include "platform/child_process.h"
#include "platform/encoder.h"

namespace snv {

namespace {

constexpr int kReadyLimitMs = 8000;
constexpr int kReadyAskMs = 300;
constexpr int kReadyPauseMs = 50;
// Once the server says it cannot take its port, one ask of what answers
// there: another server refusing our password is said as such. Longer than
// an ordinary ask, since a busy machine's other server may answer late.
constexpr int kPortOwnerAskMs = 2000;
constexpr int kSourceLimitMs = 5000;
// How long a start waits for a server of ours that is ending to let its port go.
constexpr int kEndingLimitMs = 3000;
constexpr qsizetype kTailBytes = 4096;
// A status poll at most every second; one without an answer after this long failed.
constexpr int kPollEveryMs = 1000;
constexpr int kPollLimitMs = 3000;

QString randomSecret() {
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& b : bytes) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// The user and group the server runs as when this program runs as root
// (icecast2 refuses to run as root): icecast2, else nobody.
ChildUser serverUser() {
    if (const passwd* pw = getpwnam("icecast2")) return {pw->pw_uid, pw->pw_gid};
    ChildUser u{65534, 65534};
    if (const passwd* pw = getpwnam("nobody")) u.uid = pw->pw_uid;
    if (const group* gr = getgrnam("nogroup")) u.gid = gr->gr_gid;
    return u;
}

// The real user a server runs as: this program's, or serverUser() under root.
uid_t serverUid() { return geteuid() == 0 ? serverUser().uid : geteuid(); }

// The server's folder holds this file, locked by the program that started
// the server for as long as it runs: a folder whose lock is free was left by
// a run that ended.
const QString kLockName = QStringLiteral("owner.lock");
QString folderPrefix() { return QDir::tempPath() + QStringLiteral("/snv-icecast-"); }

// Whether the program that made `folder` has ended: its lock file is there and free.
bool ownerEnded(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Whether a program holds the lock of `folder` (a lock file that is missing is held by nobody).
bool lockHeld(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + kLockName).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// The environment variable that names the program that started a server.
constexpr char kOwnerVariable[] = "SNV_STREAM_OWNER";

// The parent process id of a process; 0 when it is gone.
pid_t parentOf(const QString& pid) {
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return 0;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    return fields.size() > 1 ? static_cast<pid_t>(fields[1].toLong()) : 0;
}

// The program a server was started by, as its environment names it; 0 when it does not.
pid_t recordedOwner(const QString& pid) {
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/environ"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(kOwnerVariable) + '=';
    for (const QByteArray& entry : f.readAll().split('\0'))
        if (entry.startsWith(prefix)) return static_cast<pid_t>(entry.mid(prefix.size()).toLong());
    return 0;
}

// Whether the program that started the server `pid` (in `folder`) has
// ended: the server's parent is no longer the program its environment
// names (an ended program's children go to another parent). A server that
// names none (started by an earlier version) counts as left when its
// parent is the first process or its folder's lock file is there and free;
// a lock file that is merely missing never ends a server.
bool ownerGone(const QString& pid, const QString& folder) {
    if (lockHeld(folder)) return false;
    const pid_t parent = parentOf(pid);
    if (parent == 0) return false;
    if (const pid_t owner = recordedOwner(pid)) return parent != owner;
    return parent == 1 || ownerEnded(folder);
}

// The real user id of a process; nullopt when it is gone.
std::optional<uid_t> processUid(const QString& pid) {
    QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/status"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            bool ok = false;
            const uint uid = ids.value(0).toUInt(&ok);
            return ok ? std::optional<uid_t>(uid) : std::nullopt;
        }
    return std::nullopt;
}

// Whether the thread whose stat file is `path` has ended (gone, or a zombie).
bool threadEnded(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    const QByteArray state = close < 0 ? QByteArray() : stat.mid(close + 2, 1);
    return state.isEmpty() || state == "Z" || state == "X";
}

// Gone, or ended and waiting for its parent to collect it: every thread of
// it, since its first thread reads as ended while the others still hold
// its files (and the server's port) as they end.
bool processGone(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) return threadEnded(QStringLiteral("/proc/%1/stat").arg(pid));
    for (const QString& thread : threads)
        if (!threadEnded(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"))) return false;
    return true;
}

bool waitGone(pid_t pid, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (!processGone(pid)) {
        if (t.elapsed() > limitMs) return false;
        QThread::msleep(20);
    }
    return true;
}

// Ends the stream servers this program's encoder started in an earlier run
// that ended without ending them (they hold their port and their password
// folder), and removes the folders such runs left. A server is one of ours
// when it runs `program` on a configuration in a folder of ours, as the
// user our servers run as; it was left when the program that started it
// has ended (ownerGone), never because a cleaner took its lock file.
void endLeftoverServers(const QString& program) {
    const QString prefix = folderPrefix();
    const QString name = QFileInfo(program).fileName();
    const uid_t uid = serverUid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        const pid_t id = static_cast<pid_t>(pid.toInt(&numeric));
        if (!numeric || id == ::getpid()) continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> argv = cmdline.readAll().split('\0');
        if (argv.size() < 3 || QFileInfo(QFile::decodeName(argv[0])).fileName() != name || argv[1] != "-c") continue;
        const QString config = QFile::decodeName(argv[2]);
        const QString folder = QFileInfo(config).path();
        if (!folder.startsWith(prefix) || QFileInfo(config).fileName() != QLatin1String("icecast.xml") ||
            folder.indexOf(QLatin1Char('/'), prefix.size()) >= 0)
            continue;
        if (processUid(pid) != uid || !ownerGone(pid, folder)) continue;
        // Killed, as our own servers are: it keeps nothing worth a clean end.
        ::kill(id, SIGKILL);
        waitGone(id, kEndingLimitMs);
        QDir(folder).removeRecursively();
        Notice("Encoder", QStringLiteral("a stream server left running by an earlier run (process ") + pid +
                              QStringLiteral(") was ended"));
    }
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({QFileInfo(prefix).fileName() + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders)
        if (ownerEnded(folder.filePath())) QDir(folder.filePath()).removeRecursively();
}

QByteArray basicAuth(const QString& user, const QString& password) {
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

int httpStatus(const QByteArray& answer) {
    if (!answer.startsWith("HTTP/1.")) return 0;
    const QByteArray line = answer.left(answer.indexOf('\r'));
    const QList<QByteArray> parts = line.split(' ');
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// The body of a complete admin answer with status 200 holding the statistics.
std::optional<QByteArray> statsBody(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0 || httpStatus(answer) != 200) return std::nullopt;
    const QByteArray body = answer.mid(end + 4);
    if (!body.contains("<icestats")) return std::nullopt;
    return body;
}

// Whether the server has set itself up: its statistics hold the counters
// its statistics thread makes as it starts. icecast2 crashes when it counts
// a connection before that thread made its counters (a connection that
// comes early on a busy machine); once they are there, that is past.
bool settled(const QByteArray& stats) { return stats.contains("<client_connections>"); }

// The listeners of a mount in the statistics; nullopt when the mount is not there.
std::optional<int> mountListeners(const QByteArray& stats, const QString& mount) {
    QXmlStreamReader xml(stats);
    bool inMount = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            inMount = xml.attributes().value(QLatin1String("mount")) == mount;
        } else if (inMount && xml.isStartElement() && xml.name() == QLatin1String("listeners")) {
            return xml.readElementText().toInt();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("source")) {
            if (inMount) return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

IcecastServer::IcecastServer(QString program) : program_(std::move(program)) {}

IcecastServer::~IcecastServer() { stop(); }

QString IcecastServer::host() const {
    return address_.isEmpty() || address_ == QLatin1String("0.0.0.0") ? QStringLiteral("127.0.0.1") : address_;
}

void IcecastServer::takeOutput() {
    if (!proc_) return;
    output_ += proc_->readAllStandardOutput();
    if (output_.size() > kTailBytes) output_ = output_.right(kTailBytes);
}

QString IcecastServer::reason() {
    takeOutput();
    QStringList lines = QString::fromUtf8(output_).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without the time stamp that begins each line, the same cause reads the same every time.
    static const QRegularExpression stamp(QStringLiteral("^\\s*\\[[^\\]]*\\]\\s*"));
    for (QString& l : lines) l = l.remove(stamp).trimmed();
    // The error lines tell why (a fatal one comes on its standard output);
    // its warnings (a contact not configured, ...) and access-log lines are no reason.
    static const QRegularExpression error(QStringLiteral("\\bEROR\\b|\\bERROR\\b|\\bFATAL\\b|Could not|failed"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList errors;
    for (const QString& l : lines)
        if (error.match(l).hasMatch()) errors << l;
    if (!errors.isEmpty()) return errors.join(QStringLiteral("; "));
    // Ended without a word: how it ended.
    if (proc_ && proc_->state() == QProcess::NotRunning && proc_->error() != QProcess::FailedToStart)
        return QStringLiteral("it ") + endedHow() + QStringLiteral(" without an error line");
    return QStringLiteral("no answer");
}

QString IcecastServer::endedHow() const {
    if (proc_->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("was ended by signal %1 (%2)")
            .arg(proc_->exitCode())
            .arg(QString::fromLocal8Bit(::strsignal(proc_->exitCode())));
    return QStringLiteral("ended with exit code %1").arg(proc_->exitCode());
}

void IcecastServer::launch(int port, const QString& address, const QString& mount, int linkPort) {
    relaunches_ = 0;
    spawn(port, address, mount, linkPort);
}

bool IcecastServer::crashedStarting() {
    return proc_ && proc_->state() == QProcess::NotRunning && proc_->error() != QProcess::FailedToStart &&
           proc_->exitStatus() == QProcess::CrashExit && relaunches_ < kStartCrashRelaunches;
}

void IcecastServer::relaunch() {
    ++relaunches_;
    Notice("Encoder", QStringLiteral("icecast2 ") + endedHow() + QStringLiteral(" as it started on port ") +
                          QString::number(port_) + QStringLiteral(": it is started again"));
    spawn(port_, address_, mount_, linkPort_);
}

void IcecastServer::spawn(int port, const QString& address, const QString& mount, int linkPort) {
    stop();
    // A server of ours left by an earlier run would hold the port.
    endLeftoverServers(program_);
    port_ = port;
    linkPort_ = linkPort;
    address_ = address;
    mount_ = mount;
    sourcePassword_ = randomSecret();
    adminPassword_ = randomSecret();
    dir_ = std::make_unique<QTemporaryDir>(folderPrefix() + QStringLiteral("XXXXXX"));
    if (!dir_->isValid()) throw EncoderError(QStringLiteral("the server's folder cannot be made"));
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    lockFd_ = ::open(QFile::encodeName(dir_->filePath(kLockName)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        stop();
        throw EncoderError(QStringLiteral("the server's folder cannot be locked"));
    }
    // Run by root, the server runs as its own user from the start, which owns its folder.
    std::optional<ChildUser> runAs;
    if (geteuid() == 0) runAs = serverUser();
    if (runAs && ::chown(QFile::encodeName(dir_->path()).constData(), runAs->uid, runAs->gid) != 0) {
        stop();
        throw EncoderError(QStringLiteral("the server's folder cannot be given to its user"));
    }

    const QString share = QDir(QStringLiteral("/usr/share/icecast2")).exists() ? QStringLiteral("/usr/share/icecast2")
                                                                               : dir_->path();
    const QString bind = address.isEmpty() ? QString()
                                           : QStringLiteral("<bind-address>%1</bind-address>").arg(esc(address));
    QString sockets =
        QStringLiteral("<listen-socket><port>%1</port>%2</listen-socket>").arg(QString::number(port), bind);
    if (linkPort > 0 && linkPort != port)
        sockets +=
            QStringLiteral("\n<listen-socket><port>%1</port>%2</listen-socket>").arg(QString::number(linkPort), bind);
    const QString config =
        QStringLiteral(
            "<icecast>\n"
            "<limits><clients>100</clients><sources>2</sources><source-timeout>%9</source-timeout></limits>\n"
            "<authentication><source-password>%1</source-password><admin-user>admin</admin-user>"
            "<admin-password>%2</admin-password></authentication>\n"
            "<hostname>%3</hostname>\n"
            "%4%5\n"
            "<fileserve>0</fileserve>\n"
            "<paths><basedir>%6</basedir><webroot>%6/web</webroot><adminroot>%6/admin</adminroot>"
            "<logdir>%7</logdir><alias source=\"/\" destination=\"%8\"/></paths>\n"
            "<logging><accesslog>-</accesslog><errorlog>-</errorlog><loglevel>2</loglevel></logging>\n"
            "<security><chroot>0</chroot></security>\n"
            "</icecast>\n")
            .arg(sourcePassword_, adminPassword_, esc(host()), sockets, QString(), esc(share), esc(dir_->path()),
                 esc(mount), QString::number(sourceTimeoutS_));
    QFile f(configPath());
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(config.toUtf8()) < 0 ||
        (runAs && ::chown(QFile::encodeName(configPath()).constData(), runAs->uid, runAs->gid) != 0)) {
        stop();
        throw EncoderError(QStringLiteral("the server's configuration cannot be written"));
    }
    f.close();

    proc_ = std::make_unique<QProcess>();
    endWithProgram(*proc_, runAs);
    // The server names this program, so a later start knows whether it still lives.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kOwnerVariable), QString::number(::getpid()));
    proc_->setProcessEnvironment(env);
    proc_->setProgram(program_);
    proc_->setArguments({QStringLiteral("-c"), configPath()});
    // Its log comes on its standard error, a fatal error on its standard output: one channel keeps both in order.
    proc_->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(proc_.get(), &QProcess::readyReadStandardOutput, proc_.get(), [this] { takeOutput(); });
    // Queued (the handler may end this server), and only for the process
    // that runs still: a stop() of ours tells nothing.
    QObject::connect(
        proc_.get(), &QProcess::finished, &notifier_,
        [this, ended = proc_.get()] {
            if (proc_.get() == ended && ended_) ended_();
        },
        Qt::QueuedConnection);
    proc_->start();
    readySince_.start();
    probe_.reset();
    probeAt_.invalidate();
    ownerAsked_ = false;
}

IcecastServer::Readiness IcecastServer::launchFailed(const QString& why) {
    failure_ = why;
    stopAside();
    return Readiness::Failed;
}

IcecastServer::Readiness IcecastServer::pollReady() {
    const QString onPort = QStringLiteral("icecast2 did not start on port ") + QString::number(port_);
    if (!proc_) return Readiness::Failed;
    if (proc_->state() == QProcess::NotRunning && proc_->error() == QProcess::FailedToStart)
        return launchFailed(QStringLiteral("icecast2 did not start: ") + proc_->errorString());
    const auto gaveUp = [&] { return launchFailed(onPort + QStringLiteral(": ") + reason()); };
    const bool ended = proc_->state() == QProcess::NotRunning || proc_->waitForFinished(0);
    // A port it could not take: the server may run on its other port,
    // but not as asked, and another program may answer on this one.
    takeOutput();
    const bool portTaken = output_.contains("Could not create listener socket");
    if (ended && !portTaken && crashedStarting()) {
        relaunch();
        return Readiness::Waiting;
    }
    if (ended && !portTaken) return gaveUp();
    if (portTaken && !ownerAsked_) {
        ownerAsked_ = true;     // an ask under way gets the longer limit
        probeAt_.invalidate();  // else one now
    } else if (portTaken && !probe_) {
        return gaveUp();
    }
    if (probe_) {
        // The event loop moves the connection on; short asks, since a
        // program that takes the connection and never answers holds each
        // one to its end.
        if (probe_->state() == QAbstractSocket::ConnectedState && !probeSent_) {
            probe_->write(adminRequest(QStringLiteral("/admin/stats")));
            probeSent_ = true;
        }
        probeAnswer_ += probe_->readAll();
        const int status = httpStatus(probeAnswer_);
        if (const std::optional<QByteArray> stats = statsBody(probeAnswer_); stats && settled(*stats)) {
            probe_.reset();
            listeners_.reset();
            return Readiness::Ready;
        }
        // An answer that refuses our admin password comes from another server on the port.
        if (probeAnswer_.contains("\r\n\r\n") && (status == 401 || status == 403))
            return launchFailed(onPort + QStringLiteral(": another server holds the port"));
        const int askMs = ownerAsked_ ? kPortOwnerAskMs : kReadyAskMs;
        const bool over = probe_->state() == QAbstractSocket::UnconnectedState || probeSince_.elapsed() > askMs ||
                          (probeAnswer_.contains("\r\n\r\n") && status != 200);
        if (over) {
            probe_->abort();
            probe_.reset();
            probeAt_.start();
            if (portTaken) return gaveUp();
        }
    }
    if (readySince_.elapsed() > kReadyLimitMs) return gaveUp();
    if (!probe_ && (!probeAt_.isValid() || probeAt_.elapsed() >= kReadyPauseMs)) {
        probe_ = std::make_unique<QTcpSocket>();
        probeAnswer_.clear();
        probeSent_ = false;
        probeSince_.start();
        probe_->connectToHost(host(), static_cast<quint16>(port_));
    }
    return Readiness::Waiting;
}

void IcecastServer::start(int port, const QString& address, const QString& mount, int linkPort) {
    // A server of ours ended a moment ago may hold the port still.
    QElapsedTimer gone;
    gone.start();
    while (processesEnding(program_) > 0 && gone.elapsed() < kEndingLimitMs) QThread::msleep(10);
    launch(port, address, mount, linkPort);
    for (;;) {
        if (!proc_->waitForStarted(5000)) {
            const QString why = proc_->errorString();
            stop();
            throw EncoderError(QStringLiteral("icecast2 did not start: ") + why);
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kReadyLimitMs) {
            if (proc_->waitForFinished(0) || proc_->state() == QProcess::NotRunning) break;
            // A port it could not take: the server may run on its other port,
            // but not as asked, and another program may answer on this one.
            takeOutput();
            if (output_.contains("Could not create listener socket")) {
                int status = 0;
                adminGet(QStringLiteral("/admin/stats"), kPortOwnerAskMs, &status);
                if (status == 401 || status == 403) {
                    stop();
                    throw EncoderError(QStringLiteral("icecast2 did not start on port ") + QString::number(port) +
                                       QStringLiteral(": another server holds the port"));
                }
                break;
            }
            int status = 0;
            // Short asks: a program that takes the connection and never answers
            // holds each one to its end.
            if (const std::optional<QByteArray> stats = adminGet(QStringLiteral("/admin/stats"), kReadyAskMs, &status);
                stats && settled(*stats)) {
                listeners_.reset();
                return;
            }
            // An answer that refuses our admin password comes from another server on the port.
            if (status == 401 || status == 403) {
                stop();
                throw EncoderError(QStringLiteral("icecast2 did not start on port ") + QString::number(port) +
                                   QStringLiteral(": another server holds the port"));
            }
            QThread::msleep(50);
        }
        if (!crashedStarting()) break;
        relaunch();
    }
    const QString why = reason();
    stop();
    throw EncoderError(QStringLiteral("icecast2 did not start on port ") + QString::number(port) +
                       QStringLiteral(": ") + why);
}

QByteArray IcecastServer::sourceRequest(const QString& contentType, const QString& description) const {
    QByteArray request = "PUT " + mount_.toUtf8() + " HTTP/1.0\r\n";
    request += "Host: " + host().toUtf8() + ':' + QByteArray::number(port_) + "\r\n";
    request += "Authorization: " + basicAuth(QStringLiteral("source"), sourcePassword_) + "\r\n";
    request += "Content-Type: " + contentType.toUtf8() + "\r\n";
    request += "Ice-Public: 0\r\n";
    request += "Ice-Name: " + description.toUtf8().replace('\r', ' ').replace('\n', ' ') + "\r\n\r\n";
    return request;
}

void IcecastServer::sourceTaken(const QByteArray& answer) {
    const QByteArray status = answer.left(answer.indexOf('\r'));
    if (!status.startsWith("HTTP/1.") || !status.contains(" 200")) {
        source_.reset();
        throw EncoderError(QStringLiteral("the server refused the stream: ") +
                           (status.isEmpty() ? QStringLiteral("no answer") : QString::fromUtf8(status)));
    }
    // The mount is on the server from here on, with nobody listening yet.
    listeners_ = 0;
    pollFailureLogged_ = false;
    lastPoll_.start();
}

void IcecastServer::connectSource(const QString& contentType, const QString& description) {
    source_ = std::make_unique<QTcpSocket>();
    source_->connectToHost(host(), static_cast<quint16>(port_));
    if (!source_->waitForConnected(3000))
        throw EncoderError(QStringLiteral("no source connection: ") + source_->errorString());
    source_->write(sourceRequest(contentType, description));
    source_->waitForBytesWritten(3000);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains("\r\n\r\n") && t.elapsed() < kSourceLimitMs) {
        if (!source_->waitForReadyRead(200) && source_->state() != QAbstractSocket::ConnectedState) break;
        answer += source_->readAll();
    }
    sourceTaken(answer);
}

void IcecastServer::beginSource(const QString& contentType, const QString& description) {
    source_ = std::make_unique<QTcpSocket>();
    sourceRequest_ = sourceRequest(contentType, description);
    sourceAnswer_.clear();
    sourceSince_.start();
    source_->connectToHost(host(), static_cast<quint16>(port_));
}

bool IcecastServer::pollSource() {
    if (!source_) throw EncoderError(QStringLiteral("no source connection"));
    if (!sourceRequest_.isEmpty() && source_->state() == QAbstractSocket::ConnectedState) {
        source_->write(sourceRequest_);
        sourceRequest_.clear();
    }
    sourceAnswer_ += source_->readAll();
    if (sourceAnswer_.contains("\r\n\r\n")) {
        sourceTaken(sourceAnswer_);
        return true;
    }
    if (source_->state() == QAbstractSocket::UnconnectedState) {
        const QString why = sourceRequest_.isEmpty() ? QString() : source_->errorString();
        if (!why.isEmpty()) {
            source_.reset();
            throw EncoderError(QStringLiteral("no source connection: ") + why);
        }
        sourceTaken(sourceAnswer_);
    }
    if (sourceSince_.elapsed() > kSourceLimitMs) sourceTaken(sourceAnswer_);
    return false;
}

bool IcecastServer::feed(const QByteArray& data) {
    if (!source_ || source_->state() != QAbstractSocket::ConnectedState) return false;
    return source_->write(data) == data.size();
}

void IcecastServer::stop() { end(true); }

void IcecastServer::stopAside() { end(false); }

void IcecastServer::end(bool wait) {
    if (poll_) {
        poll_->abort();
        poll_.reset();
    }
    listeners_.reset();
    if (source_) {
        source_->abort();
        source_.reset();
    }
    // Killed, not asked to end: the server keeps nothing worth a clean end
    // (its folder is ours and goes next), and its own shutdown takes over a
    // second that a restart would spend off the air. Without the wait, the
    // next start waits for its port (processesEnding).
    if (wait && proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->kill();
        proc_->waitForFinished(3000);
    }
    endInBackground(std::move(proc_), 0);
    probe_.reset();
    dir_.reset();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    output_.clear();
}

bool IcecastServer::running() const { return proc_ && proc_->state() == QProcess::Running; }

bool IcecastServer::endedNow() { return !running() || proc_->waitForFinished(0); }

long long IcecastServer::processId() const { return running() ? proc_->processId() : 0; }

QString IcecastServer::configPath() const { return dir_ ? dir_->filePath(QStringLiteral("icecast.xml")) : QString(); }

QByteArray IcecastServer::adminRequest(const QString& path) const {
    QByteArray request = "GET " + path.toUtf8() + " HTTP/1.0\r\n";
    request += "Host: " + host().toUtf8() + "\r\n";
    request += "Authorization: " + basicAuth(QStringLiteral("admin"), adminPassword_) + "\r\n\r\n";
    return request;
}

std::optional<QByteArray> IcecastServer::adminGet(const QString& path, int timeoutMs, int* status) {
    if (status) *status = 0;
    QTcpSocket s;
    s.connectToHost(host(), static_cast<quint16>(port_));
    if (!s.waitForConnected(timeoutMs)) return std::nullopt;
    s.write(adminRequest(path));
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
        if (answer.contains("\r\n\r\n") && httpStatus(answer) != 200) break;
    }
    answer += s.readAll();
    if (status) *status = httpStatus(answer);
    return statsBody(answer);
}

void IcecastServer::finishPoll(const std::optional<int>& listeners) {
    if (poll_) {
        poll_->abort();
        poll_.reset();
    }
    listeners_ = listeners;
    lastPoll_.start();
}

void IcecastServer::pollStatus() {
    if (!running()) {
        finishPoll(std::nullopt);
        return;
    }
    if (!poll_) {
        if (lastPoll_.isValid() && lastPoll_.elapsed() < kPollEveryMs) return;
        poll_ = std::make_unique<QTcpSocket>();
        pollAnswer_.clear();
        pollSent_ = false;
        pollSince_.start();
        poll_->connectToHost(host(), static_cast<quint16>(port_));
        return;
    }
    if (!pollSent_ && poll_->state() == QAbstractSocket::ConnectedState) {
        poll_->write(adminRequest(QStringLiteral("/admin/stats")));
        pollSent_ = true;
    }
    pollAnswer_ += poll_->readAll();
    // The connection refused, or the answer ended.
    const bool closed = poll_->state() == QAbstractSocket::UnconnectedState &&
                        (pollSent_ || poll_->error() != QAbstractSocket::UnknownSocketError);
    if (pollAnswer_.contains("</icestats>") || closed) {
        const std::optional<QByteArray> stats = statsBody(pollAnswer_);
        if (!stats) {
            failPoll(QStringLiteral("the stream's server gave no status: ") +
                     (pollSent_ ? QStringLiteral("no statistics in its answer") : poll_->errorString()));
            return;
        }
        finishPoll(mountListeners(*stats, mount_));
        pollFailureLogged_ = false;
        return;
    }
    if (pollSince_.elapsed() > kPollLimitMs)
        failPoll(QStringLiteral("the stream's server gave no status within ") + QString::number(kPollLimitMs / 1000) +
                 QStringLiteral(" s"));
}

void IcecastServer::pollNow() {
    if (!running()) {
        finishPoll(std::nullopt);
        return;
    }
    if (poll_) {
        poll_->abort();
        poll_.reset();
    }
    const std::optional<QByteArray> stats = adminGet(QStringLiteral("/admin/stats"), kPollLimitMs);
    if (!stats) {
        failPoll(QStringLiteral("the stream's server gave no status within ") + QString::number(kPollLimitMs / 1000) +
                 QStringLiteral(" s"));
        return;
    }
    finishPoll(mountListeners(*stats, mount_));
    pollFailureLogged_ = false;
}

void IcecastServer::failPoll(const QString& why) {
    // Said once until a poll answers again.
    if (!pollFailureLogged_) Notice("Encoder", why);
    pollFailureLogged_ = true;
    finishPoll(std::nullopt);
}

std::optional<int> IcecastServer::listeners() const { return running() ? listeners_ : std::nullopt; }

}  // namespace snv
