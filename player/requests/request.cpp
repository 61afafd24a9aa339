#include "player/requests/request.h"

#include <algorithm>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/media.h"
#include "platform/prev_instance.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/requests/queue_times.h"
#include "player/version.h"
#include "player/playout/player_set.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_viewer.h"
#include "player/state.h"

namespace snv {

Request::Request() {
    setCaption(QStringLiteral("Sonvare Music System Request List (Click Here To View Jukebox)"));
    Move(0, 0, 9600, 6600);

    Place(Label17, {2760, 120, 4080, 375}, QString::fromLatin1(kTitle));
    ReqBrowser1.Move(240, 600, 9000, 1080);
    datPrimaryRS.setRecordSource(QStringLiteral("Title Sort"));
    datPrimaryRS.setVisible(false);

    Command7.setBackColor(kBreakReady);
    Place(Command7, {240, 5400, 1095, 375}, QStringLiteral("Break"),
          QStringLiteral("Pause At End Of Current Selection"));
    Command7.Click = [this] { Command7_Click(); };
    Place(Command8, {1440, 5400, 1095, 375}, QStringLiteral("Hold Request"),
          QStringLiteral("Puts All Requested Songs On Hold"));
    Command8.Click = [this] { Command8_Click(); };

    Frame4.Move(2760, 1800, 4080, 1200);
    Place(Label2, {120, 360, 3840, 600}, QStringLiteral("Please Wait... Automatic Loading In Process."));
    Image1.Move(3480, 120, 480, 480);
    Image1.setVisible(false);

    DataPL.setRecordSource(QStringLiteral("Playlist"));
    DataTcheck.setRecordSource(QStringLiteral("SRequest"));
    DataTcheck.setVisible(false);

    TimerMar.setHandler([this] { TimerMar_Timer(); });
    TimerMar.setInterval(10000);
    TimerMar.setEnabled(true);
}

void Request::Form_Load() {
    Frame4.setVisible(false);
    DataPL.setDatabaseName(state().DB_Path);
    DataPL.Refresh();
    DataTcheck.setDatabaseName(state().DB_Path);
    datPrimaryRS.setDatabaseName(state().DB_Path);
    datPrimaryRS.Refresh();
}

void Request::CheckTime() {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const QString version = QStringLiteral("   Sonvare Music System Ver. ") + NumText(kVersionMajor) +
                            QLatin1Char('.') + NumText(kVersionMinor);
    if (Ply_Objs(7).PlayState() == media::kPlaying) {
        DJMain::instance().setCaption(t.Sl_Title[14] + version);
        Ply_Forms(7).setCaption(t.Sl_Title[14]);
    } else {
        const int onAir = std::clamp(st.Ply_Now, 1, SlotTable::kSlots);
        DJMain::instance().setCaption(t.Sl_Title[onAir] + version);
    }

    // The slots' play time first, so that the queue times never keep an
    // old value when the open requests cannot be read.
    st.Q_Len = QueuedLength(t, st.Ply_Now);
    st.Q_Ahead = st.Q_Len;
    if (!DataTcheck.Refresh()) Fail(QStringLiteral("the open requests cannot be read: ") + DataTcheck.lastError());
    std::vector<OpenRequest> requests;
    Recordset& rs = DataTcheck.Recordset();
    if (rs.RecordCount() > 0) {
        rs.MoveLast();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            requests.push_back({rs.value(song::Sel), rs.value(song::Length)});
    }
    AddRequestedLength(requests, &st.Q_Ahead);
}

// The web list comes with the request list; until then nothing is built.
void Request::wiz_it() {}

void Request::TimerMar_Timer() {
    Snv1State& st = state();
    // Automatic start, once: Run_Mode goes to 0 before the press, so "Run
    // Juke Box" does not take the program for remote use and no later tick
    // presses it again. A second copy never starts by itself: the first one
    // plays through the same sound output and writes the same daily log
    // (its operator can still press Run).
    if (st.Run_Mode == 2 && PrevInstance()) {
        st.Run_Mode = 0;
        Notice("Request: automatic start",
               QStringLiteral("another copy of the program runs on this machine; this copy does not start "
                              "the jukebox by itself"));
    }
    if (st.Run_Mode == 2) {
        Frame4.setVisible(true);
        Label2.setVisible(true);
        Refresh();
        st.Run_Mode = 0;
        DJMain::instance().mnu_File_Run_Click();
        Frame4.setVisible(false);
        Label2.setVisible(false);
        Refresh();
    }
}

void Request::Command7_Click() {
    Snv1State& st = state();
    // The jukebox has not run yet.
    if (!frmViewer::isLoaded() || !frmViewer::instance().Visible()) {
        MsgBox(QStringLiteral("Sorry, Not Yet"), vbOKOnly);
        return;
    }
    // Player 6, the seventh player or a CD track on air: the chain cannot
    // pause after it, unless a scheduled break has started.
    if (st.Brk_Phase < kBrkOn &&
        (st.Ply_Now > 5 || Ply_Objs(7).PlayState() == media::kPlaying || st.CD_Mix == kCdMixPlaying)) {
        MsgBox(QStringLiteral("Sorry, Not Yet"), vbOKOnly);
        return;
    }

    if (Command7.Caption() == QLatin1String("Break")) {
        Command7.setCaption(QStringLiteral("Resume"));
        st.Ply_Pause = st.Ply_Now + 1;
        // After player 6 the chain goes on with player 1 of the next set.
        if (st.Ply_Pause == 7) st.Ply_Pause = 1;
        Command7.setBackColor(kYellow);
        return;
    }

    Command7.setCaption(QStringLiteral("Break"));
    // The player on air resumes where it stands (a paused one plays on, a
    // playing one goes on playing); when it has finished, the next one starts.
    MediaPlayer& onAir = Ply_Objs(st.Ply_Now);
    if (onAir.PlayState() != media::kStopped) {
        onAir.play();
    } else if (st.Ply_Now < 6) {
        Ply_Objs(st.Ply_Now + 1).play();
    }
    st.Ply_Pause = 0;
    st.Sm_Loaded = 0;
    st.Brk_Phase = kBrkNone;
    // The break ends now, whatever the order said.
    const double now = Now();
    st.Sm_BrkDate = DatePart(now);
    st.Sm_BrkEnd = TimePart(now);
    st.Sm_BrkEndAt = now;
    Command7.setBackColor(kBreakReady);
    frmViewer::instance().TimerViewer.setEnabled(true);
}

void Request::Command8_Click() {
    Snv1State& st = state();
    if (st.Req_Hold == 0) {
        st.Req_Hold = 1;
        Command8.setBackColor(kYellow);
    } else if (st.Req_Hold == 1) {
        st.Req_Hold = 0;
        Command8.setBackColor(vbButtonFace);
    }
}

}  // namespace snv
