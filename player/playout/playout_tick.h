#pragma once
// The playout tick's body: everything TimerViewer_Timer does after the load
// cycle's step. Once "Run Juke Box" has switched the timer on, every 300 ms:
//
//   2  break times (start and end tests, the program's own end at a restart
//      or reboot break, the break order poll)   - may end the tick
//   3  the pause point of a break               - may end the tick (the
//      player events, the log line and the fader pass run first)
//   4  every eleventh tick the seventh-player and skip buttons (the on-air
//      window hidden with the seventh player or a CD, unless a hold stands)
//   5  while a set is being opened and cued: nothing more (timer stays on)
//   6  timer off for the rest of the body; the waiting events of players
//      1 to 6 run (a stop marks its slot done before the scans look)
//   7  a log line composed in the tick before goes to the daily log
//   8  Ply_Now above 6 becomes 6
//   9  background fill of the next set when it is due (Fill_Check)
//  10  on-air window
//  11  one fader pass
//  12  mix-out scan: the next player starts at the mix point of the item on
//      air; after player 6 the seventh player or a CD track takes over
//                                               - the seventh player ends the
//                                                 tick with the timer off
//  13  set change when player 6 has finished, otherwise the resume scan
//  14  timer on
//
// A failing statement is skipped and the tick goes on with the next.
//
// The tick never runs inside itself: a message box or a busy wait inside a
// tick can let the timer fire again, and that nested tick returns at once
// (PlayoutTickGuard).

#include <QString>
#include <functional>

#include "platform/hooks.h"

namespace snv {

class frmViewer;
struct SlotTable;

// ---- Arithmetic

// The end of a player's play range: its SelectionEnd when above 0, else the
// item's Duration (seconds).
double PlayRangeEnd(double selectionEnd, double duration);

// The item has reached its mix point: at most `lead` seconds are left
// between `position` and the end of its play range. An item whose end is not
// known (0 or less: a stream or a pipe that tells no length) has none: it
// plays until it stops, and the next item starts then.
bool MixPointReached(double rangeEnd, double position, double lead);

// The lead an item mixes out with: its slot's lead, or none (0) when that
// is longer than the item's play range of `length` seconds (a typing slip or
// an imported value would start the next item at once, and the whole set
// within seconds). A lead equal to the range is kept: the set change gives a
// special that lead so that the next song's intro covers all of it. An
// unknown length (0 or less) keeps the lead.
double BoundedLead(double lead, double length);

// The shortest mix-out lead of an item: 0.5 s for a file ending in "wav"
// (exactly these lower-case letters), 1 s otherwise.
double MinimalLead(const QString& file);

// The mix-out lead rules of the set change for new slot n (1..6), applied
// right after slot n + 6 has moved into it (slots before n are new already):
// anti-skip mode 4 adds 2 s to every lead; a special record before another
// special gets the minimal lead; a special before a normal song is overlapped
// by the song's intro (cut to the special's own length, and the minimal lead
// again when the item before the special already overlaps all of it); new
// slot 6 gets 0.5 s when the seventh player follows in the mixed mode
// (`seventhMixed`: Ply7_On 1 and the change-over caption "M7").
void ApplySetChangeLeads(SlotTable& t, int n, int antiSkip, bool seventhMixed);

// ---- The tick

// Marks the playout tick as running for its lifetime; a second guard made
// while the first lives is not entered.
class PlayoutTickGuard {
public:
    PlayoutTickGuard();
    ~PlayoutTickGuard();
    PlayoutTickGuard(const PlayoutTickGuard&) = delete;
    PlayoutTickGuard& operator=(const PlayoutTickGuard&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

// Steps 2 to 14 of the tick on the playout window `viewer`.
void PlayoutTick(frmViewer& viewer);

// Resume after a break that found the player on air finished (Ply_Now below
// 6): the next player of the set plays and becomes the one on air, with its
// captions (the main window's among them) and the fill of the next set due,
// as at a mix point.
void StartNextAfterBreak(frmViewer& viewer);

// The break steps the tick runs (steps 2 and 3): by default the scheduled
// break's Brk_TimeStep and Brk_PauseStep (breaks.h). Each returns true when
// the tick must end at once, leaving the timer as the step left it. Tests
// may put others in (platform/hooks.h); an empty hook is the default.
struct BreakStepHooks {
    std::function<bool()> timeStep;
    std::function<bool()> pauseStep;

    auto tie() { return std::tie(timeStep, pauseStep); }
};

BreakStepHooks breakStepHooks();
void setBreakStepHooks(BreakStepHooks hooks);
using BreakStepHooksGuard = ScopedHooks<BreakStepHooks, breakStepHooks, setBreakStepHooks>;

}  // namespace snv
