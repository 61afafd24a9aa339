#pragma once
// The command-string layer of the CD device: parses the command strings
// (case-insensitive, any number of blanks between words) and formats the
// replies, over a CdBackend that does the drive work.
//
// Commands (the device name is the alias given at open, "cdaudio" without
// one; "wait" and "notify" may follow the device name anywhere and are
// accepted and ignored: every command completes before it returns, and no
// notification is ever sent):
//   open cdaudio [alias <name>] [shareable]   reply "1"
//   close <name> | close all                  "close all" succeeds even with nothing open
//   set <name> time format tmsf|milliseconds|ms
//   set <name> door open|closed
//   play <name> [from <p>] [to <p>]            from: the current position; to: the end of the disc
//   seek <name> to <p>|start|end               positions and stops
//   pause <name> / resume <name> / stop <name> the position is kept
//   status <name> media present | ready        "true" / "false"
//   status <name> mode                         "playing" "paused" "stopped" "open" "not ready"
//   status <name> number of tracks | current track
//   status <name> length [track <n>]           tmsf: "mm:ss:ff"; milliseconds: decimal
//   status <name> position [track <n>]         tmsf: "tt:mm:ss:ff"; milliseconds: decimal
//   status <name> time format                  "tmsf" / "milliseconds"
// A position <p> is, in tmsf, "t", "t:m", "t:m:s" or "t:m:s:f" (track, then
// minutes, seconds and frames into it); in milliseconds a whole number of
// milliseconds from the disc's frame 0 (the start of track 1 on an ordinary
// disc). The device opens in tmsf.
//
// Playing is digital on every drive (the real one decodes the disc through a
// media player; see cd_real.h), so the classic analog-output settings
// ("set cd audio ...") are not offered, and "seeking" is never reported
// because a seek completes at once.

#include <QStringList>

#include "platform/cd.h"

namespace snv {

class MciCdDevice final : public CdDevice {
public:
    explicit MciCdDevice(std::unique_ptr<CdBackend> backend);
    ~MciCdDevice() override;
    MciCdDevice(const MciCdDevice&) = delete;
    MciCdDevice& operator=(const MciCdDevice&) = delete;

    int mciSendString(const QString& command, QString& reply) override;

private:
    enum class Format { Tmsf, Milliseconds };
    enum class State { Stopped, Playing, Paused };

    int openDevice(const QStringList& words, QString& reply);
    int closeDevice(const QString& name);
    int play(const QStringList& args);
    int seek(const QStringList& args);
    int pause();
    int resume();
    int stop();
    int status(const QStringList& args, QString& reply);
    int set(const QStringList& args);

    // Follows the drive: a changed or removed disc resets the position, the
    // end of playback stops it.
    void sync();
    void halt();
    int parsePosition(const QString& text, long& frame) const;
    int parseTrack(const QStringList& args, int at, int& track) const;
    int trackAt(long frame) const;
    QString length(long frames) const;
    QString position(long frame) const;

    std::unique_ptr<CdBackend> backend_;
    QString name_;  // empty while closed
    Format format_ = Format::Tmsf;
    State state_ = State::Stopped;
    long pos_ = 0;     // the position while not playing, the last seen one while playing
    long playTo_ = 0;  // where the current play ends
    CdToc toc_;        // the disc as last seen
};

}  // namespace snv
