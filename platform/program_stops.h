#pragma once
// Stops of the whole program: spans of time in which none of its threads ran
// (stopped by SIGSTOP until SIGCONT, held by a debugger, starved in a swap
// storm, a paused virtual machine). A user-interface thread held by a slow
// disk or share is no stop: the other threads run on, and the players with
// them, as they should. Nor is a player slow to answer (an mpv core busy
// reopening its output, a sound server that stands still): the program runs
// on, and so does every other player.
//
// Why the players need to know: the sound server goes on without the
// program. While the program stands still, PulseAudio's stream of a player
// that was playing runs on empty; when the program goes on, the server takes
// as much sound at once as the stop was long, and the position mpv reports
// runs ahead of what is heard by up to the length of the stop (to the end of
// the item when less is left), for about as long again. The sound itself goes
// on from where it stopped. A playout tick reading that position would start
// the next item at once, under the rest of the song on air. So a player puts
// a playing item back where it was heard when the program stopped (media.h);
// the seek also makes the sound server's stream start afresh, and the
// position reads true from then on.
//
// The program's watch has two threads of its own. The sleeper does nothing
// but sleep kWatchStepMs at a time: a wake that comes more than kStopMs after
// the last means that the program did not run in between, and that alone is
// a stop. The looker asks each playing player every kWatchStepMs where it is,
// holding no lock while it asks, so a slow answer holds up only the looker
// (and no caller on the user-interface thread) and the sleeper's wakes go on.
// A look counts once the sleeper has woken on time after it; at a stop, the
// looks taken before the stop count and those taken after it (whose
// positions may already run ahead) are dropped; a look that took longer than
// kSlowLookMs is dropped too, as its answer could be from any moment of it.
// A player that opens a new item says so (forget): what was seen of the
// last item, even by a look under way, is no place for the new one. The
// first call on a player after a stop finds it even before the watch's
// threads have woken. The virtual scheduler (scheduler.h) installs a
// VirtualProgramStops, which knows only the stops the scheduler makes.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace snv {

constexpr long long kWatchStepMs = 200;
constexpr long long kStopMs = 2000;
constexpr long long kSlowLookMs = 500;

// A player as the watch sees it.
class StopWatched {
public:
    // Where the item is now (seconds) while it plays; nothing otherwise. The
    // program's watch calls it on its own thread.
    virtual std::optional<double> watchedPosition() = 0;

protected:
    ~StopWatched() = default;
};

// What a player needs to go on after a stop.
struct StopResume {
    long long stopId = 0;                 // a number of its own for each stop, rising
    long long stoppedMs = 0;              // how long the program stood still
    long long sinceMs = 0;                // how long it has run again since
    std::optional<double> heardPosition;  // where the player's item was heard when the program stopped
};

class ProgramStops {
public:
    virtual ~ProgramStops() = default;
    // A player joins (at the end of its construction) and leaves (at the
    // start of its destruction). Leaving waits for a look at that player
    // under way, as its own end would wait for its busy core.
    virtual void add(StopWatched* p) = 0;
    virtual void remove(StopWatched* p) = 0;
    // `p` opens a new item: where its last one was seen or heard says nothing
    // of it. Called on the user-interface thread.
    virtual void forget(StopWatched* p) = 0;
    // The latest stop with a number above `afterId`, if any, and where `p`
    // was playing when it began. Called on the user-interface thread.
    virtual std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) = 0;
};

// The watch in use (the program's own unless a test installed another).
ProgramStops& programStops();
// Installs a watch; nullptr restores the program's own. The caller keeps ownership.
void setProgramStops(ProgramStops* s);

// The record both watches keep: what the looks saw of each player added, the
// moments the program is known to have run, and the latest stop with where
// the players were heard when it began. Times are milliseconds on one
// monotonic scale. Not locked: its owner keeps it to one thread at a time.
class StopLedger {
public:
    // A player to look at, with the number of the item it had when it was
    // listed: a look at an item since replaced does not count.
    struct Listed {
        StopWatched* player = nullptr;
        long long item = 0;
    };

    void add(StopWatched* p);
    void remove(StopWatched* p);
    void forget(StopWatched* p);
    bool has(StopWatched* p) const { return players_.count(p) > 0; }
    std::vector<Listed> players() const;
    // A look at a listed player ended at atMs and saw `position` (nothing:
    // not playing). It waits to count until the program is known to have run
    // on after it.
    void looked(const Listed& l, std::optional<double> position, long long atMs);
    // The program ran on at ms (the sleeper woke on time): the looks ended
    // by then count.
    void ranTo(long long ms);
    // The program did not run from some moment after it last ran (ranTo) to
    // toMs. The looks ended before the sleeper's next wake was due count,
    // later ones were taken after the stop and are dropped. `lookedNow`: players
    // not added, looked at as the program stopped.
    void stopped(long long toMs, const std::vector<std::pair<StopWatched*, std::optional<double>>>& lookedNow = {});
    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId, long long nowMs) const;

private:
    struct Look {
        std::optional<double> position;
        long long atMs = 0;
    };
    struct Entry {
        long long item = 0;
        std::optional<Look> counted;
        std::vector<Look> pending;  // in the order they ended
    };
    // The latest pending look ended before limitMs counts; pending looks ended before it go.
    static void countBefore(Entry& e, long long limitMs);

    std::map<StopWatched*, Entry> players_;
    long long nextItem_ = 1;
    long long ranMs_ = 0;                   // the program is known to have run until then
    std::map<StopWatched*, double> heard_;  // at the start of the latest stop
    long long stopId_ = 0;
    long long stopFromMs_ = 0;
    long long stopToMs_ = 0;
};

// The watch of the virtual scheduler: a stop is what the scheduler says.
class VirtualProgramStops : public ProgramStops {
public:
    void add(StopWatched* p) override { ledger_.add(p); }
    void remove(StopWatched* p) override { ledger_.remove(p); }
    void forget(StopWatched* p) override { ledger_.forget(p); }
    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) override;
    // The program stops at the present moment of the clock in use for ms:
    // the watch looks at the players first (as its thread does every step),
    // those added and `others` (the simulated players, which live on the
    // user-interface thread alone and are never watched by a thread).
    void stop(long long ms, const std::vector<StopWatched*>& others = {});

private:
    StopLedger ledger_;
};

// The time the program's watch keeps and sleeps on: the steady clock, or a
// test's own, which moves only when the test moves it.
class WatchTime {
public:
    virtual ~WatchTime() = default;
    virtual long long nowMs() = 0;
    // Sleeps ms on a watch thread; returns at once once wakeAll() was called.
    virtual void sleepMs(long long ms) = 0;
    // The watch ends: every sleep returns now, and later ones at once.
    virtual void wakeAll() = 0;
};

// The program's watch, on threads of its own (see above). The program's own
// runs for the life of the process; a test makes one on a time of its own.
class ThreadProgramStops : public ProgramStops {
public:
    // time: nullptr for the steady clock; else the caller keeps ownership.
    explicit ThreadProgramStops(WatchTime* time = nullptr);
    // Ends the watch's threads; a look at a player under way must end first.
    ~ThreadProgramStops() override;
    ThreadProgramStops(const ThreadProgramStops&) = delete;
    ThreadProgramStops& operator=(const ThreadProgramStops&) = delete;

    void add(StopWatched* p) override;
    void remove(StopWatched* p) override;
    void forget(StopWatched* p) override;
    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) override;

private:
    bool inOtherProcess() const;
    // With the mutex held: the sleeper's wake is more than kStopMs overdue.
    void noticeStop(long long now);
    void sleeper();
    void looker();

    std::unique_ptr<WatchTime> ownTime_;
    WatchTime* time_;
    std::mutex mutex_;  // held only over the ledger, never over a call on a player
    std::condition_variable lookEnded_;
    StopLedger ledger_;
    StopWatched* looking_ = nullptr;  // the player the looker asks now
    std::thread sleeper_;
    std::thread looker_;
    std::atomic<long long> startedIn_{0};  // the process the threads run in; 0 before they start
    std::atomic<bool> ending_{false};
    std::atomic<long long> lastWakeMs_{0};  // the sleeper's, or the moment a stop was noticed
    std::atomic<long long> stopId_{0};
    long long toldId_ = 0;
};

}  // namespace snv
