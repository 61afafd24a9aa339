#pragma once
// The media encoder: records the station's sound to a file and, with a net
// profile, serves it as a live stream. Both the live recorder and the
// broadcaster drive one through these members. Two implementations exist:
// the real one on the ffmpeg program and a private icecast2 server
// (encoder_ffmpeg.h) and a simulated one on the virtual clock
// (encoder_sim.h). CreateEncoder() is the one factory.
//
// Every setting comes from the profile that LoadASD reads (encoder_profile.h);
// the only property a caller sets is RecordMaxSize.
//
// Members, as the windows rely on them:
//   LoadASD(path)  reads a profile (a native path); throws EncoderError when
//                  the file is missing or not a usable profile.
//   Start()        starts encoding; returns once it runs or has failed (a
//                  bounded wait: the start limit, below; beginStart is the
//                  same start without the wait). Throws
//                  EncoderError when it did not start,
//                  with the reason (EncoderMissing when the stream's server
//                  program is not installed); IsStarted() then reads false.
//                  The caller says the reason: the encoder logs nothing of
//                  it, so a start tried again and again is logged as the
//                  caller chooses.
//   Stop()         ends encoding and waits (bounded): the recording file is
//                  complete when it returns. Stopping a stopped encoder
//                  does nothing. stopAside() ends it without the wait.
//   IsStarted      true from a real start until Stop (or until encoding ended
//                  by itself).
//   IsRecording    true while the recording file grows.
//   IsNetEnabled   true while the stream's mount is on the server.
// Encoding that ends by itself (its program or the stream's server ended or
// was killed, the size limit) stops the encoder and tells the ended handler
// at once, from the event queue (platform/event_queue.h): never inside a
// call to the encoder, and not at all once the encoder is gone.
// Properties are read by name through Property(); reading one the encoder
// cannot give throws EncoderError ("unavailable"), as a late-bound read of a
// missing property fails. The typed members read through Property().

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/encoder_profile.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/value.h"

namespace snv {

class EncoderError : public Failure {
public:
    explicit EncoderError(const QString& what) : Failure(what) {}
};

// A program the encoder needs (ffmpeg, icecast2) is not installed.
class EncoderMissing : public EncoderError {
public:
    explicit EncoderMissing(const QString& program)
        : EncoderError(QStringLiteral("not installed: the program ") + program + QStringLiteral(" is not on the PATH")),
          program_(program) {}
    const QString& program() const { return program_; }

private:
    QString program_;
};

// How a start that does not wait ended (beginStart).
struct StartOutcome {
    bool started = false;
    // Why it did not start (the text Start would throw).
    QString failure;
    // Set when it did not start because this program is not installed (EncoderMissing).
    QString missingProgram;
};
using StartDone = std::function<void(const StartOutcome&)>;

class Encoder {
public:
    Encoder() = default;
    virtual ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    virtual void LoadASD(const QString& path) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Starts encoding without waiting on the caller's thread: the start goes
    // on from the event loop and `done` runs once its outcome is known (from
    // the event queue; an encoder that knows the outcome at once may run it
    // before beginStart returns). A Stop or stopAside during the start ends
    // the start at once, and `done` never runs. The default starts with Start().
    virtual void beginStart(StartDone done);
    // Ends encoding (and a start under way) and returns at once: the
    // encoder's programs end in the background, each killed when it has not
    // ended a moment after it was asked to. The default is Stop().
    virtual void stopAside() { Stop(); }

    // A property by its name ("IsStarted", "RecordSize", "Description", ...);
    // throws EncoderError when it is unavailable.
    virtual Value Property(const QString& name) = 0;
    // Bytes; 0 is no limit. Reaching the limit ends the recording with a complete file.
    virtual void setRecordMaxSize(long long bytes) = 0;
    // Reads the stream's status afresh (a bounded wait) for the properties
    // that follow, where they otherwise give what the last background poll
    // found. An encoder whose status is always current does nothing.
    virtual void refreshStatus() {}
    // Runs, with the reason, when encoding ended by itself (see above).
    void setEndedHandler(std::function<void(const QString& why)> handler) { ended_ = std::move(handler); }
    // Why encoding last ended by itself ("" when it has not): known at once,
    // also to a caller that finds the encoder stopped before its ended
    // handler's turn (a property read may be what finds a hung program).
    const QString& endReason() const { return endReason_; }

    // How long Start waits for the first output of an encoder whose program
    // runs and whose stream's server is up; a program or server that ends
    // fails the start at once, whatever the limit. The default suits a start
    // the operator waits for; a start nobody waits for (a restart) sets a
    // longer one, since on a busy machine a working encoder may be slow to
    // give its first output.
    static constexpr int kStartLimitMs = 6000;
    void setStartLimit(int ms) { startLimitMs_ = ms > 0 ? ms : kStartLimitMs; }
    int startLimit() const { return startLimitMs_; }

    // A running encoder that has handed on no output for this long (ms)
    // counts as ended by itself (a hung program, a lost capture): 0, the
    // default, never. Output held up because this thread was held does not count.
    void setSilenceLimit(int ms) { silenceLimitMs_ = ms > 0 ? ms : 0; }
    int silenceLimit() const { return silenceLimitMs_; }

    bool IsStarted() { return Property(QStringLiteral("IsStarted")).toBool(); }
    bool IsNetEnabled() { return Property(QStringLiteral("IsNetEnabled")).toBool(); }
    bool IsRecording() { return Property(QStringLiteral("IsRecording")).toBool(); }
    long long numclients() { return Property(QStringLiteral("numclients")).toInt(); }
    long long IPPort() { return Property(QStringLiteral("IPPort")).toInt(); }
    QString RecordFileName() { return Property(QStringLiteral("RecordFileName")).toText(); }
    long long RecordSize() { return Property(QStringLiteral("RecordSize")).toInt(); }
    // Seconds recorded.
    double RecordDuration() { return Property(QStringLiteral("RecordDuration")).toDouble(); }
    long long RecordMaxSize() { return Property(QStringLiteral("RecordMaxSize")).toInt(); }

protected:
    // Encoding ended by itself (the encoder has stopped): queues the ended handler.
    void endedByItself(const QString& why);

private:
    std::function<void(const QString&)> ended_;
    QString endReason_;
    int startLimitMs_ = kStartLimitMs;
    int silenceLimitMs_ = 0;
};

// "Unavailable" for a property the encoder cannot give.
[[noreturn]] void propertyUnavailable(const QString& name);

// What both encoders share: the loaded profile, the size limit and the
// properties that follow from the profile.
class ProfileEncoder : public Encoder {
public:
    void LoadASD(const QString& path) override;
    void setRecordMaxSize(long long bytes) override { maxSize_ = bytes < 0 ? 0 : bytes; }

protected:
    // The value of a property the profile answers; nullopt for the others.
    // Unavailable properties throw.
    std::optional<Value> profileProperty(const QString& name) const;
    // The recording file as a native path ("" without one).
    QString recordPath() const;
    // The sound source: the profile's, else the capture setting given at creation.
    QString input() const;

    std::optional<EncoderProfile> profile_;
    QString capture_;
    long long maxSize_ = 0;
};

// The capture setting in use: the environment variable SNV_CAPTURE, else the
// monitor of the default PulseAudio/PipeWire output (the players' sound).
// Forms: "pulse:SOURCE", "alsa:DEVICE", "lavfi:FILTERGRAPH" (a generated source).
QString captureSetting();

// The port of the published internet listen link: the environment variable
// SNV_LINK_PORT, else 8501. The server of a net profile on another port
// also listens here, so the published link plays.
int linkPortSetting();

struct EncoderHooks {
    // Makes a new encoder; throws EncoderError when none can be made.
    std::function<std::unique_ptr<Encoder>()> create;

    auto tie() { return std::tie(create); }
};

// The hooks in use (platform/hooks.h); {} restores the real encoder.
EncoderHooks encoderHooks();
void setEncoderHooks(EncoderHooks hooks);
using ScopedEncoderHooks = ScopedHooks<EncoderHooks, encoderHooks, setEncoderHooks>;

// A new encoder; throws EncoderMissing when the encoder is not installed.
std::unique_ptr<Encoder> CreateEncoder();

// Stops every real encoder of this program that runs (the close on a
// termination signal): its recording is complete, its server ended and its
// folder gone. Whatever holds an encoder keeps it, stopped.
void stopAllEncoders();

}  // namespace snv
