#pragma once
// A look into a media file as the players would open it, without playing it:
// libmpv opens the file on the null outputs and says whether it holds sound
// the players can play. The library's folder import asks it of every new
// file, so that a file of random bytes named like a song, or a WAV of only
// its header, is named instead of added.
//
// The probe is made on the user-interface thread (libmpv starts only there,
// where the number format is the C one) and may then look at files from one
// other thread at a time, such as the work of RunBesideEvents.

#include <QString>

struct mpv_handle;

namespace snv {

struct MediaProbeResult {
    // The file opened and holds sound: a sound track, or a moving picture
    // (a still picture alone plays nothing).
    bool sound = false;
    // Why not, in words for the operator: mpv's reason ("unrecognized file
    // format", "loading failed"), "it holds no sound", or that it did not
    // open within the limit.
    QString why;
};

class MediaProbe {
public:
    MediaProbe();
    ~MediaProbe();
    MediaProbe(const MediaProbe&) = delete;
    MediaProbe& operator=(const MediaProbe&) = delete;

    // A file that holds sound shorter than this holds none a listener hears.
    static constexpr double kLeastSoundSeconds = 0.01;
    // The longest a look waits for the file to open.
    static constexpr int kLimitMs = 10000;

    // Opens the file and waits for mpv's verdict, at most limitMs; the file
    // is closed again before this returns. When libmpv could not be started
    // the file counts as holding sound (nothing is known against it).
    MediaProbeResult probe(const QString& nativePath, int limitMs = kLimitMs);

private:
    mpv_handle* mpv_ = nullptr;
};

}  // namespace snv
