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
// IsStarted is true only for a real start; Stop ends ffmpeg with a signal
// that lets it finish the file and waits for it. While recording, a watch
// every quarter second (and every property read) ends the recording when
// RecordMaxSize is reached and notices ffmpeg ending by itself (capture
// lost, disk full); either is logged with its reason and told to the ended
// handler. The end of ffmpeg or of the server is also seen the moment its
// process ends (its QProcess finishing). The same watch polls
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
    FfmpegEncoder(QString ffmpegProgram, QString capture);
    ~FfmpegEncoder() override;

    void Start() override;
    void Stop() override;
    Value Property(const QString& name) override;
    void refreshStatus() override;

    // ffmpeg's arguments for the loaded profile (for tests).
    QStringList arguments() const;
    // For tests: the process ids of ffmpeg and the server (0 when not running)
    // and the server's configuration file.
    long long ffmpegProcessId() const;
    long long serverProcessId() const;
    QString serverConfigPath() const;

private:
    void check();
    void forward();
    void ended(const QString& reason);
    void stopProcesses();
    QString errorTail();

    QString ffmpeg_;
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<IcecastServer> server_;
    QTimer watch_;
    QByteArray err_;
    QElapsedTimer since_;
    double duration_ = 0;
    long long sent_ = 0;
    bool started_ = false;
    bool recording_ = false;
};

}  // namespace snv
