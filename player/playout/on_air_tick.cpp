/*
 * Compares the player's position with the mix point of the item on air and shows, redraws or
 * unloads the on-air window to match. Air_State has two uses: between ticks it is the enable flag,
 * and inside a tick it holds the phase that steers the drawing, so it must be back at 1 before the
 * function ends. The caption of Label11 is the only memory of the last count shown.
 */
#include "player/playout/on_air_tick.h"

#include "platform/media.h"
#include "platform/text.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/player_set.h"
#include "player/playout/playout_link.h"
#include "player/state.h"

namespace snv {

namespace {

QString whole(double seconds) { return NumText(CLng(seconds)); }

void showLine(Label& heading, Label& count, Label& unit, bool on) {
    heading.setVisible(on);
    count.setVisible(on);
    unit.setVisible(on);
}

// Asks isLoaded first, so that the check does not itself load the window through instance().
bool onAirShown() { return FrmOnAir::isLoaded() && FrmOnAir::instance().Visible(); }

void fillTitles(FrmOnAir& w, const Snv1State& st, int p) {
    const SlotTable& t = st.Sl_Table;
    for (int k = 0; k <= 3; ++k) w.LblComing(k).setCaption(t.Sl_Title.at(p + k));
    if (st.Ply7_On != 1) return;
    // The seventh item plays between player 6 and the next set.
    if (p == 6) {
        w.LblComing(1).setCaption(t.Sl_Title[14]);
        w.LblComing(2).setCaption(t.Sl_Title[7]);
        w.LblComing(3).setCaption(t.Sl_Title[8]);
        // Once slot 6 is done, the seventh item is the one on air, so the first line names it as
        // well.
        if (t.Sl_Done[6] == 1) w.LblComing(0).setCaption(t.Sl_Title[14]);
    } else if (p == 5) {
        w.LblComing(2).setCaption(t.Sl_Title[14]);
        w.LblComing(3).setCaption(t.Sl_Title[7]);
    } else if (p == 4) {
        w.LblComing(3).setCaption(t.Sl_Title[14]);
    }
}

// Red, blue, light blue, red: one step each time the count changes.
Color nextFlash(Color c) {
    switch (c) {
    case FrmOnAir::kRed: return FrmOnAir::kBlue;
    case FrmOnAir::kBlue: return FrmOnAir::kLightBlue;
    case FrmOnAir::kLightBlue: return FrmOnAir::kRed;
    // Any other colour stays as it is, so the flash runs only from one of these three.
    default: return c;
    }
}

}  // namespace

void OnAirTick() {
    Snv1State& st = state();
    if (st.Air_State != 1 || st.CD_Mix == kCdMixPlaying) return;
    const int p = st.Ply_Now;
    const SlotTable& t = st.Sl_Table;
    const double position = Ply_Objs(p).CurrentPosition();

    st.Air_State = 0;
    // With an end of 200, a mix-out lead of 8 and a position of 180, 12 seconds are left and the
    // phase is 1.
    st.Mix_Left = (t.Sl_End.at(p) - t.Sl_MixOut.at(p)) - position;
    if (st.Mix_Left < 20 && st.Mix_Left > 0) {
        st.Air_State = 1;
    } else {
        // Values between 0 and 20 were taken above, so only a mix point already reached gets phase
        // 2 here. The intro test comes second in order to override it.
        if (st.Mix_Left < 1) st.Air_State = 2;
        if (t.Sl_MixIn.at(p) - position > 0) st.Air_State = 3;
    }

    if (st.Air_State > 0) {
        if (!onAirShown()) {
            FrmOnAir& w = FrmOnAir::instance();
            const Form* page = playoutLinkHooks().requestPage();
            if (page && page->Visible()) {
                w.setLeft(page->Left() + page->Width());
            } else {
                w.setLeft(0);
            }
            w.setTop(0);
            w.Show();
        }
        FrmOnAir& w = FrmOnAir::instance();
        fillTitles(w, st, p);
        // The overlap of the two items plus the next item's intro.
        const double mixTalk = t.Sl_MixOut.at(p) + t.Sl_MixIn.at(p + 1) - t.Sl_Start.at(p + 1);
        if (st.Air_State == 1) {
            st.Air_Count = mixTalk;
            w.Label9.setCaption(whole(st.Air_Count));
            w.Label1.setCaption(QStringLiteral("SOON"));
            showLine(w.Label5, w.Label6, w.Label7, true);
            w.Label6.setCaption(whole(st.Mix_Left));
            showLine(w.Label2, w.Label11, w.Label12, false);
        } else {
            showLine(w.Label2, w.Label11, w.Label12, true);
            showLine(w.Label5, w.Label6, w.Label7, false);
            w.Label1.setCaption(QStringLiteral("N O W"));
            st.Air_Count = 0;
            // Mix_Left is 0 or negative here and eats into the talk time: a mixTalk of 18, three
            // seconds past the mix point, leaves 15.
            if (st.Air_State == 2) st.Air_Count = st.Mix_Left + mixTalk;
            if (st.Air_State == 3) st.Air_Count = t.Sl_MixIn.at(p) - position;
            // Must run before Label11 gets its new caption, which would make both sides equal and
            // stop the flashing.
            if (CLng(Val(w.Label11.Caption())) != CLng(st.Air_Count))
                w.Label1.setForeColor(nextFlash(w.Label1.ForeColor()));
            w.Label11.setCaption(whole(st.Air_Count));
        }
    }

    // While a hold stands the window stays: it offers its Resume.
    const bool held = st.Brk_Pressed != kBreakOff || st.Ply_Pause != 0;
    if (st.Air_State == 0 && onAirShown() && !held) Forms::unload<FrmOnAir>();
    // Without this the check at the top would end every later tick.
    st.Air_State = 1;
}

}  // namespace snv
