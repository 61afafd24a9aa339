/*
 * Notices when the whole program stood still and works out where each player was last heard, so
 * that playing can go on from there. One thread wakes at every step to show that the program runs,
 * another asks the players for their positions, and a gap since the last wake longer than kStopMs
 * counts as a stop. The ledger keeps a look pending until a later wake confirms it. The threaded
 * watch uses the ledger only under mutex_; the virtual one feeds it from clock() without threads.
 */
#include "platform/program_stops.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "platform/clock.h"
#include "platform/logging.h"

namespace snv {

// ------------------------------------------------------------------ ledger

void StopLedger::add(StopWatched* p) {
    heard_.erase(p);
    players_[p] = Entry{nextItem_++, std::nullopt, {}};
}

void StopLedger::remove(StopWatched* p) {
    players_.erase(p);
    heard_.erase(p);
}

void StopLedger::forget(StopWatched* p) {
    heard_.erase(p);
    // A fresh number: a look at the last item, still under way, will not count.
    if (auto it = players_.find(p); it != players_.end()) it->second = Entry{nextItem_++, std::nullopt, {}};
}

std::vector<StopLedger::Listed> StopLedger::players() const {
    std::vector<Listed> out;
    out.reserve(players_.size());
    for (const auto& [p, e] : players_) out.push_back({p, e.item});
    return out;
}

// Drops a look whose player was removed, or given a new item number by forget() or add(), after
// players() listed it.
void StopLedger::looked(const Listed& l, std::optional<double> position, long long atMs) {
    const auto it = players_.find(l.player);
    if (it == players_.end() || it->second.item != l.item) return;
    it->second.pending.push_back({position, atMs});
}

// Needs pending in rising order of time. With looks at 100, 350 and 600 and a limit of 500, the
// one at 350 becomes the counted look, 100 is dropped and 600 stays pending.
void StopLedger::countBefore(Entry& e, long long limitMs) {
    std::size_t n = 0;
    while (n < e.pending.size() && e.pending[n].atMs < limitMs) ++n;
    if (n == 0) return;
    e.counted = e.pending[n - 1];
    e.pending.erase(e.pending.begin(), e.pending.begin() + static_cast<std::ptrdiff_t>(n));
}

void StopLedger::ranTo(long long ms) {
    for (auto& [p, e] : players_) countBefore(e, ms + 1);
    ranMs_ = std::max(ranMs_, ms);
}

void StopLedger::stopped(long long toMs, const std::vector<std::pair<StopWatched*, std::optional<double>>>& lookedNow) {
    // The sleeper did not wake when it was due: the stop had begun by then,
    // and every look that ended later was taken after it.
    const long long dueMs = ranMs_ + kWatchStepMs;
    long long fromMs = ranMs_;
    for (auto& [p, e] : players_) {
        countBefore(e, dueMs);
        e.pending.clear();
        // A counted look later than the last wake proves the program still ran then, so the stop
        // starts there. With the last wake at 1000, A at 4.0 s when looked at at 900 and B looked
        // at at 1100, before the due time, the stop starts at 1100 and A gets 4.0 + 0.2 = 4.2 s.
        if (e.counted) fromMs = std::max(fromMs, e.counted->atMs);
    }
    ++stopId_;
    stopFromMs_ = fromMs;
    stopToMs_ = toMs;
    heard_.clear();
    // A player seen playing goes on from where it was heard when the program
    // was last seen running, having played on from its look until then.
    for (auto& [p, e] : players_) {
        if (e.counted && e.counted->position)
            heard_[p] = *e.counted->position + static_cast<double>(fromMs - e.counted->atMs) / 1000.0;
        // A look from before this stop must not be carried on across it when the next stop is
        // recorded.
        e.counted.reset();
    }
    for (const auto& [p, position] : lookedNow) {
        if (position) heard_[p] = *position;
    }
    ranMs_ = std::max(ranMs_, toMs);
}

// Only the latest stop is kept, so a caller that missed several hears of the last one.
// heardPosition stays empty for a player without a known position.
std::optional<StopResume> StopLedger::stopAfter(StopWatched* p, long long afterId, long long nowMs) const {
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

// Stages a stop of ms from the present: at clock 1000 with ms 5000 it lasts from 1000 to 6000. The
// clock is not moved here, and sinceMs stays 0 until it passes the end.
void VirtualProgramStops::stop(long long ms, const std::vector<StopWatched*>& others) {
    const long long now = clock().monotonicMs();
    for (const StopLedger::Listed& l : ledger_.players()) ledger_.looked(l, l.player->watchedPosition(), now);
    ledger_.ranTo(now);
    // The others are looked at only now: none is kept for another stop.
    std::vector<std::pair<StopWatched*, std::optional<double>>> seen;
    for (StopWatched* p : others) {
        if (!ledger_.has(p)) seen.emplace_back(p, p->watchedPosition());
    }
    ledger_.stopped(now + ms, seen);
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

// A time passed in is not owned and must outlive this object, since both threads and the
// destructor use it.
ThreadProgramStops::ThreadProgramStops(WatchTime* time)
    : ownTime_(time ? nullptr : std::make_unique<SteadyWatchTime>()), time_(time ? time : ownTime_.get()) {}

ThreadProgramStops::~ThreadProgramStops() {
    ending_.store(true);
    time_->wakeAll();
    if (sleeper_.joinable()) sleeper_.join();
    if (looker_.joinable()) looker_.join();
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
        // The start counts as the first wake, so that the time before it is not taken for a stop.
        const long long now = time_->nowMs();
        lastWakeMs_.store(now);
        ledger_.ranTo(now);
        sleeper_ = std::thread([this] { sleeper(); });
        looker_ = std::thread([this] { looker(); });
    }
}

void ThreadProgramStops::remove(StopWatched* p) {
    if (inOtherProcess()) return;
    std::unique_lock lock(mutex_);
    ledger_.remove(p);
    // Waits out a look at p in progress, so that the looker no longer uses p once this returns.
    // The caller must not hold a lock that watchedPosition() needs.
    lookEnded_.wait(lock, [&] { return looking_ != p; });
}

void ThreadProgramStops::forget(StopWatched* p) {
    if (inOtherProcess()) return;
    std::lock_guard lock(mutex_);
    ledger_.forget(p);
}

std::optional<StopResume> ThreadProgramStops::stopAfter(StopWatched* p, long long afterId) {
    // The common case, for every call on every player: no stop since.
    if (startedIn_.load() == 0 || inOtherProcess()) return std::nullopt;
    // Answered without the mutex. The second test catches a stop that the sleeper has not recorded
    // yet, when a call on a player comes first.
    if (stopId_.load() <= afterId && time_->nowMs() - lastWakeMs_.load() <= kStopMs) return std::nullopt;
    std::optional<StopResume> r;
    bool tell = false;
    long long stoppedMs = 0;
    {
        std::lock_guard lock(mutex_);
        noticeStop(time_->nowMs());
        r = ledger_.stopAfter(p, afterId, time_->nowMs());
        // Many players may ask about one stop; toldId_ lets only the first answer write the
        // notice, after the mutex is released.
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

// Call with mutex_ held. Moving lastWakeMs_ on means that whichever of sleeper() and stopAfter()
// comes second finds no gap, so one stop is recorded once.
void ThreadProgramStops::noticeStop(long long now) {
    if (now - lastWakeMs_.load() <= kStopMs) return;
    ledger_.stopped(now);
    stopId_.store(stopId_.load() + 1);
    lastWakeMs_.store(now);
}

void ThreadProgramStops::sleeper() {
    while (true) {
        time_->sleepMs(kWatchStepMs);
        if (ending_.load()) return;
        std::lock_guard lock(mutex_);
        const long long now = time_->nowMs();
        // Must come before ranTo(), which would move the last proven moment past the gap.
        noticeStop(now);
        ledger_.ranTo(now);
        lastWakeMs_.store(now);
    }
}

void ThreadProgramStops::looker() {
    while (true) {
        time_->sleepMs(kWatchStepMs);
        if (ending_.load()) return;
        std::vector<StopLedger::Listed> listed;
        {
            std::lock_guard lock(mutex_);
            listed = ledger_.players();
        }
        for (const StopLedger::Listed& l : listed) {
            {
                std::lock_guard lock(mutex_);
                // The player may be gone since the list was taken. Setting looking_ under the same
                // lock makes remove() wait from here on.
                if (ending_.load() || !ledger_.has(l.player)) continue;
                looking_ = l.player;
            }
            // Asked with no lock held: however long the player takes, the
            // sleeper and the user-interface thread go on.
            const long long from = time_->nowMs();
            const std::optional<double> position = l.player->watchedPosition();
            const long long to = time_->nowMs();
            {
                std::lock_guard lock(mutex_);
                looking_ = nullptr;
                // After a slow look it is unclear at which moment the position held, so it is
                // dropped.
                if (to - from <= kSlowLookMs) ledger_.looked(l, position, to);
            }
            lookEnded_.notify_all();
        }
    }
}

namespace {

ProgramStops& systemStops() {
    // Never destroyed: its threads run until the process ends.
    static auto* stops = new ThreadProgramStops();
    return *stops;
}

ProgramStops* g_stops = nullptr;

}  // namespace

ProgramStops& programStops() { return g_stops ? *g_stops : systemStops(); }

// Does not take ownership of s; null brings back the system's own watch.
void setProgramStops(ProgramStops* s) { g_stops = s; }

}  // namespace snv
