#include "platform/encoder_ffmpeg.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "platform/child_process.h"
#include "platform/encoder_icecast.h"

namespace snv {

namespace {

constexpr int kStopLimitMs = 10000;
constexpr int kWatchMs = 250;
constexpr qsizetype kTailBytes = 4096;

// The input options for a capture setting "kind:device".
QStringList inputArguments(const QString& setting) {
    const qsizetype colon = setting.indexOf(QLatin1Char(':'));
    const QString kind = colon > 0 ? setting.left(colon) : QStringLiteral("pulse");
    const QString device = colon > 0 ? setting.mid(colon + 1) : setting;
    QStringList args{QStringLiteral("-f"), kind};
    // A generated source is read at its own pace, as a sound card is.
    if (kind == QLatin1String("lavfi")) args << QStringLiteral("-re");
    args << QStringLiteral("-i") << device;
    return args;
}

// What tells a file written anew from one left as it was.
struct FileStamp {
    bool exists = false;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned long long inode = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {true, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<unsigned long long>(st.st_ino)};
}

QString contentType(const QString& container) {
    if (container == QLatin1String("mp3")) return QStringLiteral("audio/mpeg");
    if (container == QLatin1String("ogg")) return QStringLiteral("application/ogg");
    if (container == QLatin1String("asf")) return QStringLiteral("video/x-ms-asf");
    return QStringLiteral("application/octet-stream");
}

// The encoders that exist, for stopAllEncoders().
std::vector<FfmpegEncoder*>& liveEncoders() {
    static std::vector<FfmpegEncoder*> encoders;
    return encoders;
}

}  // namespace

void stopAllEncoders() {
    const std::vector<FfmpegEncoder*> encoders = liveEncoders();
    for (FfmpegEncoder* e : encoders) e->Stop();
}

FfmpegEncoder::FfmpegEncoder(QString ffmpegProgram, QString capture) : ffmpeg_(std::move(ffmpegProgram)) {
    capture_ = std::move(capture);
    watch_.setInterval(kWatchMs);
    QObject::connect(&watch_, &QTimer::timeout, &watch_, [this] { check(); });
    liveEncoders().push_back(this);
}

FfmpegEncoder::~FfmpegEncoder() {
    std::erase(liveEncoders(), this);
    stopProcesses();
}

QStringList FfmpegEncoder::arguments() const {
    if (!profile_) return {};
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                     QStringLiteral("error")};
    args << inputArguments(input());
    const QStringList codec{
        QStringLiteral("-vn"), QStringLiteral("-c:a"), profile_->codec, QStringLiteral("-b:a"),
        QString::number(profile_->bitRate), QStringLiteral("-ar"), QString::number(profile_->sampleRate),
        QStringLiteral("-ac"), QString::number(profile_->channels),
        // Written as encoded, so the file's size tells how far the recording is.
        QStringLiteral("-flush_packets"), QStringLiteral("1"), QStringLiteral("-f"), profile_->container};
    if (!profile_->recordFile.isEmpty()) args << codec << QStringLiteral("-y") << recordPath();
    if (profile_->isNet()) args << codec << QStringLiteral("pipe:1");
    return args;
}

QString FfmpegEncoder::errorTail() {
    if (proc_) err_ += proc_->readAllStandardError();
    const QStringList lines = QString::fromUtf8(err_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("no reason given") : lines.last().trimmed();
}

void FfmpegEncoder::Start() {
    if (started_) throw EncoderError(QStringLiteral("already started"));
    if (!profile_) throw EncoderError(QStringLiteral("no profile loaded"));
    stopProcesses();
    err_.clear();
    sent_ = 0;
    duration_ = 0;

    if (profile_->isNet()) {
        const QString icecast = QStandardPaths::findExecutable(QStringLiteral("icecast2"));
        if (icecast.isEmpty()) throw EncoderMissing(QStringLiteral("icecast2"));
        server_ = std::make_unique<IcecastServer>(icecast);
        // The server keeps the silent source for as long as the start waits for its first output.
        server_->setSourceTimeout(std::max(IcecastServer::kSourceTimeoutS, startLimit() / 1000 + 5));
        // Checked from the encoder's own queue: the check ends the server object.
        server_->setEndedHandler([this] {
            QMetaObject::invokeMethod(
                &watch_, [this] { check(); }, Qt::QueuedConnection);
        });
        try {
            server_->start(profile_->netPort, profile_->netAddress, profile_->netMount, linkPortSetting());
        } catch (const EncoderError&) {
            server_.reset();
            throw;
        }
    }
    const QString file = recordPath();
    if (!file.isEmpty()) QDir().mkpath(QFileInfo(file).absolutePath());
    // An older recording under the same name (kept by the operator) is no
    // output of this start: only a file written since counts.
    const FileStamp before = stampOf(file);

    proc_ = std::make_unique<QProcess>();
    endWithProgram(*proc_);
    proc_->setProgram(ffmpeg_);
    proc_->setArguments(arguments());
    if (!profile_->isNet()) proc_->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(proc_.get(), &QProcess::readyReadStandardOutput, proc_.get(), [this] { forward(); });
    // ffmpeg ending is seen when it ends, not at the next watch. Queued (the
    // check may end the process object), and only for the process that runs
    // still: a stop of ours tells nothing.
    QObject::connect(
        proc_.get(), &QProcess::finished, &watch_,
        [this, ended = proc_.get()] {
            if (proc_.get() == ended) check();
        },
        Qt::QueuedConnection);
    QObject::connect(proc_.get(), &QProcess::readyReadStandardError, proc_.get(), [this] {
        err_ += proc_->readAllStandardError();
        if (err_.size() > kTailBytes) err_ = err_.right(kTailBytes);
    });
    proc_->start();
    auto fail = [&](const QString& why) {
        stopProcesses();
        throw EncoderError(QStringLiteral("ffmpeg did not start: ") + why);
    };
    if (!proc_->waitForStarted(5000)) fail(proc_->errorString());
    if (server_) {
        try {
            server_->connectSource(contentType(profile_->container), profile_->description);
        } catch (const EncoderError& e) {
            fail(QString::fromUtf8(e.what()));
        }
    }

    QElapsedTimer t;
    t.start();
    for (;;) {
        if (proc_->state() == QProcess::NotRunning || proc_->waitForFinished(0)) fail(errorTail());
        if (server_ && server_->endedNow()) fail(QStringLiteral("the stream's server ended"));
        const FileStamp now = file.isEmpty() ? FileStamp{} : stampOf(file);
        const bool fileWritten = file.isEmpty() || (now.size > 0 && now != before);
        const bool streamed = !server_ || sent_ > 0;
        if (fileWritten && streamed) break;
        if (t.elapsed() > startLimit())
            fail(QStringLiteral("no output within ") + QString::number(startLimit() / 1000) + QStringLiteral(" s"));
        proc_->waitForReadyRead(50);
    }
    started_ = true;
    recording_ = !file.isEmpty();
    since_.start();
    watch_.start();
}

void FfmpegEncoder::forward() {
    if (!proc_) return;
    const QByteArray data = proc_->readAllStandardOutput();
    if (data.isEmpty() || !server_) return;
    if (server_->feed(data)) sent_ += data.size();
}

void FfmpegEncoder::ended(const QString& reason) {
    Notice("Encoder", QStringLiteral("the encoding ended by itself: ") + reason);
    Stop();
    endedByItself(reason);
}

void FfmpegEncoder::check() {
    if (!started_ || !proc_) return;
    if (proc_->state() == QProcess::NotRunning || proc_->waitForFinished(0)) {
        const bool crashed = proc_->exitStatus() == QProcess::CrashExit;
        ended(crashed ? QStringLiteral("ffmpeg ended by a signal") : errorTail());
        return;
    }
    if (server_ && !server_->running()) {
        ended(QStringLiteral("the stream's server ended"));
        return;
    }
    if (server_) server_->pollStatus();
    if (recording_ && maxSize_ > 0 && QFileInfo(recordPath()).size() >= maxSize_)
        ended(QStringLiteral("the size limit was reached"));
}

void FfmpegEncoder::stopProcesses() {
    watch_.stop();
    if (proc_) {
        if (proc_->state() != QProcess::NotRunning) {
            proc_->terminate();
            if (!proc_->waitForFinished(kStopLimitMs)) {
                proc_->kill();
                proc_->waitForFinished(2000);
            }
        }
        proc_.reset();
    }
    server_.reset();
}

void FfmpegEncoder::Stop() {
    if (started_) duration_ = since_.elapsed() / 1000.0;
    stopProcesses();
    started_ = false;
    recording_ = false;
}

Value FfmpegEncoder::Property(const QString& name) {
    check();
    if (name == QLatin1String("IsStarted")) return started_;
    if (name == QLatin1String("IsRecording")) return recording_;
    // The status as the last background poll found it: reading never waits on the network.
    if (name == QLatin1String("IsNetEnabled")) return started_ && server_ && server_->listeners().has_value();
    if (name == QLatin1String("numclients")) {
        if (!started_ || !server_) return 0;
        return server_->listeners().value_or(0);
    }
    if (name == QLatin1String("RecordFileName")) return recordPath();
    if (name == QLatin1String("RecordSize")) {
        const QString file = recordPath();
        return file.isEmpty() ? 0LL : static_cast<long long>(QFileInfo(file).size());
    }
    if (name == QLatin1String("RecordDuration")) return started_ ? since_.elapsed() / 1000.0 : duration_;
    if (std::optional<Value> v = profileProperty(name)) return *v;
    propertyUnavailable(name);
}

void FfmpegEncoder::refreshStatus() {
    check();
    if (started_ && server_) server_->pollNow();
}

long long FfmpegEncoder::ffmpegProcessId() const {
    return proc_ && proc_->state() == QProcess::Running ? proc_->processId() : 0;
}
long long FfmpegEncoder::serverProcessId() const { return server_ ? server_->processId() : 0; }
QString FfmpegEncoder::serverConfigPath() const { return server_ ? server_->configPath() : QString(); }

}  // namespace snv
