#pragma once
// A clock on which every look at the monotonic scale takes a millisecond, so
// work that goes in slices of some milliseconds ends its slices after that
// many looks, without any waiting. Its date-time stands still.

#include "platform/clock.h"

namespace snv::testing {

class TickingClock : public Clock {
public:
    explicit TickingClock(const Clock& base) : now_(base.now()) {}
    double now() const override { return now_; }
    long long monotonicMs() const override { return ++ms_; }

private:
    double now_;
    mutable long long ms_ = 0;
};

}  // namespace snv::testing
