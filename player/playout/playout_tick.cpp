#include "player/playout/playout_tick.h"

#include "platform/errors.h"
#include "platform/media.h"
#include "platform/screen.h"
#include "player/playout/breaks.h"
#include "player/playout/fader.h"
#include "player/playout/form1.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/next_set.h"
#include "player/playout/on_air_tick.h"
#include "player/playout/operator_pause.h"
#include "player/playout/player_set.h"
#include "player/playout/seventh_player.h"
#include "player/playout/frm_loding.h"
#include "player/state.h"
#include "player/playout/item_loader.h"
#include "player/settings/log_lines.h"

namespace snv {

// ---- Arithmetic

double PlayRangeEnd(double selectionEnd, double duration) { return selectionEnd > 0 ? selectionEnd : duration; }

bool MixPointReached(double rangeEnd, double position, double lead) {
    return rangeEnd > 0 && rangeEnd - position <= lead;
}

double BoundedLead(double lead, double length) { return length > 0 && lead > length ? 0 : lead; }

double MinimalLead(const QString& file) { return file.endsWith(QLatin1String("wav"), Qt::CaseSensitive) ? 0.5 : 1; }

void ApplySetChangeLeads(SlotTable& t, int n, int antiSkip, bool seventhMixed) {
    const double extra = antiSkip == 4 ? 2 : 0;
    t.Sl_MixOut[n] += extra;
    if (n > 1) {
        const int q = n - 1;
        if (t.Sl_Special[q] == 1 && t.Sl_Special[n] == 1) t.Sl_MixOut[q] = MinimalLead(t.Sl_File[q]) + extra;
        if (t.Sl_Special[q] == 1 && t.Sl_Special[n] == 0) {
            // The song starts under the special: its intro overlaps the special's end.
            t.Sl_MixOut[q] = t.Sl_MixIn[n] + extra;
            const double own = t.Sl_End[q] - t.Sl_Start[q];
            if (t.Sl_End[q] > 0 && t.Sl_MixOut[q] > own) t.Sl_MixOut[q] = own;
            if (n > 2) {
                const int p = n - 2;
                if (t.Sl_End[q] < 0) t.Sl_End[q] = 0;
                // The item before the special already overlaps all of it.
                if (t.Sl_MixOut[p] > t.Sl_End[q] - t.Sl_Start[q]) t.Sl_MixOut[q] = MinimalLead(t.Sl_File[q]) + extra;
            }
        }
    }
    if (n == 6 && seventhMixed) t.Sl_MixOut[6] = 0.5;
}

// ---- Guard and break steps

namespace {

bool& tickRunning() {
    static bool running = false;
    return running;
}

BreakStepHooks programBreakSteps() { return {Brk_TimeStep, Brk_PauseStep}; }

HookSlot<BreakStepHooks>& breakSteps() {
    static HookSlot<BreakStepHooks> hooks(programBreakSteps);
    return hooks;
}

bool runStep(const std::function<bool()>& step, const char* where) {
    if (!step) return false;
    bool end = false;
    Skip(where, [&] { end = step(); });
    return end;
}

}  // namespace

PlayoutTickGuard::PlayoutTickGuard() : entered_(!tickRunning()) {
    if (entered_) tickRunning() = true;
}

PlayoutTickGuard::~PlayoutTickGuard() {
    if (entered_) tickRunning() = false;
}

BreakStepHooks breakStepHooks() { return breakSteps().get(); }

void setBreakStepHooks(BreakStepHooks hooks) { breakSteps().set(std::move(hooks)); }

// ---- The tick

namespace {

bool onAirLoaded() { return FrmOnAir::isLoaded(); }

// The on-air window stays while a hold stands: it offers its Resume.
void hideOnAir() {
    const Snv1State& st = state();
    if (st.Brk_Pressed != kBreakOff || st.Ply_Pause != 0) return;
    if (onAirLoaded()) FrmOnAir::instance().setVisible(false);
}

// Step 4: every eleventh tick the seventh player's button and the skip button.
void refreshButtons(frmViewer& viewer) {
    Snv1State& st = state();
    if (++st.Tick10_Cnt <= 10) return;
    st.Tick10_Cnt = 0;
    Skip("Tick: seventh player button", [&] {
        if (st.Ply7_On == 1) {
            hideOnAir();
            viewer.Cmd7th.setCaption(QStringLiteral("Ply7 On"));
            viewer.Cmd7th.setBackColor(kLightGreen);
        } else {
            viewer.Cmd7th.setCaption(QStringLiteral("Ply7 Off"));
            viewer.Cmd7th.setBackColor(frmViewer::kLightBlue);
            st.Ply7_On = 0;
        }
    });
    Skip("Tick: CD buttons", [&] {
        if (st.CD_Mix > kCdMixOff) {
            hideOnAir();
            viewer.Cmd7th.setVisible(false);
        } else {
            viewer.Cmd7th.setVisible(true);
        }
    });
    Skip("Tick: skip button", [&] { viewer.Command7.setVisible(st.CD_Mix != kCdMixPlaying); });
}

// The "Next: " caption for the seventh item when player 6 has just started.
void seventhNextCaption(frmViewer& viewer) {
    const Snv1State& st = state();
    if (st.Ply7_On == 1 && st.Ply_Now == 6) viewer.setCaption(QStringLiteral("Next: ") + st.Sl_Table.Sl_Title[14]);
}

// A player has been started by the tick: a background fill of the next set
// up to its slot + 6 is due.
void fillDueAfterStart(int player) {
    Snv1State& st = state();
    st.Ply_Ld = player + 6;
    st.Ld_Pend = 1;
}

// Step 12, at the mix point of player Ply_Now (below 6): the next player starts.
void startNextPlayer(frmViewer& viewer) {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    if (st.Brk_Phase == kBrkOn && !st.Sm_SetEnd) return;
    int n = ++st.Ply_Now;
    // An item the load cycle could not cue is cued now if it has come; one
    // still opening (or lost) is passed over, and the next of the set that is
    // ready starts at this mix point. The last of the set waits for the item
    // on air to end (the resume scan passes it over then).
    while (n < 6 && !viewer.cueLate(n)) {
        passOverSlowItem(n);
        n = ++st.Ply_Now;
    }
    MediaPlayer& p = Ply_Objs(n);
    Skip("Mix-out: unmute", [&] { p.setMute(false); });
    if (st.Anti_Skip > 2 && st.Anti_Skip < 5) {
        Skip("Mix-out: start point", [&] {
            if (p.CurrentPosition() < t.Sl_Start[n]) p.setCurrentPosition(t.Sl_Start[n]);
        });
    }
    // A player that holds nothing it can play (its item was lost after the
    // load cycle opened it) is not asked to: the item on air plays out, and
    // the resume scan passes the player over.
    if (Met("Mix-out: item held", [&] { return HoldsItem(p); })) Skip("Mix-out: play", [&] { p.play(); });
    // The pause point catches this player on the next tick; until then it is silent.
    if (st.Ply_Pause == n) Skip("Mix-out: mute", [&] { p.setMute(true); });
    Skip("Mix-out: captions", [&] { viewer.P_view(); });
    seventhNextCaption(viewer);
    fillDueAfterStart(n);
}

}  // namespace

void StartNextAfterBreak(frmViewer& viewer) {
    Snv1State& st = state();
    if (st.Ply_Now < 1 || st.Ply_Now >= 6) return;
    const int n = ++st.Ply_Now;
    Skip("Resume: play", [n] { Ply_Objs(n).play(); });
    Skip("Resume: captions", [&] { viewer.P_view(); });
    seventhNextCaption(viewer);
    fillDueAfterStart(n);
}

namespace {

// Step 12, at the mix point of player 6: the seventh player or a CD track
// takes over. True when the tick must end at once (the seventh player
// started and left the timer off).
bool handOverAfterSix(frmViewer& viewer) {
    Snv1State& st = state();
    viewer.Label1(21).setVisible(false);
    // The seventh player's timer runs the fader while the tick is off.
    setPly7FaderStep([] { Amovie_fader(); });
    if (Ply7_Start()) return true;
    // A hold at player 6's end keeps the CD track back too: it waits for the next set's player 6.
    if (st.Ply7_On == 0 && st.Ply_Now == 6 && st.Ply_Pause == 0 &&
        Met("Hand-over: CD", [] { return Form1::TrackWaiting(); })) {
        Skip("Hand-over: CD track", [] { Form1::instance().PlayInMix(); });
        Compose_HandOver();
        st.CD_Mix = kCdMixPlaying;
    }
    return false;
}

// Step 12: the mix-out scan. True when the tick must end at once.
bool mixOutScan(frmViewer& viewer) {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    for (int n = 1; n <= 6; ++n) {
        st.Ply_Scan = n;
        if (t.Sl_State[n] != kSlPlaying || n != st.Ply_Now) continue;
        MediaPlayer& p = Ply_Objs(n);
        const bool reached = Met("Mix-out: mix point", [&] {
            const double end = PlayRangeEnd(p.SelectionEnd(), p.Duration());
            return MixPointReached(end, p.CurrentPosition(), BoundedLead(t.Sl_MixOut[n], end - p.SelectionStart()));
        });
        if (!reached) continue;
        if (st.Ply_Now < 6) {
            startNextPlayer(viewer);
        } else if (handOverAfterSix(viewer)) {
            return true;
        }
    }
    return false;
}

// Player 6 ended before the mix-out scan found its mix point (a lead of 0
// ends it between two ticks): the seventh item opened in slot 14 and not yet
// played is handed over now, ahead of the set change. True when the tick must
// end at once.
bool lateHandOverAfterSix(frmViewer& viewer) {
    const Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const bool seventhWaiting = t.Sl_State[14] != kSlEmpty && t.Sl_State[14] != kSlPlaying && !t.Sl_File[14].isEmpty();
    if (t.Sl_Done[6] != 1 || st.Ply7_On != 1 || !seventhWaiting) return false;
    return handOverAfterSix(viewer);
}

// Step 13: the set change. True when it ran (or waits for a player it
// stopped); the tick then ends after it.
enum class SetChange { NotDue, Waiting, Done, GaveUp };

SetChange setChange(frmViewer& viewer) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    // A break, or the hold before the seventh item, holds the old set until it ends.
    if (t.Sl_Done[6] != 1 || st.Brk_Phase == kBrkOn || st.Ply_Pause == kPauseSeventh) return SetChange::NotDue;

    Skip("Set change: hide player 6", [] { Ply_Forms(6).Hide(); });
    // A fill still due completes the next set first.
    if (st.Ld_Pend == 1) Skip("Set change: fill", [] { Load_Up(); });
    for (int slot = 7; slot <= 12; ++slot) viewer.Label1(slot).setCaption(QString());
    viewer.Label1(21).setCaption(QString());
    st.Ply_Ld = 1;
    Screen::SetBusy(true);

    // A player of the old set still playing is stopped; the change waits a tick.
    for (int n = 1; n <= 6; ++n) {
        if (!Met("Set change: playing", [n] { return Ply_Objs(n).PlayState() == media::kPlaying; })) continue;
        Skip("Set change: stop", [n] { Ply_Objs(n).Stop(); });
        st.Ply_Now = 6;
        return SetChange::Waiting;
    }

    const bool seventhMixed = st.Ply7_On == 1 && Ply7_IsM7(viewer.CmdSc.Caption());
    for (int n = 1; n <= 6; ++n) {
        st.Ply_Now = n;
        const int from = n + 6;
        t.copyItem(from, n);
        t.Sl_Special[n] = t.Sl_Special[from];
        t.Sl_State[n] = kSlChosen;
        t.Sl_Done[n] = 0;
        t.clear(from);
        if (t.Sl_Vol[n] > 0) t.Sl_Vol[n] = 0;
        ApplySetChangeLeads(t, n, st.Anti_Skip, seventhMixed);
    }

    st.Ply_Now = 6;
    st.Ply_Ld = 1;
    Skip("Set change: loading window", [] {
        frmLoding& loading = frmLoding::instance();
        for (int k = 1; k <= 5; ++k) loading.Label(k).setCaption(QString());
    });
    st.Ld_Busy = 1;
    bool opened = false;
    Skip("Set change: open player 1", [&] { opened = Load_Wavs(); });
    if (!opened) {
        // The loader gave up (too many missing items) and has stopped everything.
        st.Ld_Busy = 0;
        Screen::SetBusy(false);
        return SetChange::GaveUp;
    }
    return SetChange::Done;
}

// Step 13 when no set change is due: restarts a chain that stalled.
void resumeScan(frmViewer& viewer) {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    st.Ld_End = 1;
    // Nothing is started while a break or the hold before the seventh item
    // stands, nor while File > Pause holds a player it paused.
    if (st.CD_Mix == kCdMixPlaying || st.Brk_Phase == kBrkOn || st.Ply_Pause == kPauseSeventh ||
        Met("Resume scan: paused by the operator", [] { return PausedByOperator(); })) {
        st.Ld_End = 0;
        return;
    }
    const auto playState = [](int n) {
        int s = -1;
        Skip("Resume scan: state", [&] { s = Ply_Objs(n).PlayState(); });
        return s;
    };
    for (int n = 1; n <= 6; ++n)
        if (playState(n) == media::kPlaying && t.Sl_Done[n] == 0) st.Ld_End = 0;
    int started = 0;
    if (st.Ld_End == 1 && playState(7) != media::kPlaying) {
        for (int n = 1; n <= 6 && st.Ld_End == 1; ++n) {
            if (playState(n) == media::kPaused && st.Anti_Skip > 2 && st.Anti_Skip < 5) {
                st.Ld_End = 0;
                break;
            }
            // A stop read just now has posted its event: it marks the slot
            // done before the slot is taken for a stalled one.
            Skip("Resume scan: player events", [] { DeliverPlayerEvents(); });
            if (t.Sl_Done[n] == 1) continue;
            // An item the load cycle could not cue: cued if it has come,
            // passed over while it is still opening.
            if (!viewer.cueLate(n)) {
                passOverSlowItem(n);
                continue;
            }
            // Its item was refused or lost after the load cycle opened it:
            // asked to play at every tick, it would hold the chain silent
            // for good. It counts as done, and the next player starts now.
            if (!Met("Resume scan: item held", [n] { return HoldsItem(Ply_Objs(n)); })) {
                st.Sl_Table.Sl_Done[n] = 1;
                Notice("Resume scan", QStringLiteral("player %1 holds nothing it can play; it is passed over").arg(n));
                continue;
            }
            st.Ld_End = 0;
            st.Ply_Now = n;
            // The player the chain is to pause at is not started: it is on
            // air held (the pause point keeps it at its start on the next
            // tick) until Resume plays it, and the captions wait for that.
            if (st.Ply_Pause != n) {
                Skip("Resume scan: play", [n] { Ply_Objs(n).play(); });
                Skip("Resume scan: captions", [&] { viewer.P_view(); });
                seventhNextCaption(viewer);
            }
            fillDueAfterStart(n);
            started = n;
        }
    }
    // The player just started is the one on air. (A chain that runs keeps
    // its player on air: Ply_Ld no longer names it once a fill has run.)
    if (started > 0) st.Ply_Now = started;
    st.Ld_End = 0;
}

}  // namespace

void PlayoutTick(frmViewer& viewer) {
    Snv1State& st = state();
    if (runStep(breakSteps().get().timeStep, "Tick: break times")) return;
    if (runStep(breakSteps().get().pauseStep, "Tick: pause point")) {
        // The chain stands at its pause point: what still plays (the song
        // before the held player, a song a break fades out) is faded,
        // reported and logged as on any tick.
        Skip("Tick: player events", [] { DeliverPlayerEvents(); });
        if (st.Log_Mode == kLogWaiting) Skip("Tick: log line", [] { Log_One(); });
        Skip("Tick: fader", [] { Amovie_fader(); });
        return;
    }
    refreshButtons(viewer);
    if (st.Ld_Busy > 0) return;

    viewer.TimerViewer.setEnabled(false);
    // A player that has reached the end of its range reads stopped at once
    // while its event may still wait behind this tick. The players' events
    // run first, so that every stop the scans below can see is marked done:
    // otherwise the resume scan takes a finished item for a stalled one and
    // plays it again (an item with a mix-out lead of 0 ends between ticks).
    Skip("Tick: player events", [] { DeliverPlayerEvents(); });
    // Items that came after their set started are cued as they come.
    for (int n = 1; n <= 6; ++n)
        if (st.Cue_Late[n]) Skip("Tick: late cue", [&viewer, n] { viewer.cueLate(n); });
    if (st.Log_Mode == kLogWaiting) Skip("Tick: log line", [] { Log_One(); });
    if (st.Ply_Now > 6) st.Ply_Now = 6;
    Skip("Tick: background fill", [] { Fill_Check(); });
    Skip("Tick: on-air window", [] { OnAirTick(); });
    Skip("Tick: fader", [] { Amovie_fader(); });

    bool endNow = false;
    Skip("Tick: mix-out scan", [&] { endNow = mixOutScan(viewer); });
    if (endNow) return;
    Skip("Tick: late hand-over", [&] { endNow = lateHandOverAfterSix(viewer); });
    if (endNow) return;

    SetChange change = SetChange::NotDue;
    Skip("Tick: set change", [&] { change = setChange(viewer); });
    if (change == SetChange::GaveUp) return;
    if (change == SetChange::NotDue) Skip("Tick: resume scan", [&] { resumeScan(viewer); });

    // The window may have been closed inside the tick (the item loader gives
    // up by unloading it): its timer stays off then.
    if (frmViewer::isLoaded()) viewer.TimerViewer.setEnabled(true);
}

}  // namespace snv
