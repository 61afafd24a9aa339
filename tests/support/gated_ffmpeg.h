#pragma once
// A stand-in for ffmpeg that holds its first output until the test opens
// its gate (its process alive all the while, ending at once on SIGTERM),
// then runs the real one: a start a busy machine makes slow, for as long as
// the test needs, with no time of its own.

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/encoder.h"
#include "platform/encoder_ffmpeg.h"

namespace snv::testing {

class GatedFfmpeg {
public:
    GatedFfmpeg() {
        path_ = bin_.filePath("ffmpeg");
        gate_ = bin_.filePath("open");
        QFile script(path_);
        if (!script.open(QIODevice::WriteOnly)) return;
        script.write("#!/bin/sh\ntrap 'kill $! 2>/dev/null; exit 143' TERM\nwhile [ ! -e '" + gate_.toUtf8() +
                     "' ]; do sleep 0.05 & wait $!; done\nexec '" + QStandardPaths::findExecutable("ffmpeg").toUtf8() +
                     "' \"$@\"\n");
        script.close();
        ready_ = QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ready() const { return bin_.isValid() && ready_; }
    // Lets the stand-in run the real ffmpeg.
    bool open() const {
        QFile gate(gate_);
        return gate.open(QIODevice::WriteOnly);
    }
    // A real encoder running the stand-in (with the encoder's own start
    // limit: the window that made it sets its own).
    std::unique_ptr<Encoder> make() const { return std::make_unique<FfmpegEncoder>(path_, captureSetting()); }
    // Hooks that give every window such encoders.
    EncoderHooks hooks() const {
        return {[path = path_]() -> std::unique_ptr<Encoder> {
            return std::make_unique<FfmpegEncoder>(path, captureSetting());
        }};
    }

private:
    QTemporaryDir bin_;
    QString path_;
    QString gate_;
    bool ready_ = false;
};

}  // namespace snv::testing
