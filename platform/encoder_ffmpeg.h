#pragma once
// The real encoder: the ffmpeg program records the capture source with the
// profile's codec into the recording file and, for a net profile, writes the
// stream to its standard output, which this object sends to a private
// icecast2 server (encoder_icecast.h). ffmpeg is always run with an argument
// list, never through a shell, and never learns the server's passwords.
//
// Start waits until ffmpeg has written output since it started (an older
// file under the recording's name does not count), or until ffmpeg or the
// stream's server has ended, or the start limit (encoder.h) has passed, so
// IsStarted is true only for a real start. beginStart goes through the same
// steps without waiting: a timer moves them on every 50 ms, the server's
// answers and ffmpeg's output arrive through the event loop, and a stop ends
// them at once. Stop ends ffmpeg with a signal that lets it finish the file
// and waits for it (killed when it has not ended kStopGraceMs later);
// stopAside, and the end of an encoder that hung or records no file, do the
// same without waiting.
// While recording, a watch every quarter second (and every property read)
// ends the recording when RecordMaxSize is reached, notices ffmpeg ending by
// itself (capture lost, disk full) and, with a silence limit, an encoder
// that has handed on nothing for that long (a stream not sent to the server,
// a recording file that does not grow); each is logged with its reason and
// told to the ended handler. The end of ffmpeg or of the server is also seen
// the moment its process ends (its QProcess finishing). The same watch polls
// the stream's server in the background; IsNetEnabled and numclients give
// the last poll's answer without waiting. A net profile's server also
// listens on the link port setting (linkPortSetting) when it differs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "platform/encoder.h"

class QProcess;

namespace snv {

class IcecastServer;

class FfmpegEncoder : public ProfileEncoder {
public:
    // How long ffmpeg has to end after SIGTERM before it is killed.
    static constexpr int kStopGraceMs = 1500;

    FfmpegEncoder(QString ffmpegProgram, QString capture);
    ~FfmpegEncoder() override;

    void Start() override;
    void beginStart(StartDone done) override;
    void Stop() override;
    void stopAside() override;
    Value Property(const QString& name) override;
    void refreshStatus() override;

    // ffmpeg's arguments for the loaded profile (for tests).
    QStringList arguments() const;
    // For tests: the process ids of ffmpeg and the server (0 when not running)
    // and the server's configuration file.
    long long ffmpegProcessId() const;
    long long serverProcessId() const;
    QString serverConfigPath() const;

    // What tells a file written anew from one left as it was.
    struct FileStamp {
        bool exists = false;
        long long size = 0;
        long long modifiedNs = 0;
        unsigned long long inode = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    // The steps of a start; Idle when none is under way.
    enum class Phase { Idle, WaitPort, Server, Source, Output };
    // What every start does first; throws EncoderError when it cannot start.
    void prepare();
    void launchFfmpeg();
    // A start without waiting moves on as far as it can.
    void step();
    // Whether the first output came; throws EncoderError (the reason) when
    // ffmpeg or the server ended or the limit passed.
    bool outputCame();
    void running();
    void settle(StartOutcome outcome);
    void check();
    void forward();
    void ended(const QString& reason, bool hung = false);
    void stopProcesses(bool wait);
    void stopped(bool wait);
    QString errorTail();

    QString ffmpeg_;
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<IcecastServer> server_;
    QTimer watch_;
    QTimer stepper_;
    Phase phase_ = Phase::Idle;
    StartDone done_;
    // Counts the starts and stops: a start's outcome posted before a stop is dropped.
    unsigned generation_ = 0;
    QElapsedTimer phaseSince_;
    QString file_;
    FileStamp before_;
    QByteArray err_;
    QElapsedTimer since_;
    // When output was last handed on, and when the watch last looked.
    QElapsedTimer lastOutput_, lastCheck_;
    long long lastSize_ = 0;
    double duration_ = 0;
    long long sent_ = 0;
    bool started_ = false;
    bool recording_ = false;
};

}  // namespace snv
