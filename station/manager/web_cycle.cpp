#include "station/manager/web_cycle.h"

#include <QFile>
#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/station_files.h"
#include "shared/status_files.h"
#include "station/manager/status_page.h"
#include "station/state.h"

namespace snv::station {

bool WebCycle::buildStatusPage() {
    const SnvstState& st = state();
    const QString header = MapPath(st.Host_Path + QStringLiteral("web\\snvshdr.htm"));
    const QString page = MapPath(st.Host_Path + QStringLiteral("web\\cstats.htm"));
    QString error;
    bool ok = copyReplacing(header, page, &error);
    if (ok) {
        const std::optional<QStringList> items = ReadStatusItems(st.Host_Path + QStringLiteral("snvstat.txt"));
        const std::optional<QStringList> lines = items ? StatusPageLines(view_.pageHeader(), *items, Date())
                                                       : std::optional<QStringList>();
        if (!lines) {
            ok = false;
            error = QStringLiteral("the status list is missing or short");
        } else {
            // The header and the lines replace the page whole.
            QFile h(header);
            QByteArray bytes = h.open(QIODevice::ReadOnly) ? h.readAll() : QByteArray();
            for (const QString& line : *lines) bytes += line.toUtf8() + "\r\n";
            const QString temp = tempBeside(page, "page");
            QFile t(temp);
            ok = t.open(QIODevice::WriteOnly) && t.write(bytes) == bytes.size() && t.flush();
            t.close();
            ok = ok && renameReplacing(temp, page, &error);
            if (!ok) QFile::remove(temp);
        }
    }
    if (!ok) {
        Notice("Web_Check", QStringLiteral("the status page cannot be built: ") + error);
        view_.statusLabel(QStringLiteral("Web Creation Error with ") + st.Host_Path +
                          QStringLiteral("web\\snvshdr.htm or cstats.htm"));
    }
    return ok;
}

void WebCycle::sendStatusPage() {
    SnvstState& st = state();
    // The status page always goes to account A.
    st.Ftp_Acct = 1;
    st.Snd_File = QStringLiteral("web\\cstats.htm");
    st.Rmt_Name = QStringLiteral("cstats.htm");
    // A page that finds the control busy (a player file, a request step)
    // goes right after it rather than a song later.
    transfer_.Snd_Stat(
        [this](const TransferOutcome& o) {
            if (!o.madeDir) statPending_ = !o.ok;
        },
        true);
}

void WebCycle::tick() {
    SnvstState& st = state();
    // Whatever the cycle does next, the window says while listeners cannot post.
    view_.listenersCannotPost(requests_.listenersCannotPost());
    // 2. A pass of the request exchange. A swap under way (one a stop cut
    // short) goes on first: the server may be without its request file; so
    // does the first take after a start without the exchange's state file,
    // which finds out whether a swap stands there. A pass never follows a
    // pass: whatever the exchange, the accounts or the web update are in, the
    // status part runs at least every second cycle (the pass stays due for
    // the next one).
    if (st.Req_Mode == 0 && (requests_.swapping() || requests_.unrecorded())) st.Req_Mode = 1;
    const bool passDue = st.Req_Mode == 1 || st.Req_Mode == 3;
    bool passTurn = passDue && !passLast_;
    // The pass goes before the player files (their send would hold the
    // transfer control it needs), and a transfer still running keeps its
    // turn for the next cycle rather than losing it until the next song: a
    // take is then at most one cycle late, and between the swap's renames the
    // server may be without its request file until the pass goes.
    const bool first = passTurn;
    if (passTurn && transfer_.busy()) passTurn = false;
    passLast_ = passTurn;
    // 1. The player files and the station record (after the request pass).
    const auto playerFiles = [&] {
        if (st.Pl_Step == 1) chain_.Make_Asx();
        if (st.Pl_Step == 2) chain_.Make_Station();
        if (st.Pl_Step == 3) chain_.Make_Mu();
        if (st.Pl_Step == 4) chain_.Make_Ra();
    };
    if (!first) playerFiles();
    if (passTurn) {
        requests_.req_line_cnt();
        requests_.Req_Clear();
        if (st.Req_Mode == 2) requests_.Get_Request();
        if (st.Req_Mode == 3) st.Req_Mode = 1;
        if (st.Req_Mode == 1) requests_.RUpdate_Hold();
        st.Req_Mode = st.Req_Mode == 2 ? 3 : 0;
        playerFiles();
        return;
    }
    if (first) playerFiles();
    // 3. The status cycle.
    requests_.Req_Clear();
    // 4. The first login. Whether the station may connect was asked when the
    // operator switched the web update on (or set in the wizard) and stored
    // in the settings row; Web_On holds that answer, so no start asks again.
    if (st.Web_On == 1) {
        if (st.Login_State == 0 && st.Mk_Dir > 0) {
            view_.sendLabel(QStringLiteral("Attempting Station login to Orbalink"));
            transfer_.Snd_Stat();
        }
        if (st.Login_State == 0) {
            st.Login_State = 1;
            view_.publishInfoPage();
            if (st.Auto_Bc == 0) {
                firstUpdateDue_ = !pathExists(st.Host_Path + QStringLiteral("station\\fload274.txt"));
            } else {
                view_.showFtpSetup();
                update_.Start_WebUpdate(29, false);
            }
        }
        // A new station's first complete update (its request page and request
        // file among them) starts once the login's sends have made the station
        // folders: a login whose folders are still to be made does not lose it.
        if (firstUpdateDue_ && st.Mk_Dir == 0 && !update_.running()) {
            firstUpdateDue_ = false;
            view_.startFullUpdate();
        }
    }
    // 5. Switched off, or the operator refused the connection: nothing is built or sent.
    if (!view_.webSwitchOn() || st.Web_On == 0) return;

    bool waiting = true;
    bool resendPage = false;
    try {
        // A run that failed is tried again after its pause; the rest of the
        // cycle goes on (the page's send and the run's steps take turns on
        // the transfer control).
        update_.retryIfDue();
        // 7. The partial update countdown (not while a run is under way).
        if (!update_.running() && pathExists(st.Host_Path + QStringLiteral("web\\djstat.txt"))) {
            const double countdown = Val(view_.countdown()) - 1;
            view_.setCountdown(Str(countdown));
            view_.countdownLabel(true, view_.countdown());
            if (countdown < 1) {
                view_.countdownLabel(false, view_.countdown());
                update_.Start_WebUpdate(31, false);
                throw Failure(QStringLiteral("partial web update started"));
            }
        }
        // 8. A new song.
        if (!pathExists(st.Host_Path + QStringLiteral("snvsrdy.txt"))) {
            // A page that was built but not sent goes again (after the station record).
            resendPage = statPending_ && !transfer_.busy();
            throw Failure(QStringLiteral("no new song"));
        }
        waiting = false;
        if (!QFile::remove(MapPath(st.Host_Path + QStringLiteral("snvsrdy.txt"))))
            Fail(QStringLiteral("snvsrdy.txt cannot be deleted"));
        st.Songs_Left = st.Songs_Left - 1;
        // The station record follows the song (it names the song now
        // playing): it goes at each new song, queued behind whatever this
        // cycle has sent before it.
        st.Stn_Upd = 1;
        if (st.Songs_Left > 0) {
            view_.statusLabel(Str(st.Songs_Left) + QStringLiteral(" Songs left until next update"));
            chain_.Make_Station(false, true);
            return;
        }
        view_.statusLabel(QStringLiteral("Active"));
        Skip("Web_Check: songs between updates", [&] { st.Songs_Left = view_.songsBetweenUpdates(); });
        if (buildStatusPage()) {
            statPending_ = true;
            sendStatusPage();
            if (st.Req_Mode != 3) st.Req_Mode = 1;
        }
        chain_.Make_Station(false, true);
        return;
    } catch (const std::exception& e) {
        if (!waiting) {
            Notice("Web_Check", QString::fromUtf8(e.what()));
            view_.statusLabel(QStringLiteral("Web Creation Error with ") + st.Host_Path +
                              QStringLiteral("web\\snvshdr.htm or cstats.htm"));
            return;
        }
    }
    // 9. Waiting. The station record goes first: a page that keeps failing
    // (its account down) never holds it back, and follows it.
    if (st.Stn_Upd == 1) chain_.Make_Station();
    if (resendPage) sendStatusPage();
    view_.statusLabel(QStringLiteral("Waiting for the SNV to load another song - ") + Str(st.Songs_Left) +
                      QStringLiteral(" Songs left"));
    if (st.Auto_Bc == 1) {
        view_.autoStartLabel(QStringLiteral("AutoStart running... Please Stand By"));
        view_.holdTick(true);
        view_.refresh();
        const QString choice = view_.autoBroadcast();
        // Nobody pressed for this start: a failure shows in the broadcaster's
        // report and the log, never in a box that would hold the tick. The
        // start goes on with the tick; the label tells its outcome when it
        // comes. The window stays as it is: minimised, it would leave nothing
        // of the station manager on a screen whose window manager has no panel.
        const std::function<void(const QString&)> label = view_.autoStartLabel;
        view_.startBroadcast(choice, [label, choice](bool onAir) {
            if (onAir) {
                label(QStringLiteral("AutoStart Completed: ") + CDateText(Now()));
            } else if (choice >= QLatin1String("1") && choice <= QLatin1String("3")) {
                label(QStringLiteral("AutoStart failed: the encoder was not started - ") + CDateText(Now()));
            }
        });
        st.Auto_Bc = 0;
        if (!update_.running()) view_.holdTick(false);
    }
    view_.showOnAir(st.Enc_On == 1);
}

}  // namespace snv::station
