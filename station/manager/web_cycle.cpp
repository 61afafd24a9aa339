// The web cycle of the station manager's window (Web_Check): the pending
// player-file step, then a pass of the listener request exchange or the
// status cycle: the first login, the partial web update countdown, the song
// count, the status page web\cstats.htm and its upload to account A, the
// automatic broadcast start and the on-air display.

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shared/station_files.h"
#include "shared/status_files.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/status_page.h"
#include "station/state.h"

namespace snv::station {

bool frmStationMgr::buildStatusPage() {
    const SnvstState& st = state();
    const QString header = MapPath(st.Host_Path + QStringLiteral("web\\snvshdr.htm"));
    const QString page = MapPath(st.Host_Path + QStringLiteral("web\\cstats.htm"));
    QString error;
    bool ok = copyReplacing(header, page, &error);
    if (ok) {
        const std::optional<QStringList> items = ReadStatusItems(st.Host_Path + QStringLiteral("snvstat.txt"));
        const std::optional<QStringList> lines = items ? StatusPageLines(Text5.Text(), *items, Date())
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
        Label12.setCaption(QStringLiteral("Web Creation Error with ") + st.Host_Path +
                           QStringLiteral("web\\snvshdr.htm or cstats.htm"));
    }
    return ok;
}

void frmStationMgr::Web_Check() {
    SnvstState& st = state();
    // 1. The player files and the station record.
    if (st.Pl_Step == 1) Make_Asx();
    if (st.Pl_Step == 2) Make_Station();
    if (st.Pl_Step == 3) Make_Mu();
    if (st.Pl_Step == 4) Make_Ra();
    // 2. A pass of the request exchange.
    if (st.Req_Mode == 1 || st.Req_Mode == 3) {
        req_line_cnt();
        Req_Clear();
        if (st.Req_Mode == 2) Get_Request();
        if (st.Req_Mode == 3) st.Req_Mode = 1;
        if (st.Req_Mode == 1) RUpdate_Hold();
        st.Req_Mode = st.Req_Mode == 2 ? 3 : 0;
        return;
    }
    // 3. The status cycle.
    Req_Clear();
    // 4. The first login.
    if (st.Web_On == 1) {
        if (st.Login_State == 0 && st.Mk_Dir > 0) {
            if (st.Auto_Bc == 0) {
                const QString crlf = QStringLiteral("\r\n");
                const MsgBoxResult connect = MsgBox(
                    QStringLiteral("Internet Connection NOTICE.") + crlf +
                        QStringLiteral("WARNING: Some PC's will require you to have the Sonvare Music system unloaded "
                                       "until you start the broadcaster when running on the same machine. ") +
                        crlf +
                        QStringLiteral("Also, an error may appear if you have not yet run the web request wizard on "
                                       "the Sonvare (Press the (H) button on the Sonvare REQUEST LIST screen.)") +
                        crlf +
                        QStringLiteral("Do you want to allow the station manager to communicate with Orbalink to "
                                       "send station info?"),
                    vbYesNo, QStringLiteral("Station Manager NOTICE. Connect to the Internet?"));
                if (connect != vbYes) {
                    st.Web_On = 0;
                    MsgBox(QStringLiteral("INFO -- You will have to close and restart this program before you can "
                                          "transmit to the web."),
                           vbOKOnly);
                    return;
                }
                if (MsgBox(QStringLiteral("Do you want help from the Orbalink BROADCAST WIZARD?"), vbYesNo,
                           QStringLiteral("Station Manager Question. Use The Wizard?")) == vbYes) {
                    st.Wiz_On = 1;
                    setWindowState(vbMinimized);
                    Command4.setVisible(false);
                    Show_STMHelp();
                    return;
                }
            }
            Label9.setCaption(QStringLiteral("Attempting Station login to Orbalink"));
            Snd_Stat();
        }
        if (st.Login_State == 0) {
            st.Login_State = 1;
            PubInfPage();
            if (st.Auto_Bc == 0) {
                if (!pathExists(st.Host_Path + QStringLiteral("station\\fload274.txt"))) Command6_Click();
            } else {
                SSTab1.setTab(kTabFtpSetup);
                Start_WebUpdate(29, false);
            }
        }
    }
    // 5. Switched off, or the operator refused the connection: nothing is built or sent.
    if (Check1.Value() == 0 || st.Web_On == 0) return;

    bool waiting = true;
    try {
        // A run that failed is started again a minute later.
        if (web_.retryDue && !Timer2.Enabled() && Now() >= web_.retryAt) {
            web_.retryDue = false;
            Start_WebUpdate(web_.retryStep, false);
            throw Failure(QStringLiteral("web update started again"));
        }
        // 7. The partial update countdown.
        if (pathExists(st.Host_Path + QStringLiteral("web\\djstat.txt"))) {
            const double countdown = Val(Timer2.Tag()) - 1;
            Timer2.setTag(Str(countdown));
            Label23.setVisible(true);
            Label23.setCaption(Timer2.Tag());
            if (countdown < 1) {
                Label23.setVisible(false);
                Start_WebUpdate(31, false);
                throw Failure(QStringLiteral("partial web update started"));
            }
        }
        // 8. A new song.
        if (!pathExists(st.Host_Path + QStringLiteral("snvsrdy.txt"))) {
            // A page that was built but not sent goes again.
            if (web_.statPending && !Inet1().StillExecuting()) {
                st.Ftp_Acct = 1;
                st.Snd_File = QStringLiteral("web\\cstats.htm");
                st.Rmt_Name = QStringLiteral("cstats.htm");
                const long long before = web_.serial;
                Snd_Stat();
                if (web_.serial != before) web_.statSerial = web_.serial;
            }
            throw Failure(QStringLiteral("no new song"));
        }
        waiting = false;
        if (!QFile::remove(MapPath(st.Host_Path + QStringLiteral("snvsrdy.txt"))))
            Fail(QStringLiteral("snvsrdy.txt cannot be deleted"));
        st.Songs_Left = st.Songs_Left - 1;
        if (st.Songs_Left > 0) {
            Label12.setCaption(Str(st.Songs_Left) + QStringLiteral(" Songs left until next update"));
            return;
        }
        Label12.setCaption(QStringLiteral("Active"));
        Skip("Web_Check: songs between updates", [&] {
            Data2.Recordset().MoveFirst();
            st.Songs_Left = Data2.Recordset().value(transfer_col::DOM1).toDouble();
        });
        if (!buildStatusPage()) return;
        // The status page always goes to account A.
        st.Ftp_Acct = 1;
        st.Snd_File = QStringLiteral("web\\cstats.htm");
        st.Rmt_Name = QStringLiteral("cstats.htm");
        web_.statPending = true;
        const long long before = web_.serial;
        Snd_Stat();
        if (web_.serial != before) web_.statSerial = web_.serial;
        st.Stn_Upd = 1;
        if (st.Req_Mode != 3) st.Req_Mode = 1;
        return;
    } catch (const std::exception& e) {
        if (!waiting) {
            Notice("Web_Check", QString::fromUtf8(e.what()));
            Label12.setCaption(QStringLiteral("Web Creation Error with ") + st.Host_Path +
                               QStringLiteral("web\\snvshdr.htm or cstats.htm"));
            return;
        }
    }
    // 9. Waiting.
    if (st.Stn_Upd == 1) Make_Station();
    Label12.setCaption(QStringLiteral("Waiting for the SNV to load another song - ") + Str(st.Songs_Left) +
                       QStringLiteral(" Songs left"));
    if (st.Auto_Bc == 1) {
        Label19.setVisible(true);
        Label19.setCaption(QStringLiteral("AutoStart running... Please Stand By"));
        Timer1.setEnabled(false);
        Refresh();
        EncRep& enc = EncRep::instance();
        const QString choice = Combo7.Text();
        if (choice == QLatin1String("1")) enc.Start28_Click();
        if (choice == QLatin1String("2")) enc.Start56_Click();
        if (choice == QLatin1String("3")) enc.StartISDN_Click();
        if (choice == QLatin1String("4")) enc.StartLAN_Click();
        if (st.Enc_On == 1) {
            Label19.setCaption(QStringLiteral("AutoStart Completed: ") + CDateText(Now()));
            setWindowState(vbMinimized);
        }
        st.Auto_Bc = 0;
        if (!Timer2.Enabled()) Timer1.setEnabled(true);
    }
    if (st.Enc_On == 1) {
        Command7.setBackColor(RGB(0, 255, 0));
        Command7.setCaption(QStringLiteral("Broadcasting"));
        if (!Caption().startsWith(QLatin1Char('(')))
            setCaption(QStringLiteral("(0) Orbalink On The Air! Station Manager"));
        Label21.setVisible(true);
        Label36.setVisible(true);
        Listeners.setVisible(true);
    } else {
        setCaption(QStringLiteral("Station Manager Sonvare Music System"));
        Label21.setVisible(false);
        Label36.setVisible(false);
        Listeners.setVisible(false);
    }
}

}  // namespace snv::station
