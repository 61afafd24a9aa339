#include "player/playout/frm_viewer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/busy_wait.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/media.h"
#include "platform/recordset.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/playout/breaks.h"
#include "player/playout/cue_rules.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/measured_length.h"
#include "player/playout/mp_fm.h"
#include "player/playout/player_set.h"
#include "player/playout/playout_tick.h"
#include "player/playout/status_line.h"
#include "player/playout/video_window.h"
#include "player/settings/bp_ini.h"
#include "player/playout/form1.h"
#include "player/playout/item_loader.h"
#include "player/schedule/main_window_calls.h"
#include "player/settings/log_lines.h"
#include "player/library/frm_sonvare_db.h"
#include "player/playout/playout_link.h"
#include "player/selection/selection_call.h"
#include "player/state.h"

namespace snv {

namespace {

QString titleLine(int n, const QString& title) { return QStringLiteral("DJ") + Str(n) + QStringLiteral(" ") + title; }

// The setup window's seventh-player box follows the button; setting it runs
// the box's click handler there, as the operator's click does.
void setSeventhPlayerBox(bool ticked) {
    Skip("Seventh player box", [ticked] { playoutLinkHooks().setSeventhPlayerBox(ticked); });
}

bool onAirShown() { return FrmOnAir::isLoaded() && FrmOnAir::instance().Visible(); }

// The status line of player n (1..7).
int statusLabel(int n) { return n == 7 ? 20 : n + 13; }

}  // namespace

frmViewer::frmViewer() {
    setCaption(QStringLiteral("Sonvare Players"));
    Move(0, 0, 9840, 6720);

    // Players 1 to 6 down the left column: title, status line, progress bar.
    for (int n = 1; n <= 6; ++n) {
        const double top = 120 + 720 * (n - 1);
        Label1(n).Move(120, top, 5400, 255);
        Label1(statusLabel(n)).Move(120, top + 255, 5400, 255);
        ProgressBar1(n).Move(120, top + 510, 5400, 150);
    }
    // The next set down the right column, each with its remove button.
    Place(Label1(0), {5760, 120, 3240, 255}, QStringLiteral("Next Set"));
    for (int k = 1; k <= 6; ++k) {
        const double top = 480 + 720 * (k - 1);
        Label1(k + 6).Move(5760, top, 3240, 255);
        Place(ClrCue(k), {9060, top, 540, 255}, QStringLiteral("X"), QStringLiteral("Remove This Selection From Cue"));
    }
    // The seventh player.
    Label1(13).Move(120, 4440, 5400, 255);
    Label1(20).Move(120, 4695, 5400, 255);
    ProgressBar1(7).Move(120, 4950, 5400, 150);

    Place(Cmd7th, {120, 5280, 1095, 375}, QStringLiteral("Ply7 On"), QStringLiteral("7th Player Enable/Disable"));
    CmdSc.setBackColor(kLightGreen);
    Place(CmdSc, {1320, 5280, 615, 375}, QStringLiteral("M7"),
          QStringLiteral("Enable/Disable Silent Change Over for 7th Player"));
    CDButt.setBackColor(kLightBlue);
    Place(CDButt, {2040, 5280, 1095, 375}, QStringLiteral("View CD"),
          QStringLiteral("View and Hid CD Player (Viewing Enables AutoCD)"));
    VidButt.setBackColor(kLightBlue);
    Place(VidButt, {3240, 5280, 1095, 375}, QStringLiteral("Video Off"), QStringLiteral("Toggle Video On And Off"));
    Place(Command7, {4440, 5280, 1095, 375}, QStringLiteral("Skip/Eject"),
          QStringLiteral("Fade Out And Skip Current Selection"));
    Place(Label1(21), {120, 5820, 9480, 255}, QStringLiteral("NOTICE: Default Mix For 1st Set is 1 second"));

    Data1.setRecordSource(QStringLiteral("Recordings1"));
    Data1.setVisible(false);

    TimerViewer.setInterval(300);
    TimerViewer.setHandler([this] { TimerViewer_Timer(); });

    Cmd7th.Click = [this] { Cmd7th_Click(); };
    CmdSc.Click = [this] { CmdSc_Click(); };
    CDButt.Click = [this] { CDButt_Click(); };
    VidButt.Click = [this] { VidButt_Click(); };
    Command7.Click = [this] { Command7_Click(); };
    ClrCue.setup([this](int k, CommandButton& b) { b.Click = [this, k] { ClrCue_Click(k); }; });
}

void frmViewer::Form_Load() {
    Snv1State& st = state();
    Skip("Playout window: load", [&] {
        Cmd7th.setVisible(true);
        CmdSc.setVisible(false);
        for (int k = 1; k <= 6; ++k) ClrCue(k).setVisible(false);
        st.Viewer_On = 1;
        Data1.setDatabaseName(st.DB_Path);
    });
}

void frmViewer::Form_Unload(int& Cancel) {
    Snv1State& st = state();
    if (Visible()) {
        const MsgBoxResult answer = MsgBox(
            QStringLiteral("This Will unload and STOP the Wave Players! Are You Sure you want to do this?"),
            vbOKCancel + vbExclamation + vbDefaultButton2, QStringLiteral("UNLOAD WARNING"));
        if (answer != vbOK) {
            Cancel = 1;
            return;
        }
        TimerViewer.setEnabled(false);
        for (int n = 1; n <= 7; ++n) Ply_Objs(n).Stop();
    }
    st.Viewer_On = 0;
    TimerViewer.setEnabled(false);
}

// ---- The playout tick

void frmViewer::TimerViewer_Timer() {
    // A tick that fires inside a tick (a message box or a wait within it) does nothing.
    const PlayoutTickGuard guard;
    if (!guard.entered()) return;
    Snv1State& st = state();
    if (st.Ld_Busy == 1) {
        Load_It();
        // A load cycle that leaves the tick off (it gave up, or the seventh
        // item still plays and its window switches the tick on) ends the tick.
        if (!TimerViewer.Enabled()) return;
    }
    // Breaks, buttons, log, fill, fader, mix-out and set change; while a set
    // is being opened and cued it does nothing more than breaks and buttons.
    PlayoutTick(*this);
}

// ---- Load cycle

void frmViewer::Load_It() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Ld_Busy = 1;

    // An item that could not be opened gets another at once. One that is
    // slow to open holds nothing up: the next player opens on the next tick
    // all the same, and the set starts with the first item that is ready.
    if (!replaceFailedItems()) {
        stopCycle();
        return;
    }
    if (st.Ply_Ld < 7) ++st.Ply_Ld;
    if (st.Ply_Ld < 6) st.Ply_Now = st.Ply_Ld;
    if (st.Ply_Ld < 7) {
        if (t.Sl_State[st.Ply_Ld] != kSlCued) {
            if (!Load_Wavs()) {
                stopCycle();
                return;
            }
        }
        t.Sl_State[st.Ply_Ld] = kSlCued;
    }
    if (st.Ply_Ld == 7) {
        st.Cue_Wait = 0;
        st.Ply_Ld = 8;
        if (st.Ply7_On == 1) {
            for (int n = 1; n <= 6; ++n) showCued(n);
            st.Ply_Ld = 8;
        }
    }
    if (st.Ply_Ld == 8 && st.Cue_Wait < 6) ++st.Cue_Wait;
    if (st.Ply_Ld == 8 && st.Cue_Wait == 6) {
        // Not one item of the set is ready yet: the cycle waits for the first.
        bool ready = false;
        Skip("Load_It: ready", [&] { ready = setReady(); });
        if (!ready) {
            if (st.Ld_Busy == 0) stopCycle();  // the loader gave up the start
            return;
        }
        Cue_Set();
        st.Ply_Now = 1;
        // The set starts with its first item that is ready; those before it
        // that are still opening are passed over.
        for (int n = 1; n <= 6; ++n) {
            if (!st.Cue_Late[n]) {
                for (int k = 1; k < n; ++k) passOverSlowItem(k);
                st.Ply_Now = n;
                break;
            }
        }
        for (int k = 1; k <= 6; ++k) ClrCue(k).setVisible(false);
        st.Ld_Busy = 0;
        setCaption(QStringLiteral("Next: ") + t.Sl_Title[2]);
        // The main window names player 1's song once it plays (P_view): a
        // CD track or a break on air keeps the title it has.
        if (!Visible()) Show();
        if (!onAirShown()) Refresh();
        // A break whose start has come (the program started inside it)
        // starts before player 1 would.
        Skip("Load_It: break", [] { Brk_StartBeforePlay(); });
        // Nor while the chain holds at the set's first item (Pause At End or
        // Break after player 6 or the seventh item): the pause point keeps it
        // at its start. Where player 1 was passed over as slow, the hold moves
        // on to the item the set starts with.
        if (st.Ply_Pause == 1 && st.Ply_Now > 1) st.Ply_Pause = st.Ply_Now;
        if (st.CD_Mix != kCdMixPlaying && st.Brk_Phase != kBrkOn && st.Ply_Pause != st.Ply_Now) {
            Skip("Load_It: start player 1", [&st] { Ply_Objs(st.Ply_Now).play(); });
            Skip("Load_It: captions", [this] { P_view(); });
        }
        // The seventh item still plays (in "S7" the next set is cued under
        // it): its stop switches the tick on again. Only a playing item
        // waits so. One that is due has not started yet, and one that could
        // not be opened never will: player 7 would never stop, and the set
        // would end after player 1. The tick runs on and starts the seventh
        // item, or passes it over, at player 6's mix point.
        const bool seventhPlays = t.Sl_Done[14] == 0 && st.Ply7_On == 1 && MpFm7::instance().APlayer7.Enabled() &&
                                  Met("Load_It: seventh playing",
                                      [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
        if (seventhPlays) {
            TimerViewer.setEnabled(false);
            Screen::SetBusy(false);
            return;
        }
        if (frmSonvareDb::isLoaded() && frmSonvareDb::instance().Visible()) frmSonvareDb::instance().SetFocus();
        TimerViewer.setEnabled(true);
    }
    Screen::SetBusy(false);
}

namespace {

// The item opened in the player could not be opened, or was lost since.
bool holdsNothing(MediaPlayer& p) { return p.ReadyState() == media::kReadyUninitialized; }

}  // namespace

bool frmViewer::replaceFailedItems() {
    Snv1State& st = state();
    // An error that has come is told first (Item_Failed names the file the
    // slot holds now), before the slot gets its next item.
    Skip("Load_It: player events", [] { DeliverPlayerEvents(); });
    for (int n = 1; n <= std::min(st.Ply_Ld, 6); ++n) {
        if (!Met("Load_It: failed", [n] { return holdsNothing(Ply_Objs(n)); })) continue;
        if (!replaceItem(n)) return false;
    }
    return true;
}

bool frmViewer::replaceItem(int n) {
    Snv1State& st = state();
    const int loading = st.Ply_Ld;
    if (st.Ld_Failed == n) st.Ld_Failed = 0;
    st.Ply_Ld = n;
    Skip("Load_It: replacement", [] { FillSlot(); });
    bool opened = false;
    Skip("Load_It: open replacement", [&] { opened = Load_Wavs(); });
    if (!opened) return false;
    st.Ply_Ld = loading;
    st.Sl_Table.Sl_State[n] = kSlCued;
    return true;
}

bool frmViewer::setReady() {
    Snv1State& st = state();
    for (int n = 1; n <= 6; ++n)
        if (Met("Load_It: set ready", [n] { return Ply_Objs(n).ReadyState() == media::kReadyComplete; })) {
            st.Open_Wait = 0;
            return true;
        }
    // Items that never open would hold the cycle for good: after a while
    // each slot whose item is still opening gets another.
    if (++st.Open_Wait < kOpenTicks) return false;
    st.Open_Wait = 0;
    for (int n = 1; n <= 6; ++n) {
        if (Met("Load_It: failed", [n] { return holdsNothing(Ply_Objs(n)); })) continue;
        passOverSlowItem(n);
        if (!replaceItem(n)) return false;
    }
    return false;
}

bool frmViewer::cueLate(int n) {
    Snv1State& st = state();
    if (n < 1 || n > 6 || !st.Cue_Late[n]) return true;
    if (!Met("Late cue: ready", [n] { return Ply_Objs(n).ReadyState() == media::kReadyComplete; })) return false;
    st.Cue_Late[n] = false;
    Notice("Late cue", QStringLiteral("player %1 opened %2 after its set started; it plays in its turn")
                           .arg(QString::number(n), st.Sl_Table.Sl_File[n]));
    // Another player may be on air: no silent start, which would be heard.
    cueItem(n, false);
    return true;
}

void frmViewer::stopCycle() {
    // The start was given up (too many missing files): the loader has stopped
    // everything, and this window goes once this tick is over.
    state().Ld_Busy = 0;
    TimerViewer.setEnabled(false);
    Screen::SetBusy(false);
}

void frmViewer::Cue_Set() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const auto panel3 = [](const QString& text) { SetStatusPanelText(3, text); };
    // Each player steps back to the one before it at most once, so a player
    // that never becomes ready cannot hold the pass in a loop.
    bool steppedBack[7] = {};
    for (int k = 1; k <= 6; ++k) {
        if (k > 1 && !steppedBack[k] && st.Ply_Now >= 1 && st.Ply_Now <= 6 && t.Sl_State[st.Ply_Now] != kSlCued) {
            Label1(statusLabel(st.Ply_Now)).setCaption(QStringLiteral("Loding"));
            steppedBack[k] = true;
            --k;
        }
        st.Ply_Ld = k;
        panel3(QStringLiteral("Loading P") + Str(k));
        MediaPlayer& p = Ply_Objs(k);
        // One that is not ready is cued when it comes (cueLate).
        st.Cue_Late[k] = !Met("Cue_Set: ready", [&] { return p.ReadyState() == media::kReadyComplete; });
        if (!st.Cue_Late[k]) {
            cueItem(k, true);
            st.Ply_Now = k;
        }
        const int wait = cue::antiSkipWaitSeconds(st.Anti_Skip);
        if (wait > 0) BKWait(wait);
    }
    panel3(CDateText(st.Q_End));
}

void frmViewer::cueItem(int k, bool preRoll) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const auto panel3 = [](const QString& text) { SetStatusPanelText(3, text); };
    MediaPlayer& p = Ply_Objs(k);
    Skip("Cue_Set: end", [&] {
        if (t.Sl_End[k] <= 0) t.Sl_End[k] = p.Duration();
    });
    Skip("Cue_Set: start", [&] {
        if (p.SelectionStart() != t.Sl_Start[k]) p.setSelectionStart(t.Sl_Start[k]);
    });
    Skip("Cue_Set: position", [&] {
        if (p.CurrentPosition() < t.Sl_Start[k]) {
            panel3(QStringLiteral("LgFile"));
            p.setCurrentPosition(t.Sl_Start[k]);
            panel3(CDateText(st.Q_End));
        }
    });
    Skip("Cue_Set: range end", [&] {
        const cue::EndCue end = cue::endCue(t.Sl_End[k], p.Duration(), p.SelectionEnd());
        if (end.selectionEnd) p.setSelectionEnd(*end.selectionEnd);
        t.Sl_End[k] = end.slotEnd;
    });
    // Its range is empty: the player stops as soon as it starts, and the next item follows.
    if (t.Sl_End[k] > 0 && t.Sl_Start[k] >= t.Sl_End[k])
        Skip("Cue_Set: start past end", [&] { Log_Now(StartPastEndLine(Now(), t.Sl_File[k], t.Sl_Title[k])); });
    if (preRoll && Met("Cue_Set: playing", [&] { return p.PlayState() != media::kPlaying; }) &&
        cue::preRolls(st.Anti_Skip)) {
        Skip("Cue_Set: pre-roll volume", [&] { p.setVolume(cue::kPreRollVolume); });
        Skip("Cue_Set: pre-roll play", [&] { p.play(); });
        Skip("Cue_Set: pre-roll pause", [&] { p.pause(); });
    }
    Skip("Cue_Set: start volume", [&] { p.setVolume(cue::startVolume(t.Sl_FadeIn[k], t.Sl_Vol[k])); });
    t.Sl_State[k] = kSlCued;
    t.Sl_Done[k] = 0;
    showCued(k);
}

void frmViewer::showCued(int n) {
    Label1(n).setCaption(titleLine(n, state().Sl_Table.Sl_Title[n]));
    Label1(statusLabel(n)).setCaption(QStringLiteral("Cue Ready"));
    // The bar shows the item just cued, at its start, not the end of the one
    // the player played before (the fader moves only a playing player's bar).
    ProgressBar& bar = ProgressBar1(n);
    Skip("showCued: progress", [&] {
        MediaPlayer& p = Ply_Objs(n);
        double end = p.SelectionEnd();
        if (end < 0) end = p.Duration();
        int value = 0;
        bar.setValue(bar.Min());
        if (ProgressValue(end, &value) && value >= bar.Min()) bar.setMax(value);
        if (ProgressValue(std::floor(p.CurrentPosition()), &value)) bar.setValue(value);
    });
}

void frmViewer::BKWait(double seconds) { busyWait(seconds); }

// ---- Captions, measured length, skip

void frmViewer::P_view() { snv::P_view(*this); }

void frmViewer::Duration_Fix(int player) {
    Snv1State& st = state();
    const int slot = PlayerSlot(player);
    MediaPlayer& p = Ply_Objs(player);
    const long long recId = st.Sl_Table.Sl_RecId[slot];
    const auto seconds = MeasuredLengthSeconds(p.Duration(), p.SelectionStart(), p.SelectionEnd());
    if (seconds && recId != 0) {
        Skip("Duration_Fix: length", [&] {
            if (!Data1.Refresh()) Fail(Data1.lastError());
            Recordset rs;
            if (!rs.open(Data1.database(),
                         QStringLiteral("SELECT * FROM [Recordings1] WHERE %1 = ?").arg(songColumnJet(song::RecID)),
                         {Value(recId)}))
                Fail(rs.lastError());
            if (!rs.hasCurrentRow()) return;
            if (!rs.Edit() || !rs.setValue(song::Length, Value::date(static_cast<double>(*seconds) / 86400.0)) ||
                !rs.Update())
                Fail(rs.lastError());
        });
    }
    Skip("Duration_Fix: end point", [&] {
        if (p.Duration() - p.SelectionEnd() < 1 && p.Duration() > 0) p.setSelectionEnd(p.Duration());
    });
}

void frmViewer::Skip_One() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    if (st.Brk_Pressed != kBreakOff && st.Brk_Phase < kBrkOn) {
        MsgBox(QStringLiteral("You Can't Skip During An Active (Break) Routine"));
        return;
    }
    if (!Visible()) return;
    const auto onAir = [&st] {
        const bool seventh = Met("Skip_One: seventh", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
        return seventh ? 7 : st.Ply_Now;
    };
    bool skip = st.Skip_Quiet == 1 || st.Brk_Phase == kBrkOn;
    if (!skip && st.Skip_Quiet == 0) {
        const int asked = onAir();
        const QString askedTitle = asked >= 1 && asked <= 7 ? t.Sl_Title[PlayerSlot(asked)] : QString();
        skip = MsgBox(QStringLiteral("Are You Sure you want to SKIP this song?"), vbYesNo + vbQuestion,
                      QStringLiteral("Skipping Another Song Huh?")) == vbYes;
        // The question may stand while its song ends: another song on the
        // air now is not the one the operator said yes to.
        const bool known = asked >= 1 && asked <= 7;
        if (skip && known &&
            (onAir() != asked || t.Sl_Title[PlayerSlot(asked)] != askedTitle ||
             Ply_Objs(asked).PlayState() != media::kPlaying)) {
            Notice("Skip_One", QStringLiteral("the song the operator was asked about has ended; nothing is skipped"));
            return;
        }
    }
    if (!skip) return;
    const int savedNow = st.Ply_Now;
    const int player = onAir();
    if (player < 1 || player > 7) return;
    const int slot = PlayerSlot(player);
    MediaPlayer& p = Ply_Objs(player);
    Skip("Skip_One: shorten", [&] {
        if (p.PlayState() != media::kPlaying) return;
        if (p.SelectionEnd() < 1 && p.Duration() > 0) p.setSelectionEnd(p.Duration());
        const double position = p.CurrentPosition();
        // An item whose end is not known (a stream) has more than ten seconds left.
        const double end = p.SelectionEnd();
        const double left = end > 0 ? end - position : std::numeric_limits<double>::infinity();
        if (left <= 0) return;
        if (left > 10) {
            p.setSelectionEnd(position + 10);
            // The mix-out scan starts the next player from the lead.
            t.Sl_MixOut[slot] = position;
        }
        // The fader lowers the item from the skip to its end: ten seconds
        // on, or what is left of an item already in its last ten seconds
        // (whose mix point stays).
        t.Sl_End[slot] = position + std::min(left, 10.0);
        t.Sl_FadeOut[slot] = true;
        t.Sl_Skipped[slot] = true;
        Label& status = Label1(statusLabel(player));
        status.setCaption(QStringLiteral("Skipped") + Mid(status.Caption(), 8, 70));
    });
    if (player == 7) {
        Skip("Skip_One: stop player 7", [&] { p.Stop(); });
        t.Sl_Done[14] = 1;
        t.Sl_State[14] = kSlEmpty;
        st.Ply_Now = savedNow;
    }
}

// ---- Buttons

void frmViewer::CDButt_Click() {
    Snv1State& st = state();
    if (CDButt.BackColor() == kLightBlue) {
        CDButt.setBackColor(kLightGreen);
        CDButt.setCaption(QStringLiteral("Hide CD"));
        bool shown = false;
        Skip("CD panel: show", [&shown] { shown = Form1::LoadAndShow(); });
        if (!shown) {
            // The drive could not be had (the panel has said why): the panel
            // stays closed, recorded so, and the seventh player as it was.
            CDButt.setBackColor(kLightBlue);
            CDButt.setCaption(QStringLiteral("View CD"));
            st.CD_Shown = false;
            return;
        }
        Skip("CD panel: place", [] {
            const Form* page = playoutLinkHooks().requestPage();
            if (!page) return;
            if (page->WindowState() == vbNormal && page->Visible()) Form1::instance().Move(page->Left() + 15, 1400);
        });
        if (st.CD_Mix == kCdMixOff) st.Ply7_Was = st.Ply7_On;
        st.Ply7_On = 0;
        Cmd7th.setBackColor(kLightBlue);
        Cmd7th.setCaption(QStringLiteral("Ply7 Off"));
        setSeventhPlayerBox(false);
        CmdSc.setVisible(false);
        st.CD_Shown = true;
        return;
    }
    if (CDButt.BackColor() == kLightGreen) {
        CDButt.setBackColor(kLightBlue);
        CDButt.setCaption(QStringLiteral("View CD"));
        Skip("CD panel: hide", [] {
            if (Form1::isLoaded() && Form1::instance().Visible()) Form1::instance().Hide();
        });
        if (st.Ply7_Was == 1 && st.CD_Mix == kCdMixOff) Cmd7th_Click();
    }
}

void frmViewer::Cmd7th_Click() {
    Snv1State& st = state();
    if (Cmd7th.Caption() == QLatin1String("Ply7 Off")) {
        Cmd7th.setCaption(QStringLiteral("Ply7 On"));
        Cmd7th.setBackColor(kLightGreen);
        st.Ply7_On = 1;
        setSeventhPlayerBox(true);
        return;
    }
    if (Cmd7th.Caption() == QLatin1String("Ply7 On")) {
        Cmd7th.setCaption(QStringLiteral("Ply7 Off"));
        Cmd7th.setBackColor(kLightBlue);
        st.Ply7_On = 0;
        setSeventhPlayerBox(false);
    }
}

void frmViewer::CmdSc_Click() {
    Snv1State& st = state();
    if (CmdSc.BackColor() == kGrey) {
        CmdSc.setBackColor(kLightGreen);
        CmdSc.setCaption(QStringLiteral("M7"));
        st.Ply7_Mode = false;
        return;
    }
    if (CmdSc.BackColor() == kLightGreen) {
        CmdSc.setBackColor(kGrey);
        CmdSc.setCaption(QStringLiteral("S7"));
        st.Ply7_Mode = true;
    }
    BP_Ini();
}

void frmViewer::VidButt_Click() {
    Snv1State& st = state();
    const auto seventhPlaying = [&] {
        return st.Ply7_On == 1 && Met("Video: seventh", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
    };
    if (VidButt.BackColor() == kLightBlue) {
        VidButt.setBackColor(kLightGreen);
        VidButt.setCaption(QStringLiteral("Video On"));
        st.Video_On = true;
        P_view();
        Ply_Forms(st.Ply_Now).Show();
        if (seventhPlaying()) {
            Ply_Forms(7).Show();
            for (int n = 1; n <= 6; ++n) Ply_Forms(n).Hide();
        }
        BP_Ini();
    } else if (VidButt.BackColor() == kLightGreen) {
        st.Video_On = false;
        VidButt.setBackColor(kLightBlue);
        VidButt.setCaption(QStringLiteral("Video Off"));
        Ply_Forms(st.Ply_Now).Hide();
        if (seventhPlaying()) Ply_Forms(7).Hide();
        playoutLinkHooks().hideNotice();
        BP_Ini();
    }
}

void frmViewer::Command7_Click() { Skip_One(); }

void frmViewer::ClrCue_Click(int Index) {
    const int slot = Index + 6;
    if (slot < 7 || slot > 12) return;
    SlotTable& t = state().Sl_Table;
    // No tick runs while the question is open. Afterwards the tick runs again
    // only if it ran before: while it is off (the seventh item holds it, the
    // CD title prompts are open) switching it on would start the next set early.
    const bool ticking = TimerViewer.Enabled();
    TimerViewer.setEnabled(false);
    const MsgBoxResult answer = MsgBox(
        QStringLiteral("Are you sure you want to remove ") + t.Sl_Title[slot] + QStringLiteral("?"),
        vbYesNo + vbCritical, QStringLiteral("Remove Cued Selection"));
    if (answer == vbYes) {
        t.clear(slot);
        Label1(slot).setCaption(QString());
        ClrCue(Index).setVisible(false);
    }
    if (ticking) TimerViewer.setEnabled(true);
}

}  // namespace snv
