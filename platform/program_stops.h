#pragma once
// Stops of the whole program: spans of time in which none of its threads ran
// (stopped by SIGSTOP until SIGCONT, held by a debugger, starved in a swap
// storm, a paused virtual machine). A user-interface thread held by a slow
// disk or share is no stop: the other threads run on, and the players with
// them, as they should.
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
// The program's watch is a thread of its own that wakes every kWatchStepMs
// and notes where each playing player is; a wake that comes more than
// kStopMs late means that the program did not run in between. The first
// call on a player after a stop finds it even before the watch's thread has
// woken. The virtual scheduler (scheduler.h) installs a VirtualProgramStops,
// which knows only the stops the scheduler makes.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace snv {

constexpr long long kWatchStepMs = 200;
constexpr long long kStopMs = 2000;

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
    // start of its destruction).
    virtual void add(StopWatched* p) = 0;
    virtual void remove(StopWatched* p) = 0;
    // The latest stop with a number above `afterId`, if any, and where `p`
    // was playing when it began. Called on the user-interface thread.
    virtual std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) = 0;
};

// The watch in use (the program's own unless a test installed another).
ProgramStops& programStops();
// Installs a watch; nullptr restores the program's own. The caller keeps ownership.
void setProgramStops(ProgramStops* s);

// The record both watches keep: where each playing player was at the last
// look, and the latest stop with where the players were when it began. Times
// are milliseconds on one monotonic scale.
class StopLedger {
public:
    void add(StopWatched* p);
    void remove(StopWatched* p);
    // Drops what it saw of p, keeping where p was heard at the latest stop.
    void forget(StopWatched* p);
    // Looks at every player added and at `others`. Returns what it saw, to
    // keep() with the time of the look unless the program stopped during it;
    // `addOthers` keeps what it saw of players not added too.
    std::map<StopWatched*, std::optional<double>> look(const std::vector<StopWatched*>& others = {}) const;
    void keep(const std::map<StopWatched*, std::optional<double>>& seen, long long atMs, bool addOthers = false);
    // The program did not run from fromMs to toMs.
    void stopped(long long fromMs, long long toMs);
    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId, long long nowMs);

private:
    struct Seen {
        double position = 0;
        long long atMs = 0;
    };
    std::map<StopWatched*, std::optional<Seen>> seen_;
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
    // Ends the watch's thread; a look at a player in progress must end first.
    ~ThreadProgramStops() override;
    ThreadProgramStops(const ThreadProgramStops&) = delete;
    ThreadProgramStops& operator=(const ThreadProgramStops&) = delete;

    void add(StopWatched* p) override;
    void remove(StopWatched* p) override;
    std::optional<StopResume> stopAfter(StopWatched* p, long long afterId) override;

private:
    bool inOtherProcess() const;
    void noticeStop(long long now);
    void watch();

    std::unique_ptr<WatchTime> ownTime_;
    WatchTime* time_;
    std::mutex mutex_;
    StopLedger ledger_;
    std::thread thread_;
    std::atomic<long long> startedIn_{0};  // the process the thread runs in; 0 before it starts
    std::atomic<bool> ending_{false};
    std::atomic<long long> lastWakeMs_{0};
    std::atomic<long long> stopId_{0};
    long long toldId_ = 0;
};

}  // namespace snv
