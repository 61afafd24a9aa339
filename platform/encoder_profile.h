#pragma once
// An encoder profile (the .asd files of the install folder): what the encoder
// records or streams and from which sound source. Plain text, one setting a
// line, "key=value", CR LF or LF; blank lines and lines starting with '#'
// are ignored:
//
//   description=LAN 96KBS Recommended for local playback
//   container=asf             muxer of ffmpeg: asf, mp3, ogg, ...
//   codec=wmav2               audio encoder of ffmpeg: wmav2, libmp3lame, ...
//   bitrate=96000             bits per second
//   rate=44100                samples per second
//   channels=2
//   file=c:\ktrvsnv\djlan.asf the recording file (program form; optional)
//   net_port=8501             the stream's server port (optional, default 8501)
//   net_mount=/live           the stream's mount; present = a net profile
//   net_address=127.0.0.1     the address the server listens on (optional: all)
//   input=pulse:@DEFAULT_MONITOR@   the sound source (optional: the capture setting)
//
// A profile needs container, codec, bitrate, rate and channels and at least a
// recording file or a mount. An unknown key, a line without '=', a number
// that is not a whole positive number or a mount that does not start with
// '/' makes the file unusable: the encoder's LoadASD refuses it.

#include <QString>
#include <optional>

namespace snv {

struct EncoderProfile {
    static constexpr int kDefaultNetPort = 8501;

    QString description;
    QString container;
    QString codec;
    int bitRate = 0;
    int sampleRate = 0;
    int channels = 0;
    QString recordFile;
    int netPort = kDefaultNetPort;
    QString netMount;
    QString netAddress;
    QString input;

    bool isNet() const { return !netMount.isEmpty(); }
};

// The profile, or nullopt with the reason in *why.
std::optional<EncoderProfile> parseProfile(const QString& text, QString* why = nullptr);
QString formatProfile(const EncoderProfile& profile);

// Reads a profile file (a native path); nullopt with the reason when it is
// missing or unusable.
std::optional<EncoderProfile> readProfile(const QString& path, QString* why = nullptr);
// Writes the file whole under a temporary name and renames it.
bool writeProfile(const QString& path, const EncoderProfile& profile);

}  // namespace snv
