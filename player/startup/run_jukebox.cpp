// "Run Juke Box", its retry after a given-up start, and the operator's pause,
// members of the main window.
#include <algorithm>
#include <optional>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/recordset.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/form1.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/item_loader.h"
#include "player/playout/operator_pause.h"
#include "player/playout/player_set.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_loding.h"
#include "player/settings/log_lines.h"
#include "player/schedule/frm_schedule1.h"
#include "player/library/frm_sonvare_db.h"
#include "player/requests/request.h"
#include "player/selection/selection_call.h"
#include "player/state.h"

namespace snv {

namespace {

// Moves the song waiting behind its chart intro (slot 13) into slot `to`;
// it keeps its own mix-out lead.
void takeWaitingSong(SlotTable& t, int to) {
    t.copyItem(13, to);
    t.Sl_Done[to] = 0;
    t.Sl_State[to] = kSlChosen;
    t.Sl_State[13] = kSlEmpty;
}

}  // namespace

void DJMain::mnu_File_Run_Click() {
    // The operator's own start replaces a retry still waiting.
    RunRetry.setEnabled(false);
    runJukebox(false);
}

void DJMain::RunRetry_Timer() {
    RunRetry.setEnabled(false);
    // The operator has started the players meanwhile.
    if (frmViewer::isLoaded() && frmViewer::instance().Visible()) return;
    Notice(QStringLiteral("Run Juke Box: the start given up is tried again"));
    Skip("Run: retry log", [] { Log_Now(StartRetryLine(Now(), kMaxMisses)); });
    runJukebox(true);
}

void DJMain::runJukebox(bool unattended) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;

    // Too few songs in the library editor's current view (fewer than 50, or
    // a view that cannot be read): the operator is sent to add more.
    // Counted without moving the editor: a row the operator is editing there
    // is neither written nor left by a start.
    frmSonvareDb& editor = frmSonvareDb::instance();
    const long long songs = editor.Data1.Recordset().RecordCount();
    if (songs < 50 && unattended) {
        // Nobody to answer: the view may be readable again in a minute.
        RunRetry.setEnabled(true);
        return;
    }
    if (songs < 50) {
        MsgBox(QStringLiteral(
                   "The Players will not run until you have at least 50 selections in the database.  Press OK to "
                   "AutoAdd more records"),
               vbOKOnly, QStringLiteral("NOT ENOUGH RECORDS!"));
        Mnu_Aut_Add_Click();
        return;
    }
    // Remote use: the jukebox plays on the master computer only.
    if (st.Run_Mode == 1) return;

    // A running jukebox is stopped first; the operator may keep it playing.
    Forms::unload<frmViewer>();
    if (frmViewer::isLoaded() && frmViewer::instance().Visible() && st.Viewer_On == 1) return;

    frmViewer& viewer = frmViewer::instance();
    const bool besidePage = Request::isLoaded() && Request::instance().Visible();
    if (besidePage) {
        // Beside the page, frame to frame (the window takes the page's
        // borders once shown). Where the screen's right edge cuts the window,
        // the page makes room first, as far as the screen's left edge lets
        // it: side by side, neither covers the other.
        Request& page = Request::instance();
        const double frame = page.FrameWidthExtra();
        // A pixel to spare: places are kept in twips and come back rounded.
        viewer.setLeft(page.Left() + page.Width() + frame + Screen::TwipsPerPixelX());
        const double over = viewer.OverhangRight() + (viewer.Visible() ? 0 : frame / 2);
        if (const double shift = std::min(over, page.RoomLeft()); shift > 0) {
            page.setLeft(page.Left() - shift);
            viewer.setLeft(viewer.Left() - shift);
        }
    } else {
        viewer.setLeft(0);
    }
    // On a screen too narrow for both side by side it moves left until it fits.
    if (const double over = viewer.OverhangRight(); over > 0) viewer.setLeft(std::max(0.0, viewer.Left() - over));
    viewer.setTop(0);
    viewer.TimerViewer.setEnabled(false);
    Screen::SetBusy(true);

    Skip("Run: schedules", [] { frmSchedule1::instance().Check_Sched(); });

    // The first set: slots 7 to 12 and the CD slot emptied, slots 1 to 6 chosen.
    st.Ld_End = 1;
    for (int slot = 7; slot <= 15; ++slot) {
        if (slot != 13 && slot != 14) t.clear(slot);
    }
    frmLoding& loading = frmLoding::instance();
    // An automatic start leaves the keys with the window the operator types in.
    if (unattended) loading.showWithoutFocus();
    else loading.Show();
    for (int i = 1; i <= 5; ++i) loading.Label(i).setCaption(QString());
    loading.Refresh();
    for (st.Ply_Ld = 1; st.Ply_Ld <= 6; ++st.Ply_Ld) {
        Screen::SetBusy(true);
        const int slot = st.Ply_Ld;
        if (t.Sl_State[13] == kSlEmpty) {
            Skip("Run: selection", [] { FillSlot(); });
            // Every song the engine chose for the first set mixes 1 s before its end.
            t.Sl_MixOut[slot] = 1;
        } else {
            viewer.Label1(21).setVisible(false);
            st.Sel_File = t.Sl_File[13];
            takeWaitingSong(t, slot);
        }
        if (slot < 6) {
            loading.Label(slot).setCaption(QStringLiteral("DJ") + Str(slot) + QStringLiteral(" - ") + t.Sl_Title[slot]);
            loading.Refresh();
        }
    }
    st.Ld_End = 0;
    Screen::SetBusy(false);

    // Player 1 opens now; the playout tick's load cycle opens the others.
    st.Ply_Now = 1;
    st.Ply_Ld = 1;
    Screen::SetBusy(true);
    st.Ld_Busy = 1;
    st.Open_Wait = 0;
    if (!Load_Wavs()) {
        // Given up (the loader has reported it): nothing was opened, so the tick stays off.
        loading.Hide();
        Screen::SetBusy(false);
        return;
    }
    viewer.Refresh();
    viewer.TimerViewer.setEnabled(true);
    loading.Hide();
    // A break order written before the start is taken now, not at the first poll.
    Skip("Run: break order", [this] { SM_Check(); });

    // The playout window's toggle buttons follow the stored settings.
    Skip("Run: video button", [&] {
        if (viewer.VidButt.Caption() == QLatin1String("Video Off") && st.Video_On) viewer.VidButt_Click();
    });
    Skip("Run: video button", [&] {
        if (viewer.VidButt.Caption() == QLatin1String("Video On") && !st.Video_On) viewer.VidButt_Click();
    });
    Skip("Run: change-over button", [&] {
        if (viewer.CmdSc.Caption() == QLatin1String("M7") && st.Ply7_Mode) viewer.CmdSc_Click();
    });
    Skip("Run: change-over button", [&] {
        if (viewer.CmdSc.Caption() == QLatin1String("S7") && !st.Ply7_Mode) viewer.CmdSc_Click();
    });
    {
        // The start retry has nobody at the program: a CD drive that cannot be had is logged.
        std::optional<CdPanelUnattended> quiet;
        if (unattended) quiet.emplace();
        Skip("Run: CD button", [&] {
            if (viewer.CDButt.Caption() == QLatin1String("Hide CD") && !st.CD_Shown) viewer.CDButt_Click();
        });
        Skip("Run: CD button", [&] {
            if (viewer.CDButt.Caption() == QLatin1String("View CD") && st.CD_Shown) viewer.CDButt_Click();
        });
    }
    if (Request::isLoaded()) Request::instance().Refresh();
}

void DJMain::Ply_Pse() {
    if (!frmViewer::isLoaded() || !frmViewer::instance().Visible()) return;
    // A pause of its own stands: the press plays on what it paused (or,
    // while a break or hold stands, keeps it paused) without a question.
    if (!PauseHolds() && AnyPlayerPlays()) {
        const MsgBoxResult answer = MsgBox(
            QStringLiteral("This Will PAUSE the Wave Players! Are You Sure you want to do this?"),
            vbOKCancel + vbExclamation + vbDefaultButton2, QStringLiteral("I Hate It When The Music Stops WARNING"));
        if (answer != vbOK) return;
    }
    const PauseDone done = PressPause();
    StatusBar1.Panels(3).setText(PauseDoneText(done));
}

}  // namespace snv
