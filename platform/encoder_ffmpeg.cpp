#include "platform/encoder_ffmpeg.h"

#include <signal.h>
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
#include "platform/event_queue.h"

namespace snv {

namespace {

constexpr int kWatchMs = 250;
constexpr int kStepMs = 50;
// How long a start waits for a server of ours that is ending to let its port go.
constexpr int kEndingLimitMs = 3000;
// A watch this late found this thread held: output may be waiting unread.
constexpr int kHeldMs = 1000;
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

using FileStamp = FfmpegEncoder::FileStamp;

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
    stepper_.setInterval(kStepMs);
    QObject::connect(&stepper_, &QTimer::timeout, &stepper_, [this] { step(); });
    liveEncoders().push_back(this);
}

FfmpegEncoder::~FfmpegEncoder() {
    std::erase(liveEncoders(), this);
    stopProcesses(false);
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

void FfmpegEncoder::prepare() {
    if (started_ || phase_ != Phase::Idle) throw EncoderError(QStringLiteral("already started"));
    if (!profile_) throw EncoderError(QStringLiteral("no profile loaded"));
    stopProcesses(false);
    ++generation_;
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
    }
    file_ = recordPath();
    if (!file_.isEmpty()) QDir().mkpath(QFileInfo(file_).absolutePath());
    // An older recording under the same name (kept by the operator) is no
    // output of this start: only a file written since counts.
    before_ = stampOf(file_);
}

void FfmpegEncoder::launchFfmpeg() {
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
            if (proc_.get() != ended) return;
            if (phase_ != Phase::Idle) step();
            else check();
        },
        Qt::QueuedConnection);
    QObject::connect(proc_.get(), &QProcess::readyReadStandardError, proc_.get(), [this] {
        err_ += proc_->readAllStandardError();
        if (err_.size() > kTailBytes) err_ = err_.right(kTailBytes);
    });
    proc_->start();
}

bool FfmpegEncoder::outputCame() {
    if (proc_->state() == QProcess::NotRunning && proc_->error() == QProcess::FailedToStart)
        throw EncoderError(proc_->errorString());
    if (proc_->state() == QProcess::NotRunning || proc_->waitForFinished(0)) throw EncoderError(errorTail());
    if (server_ && server_->endedNow()) throw EncoderError(QStringLiteral("the stream's server ended"));
    const FileStamp now = file_.isEmpty() ? FileStamp{} : stampOf(file_);
    const bool fileWritten = file_.isEmpty() || (now.size > 0 && now != before_);
    const bool streamed = !server_ || sent_ > 0;
    if (fileWritten && streamed) return true;
    if (phaseSince_.elapsed() > startLimit())
        throw EncoderError(QStringLiteral("no output within ") + QString::number(startLimit() / 1000) +
                           QStringLiteral(" s"));
    return false;
}

void FfmpegEncoder::running() {
    phase_ = Phase::Idle;
    stepper_.stop();
    started_ = true;
    recording_ = !file_.isEmpty();
    since_.start();
    lastOutput_.start();
    lastCheck_.start();
    lastSize_ = file_.isEmpty() ? 0 : QFileInfo(file_).size();
    watch_.start();
}

void FfmpegEncoder::Start() {
    prepare();
    if (server_) {
        try {
            server_->start(profile_->netPort, profile_->netAddress, profile_->netMount, linkPortSetting());
        } catch (const EncoderError&) {
            server_.reset();
            throw;
        }
    }
    launchFfmpeg();
    auto fail = [&](const QString& why) {
        stopProcesses(false);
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
    phaseSince_.start();
    for (;;) {
        try {
            if (outputCame()) break;
        } catch (const EncoderError& e) {
            fail(QString::fromUtf8(e.what()));
        }
        proc_->waitForReadyRead(50);
    }
    running();
}

void FfmpegEncoder::beginStart(StartDone done) {
    try {
        prepare();
    } catch (const EncoderMissing& e) {
        done_ = std::move(done);
        settle({false, QString::fromUtf8(e.what()), e.program()});
        return;
    } catch (const std::exception& e) {
        done_ = std::move(done);
        settle({false, QString::fromUtf8(e.what()), {}});
        return;
    }
    done_ = std::move(done);
    if (server_) {
        phase_ = Phase::WaitPort;
    } else {
        launchFfmpeg();
        phase_ = Phase::Output;
    }
    phaseSince_.start();
    stepper_.start();
}

void FfmpegEncoder::step() {
    const auto failAs = [&](const QString& why) {
        StartDone done = std::exchange(done_, {});
        stopProcesses(false);
        done_ = std::move(done);
        settle({false, why, {}});
    };
    const auto fail = [&](const QString& why) { failAs(QStringLiteral("ffmpeg did not start: ") + why); };
    try {
        switch (phase_) {
        case Phase::Idle: return;
        case Phase::WaitPort:
            // A server of ours ended a moment ago may hold the port still.
            if (processesEnding(server_->program()) > 0 && phaseSince_.elapsed() < kEndingLimitMs) return;
            try {
                server_->launch(profile_->netPort, profile_->netAddress, profile_->netMount, linkPortSetting());
            } catch (const EncoderError& e) {
                failAs(QString::fromUtf8(e.what()));
                return;
            }
            phase_ = Phase::Server;
            [[fallthrough]];
        case Phase::Server:
            switch (server_->pollReady()) {
            case IcecastServer::Readiness::Waiting: return;
            case IcecastServer::Readiness::Failed: failAs(server_->failure()); return;
            case IcecastServer::Readiness::Ready: break;
            }
            launchFfmpeg();
            server_->beginSource(contentType(profile_->container), profile_->description);
            phase_ = Phase::Source;
            [[fallthrough]];
        case Phase::Source:
            if (proc_->state() == QProcess::NotRunning) {
                fail(proc_->error() == QProcess::FailedToStart ? proc_->errorString() : errorTail());
                return;
            }
            if (!server_->pollSource()) return;
            phase_ = Phase::Output;
            phaseSince_.start();
            [[fallthrough]];
        case Phase::Output:
            if (!outputCame()) return;
            running();
            settle({true, {}, {}});
            return;
        }
    } catch (const EncoderError& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void FfmpegEncoder::settle(StartOutcome outcome) {
    phase_ = Phase::Idle;
    stepper_.stop();
    StartDone done = std::exchange(done_, {});
    if (!done) return;
    // From the event queue, and not at all after a stop or the encoder's end.
    EventQueue::post(this, [this, done, outcome, generation = generation_] {
        if (generation == generation_) done(outcome);
    });
}

void FfmpegEncoder::forward() {
    if (!proc_) return;
    const QByteArray data = proc_->readAllStandardOutput();
    if (data.isEmpty() || !server_) return;
    if (server_->feed(data)) {
        sent_ += data.size();
        lastOutput_.start();
    }
}

void FfmpegEncoder::ended(const QString& reason, bool hung) {
    Notice("Encoder", QStringLiteral("the encoding ended by itself: ") + reason);
    // A start whose outcome is on its way still tells it (the encoder reads
    // as stopped by then); only the caller's own stop drops it.
    const unsigned generation = generation_;
    // A recording is complete when its end is told (a healthy ffmpeg ends
    // at once); a hung one is not waited for.
    if (recording_ && !hung) Stop();
    else stopAside();
    generation_ = generation;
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
    const long long size = recording_ ? QFileInfo(recordPath()).size() : 0;
    if (recording_ && maxSize_ > 0 && size >= maxSize_) {
        ended(QStringLiteral("the size limit was reached"));
        return;
    }
    if (silenceLimit() <= 0) return;
    // A recording without a stream hands on what its file grows by.
    if (!server_ && size != lastSize_) lastOutput_.start();
    lastSize_ = size;
    // This thread was held (a long pass, a busy machine): what ffmpeg gave
    // meanwhile may wait unread, so the silence is counted afresh.
    if (lastCheck_.restart() > kHeldMs) lastOutput_.start();
    if (lastOutput_.elapsed() > silenceLimit())
        ended(QStringLiteral("ffmpeg handed on no output for ") + QString::number(silenceLimit() / 1000) +
                  QStringLiteral(" s"),
              true);
}

void FfmpegEncoder::stopProcesses(bool wait) {
    watch_.stop();
    stepper_.stop();
    phase_ = Phase::Idle;
    done_ = {};
    if (proc_) {
        if (wait && proc_->state() != QProcess::NotRunning) {
            proc_->terminate();
            // A stopped process acts on the signal only once it runs again.
            ::kill(static_cast<pid_t>(proc_->processId()), SIGCONT);
            if (!proc_->waitForFinished(kStopGraceMs)) {
                proc_->kill();
                proc_->waitForFinished(2000);
            }
        }
        endInBackground(std::move(proc_), kStopGraceMs);
    }
    if (server_) {
        if (wait) server_->stop();
        else server_->stopAside();
    }
    server_.reset();
}

void FfmpegEncoder::stopped(bool wait) {
    if (started_) duration_ = since_.elapsed() / 1000.0;
    ++generation_;
    stopProcesses(wait);
    started_ = false;
    recording_ = false;
}

void FfmpegEncoder::Stop() { stopped(true); }

void FfmpegEncoder::stopAside() { stopped(false); }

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
