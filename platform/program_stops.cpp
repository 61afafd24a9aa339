#include "platform/program_stops.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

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

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class SystemProgramStops : public ProgramStops {
public:
    SystemProgramStops() {
        // A process forked from this one has no watch thread (and maybe a
        // mutex held by it): there the players are not watched.
        pthread_atfork(nullptr, nullptr, [] { forked().store(true); });
    }

    void add(StopWatched* p) override {
        if (forked().load()) return;
        std::lock_guard lock(mutex_);
        ledger_.add(p);
        if (!started_) {
            started_ = true;
            lastWakeMs_ = steadyMs();
            // Runs for the life of the process: the watch is never destroyed.
            std::thread([this] { watch(); }).detach();
        }
    }

    void remove(StopWatched* p) override {
        if (forked().load()) return;
        std::lock_guard lock(mutex_);
        ledger_.remove(p);
    }

    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) override {
        // The common case, for every call on every player: no stop since.
        const long long lastWake = lastWakeMs_.load();
        if (lastWake == 0 || forked().load() || (stopId_.load() <= afterId && steadyMs() - lastWake <= kStopMs))
            return std::nullopt;
        std::optional<StopResume> r;
        bool tell = false;
        long long stoppedMs = 0;
        {
            std::lock_guard lock(mutex_);
            noticeStop(steadyMs());
            r = ledger_.stopAfter(p, afterId, steadyMs());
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

private:
    static std::atomic<bool>& forked() {
        static std::atomic<bool> f{false};
        return f;
    }

    // With the mutex held: a wake more than kStopMs late is a stop.
    void noticeStop(long long now) {
        const long long last = lastWakeMs_.load();
        if (last == 0 || now - last <= kStopMs) return;
        ledger_.stopped(last, now);
        stopId_.store(stopId_.load() + 1);
        lastWakeMs_.store(now);
    }

    void watch() {
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWatchStepMs));
            std::lock_guard lock(mutex_);
            const long long woke = steadyMs();
            noticeStop(woke);
            const auto seen = ledger_.look();
            const long long after = steadyMs();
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

    std::mutex mutex_;
    StopLedger ledger_;
    bool started_ = false;
    std::atomic<long long> lastWakeMs_{0};
    std::atomic<long long> stopId_{0};
    long long toldId_ = 0;
};

SystemProgramStops& systemStops() {
    // Never destroyed: its thread runs until the process ends.
    static auto* stops = new SystemProgramStops();
    return *stops;
}

ProgramStops* g_stops = nullptr;

}  // namespace

ProgramStops& programStops() { return g_stops ? *g_stops : systemStops(); }

void setProgramStops(ProgramStops* s) { g_stops = s; }

}  // namespace snv
