#include "player/playout/next_set.h"

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/media.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/playout/frm_loding.h"
#include "player/schedule/frm_schedule1.h"
#include "player/playout/playout_link.h"
#include "player/selection/selection_call.h"
#include "player/state.h"
#include "player/playout/item_loader.h"

namespace snv {

FillDecision fillDecision(double end, double mixOut, double mixIn, double position, int ldPend) {
    FillDecision d;
    if (end > 0 && end - mixOut - mixIn <= kShortItemSeconds) {
        d.shortSel = 1;
        return d;
    }
    d.loadUp = ldPend == 1 && position > mixIn + kFillAfterIntro && position > kFillAfterPosition;
    return d;
}

int fillPassEnd(int plyLd) { return plyLd > 8 ? 12 : plyLd; }

QString fillSearchLine(int twoXOn, int chartCnt) {
    if (twoXOn == 1 && chartCnt == 0) return QStringLiteral("Searching Hot List");
    return QStringLiteral("Count = ") + Str(chartCnt);
}

void Fill_Check() {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const int p = st.Ply_Now;
    if (p < 1 || p > 6) return;
    double position = 0;
    Skip("Fill_Check: position", [&] { position = Ply_Objs(p).CurrentPosition(); });
    const FillDecision d = fillDecision(t.Sl_End[p], t.Sl_MixOut[p], t.Sl_MixIn[p], position, st.Ld_Pend);
    if (d.loadUp) Load_Up();
    st.Short_Sel = d.shortSel;
}

namespace {

// The engine fills slot `slot`. A pick that was a playlist (Sel_Retry) is
// asked for again a bounded number of times by FillSlot, so a playlist that
// queues nothing cannot hold the pass.
void engineFill(int slot) {
    Snv1State& st = state();
    st.Ply_Ld = slot;
    Skip("Load_Up: selection", [] { FillSlot(); });
    st.Ply_Ld = slot;
    st.Sel_Retry = 0;
}

// The song parked behind its chart intro takes `slot`.
void moveParkedSong(int slot) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Sel_File = t.Sl_File[13];
    t.copyItem(13, slot);
    t.Sl_Done[slot] = 0;
    t.Sl_State[slot] = kSlChosen;
    t.Sl_State[13] = kSlEmpty;
}

// Slot 14 gets the next seventh item, opened at once in player 7. A fill at
// the set change may come while player 7 still has its turn (the set's items
// were too short for a fill in the background, and in "S7" the tick runs
// again before the seventh item ends): opening the next item then would cut
// that one off, and taking its slot would lose its completion. The next item
// then waits aside until the turn has ended (Ply7_KickOut).
void fillSeventhSlot() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const bool turnGoesOn = st.Ply7_Played == 1 ||
                            Met("Load_Up: player 7 playing", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
    if (turnGoesOn) {
        SlotTable onPlayer7;
        onPlayer7.copySlotFrom(t, 14);
        engineFill(14);
        st.Ply7_Next.copySlotFrom(t, 14);
        t.copySlotFrom(onPlayer7, 14);
        return;
    }
    engineFill(14);
    // An empty slot 14 (nothing found) is not handed to the loader: it
    // would take it for missing files, ask again and again and in the
    // end stop every player.
    if (t.Sl_State[14] != kSlEmpty && !t.Sl_File[14].isEmpty()) Skip("Load_Up: open slot 14", [] { Load_Wavs(); });
    frmViewer::instance().Label1(13).setCaption(t.Sl_Title[14]);
}

// Fills the empty slot `slot` of the pass, with the seventh player's and
// the CD's slots on the way.
void fillEmptySlot(int slot) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    frmViewer& viewer = frmViewer::instance();
    if (t.Sl_State[13] != kSlEmpty) {
        moveParkedSong(slot);
        return;
    }
    if (slot == 7 && st.Ply7_On == 1) fillSeventhSlot();
    engineFill(slot);
    if (t.Sl_State[15] == kSlEmpty && slot == 8 && st.CD_Mix == kCdMixReady) {
        engineFill(15);
        viewer.Label1(0).setCaption(QStringLiteral("CD ") + t.Sl_Title[15]);
    }
    st.Ply_Ld = slot;
}

// The slot's title in the loading window and the playout window, and its
// remove button, offered only for a chosen item while a next player remains.
void showSlot(int slot) {
    const Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    frmViewer& viewer = frmViewer::instance();
    if (slot >= 7 && slot <= 11) {
        frmLoding& loading = frmLoding::instance();
        loading.Label(slot - 6).setCaption(t.Sl_Title[slot]);
        viewer.Label1(slot).setCaption(t.Sl_Title[slot]);
        loading.Refresh();
    }
    if (slot == 12) viewer.Label1(12).setCaption(t.Sl_Title[12]);
    if (slot >= 7 && slot <= 12) viewer.ClrCue(slot - 6).setVisible(t.Sl_State[slot] == kSlChosen && st.Ply_Now < 6);
}

}  // namespace

void Load_Up() {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    if (st.Ld_End > 0) return;
    frmViewer& viewer = frmViewer::instance();
    viewer.TimerViewer.setEnabled(false);
    Screen::SetBusy(true);

    // The request page stands by in place of its marquee.
    Skip("Load_Up: request page standby", [] { playoutLinkHooks().setStandby(true); });

    frmLoding& loading = frmLoding::instance();
    Skip("Load_Up: loading window", [&] {
        if (viewer.WindowState() == vbNormal) loading.Move(viewer.Left(), viewer.Top());
        // It stands in front; the keys stay with the window the operator types in.
        if (!loading.Visible()) loading.showWithoutFocus();
        loading.Label3.setCaption(QStringLiteral(" "));
        loading.Label3.setCaption(fillSearchLine(st.TwoX_On, st.Chart_Cnt));
    });

    Screen::SetBusy(true);
    st.Ld_End = fillPassEnd(st.Ply_Ld);
    loading.Refresh();

    if (st.Brk_Phase > kBrkNone) {
        st.Req_Hold = 1;
        Skip("Load_Up: hold button", [] { playoutLinkHooks().setHoldLit(true); });
    }

    Skip("Load_Up: schedules", [] { frmSchedule1::instance().Check_Sched(); });

    for (int slot = 6; slot <= st.Ld_End; ++slot) {
        Screen::SetBusy(true);
        st.Ply_Ld = slot;
        if (t.Sl_State[slot] == kSlEmpty) Skip("Load_Up: fill", [slot] { fillEmptySlot(slot); });
        Skip("Load_Up: show", [slot] { showSlot(slot); });
    }
    st.Ply_Ld = st.Ld_End + 1;

    Skip("Load_Up: request page back", [] { playoutLinkHooks().setStandby(false); });
    // The list shows what the selection changed (request counts, play dates).
    Skip("Load_Up: request list", [] { playoutLinkHooks().refreshList(); });

    st.Ld_End = 0;
    Screen::SetBusy(false);
    Skip("Load_Up: hide loading window", [&] { loading.Hide(); });
    viewer.TimerViewer.setEnabled(true);
    st.Ld_Pend = 0;
}

}  // namespace snv
