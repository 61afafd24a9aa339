/*
 * Plays an encoder from a script: starts succeed, fail or wait as the script says, and the
 * recording is only a number worked out from the clock and the profile's bit rate. Both ways of
 * starting pass through check and then begin, which sets the state that the size, the properties
 * and Stop rely on. Nothing grows in the background: the size is brought up to date when a
 * property is read or on Stop, and a size limit takes effect at such a read.
 */
#include "platform/encoder_sim.h"

#include <QFile>

#include "platform/busy_wait.h"
#include "platform/clock.h"

namespace snv {

SimEncoder::SimEncoder(SimEncoderScript s, QString capture) : script(std::move(s)) { capture_ = std::move(capture); }

SimEncoder::~SimEncoder() = default;

void SimEncoder::LoadASD(const QString& path) {
    loads << path;
    // Thrown before the base class sees the path, so a profile loaded earlier is not replaced by
    // this call.
    if (script.loadFails) throw EncoderError(QStringLiteral("profile not loaded: ") + path);
    ProfileEncoder::LoadASD(path);
}

void SimEncoder::check() {
    // An enabled firstOutput means a beginStart is still waiting, which counts as started.
    if (started_ || firstOutput.Enabled()) throw EncoderError(QStringLiteral("already started"));
    if (!profile_) throw EncoderError(QStringLiteral("no profile loaded"));
    if (!script.missingProgram.isEmpty()) throw EncoderMissing(script.missingProgram);
    if (!script.startFailure.isEmpty()) throw EncoderError(script.startFailure);
}

void SimEncoder::begin() {
    started_ = true;
    recording_ = !profile_->recordFile.isEmpty();
    // Growth counts from the first output, not from the call to Start, because begin runs after
    // the wait.
    startMs_ = clock().monotonicMs();
    size_ = 0;
}

namespace {
QString noOutput(int limitMs) {
    return QStringLiteral("ffmpeg did not start: no output within ") + QString::number(limitMs / 1000) +
           QStringLiteral(" s");
}
}  // namespace

void SimEncoder::Start() {
    ++starts;
    check();
    // A first output exactly at the limit still counts as in time; beginStart draws the line at
    // the same place.
    if (script.firstOutputMs > startLimit()) {
        busyWait(startLimit() / 1000.0);
        throw EncoderError(noOutput(startLimit()));
    }
    if (script.firstOutputMs > 0) busyWait(script.firstOutputMs / 1000.0);
    begin();
}

void SimEncoder::beginStart(StartDone done) {
    ++starts;
    StartOutcome outcome;
    try {
        check();
    } catch (const EncoderMissing& e) {
        outcome.failure = QString::fromUtf8(e.what());
        outcome.missingProgram = e.program();
        if (done) done(outcome);
        return;
    } catch (const std::exception& e) {
        outcome.failure = QString::fromUtf8(e.what());
        if (done) done(outcome);
        return;
    }
    if (script.firstOutputMs <= 0) {
        begin();
        outcome.started = true;
        if (done) done(outcome);
        return;
    }
    pending_ = std::move(done);
    // Decided now and captured by the handler, so a script changed during the wait does not alter
    // this start.
    const bool works = script.firstOutputMs <= startLimit();
    firstOutput.setHandler([this, works, limit = startLimit()] {
        // Switched off before done is called, so that after a failed start done may call
        // beginStart again without check refusing it.
        firstOutput.setEnabled(false);
        StartOutcome o;
        if (works) {
            begin();
            o.started = true;
        } else {
            o.failure = noOutput(limit);
        }
        // pending_ is emptied before the call, so a new start made inside done can store its own
        // callback there.
        if (StartDone d = std::exchange(pending_, {})) d(o);
    });
    firstOutput.setInterval(works ? script.firstOutputMs : startLimit());
    firstOutput.setEnabled(true);
}

long long SimEncoder::grownBytes() const {
    const long long ms = clock().monotonicMs() - startMs_;
    // Bits per second times milliseconds, divided by 8 bits and 1000 ms: 1000 ms at 96000 gives
    // 12000 bytes.
    return ms * profile_->bitRate / 8000;
}

void SimEncoder::catchUp() {
    if (!recording_) return;
    size_ = grownBytes();
    if (maxSize_ > 0 && size_ >= maxSize_) {
        size_ = maxSize_;
        // Stop clears recording_, so later reads return early and the end is told once. It also
        // counts in stops.
        Stop();
        Notice("Encoder", QStringLiteral("the recording ended by itself: the size limit was reached"));
        endedByItself(QStringLiteral("the size limit was reached"));
    }
}

void SimEncoder::endByItself(const QString& why) {
    // Stopped first, so whoever is told finds the encoder already at rest.
    Stop();
    endedByItself(why);
}

void SimEncoder::Stop() {
    ++stops;
    // A start under way ends here and tells nothing.
    firstOutput.setEnabled(false);
    pending_ = {};
    // The size is worked out again because no property may have been read lately. It stays
    // readable after the stop, until the next begin sets it to 0.
    if (recording_) {
        size_ = maxSize_ > 0 ? std::min(grownBytes(), maxSize_) : grownBytes();
        QFile f(recordPath());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray("simulated recording\n"));
    }
    started_ = false;
    recording_ = false;
}

Value SimEncoder::Property(const QString& name) {
    if (script.unavailable.contains(name)) propertyUnavailable(name);
    // Must come before net is worked out: reaching the size limit here stops the encoder and
    // clears started_.
    catchUp();
    const bool net = started_ && profile_ && profile_->isNet() && script.netEnabled;
    if (name == QLatin1String("IsStarted")) return started_;
    if (name == QLatin1String("IsRecording")) return recording_;
    if (name == QLatin1String("IsNetEnabled")) return net;
    if (name == QLatin1String("numclients")) return net ? script.listeners : 0;
    if (name == QLatin1String("RecordFileName")) return recordPath();
    if (name == QLatin1String("RecordSize")) return size_;
    if (name == QLatin1String("RecordDuration")) {
        if (!profile_ || profile_->bitRate <= 0) propertyUnavailable(name);
        // The inverse of grownBytes, in seconds: 12000 bytes at 96000 bits per second give 1.0.
        return static_cast<double>(size_) * 8.0 / profile_->bitRate;
    }
    if (std::optional<Value> v = profileProperty(name)) return *v;
    propertyUnavailable(name);
}

}  // namespace snv
