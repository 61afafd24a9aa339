#pragma once
// The simulated CD drive, for tests and for running without hardware
// (SNV_SIMULATED_CD=1): a virtual disc (table of contents), a tray, a
// drive-present switch and injectable error codes. Playback moves with the
// virtual clock (clock().monotonicMs()), 75 frames to the second, so a test
// that advances the clock sees the position run on, into the next track and
// up to the end of the play. Every command string the device receives is
// logged in order, so tests can compare what the program sent.
//
// The drive is the "hardware": it outlives the devices opened on it, like a
// real drive outlives the window that opens it. simCdDrive() is the one the
// factory uses; a test installs its own with setSimCdDrive().

#include <QStringList>
#include <vector>

#include "platform/cd.h"

namespace snv {

class SimCdDrive {
public:
    // Puts a disc with tracks of the given lengths in frames into the drive
    // and closes the tray. Track 1 starts at frame `firstStart`.
    void insertDisc(const std::vector<long>& trackFrames, long firstStart = 0);
    // Takes the disc out; the tray stays as it is.
    void removeDisc();
    bool hasDisc() const { return hasDisc_; }
    // Opens or closes the tray by hand; opening it stops playback.
    void setDoorOpen(bool open);
    bool doorOpen() const { return door_; }
    // With false, opening the device fails as on a computer without a CD drive.
    void setDrivePresent(bool present) { present_ = present; }
    // The next `count` commands fail with `code` and are not carried out.
    void failNext(int code, int count = 1);
    // Every command string received, in order, exactly as sent.
    const QStringList& commandLog() const { return log_; }
    void clearLog() { log_.clear(); }
    // Whether sound is being produced now (on the virtual clock).
    bool playing() const;
    // Whether a device holds the drive open.
    bool isOpen() const { return open_; }

    // The backend's side (SimCdBackend).
    int receive(const QString& command);
    int open();
    void close();
    CdToc toc() const;
    int setDoor(bool open);
    int play(long from, long to);
    void halt();
    long playPosition(bool& ended);

private:
    long headNow() const;

    CdToc disc_;
    bool hasDisc_ = false;
    bool door_ = false;
    bool present_ = true;
    bool open_ = false;
    int failCode_ = 0;
    int failCount_ = 0;
    QStringList log_;
    bool playing_ = false;
    long from_ = 0;
    long to_ = 0;
    long stoppedAt_ = 0;
    long long startMs_ = 0;
};

class SimCdBackend final : public CdBackend {
public:
    explicit SimCdBackend(SimCdDrive& drive) : drive_(drive) {}
    int intercept(const QString& command) override { return drive_.receive(command); }
    int open() override { return drive_.open(); }
    void close() override { drive_.close(); }
    bool doorOpen() override { return drive_.doorOpen(); }
    CdToc toc() override { return drive_.toc(); }
    int setDoor(bool open) override { return drive_.setDoor(open); }
    int play(long from, long to) override { return drive_.play(from, to); }
    void halt() override { drive_.halt(); }
    long playPosition(bool& ended) override { return drive_.playPosition(ended); }

private:
    SimCdDrive& drive_;
};

// The simulated drive in use (a built-in one unless a test installed another).
SimCdDrive& simCdDrive();
// Installs a simulated drive; nullptr restores the built-in one. The caller keeps ownership.
void setSimCdDrive(SimCdDrive* drive);

}  // namespace snv
