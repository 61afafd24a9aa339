// The request page's tick: the Block Party button, the nightly window and
// the nightly job (the web list and the four automatic chart playlists).
#include "player/requests/page_tick.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/chart_playlists.h"
#include "player/requests/request.h"
#include "player/state.h"

namespace snv {

namespace requests {

bool nightlyDue(Snv1State& st, double timeOfDay, const std::function<bool()>& openRequests) {
    const double windowOpens = TimeSerial(0, 1, 0);
    const double windowCloses = TimeSerial(0, 30, 0);
    if (timeOfDay > windowOpens && timeOfDay < windowCloses) {
        if (st.Daily_Job == charts::kDailyDone) st.Daily_Job = charts::kDailyDue;
    } else if (st.First_Run == 1) {
        st.Daily_Job = charts::kDailyDue;
        st.First_Run = 0;
    }
    if (st.Run_Mode > 0) st.Daily_Job = charts::kDailyDone;
    return st.Daily_Job == charts::kDailyDue && timeOfDay > windowCloses && !openRequests();
}

}  // namespace requests

namespace {
constexpr const char* kVideoOn = "Video On";
}

void Request::blockPartyButton() {
    const Snv1State& st = state();
    if (st.TwoFor_On) {
        CmdBP.setCaption(QStringLiteral("BP") + Str(st.Blk_Songs));
        CmdBP.setBackColor(kGreen);
    } else {
        CmdBP.setCaption(QStringLiteral("BP"));
        CmdBP.setBackColor(vbButtonFace);
    }
}

void Request::nightlyWindow() {
    Snv1State& st = state();
    const bool due = requests::nightlyDue(st, TimePart(Now()), [this] {
        // The open requests as the database holds them: a count the
        // selection engine saw earlier may be stale.
        if (!DataTcheck.Refresh()) {
            const QString why = QStringLiteral("the open requests cannot be read: ") + DataTcheck.lastError();
            if (why != nightlyHeldBy_) Notice("Request: nightly job", why + QStringLiteral("; the job waits"));
            nightlyHeldBy_ = why;
            return true;
        }
        if (!nightlyHeldBy_.isEmpty())
            Notice("Request: nightly job", QStringLiteral("the open requests can be read again"));
        nightlyHeldBy_.clear();
        return DataTcheck.Recordset().RecordCount() > 0;
    });
    if (due) nightlyJob();
}

void Request::nightlyPress() {
    Skip("Request: nightly job", [this] { BtnSrt_Click(11); });
}

void Request::nightlyJob() {
    Snv1State& st = state();
    Skip("Request: nightly web list", [this] { wiz_it(); });
    Frame4.setVisible(true);
    Label2.setVisible(true);
    Refresh();

    for (int phase = charts::kDailyFirstPhase; phase <= charts::kDailyLastPhase; ++phase) {
        st.Daily_Job = phase;
        st.Pl_Found = 0;
        nightlyPress();
        if (st.Pl_Mode == kPlChoosing) nightlyPress();
        nightlyPress();
    }
    st.Daily_Job = charts::kDailyClosing;
    if (st.Pl_Mode > kPlOff) nightlyPress();
    if (st.Pl_Mode > kPlOff) {
        // Playlist mode holds the requests and stops the players: it never
        // outlasts the nightly job.
        Notice("Request: nightly job",
               QStringLiteral("the automatic playlist ") + st.Pl_AutoName + QStringLiteral(" could not be finished"));
        Skip("Request: nightly job", [this] { End_PlyLst(); });
    }
    st.Daily_Job = charts::kDailyDone;

    // Back to the title list.
    Skip("Request: nightly job", [&] {
        setList(QStringLiteral("Title Sort"));
        st.Pg_Total = datPrimaryRS.Recordset().RecordCount() - 1;
        st.Pg_Start = 0;
        Label16.setCaption(QStringLiteral("Sorted By TITLE Only"));
        Show_Page();
    });
    Refresh();

    // The notice stays as the video window's frame while video plays.
    const bool video = frmViewer::isLoaded() && frmViewer::instance().Visible() &&
                       frmViewer::instance().VidButt.Caption() == QLatin1String(kVideoOn);
    Frame4.setVisible(video);
    Label2.setVisible(false);
}

}  // namespace snv
