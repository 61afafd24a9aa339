#pragma once
// The audio-CD device: one drive driven by classic multimedia command
// strings on one alias ("open cdaudio alias cd wait shareable",
// "play cd from 3", "status cd position", "close all", ...).
//
// CdDevice is what the CD window talks to. Its one implementation,
// MciCdDevice (platform/cd_mci.h), parses the command strings and formats the
// replies; underneath it a small CdBackend does the drive work: the real one
// (platform/cd_real.h) on libcdio and libmpv, the simulated one
// (platform/cd_sim.h) on a virtual disc that plays on the virtual clock.
// Both therefore answer every command with the same texts and codes.
//
// Reply buffer: on success `reply` holds exactly the reply text (empty for
// commands that have none; no padding, no terminator); on any error `reply`
// is left as it was, which is what callers that read a status reply without
// looking at the code rely on. Replies are at most 11 characters
// ("tt:mm:ss:ff"), so the program's fixed 30- and 40-character buffers always
// hold them whole.

#include <QString>
#include <memory>
#include <vector>

namespace snv {

// Result codes, with the classic numbers the program tests (0 is success).
namespace CdErr {
inline constexpr int None = 0;
inline constexpr int UnrecognizedKeyword = 259;    // a word the command does not take
inline constexpr int UnrecognizedCommand = 261;    // the first word is no command
inline constexpr int Hardware = 262;               // the drive refused (eject failed, disc unreadable)
inline constexpr int InvalidDeviceName = 263;      // no device open under that name
inline constexpr int DeviceOpen = 265;             // the drive is already open under another name
inline constexpr int CannotLoadDriver = 266;       // no CD drive on this machine
inline constexpr int MissingCommandString = 267;   // empty command
inline constexpr int MissingStringArgument = 269;  // "alias" without a name
inline constexpr int BadInteger = 270;             // a number that is not one
inline constexpr int MissingParameter = 273;       // a keyword or status item without its value
inline constexpr int DeviceNotReady = 276;         // no disc, door open, or the drive cannot be used
inline constexpr int Internal = 277;               // the player behind the drive could not start
inline constexpr int OutOfRange = 282;             // a track or position outside the disc
inline constexpr int DuplicateAlias = 289;         // the alias is already open
inline constexpr int MissingDeviceName = 292;      // a command without a device name
inline constexpr int BadTimeFormat = 293;          // a time format other than tmsf / milliseconds
}  // namespace CdErr

// The device's text for a result code ("" never: unknown codes get a text too).
QString cdErrorText(int code);

class CdDevice {
public:
    virtual ~CdDevice() = default;
    // Carries out one command string; returns 0 or a CdErr code. See the
    // reply buffer rules above.
    virtual int mciSendString(const QString& command, QString& reply) = 0;
    // The device's text for a code, for showing to the operator.
    virtual QString mciGetErrorString(int code) const { return cdErrorText(code); }
};

// The device for this run: the simulated drive (cd_sim.h) when the
// environment has SNV_SIMULATED_CD=1, else the real drive.
std::unique_ptr<CdDevice> CreateCdDevice();

// ---- Backend: the drive work underneath the command strings. ----

// Audio CDs count time in frames (sectors), 75 to the second.
inline constexpr long kCdFramesPerSecond = 75;
constexpr long cdFrames(long minutes, long seconds, long frames) {
    return (minutes * 60 + seconds) * kCdFramesPerSecond + frames;
}

struct CdTrack {
    long start = 0;   // first frame (logical sector number)
    long frames = 0;  // length up to the next track's start (the lead-out for the last)
    bool operator==(const CdTrack&) const = default;
};

// Table of contents. Tracks are numbered from 1 in the order of the disc.
// No tracks means no readable disc.
struct CdToc {
    std::vector<CdTrack> tracks;
    bool empty() const { return tracks.empty(); }
    long end() const { return tracks.empty() ? 0 : tracks.back().start + tracks.back().frames; }
    bool operator==(const CdToc&) const = default;
};

class CdBackend {
public:
    virtual ~CdBackend() = default;
    // Sees every command string first, exactly as sent. A nonzero result is
    // returned as the command's code and the command is not carried out.
    virtual int intercept(const QString& command) { return 0; }
    // Takes hold of the drive: 0 or a CdErr code.
    virtual int open() = 0;
    // Lets go of the drive (playback has been halted before).
    virtual void close() = 0;
    // True while the tray is open.
    virtual bool doorOpen() = 0;
    // The disc now in the closed drive; empty when there is none or it cannot be read.
    virtual CdToc toc() = 0;
    // Opens (true) or closes the tray: 0 or a CdErr code.
    virtual int setDoor(bool open) = 0;
    // Starts playing the frames from `from` up to, not including, `to`
    // (from < to, both on the disc): 0 or a CdErr code.
    virtual int play(long from, long to) = 0;
    // Stops producing sound; the position is no longer followed.
    virtual void halt() = 0;
    // While playing: the frame now playing. Sets `ended` once playback has
    // stopped by itself (the end was reached, or the drive broke off), and
    // then returns where it stopped.
    virtual long playPosition(bool& ended) = 0;
};

}  // namespace snv
