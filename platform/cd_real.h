#pragma once
// The real CD drive: libcdio for the drive itself (finding it, the table of
// contents, whether a disc is in, the tray) and an mpv instance for the
// sound. Modern drives have no analog audio output, so "play" does not ask
// the drive to play: the mpv instance reads the disc digitally (cdda://)
// from the requested frame and stops at the requested end, and the position
// is read back from it. Pause and resume stop the read and start it again at
// the kept position. mpv uses the default audio output and falls back to no
// output when none can be opened, so the position still runs on.
//
// On a computer without a CD drive (or when the named device is no CD
// drive) opening fails with CdErr::CannotLoadDriver; a drive that exists but
// cannot be opened gives CdErr::DeviceNotReady. Neither waits for anything.
// The mpv instance is only created by the first "play".
//
// Track lengths are the distance to the next track's start (the lead-out for
// the last), as in the drive's table of contents; positions in milliseconds
// count from logical sector 0.

#include <QByteArray>
#include <memory>

#include "platform/cd.h"

namespace snv {

class RealCdBackend final : public CdBackend {
public:
    // `device`: the drive's device path (/dev/sr0); empty for the system's default drive.
    explicit RealCdBackend(const QString& device = {});
    ~RealCdBackend() override;
    RealCdBackend(const RealCdBackend&) = delete;
    RealCdBackend& operator=(const RealCdBackend&) = delete;

    int open() override;
    void close() override;
    bool doorOpen() override;
    CdToc toc() override;
    int setDoor(bool open) override;
    int play(long from, long to) override;
    void halt() override;
    long playPosition(bool& ended) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace snv
