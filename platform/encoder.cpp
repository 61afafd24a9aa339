/*
 * Holds what encoders have in common: a start reported as an outcome instead of an exception, the
 * queued notice that encoding ended, and the properties answered from a loaded profile. It also
 * reads the capture and link port settings from the environment. CreateEncoder goes through a
 * replaceable hook; the built-in one looks for ffmpeg and hands its path and the capture setting
 * to the new encoder. LoadASD has to succeed before the properties that depend on the profile can
 * be read.
 */
#include "platform/encoder.h"

#include <QStandardPaths>

#include "platform/encoder_ffmpeg.h"
#include "platform/event_queue.h"
#include "platform/paths.h"

namespace snv {

// endedByItself posts under this same pointer, so a notice still waiting is dropped here and its
// handler does not run for a destroyed encoder.
Encoder::~Encoder() { EventQueue::discard(this); }

void Encoder::endedByItself(const QString& why) {
    endReason_ = why;
    // The event carries its own copies of handler and reason, so a handler set later does not
    // change a notice already queued. The reason is kept above even when no handler is set.
    if (ended_) EventQueue::post(this, [handler = ended_, why] { handler(why); });
}

void Encoder::beginStart(StartDone done) {
    StartOutcome outcome;
    try {
        Start();
        // Reached only when Start returned without throwing.
        outcome.started = true;
    } catch (const EncoderMissing& e) {
        outcome.failure = QString::fromUtf8(e.what());
        outcome.missingProgram = e.program();
    } catch (const std::exception& e) {
        // Must stay after the EncoderMissing clause: caught here first, a missing program would
        // leave missingProgram empty.
        outcome.failure = QString::fromUtf8(e.what());
    }
    // Called outside the try, so an exception thrown by the callback is not taken for a failed
    // start.
    if (done) done(outcome);
}

void propertyUnavailable(const QString& name) { throw EncoderError(name + QStringLiteral(": unavailable")); }

void ProfileEncoder::LoadASD(const QString& path) {
    QString why;
    std::optional<EncoderProfile> p = readProfile(path, &why);
    // Throws before profile_ is assigned, so a failed load leaves the earlier profile in place.
    if (!p) throw EncoderError(QStringLiteral("profile not loaded: ") + why);
    profile_ = std::move(p);
}

QString ProfileEncoder::recordPath() const {
    if (!profile_ || profile_->recordFile.isEmpty()) return {};
    return MapPath(profile_->recordFile);
}

QString ProfileEncoder::input() const {
    if (profile_ && !profile_->input.isEmpty()) return profile_->input;
    return capture_;
}

// Two kinds of "no" are kept apart: nullopt leaves the name to the caller, while a throw means the
// property is known here but has no value. Constants such as AllowAudio, and RecordMaxSize, answer
// without a profile.
std::optional<Value> ProfileEncoder::profileProperty(const QString& name) const {
    auto need = [&]() -> const EncoderProfile& {
        if (!profile_) propertyUnavailable(name);
        return *profile_;
    };
    if (name == QLatin1String("Description")) return Value(need().description);
    if (name == QLatin1String("AllowAudio")) return Value(true);
    if (name == QLatin1String("AllowVideo")) return Value(false);
    if (name == QLatin1String("AudioSource")) {
        // Called only for its throw: input() would otherwise fall back to the capture setting when
        // no profile is loaded.
        need();
        return Value(input());
    }
    if (name == QLatin1String("Bandwidth")) return Value(need().bitRate);
    if (name == QLatin1String("AudioFormatTag")) {
        // The format tags of the two codecs the installed profiles use.
        const QString codec = need().codec;
        if (codec == QLatin1String("wmav2")) return Value(0x161);
        if (codec == QLatin1String("libmp3lame") || codec == QLatin1String("mp3")) return Value(0x55);
        propertyUnavailable(name);
    }
    if (name == QLatin1String("StreamAlias")) {
        if (!need().isNet()) propertyUnavailable(name);
        return Value(profile_->netMount);
    }
    if (name == QLatin1String("RecordMaxSize")) return Value(maxSize_);
    // The stream's server port; 0 for a profile without a stream.
    if (name == QLatin1String("IPPort")) return Value(need().isNet() ? need().netPort : 0);
    // Encoding starts at once: no delay buffer.
    if (name == QLatin1String("DelayBuffer")) return Value(0);
    // Sound only: no video and no input file.
    for (const char* none : {"ImageWidth", "ImageHeight", "FramesPerSecond", "SecondsPerIFrame", "BitsPerPixel"})
        if (name == QLatin1String(none)) return Value(0);
    if (name == QLatin1String("InputSourceFile")) return Value(QString());
    return std::nullopt;
}

QString captureSetting() {
    const QString set = qEnvironmentVariable("SNV_CAPTURE");
    return set.isEmpty() ? QStringLiteral("pulse:@DEFAULT_MONITOR@") : set;
}

int linkPortSetting() {
    bool ok = false;
    const int port = qEnvironmentVariable("SNV_LINK_PORT").trimmed().toInt(&ok);
    // Surrounding blanks are accepted, so " 8600 " gives 8600; an unset variable, "abc", "0" and
    // "70000" all give the default.
    return ok && port > 0 && port <= 65535 ? port : EncoderProfile::kDefaultNetPort;
}

namespace {
// The real encoder: ffmpeg from the PATH, recording the capture setting.
EncoderHooks programHooks() {
    return {[]() -> std::unique_ptr<Encoder> {
        // Searched at each creation, so an ffmpeg installed while the program runs is found by the
        // next call.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty()) throw EncoderMissing(QStringLiteral("ffmpeg"));
        return std::make_unique<FfmpegEncoder>(ffmpeg, captureSetting());
    }};
}

HookSlot<EncoderHooks>& slot() {
    // Built on first use, so the hooks do not depend on the order in which static objects are
    // initialised.
    static HookSlot<EncoderHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

EncoderHooks encoderHooks() { return slot().get(); }
void setEncoderHooks(EncoderHooks hooks) { slot().set(std::move(hooks)); }

std::unique_ptr<Encoder> CreateEncoder() { return slot().get().create(); }

}  // namespace snv
