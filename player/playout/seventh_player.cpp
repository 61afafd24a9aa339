#include "player/playout/seventh_player.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/media.h"
#include "platform/text.h"
#include "player/playout/fader.h"
#include "player/playout/item_loader.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/mp_fm.h"
#include "player/playout/operator_pause.h"
#include "player/playout/player_set.h"
#include "player/settings/log_lines.h"
#include "player/state.h"
#include "player/playout/video_window.h"
#include "player/schedule/main_window_calls.h"

namespace snv {

namespace {

std::function<void()>& faderStep() {
    static std::function<void()> step;
    return step;
}

// The operator's Pause (File > Pause) holds the players it paused for as
// long as one stays paused; once anything plays them on, the hold is over.
bool operatorPaused() {
    return Met("Player 7: paused by the operator", [] { return PausedByOperator(); });
}

// The next seventh item, chosen by a fill while this turn went on, takes
// slot 14 once the item that played there has reported its completion, and
// is opened in player 7.
void takeNextItem() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    // A line still waiting would keep the completion out of the daily log.
    if (st.Log_Mode == kLogWaiting) Skip("Player 7: log line", [] { Log_One(); });
    Skip("Player 7: completion", [] { Report_Completion(7); });
    t.copySlotFrom(st.Ply7_Next, 14);
    st.Ply7_Next.clear(14);
    Skip("Player 7: next title", [&] { frmViewer::instance().Label1(13).setCaption(t.Sl_Title[14]); });
    if (t.Sl_File[14].isEmpty()) return;
    // The loader opens the item of slot Ply_Ld; the load cycle may be using
    // that cursor now.
    const int cursor = st.Ply_Ld;
    st.Ply_Ld = 14;
    Skip("Player 7: open the next item", [] { Load_Wavs(); });
    st.Ply_Ld = cursor;
}

void switchTickOnIfOff() {
    if (!Ply7_TickMayRun()) return;
    Timer& tick = frmViewer::instance().TimerViewer;
    if (!tick.Enabled()) tick.setEnabled(true);
}

}  // namespace

// ---- Rules

bool Ply7_IsM7(const QString& cmdScCaption) { return cmdScCaption == QLatin1String("M7"); }

bool Ply7_AtMixPoint(double selectionEnd, double position, double duration, double mixSeconds) {
    return selectionEnd - position <= mixSeconds && duration - position <= mixSeconds;
}

Ply7Second Ply7_Decide(bool m7, bool playing, double selectionEnd, double position, double duration,
                       double mixSeconds) {
    Ply7Second r;
    if (!playing) return r;
    // Without an end of its own range there is no mix point to watch: only
    // the stop hands the tick back.
    if (selectionEnd > 0) {
        if (!Ply7_AtMixPoint(selectionEnd, position, duration, mixSeconds)) {
            r.resetCueWait = true;
        } else if (!m7) {
            r.tickOn = true;
        }
    }
    if (m7) r.resetCueWait = true;
    return r;
}

double Ply7_RangeEnd(double slotEnd, double duration) { return slotEnd > 0 ? slotEnd : duration; }

// ---- Procedures

bool Ply7_TickMayRun() {
    const Snv1State& st = state();
    if (!frmViewer::isLoaded() || st.Viewer_On != 1) return false;
    if (st.CD_Entry == 1) return false;
    return !operatorPaused();
}

void Ply7_KickOut() {
    Snv1State& st = state();
    Skip("Player 7: hide", [] { Ply_Forms(7).Hide(); });
    // Slot 14 is marked done and emptied once per item: the timer calls this
    // every second while player 7 is stopped, and by then the fill may have
    // opened the next seventh item there.
    if (st.Ply7_Played == 1) {
        st.Sl_Table.Sl_Done[14] = 1;
        st.Sl_Table.Sl_State[14] = kSlEmpty;
        st.Ply7_Played = 0;
        if (st.Ply7_Next.Sl_State[14] != kSlEmpty) takeNextItem();
    }
    switchTickOnIfOff();
}

bool Ply7_Due() {
    const Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    if (st.Ply7_On != 1 || t.Sl_State[14] == kSlEmpty || t.Sl_State[14] == kSlPlaying || t.Sl_File[14].isEmpty())
        return false;
    MediaPlayer& p = Ply_Objs(7);
    return p.PlayState() != media::kPlaying && HoldsItem(p);
}

void APlayer7_Timer() {
    Snv1State& st = state();
    if (st.Ply7_Busy == 1) return;
    MediaPlayer& p = Ply_Objs(7);

    const bool m7 = frmViewer::isLoaded() && Ply7_IsM7(frmViewer::instance().CmdSc.Caption());
    const bool playing = p.PlayState() == media::kPlaying;
    const Ply7Second second = Ply7_Decide(m7, playing, p.SelectionEnd(), p.CurrentPosition(), p.Duration(),
                                          st.Ply7_Mix);
    if (second.resetCueWait) st.Cue_Wait = 0;
    if (second.tickOn) switchTickOnIfOff();

    st.Ply7_Busy = 1;
    // A line still waiting (player 6's, composed at the hand-over) is written
    // first, as the tick does before its fader pass: the tick may stay off for
    // the whole seventh item, and the fader composes nothing over a waiting line.
    if (st.Log_Mode == kLogWaiting) Skip("Player 7: log line", [] { Log_One(); });
    if (faderStep()) Skip("Player 7: fader", [] { faderStep()(); });
    st.Ply7_Busy = 0;

    if (p.PlayState() == media::kStopped) Ply7_KickOut();
}

bool Ply7_Start() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    if (st.Ply7_On != 1) return false;
    MediaPlayer& p = Ply_Objs(7);
    if (p.PlayState() == media::kPlaying) return false;
    // Slot 14 emptied at the end of its item's turn: player 7 still holds
    // that item, already played, and no fill has chosen the next one yet (the
    // set's items were too short for a fill in the background). The set
    // change follows player 6, as when no seventh item opened.
    if (t.Sl_State[14] == kSlEmpty) return false;
    // An item that did not open (refused by its player, or still opening)
    // is not started: the set change follows player 6. Its player is not
    // cued either, so that nothing about it is tried again at every tick.
    if (!HoldsItem(p)) return false;

    if (p.PlayState() == media::kStopped) {
        Skip("Player 7: start point", [&] {
            if (p.SelectionStart() != t.Sl_Start[14]) p.setSelectionStart(t.Sl_Start[14]);
        });
        Skip("Player 7: end point", [&] {
            const double end = Ply7_RangeEnd(t.Sl_End[14], p.Duration());
            if (t.Sl_End[14] <= 0 || p.SelectionEnd() != end) p.setSelectionEnd(end);
        });
    }
    // A break, or a hold at player 6's end, keeps the seventh item back: it
    // plays at Resume (the late hand-over).
    if (st.Brk_Phase == kBrkOn || st.Ply_Pause == kPauseSeventh || st.Ply_Pause == 1) return false;

    st.Ply_Now = 7;
    Skip("Player 7: play", [&] { p.play(); });
    // The tick goes off below and only player 7's stop switches it on
    // again: a player that did not start would leave it off for good.
    if (!Met("Player 7: playing", [&] { return p.PlayState() == media::kPlaying; })) {
        st.Ply_Now = 6;
        return false;
    }
    Skip("Player 7: timer", [] { MpFm7::instance().APlayer7.setEnabled(true); });
    st.Ply7_Played = 1;
    // The status list takes it into its history.
    st.Stat_Seventh = t.Sl_Title[14];
    // Player 6 that has already ended (the late hand-over after a lead of 0)
    // has reported its completion through a fader pass, the tick's or the
    // seventh player's timer's, and its line may have gone to the daily log
    // already: it is not composed again.
    if (t.Sl_Done[6] != 1) Compose_HandOver();
    frmViewer& viewer = frmViewer::instance();
    Skip("Player 7: captions", [&] { viewer.P_view(); });
    st.Ply_Now = 6;
    t.Sl_Done[14] = 0;

    viewer.setCaption(QStringLiteral("Next: ") + t.Sl_Title[7]);
    Skip("Player 7: main caption", [&] { SetMainCaption(OnAirMainCaption(t.Sl_Title[14])); });
    Skip("Player 7: window caption", [&] { MpFm7::instance().setCaption(t.Sl_Title[14]); });
    // Nothing else happens while the seventh item plays: its timer switches the tick on again.
    viewer.TimerViewer.setEnabled(false);
    return true;
}

void setPly7FaderStep(std::function<void()> step) { faderStep() = std::move(step); }

}  // namespace snv
