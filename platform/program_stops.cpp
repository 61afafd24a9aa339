#include "platform/program_stops.h"

#include <unistd.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/logging.h"

namespace snv {

// ------------------------------------------------------------------ ledger

void StopLedger::add(StopWatched* p) { seen_[p] = std::nullopt; }

void StopLedger::remove(StopWatched* p) {
    seen_.erase(p);
    heard_.erase(p);
}

void StopLedger::forget(StopWatched* p) { seen_.erase(p); }

std::map<StopWatched*, std::optional<double>> StopLedger::look(const std::vector<StopWatched*>& others) const {
    std::map<StopWatched*, std::optional<double>> out;
    for (const auto& [p, seen] : seen_) out[p] = p->watchedPosition();
    for (StopWatched* p : others) out[p] = p->watchedPosition();
    return out;
}

void StopLedger::keep(const std::map<StopWatched*, std::optional<double>>& seen, long long atMs, bool addOthers) {
    for (const auto& [p, position] : seen) {
        auto it = seen_.find(p);
        if (it == seen_.end()) {
            if (!addOthers) continue;
            it = seen_.emplace(p, std::nullopt).first;
        }
        it->second = position ? std::optional<Seen>(Seen{*position, atMs}) : std::nullopt;
    }
}

void StopLedger::stopped(long long fromMs, long long toMs) {
    ++stopId_;
    stopFromMs_ = fromMs;
    stopToMs_ = toMs;
    heard_.clear();
    // A player seen playing goes on from where it was heard then, having
    // played on from the look to the stop.
    for (const auto& [p, seen] : seen_) {
        if (seen && seen->atMs <= fromMs)
            heard_[p] = seen->position + static_cast<double>(fromMs - seen->atMs) / 1000.0;
        seen_[p] = std::nullopt;
    }
}

std::optional<StopResume> StopLedger::stopAfter(StopWatched* p, long long afterId, long long nowMs) {
    if (stopId_ <= afterId) return std::nullopt;
    StopResume r;
    r.stopId = stopId_;
    r.stoppedMs = stopToMs_ - stopFromMs_;
    r.sinceMs = std::max(0LL, nowMs - stopToMs_);
    if (auto it = heard_.find(p); it != heard_.end()) r.heardPosition = it->second;
    return r;
}

// ----------------------------------------------------------- virtual watch

std::optional<StopResume> VirtualProgramStops::stopAfter(StopWatched* p, long long afterId) {
    return ledger_.stopAfter(p, afterId, clock().monotonicMs());
}

void VirtualProgramStops::stop(long long ms, const std::vector<StopWatched*>& others) {
    const long long now = clock().monotonicMs();
    ledger_.keep(ledger_.look(others), now, true);
    ledger_.stopped(now, now + ms);
    // The others are looked at only now: none is kept for another stop.
    for (StopWatched* p : others) ledger_.forget(p);
}

// --------------------------------------------------------- program's watch

namespace {

class SteadyWatchTime : public WatchTime {
public:
    long long nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void sleepMs(long long ms) override {
        std::unique_lock lock(mutex_);
        woken_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ending_; });
    }
    void wakeAll() override {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        woken_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool ending_ = false;
};

}  // namespace

ThreadProgramStops::ThreadProgramStops(WatchTime* time)
    : ownTime_(time ? nullptr : std::make_unique<SteadyWatchTime>()), time_(time ? time : ownTime_.get()) {}

ThreadProgramStops::~ThreadProgramStops() {
    ending_.store(true);
    time_->wakeAll();
    if (thread_.joinable()) thread_.join();
}

bool ThreadProgramStops::inOtherProcess() const {
    // A process forked from the one the watch started in has no watch thread
    // (and maybe a mutex held by it): there the players are not watched.
    const long long in = startedIn_.load();
    return in != 0 && in != static_cast<long long>(::getpid());
}

void ThreadProgramStops::add(StopWatched* p) {
    if (inOtherProcess()) return;
    std::lock_guard lock(mutex_);
    ledger_.add(p);
    if (startedIn_.load() == 0) {
        startedIn_.store(::getpid());
        lastWakeMs_.store(time_->nowMs());
        thread_ = std::thread([this] { watch(); });
    }
}

void ThreadProgramStops::remove(StopWatched* p) {
    if (inOtherProcess()) return;
    std::lock_guard lock(mutex_);
    ledger_.remove(p);
}

std::optional<StopResume> ThreadProgramStops::stopAfter(StopWatched* p, long long afterId) {
    // The common case, for every call on every player: no stop since.
    if (startedIn_.load() == 0 || inOtherProcess()) return std::nullopt;
    if (stopId_.load() <= afterId && time_->nowMs() - lastWakeMs_.load() <= kStopMs) return std::nullopt;
    std::optional<StopResume> r;
    bool tell = false;
    long long stoppedMs = 0;
    {
        std::lock_guard lock(mutex_);
        noticeStop(time_->nowMs());
        r = ledger_.stopAfter(p, afterId, time_->nowMs());
        if (r && r->stopId > toldId_) {
            toldId_ = r->stopId;
            tell = true;
            stoppedMs = r->stoppedMs;
        }
    }
    if (tell) {
        Notice(QStringLiteral("The program did not run for %1 s (stopped, or starved of memory or processor "
                              "time); the items that were playing go on from where they were heard.")
                   .arg(static_cast<double>(stoppedMs) / 1000.0, 0, 'f', 1));
    }
    return r;
}

// With the mutex held: a wake more than kStopMs late is a stop.
void ThreadProgramStops::noticeStop(long long now) {
    const long long last = lastWakeMs_.load();
    if (now - last <= kStopMs) return;
    ledger_.stopped(last, now);
    stopId_.store(stopId_.load() + 1);
    lastWakeMs_.store(now);
}

void ThreadProgramStops::watch() {
    while (true) {
        time_->sleepMs(kWatchStepMs);
        if (ending_.load()) return;
        std::lock_guard lock(mutex_);
        const long long woke = time_->nowMs();
        noticeStop(woke);
        const auto seen = ledger_.look();
        const long long after = time_->nowMs();
        // A stop during the look: what it saw after the stop may already run ahead.
        if (after - woke > kStopMs) {
            ledger_.stopped(woke, after);
            stopId_.store(stopId_.load() + 1);
        } else {
            ledger_.keep(seen, woke);
        }
        lastWakeMs_.store(after);
    }
}

namespace {

ProgramStops& systemStops() {
    // Never destroyed: its thread runs until the process ends.
    static auto* stops = new ThreadProgramStops();
    return *stops;
}

ProgramStops* g_stops = nullptr;

}  // namespace

ProgramStops& programStops() { return g_stops ? *g_stops : systemStops(); }

void setProgramStops(ProgramStops* s) { g_stops = s; }

}  // namespace snv
