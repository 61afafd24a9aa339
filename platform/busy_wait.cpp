/*
 * Holds the calling thread by the first means that applies: an installed driver, a virtual clock
 * moved forward, or polling the monotonic clock until the end time.
 */
#include "platform/busy_wait.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/clock.h"

namespace snv {

namespace {
std::function<void(long long)>& driver() {
    static std::function<void(long long)> d;
    return d;
}
}  // namespace

void setBusyWaitDriver(std::function<void(long long ms)> d) { driver() = std::move(d); }

void busyWait(double seconds) {
    // The negated test also turns away NaN, which seconds <= 0 would let through.
    if (!(seconds > 0)) return;
    const long long ms = std::llround(seconds * 1000.0);
    if (driver()) {
        driver()(ms);
        return;
    }
    if (auto* vc = dynamic_cast<VirtualClock*>(&clock())) {
        vc->advanceMs(ms);
        return;
    }
    const long long end = clock().monotonicMs() + ms;
    while (clock().monotonicMs() < end) {
        // The thread stays held; the short sleep only spares the processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace snv
