/*
 * Works playback out from the clock instead of running it: play() notes the frames and the start
 * time, and each query derives the head from the time elapsed. halt() freezes that head, so
 * changing the disc or opening the tray calls it first.
 */
#include "platform/cd_sim.h"

#include <algorithm>

#include "platform/clock.h"

namespace snv {

namespace {
SimCdDrive g_builtIn;
SimCdDrive* g_drive = &g_builtIn;
}  // namespace

SimCdDrive& simCdDrive() { return *g_drive; }

void setSimCdDrive(SimCdDrive* drive) { g_drive = drive ? drive : &g_builtIn; }

void SimCdDrive::insertDisc(const std::vector<long>& trackFrames, long firstStart) {
    halt();
    disc_ = CdToc{};
    // Lengths 100 and 200 with firstStart 150 put the tracks at 150 and 250; an empty list leaves
    // no disc in.
    long start = firstStart;
    for (const long frames : trackFrames) {
        disc_.tracks.push_back(CdTrack{start, frames});
        start += frames;
    }
    hasDisc_ = !disc_.empty();
    door_ = false;
}

void SimCdDrive::removeDisc() {
    halt();
    hasDisc_ = false;
    disc_ = CdToc{};
}

void SimCdDrive::setDoorOpen(bool open) {
    if (open) halt();
    door_ = open;
}

void SimCdDrive::failNext(int code, int count) {
    failCode_ = code;
    failCount_ = count;
}

bool SimCdDrive::playing() const { return playing_ && headNow() < to_; }

int SimCdDrive::receive(const QString& command) {
    // Logged before the failure check, so commands that are made to fail appear too.
    log_ << command;
    if (failCount_ > 0) {
        --failCount_;
        return failCode_;
    }
    return CdErr::None;
}

int SimCdDrive::open() {
    if (!present_) return CdErr::CannotLoadDriver;
    open_ = true;
    return CdErr::None;
}

void SimCdDrive::close() {
    halt();
    open_ = false;
}

CdToc SimCdDrive::toc() const { return hasDisc_ && !door_ ? disc_ : CdToc{}; }

int SimCdDrive::setDoor(bool open) {
    setDoorOpen(open);
    return CdErr::None;
}

int SimCdDrive::play(long from, long to) {
    playing_ = true;
    from_ = from;
    to_ = to;
    startMs_ = clock().monotonicMs();
    return CdErr::None;
}

void SimCdDrive::halt() {
    // Capped because the clock may have passed the end unasked; a repeated halt keeps the first
    // position.
    if (playing_) stoppedAt_ = std::min(headNow(), to_);
    playing_ = false;
}

long SimCdDrive::playPosition(bool& ended) {
    if (playing_ && headNow() >= to_) halt();
    if (!playing_) {
        ended = true;
        return stoppedAt_;
    }
    return headNow();
}

long SimCdDrive::headNow() const {
    const long long elapsed = std::max(0LL, clock().monotonicMs() - startMs_);
    // Part frames are dropped: 500 ms is 37 frames, not 37.5.
    return from_ + static_cast<long>(elapsed * kCdFramesPerSecond / 1000);
}

}  // namespace snv
