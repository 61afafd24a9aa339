#include "platform/scheduler.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/busy_wait.h"
#include "platform/clock.h"
#include "platform/event_queue.h"
#include "platform/media_sim.h"
#include "platform/timer.h"

namespace snv {

namespace {

// The timer to fire next at this moment: earliest due, ties in creation order.
Timer* dueTimer(long long now) {
    Timer* best = nullptr;
    for (Timer* t : Timer::enabledTimers()) {
        if (t->dueAtMs() <= now && (!best || t->dueAtMs() < best->dueAtMs())) best = t;
    }
    return best;
}

std::optional<long long> nextTimerDue() {
    std::optional<long long> best;
    for (Timer* t : Timer::enabledTimers()) {
        if (!best || t->dueAtMs() < *best) best = t->dueAtMs();
    }
    return best;
}

// More rounds than this at one moment means handlers keep re-arming work at
// the same instant (a timer cannot: its next countdown is at least 1 ms away).
constexpr int kMaxRoundsPerMoment = 100000;

}  // namespace

VirtualScheduler::VirtualScheduler(VirtualClock& clock) : clock_(clock) {
    setClock(&clock_);
    setProgramStops(&stops_);
    Timer::useVirtualDriver(true);
    EventQueue::setManualDelivery(true);
    setBusyWaitDriver([this](long long ms) { busyWait(ms); });
}

VirtualScheduler::~VirtualScheduler() {
    setBusyWaitDriver({});
    EventQueue::setManualDelivery(false);
    Timer::useVirtualDriver(false);
    setProgramStops(nullptr);
    setClock(nullptr);
}

long long VirtualScheduler::nowMs() const { return clock_.monotonicMs(); }

void VirtualScheduler::settle() {
    if (running_) throw std::logic_error("the virtual scheduler was called from a handler it runs");
    running_ = true;
    try {
        for (int round = 0;; ++round) {
            if (round >= kMaxRoundsPerMoment) throw std::runtime_error("handlers keep scheduling work at one moment");
            const long long now = nowMs();
            SimMediaPlayer::advanceAllTo(now);
            if (order_ == Order::EventsFirst) EventQueue::deliverAll();
            Timer* t = dueTimer(now);
            if (!t && EventQueue::pending() > 0) {
                // Timers first: the events wait until no timer is due.
                EventQueue::deliverAll();
                continue;
            }
            if (!t) {
                // Handlers may have made a player change due at this very moment.
                const auto next = SimMediaPlayer::nextChangeOfAllMs();
                if (next && *next <= now) continue;
                break;
            }
            t->fire();
        }
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void VirtualScheduler::moveTo(long long ms) {
    const long long now = nowMs();
    if (ms > now) clock_.advanceMs(ms - now);
}

void VirtualScheduler::runUntil(long long ms) {
    settle();
    while (nowMs() < ms) stepToward(ms);
}

void VirtualScheduler::stepToward(long long limit) {
    long long next = limit;
    if (const auto t = nextTimerDue()) next = std::min(next, *t);
    if (const auto c = SimMediaPlayer::nextChangeOfAllMs()) next = std::min(next, *c);
    // Something overdue (a timer after a busy wait) settles now; time never goes back.
    moveTo(std::max(next, nowMs()));
    settle();
}

void VirtualScheduler::runFor(long long ms) { runUntil(nowMs() + ms); }

void VirtualScheduler::stopProgram(long long ms) {
    if (running_) throw std::logic_error("the program cannot be stopped from a handler the scheduler runs");
    const long long from = nowMs();
    const std::vector<SimMediaPlayer*>& sims = SimMediaPlayer::all();
    stops_.stop(ms, std::vector<StopWatched*>(sims.begin(), sims.end()));
    SimMediaPlayer::standStill(from, from + ms);
    clock_.advanceMs(ms);
}

bool VirtualScheduler::runUntil(const std::function<bool()>& done, long long maxMs) {
    const long long limit = nowMs() + maxMs;
    settle();
    if (done()) return true;
    while (nowMs() < limit) {
        stepToward(limit);
        if (done()) return true;
    }
    return false;
}

void VirtualScheduler::busyWait(long long ms) {
    // Players move on and may reach their ends; their events wait in the
    // queue, and no timer fires.
    const long long end = nowMs() + ms;
    while (true) {
        const auto c = SimMediaPlayer::nextChangeOfAllMs();
        const long long next = c && *c < end ? std::max(*c, nowMs()) : end;
        moveTo(next);
        SimMediaPlayer::advanceAllTo(next);
        if (next >= end) return;
    }
}

}  // namespace snv
