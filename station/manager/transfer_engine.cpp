// The transfer engine of the station manager's window: Snd_Stat, which makes
// the station's folder on the next account or sends one file, and the state
// handler of the transfer control, which lights the four lamps and writes
// the send, server and state labels.
//
// The passwords go to the control as account values only; no label, caption
// or log line holds them.

#include <QFileInfo>

#include "platform/color.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "station/manager/frm_station_mgr.h"
#include "station/state.h"

namespace snv::station {

namespace {

constexpr Color kBlack = 0;
constexpr Color kBlue = RGB(0, 0, 255), kMagenta = RGB(255, 0, 255), kDarkRed = RGB(192, 0, 0);

struct Lamp {
    int lamp;
    Color colour;
};

// The lamp each state lights (state 0 lights none).
Lamp lampOf(int state) {
    static const Lamp table[] = {{-1, kBlack},  {0, kBlue},    {0, kMagenta}, {0, kGreen}, {1, kBlue},
                                 {1, kMagenta}, {1, kGreen},   {2, kBlue},    {2, kGreen}, {2, kMagenta},
                                 {3, kBlue},    {3, kDarkRed}, {3, kGreen}};
    return state >= 0 && state <= 12 ? table[state] : Lamp{-1, kBlack};
}

TransferAccount accountA(const SnvstState& st) { return {st.Ftp_HostA, st.Ftp_UserA, st.Ftp_PassA}; }
TransferAccount accountB(const SnvstState& st) { return {st.Ftp_HostB, st.Ftp_UserB, st.Ftp_PassB}; }

}  // namespace

TransferControl& frmStationMgr::Inet1() {
    if (!inet1_) {
        inet1_ = CreateTransferControl();
        inet1_->StateChanged = [this](int s) { Inet1_StateChanged(s); };
    }
    return *inet1_;
}

void frmStationMgr::transferStarting(const QString& caption) {
    Label9.setCaption(caption);
    Screen::SetBusy(true);
    Inet1().Cancel();
    for (int i = 0; i <= 3; ++i) Datcom(i).setBackColor(kBlack);
}

void frmStationMgr::Snd_Stat() {
    SnvstState& st = state();
    // 1. Busy: nothing this time.
    if (Inet1().StillExecuting()) return;
    try {
        // 3.
        transferStarting(QStringLiteral("Sending Data Now"));
        // Without a station id the folder would be the server's root.
        if (st.Stn_Id.trimmed().isEmpty()) {
            Label10.setCaption(
                QStringLiteral("No station id (station\\stid.txt could not be read) - nothing was sent."));
            Screen::SetBusy(false);
            Label9.setCaption(QStringLiteral("Standby For Send"));
            if (Timer2.Enabled()) web_.stop = true;  // a web update cannot send anything either
            return;
        }
        // 4. A station folder is still to be made: that instead of the file.
        if (st.Mk_Dir > 0) {
            st.Web_Step = 29;
            const bool onA = st.Mk_Dir == 1;
            const QString command = QStringLiteral("mkdir ") + st.Stn_Id;
            Inet1().Execute({onA ? accountA(st) : accountB(st), TransferVerb::MakeDir, {}, st.Stn_Id, command, {}});
            web_.makingDir = true;
            web_.mkDirBefore = st.Mk_Dir;
            st.Mk_Dir = onA ? 0 : 1;
            st.Rmt_Dir = st.Stn_Id + QLatin1Char('/');
        } else {
            // 5.
            const QString local = st.Host_Path + st.Snd_File;
            const QString remote = st.Rmt_Dir + st.Rmt_Name;
            Inet1().Execute({st.Ftp_Acct == st.kAccountB ? accountB(st) : accountA(st),
                             TransferVerb::Send,
                             MapPath(local),
                             remote,
                             QStringLiteral("send ") + local + QLatin1Char(' ') + remote,
                             {}});
            web_.makingDir = false;
        }
        ++web_.serial;
        web_.highestState = 0;
        // 6.
        Screen::SetBusy(false);
        Label9.setCaption(QStringLiteral("last send at: ") + CDateText(Now()));
    } catch (const std::exception& e) {
        transferFailed(e, "Snd_Stat");
    }
}

void frmStationMgr::transferFailed(const std::exception& e, const char* where) {
    // The error handler: nothing is retried here.
    const int number = dynamic_cast<const TransferError*>(&e) ? static_cast<const TransferError&>(e).number() : 0;
    Notice(where, QString::fromUtf8(e.what()));
    Label9.setCaption(QStringLiteral("There is a connection Problem"));
    Skip("transfer: cancel", [&] {
        if (Inet1().StillExecuting()) Inet1().Cancel();
    });
    if (number == TransferError::kStillExecuting)
        Label9.setCaption(QStringLiteral("Still Executing, transfer aborted"));
    if (number == TransferError::kHostUnreachable) {
        Label10.setCaption(QStringLiteral("Internet connection could not be established. File Transfer aborted."));
        if (Timer2.Enabled()) web_.stop = true;  // a web update ends at once
    }
    Screen::SetBusy(false);
}

void frmStationMgr::Get_Request() {
    SnvstState& st = state();
    // 1. Busy: nothing this time.
    if (Inet1().StillExecuting()) return;
    try {
        // 3.
        transferStarting(QStringLiteral("Getting Request Data Now"));
        // 4, 5: a take of the server file, or the next step of a swap.
        const std::optional<TransferRequest> request = exchange().nextRequest(accountB(st), st.Rmt_Dir);
        if (request && !st.Stn_Id.trimmed().isEmpty()) {
            Inet1().Execute(*request);
            web_.makingDir = false;
            ++web_.serial;
            web_.reqSerial = web_.serial;
            web_.highestState = 0;
        }
        Label9.setCaption((st.Req_Mode == 1 ? QStringLiteral("last Request Transfer at: ")
                                            : QStringLiteral("last Request Transfer RESET at: ")) +
                          CDateText(Now()));
        // 6.
        Screen::SetBusy(false);
    } catch (const std::exception& e) {
        transferFailed(e, "Get_Request");
    }
}

void frmStationMgr::Inet1_StateChanged(int State) {
    SnvstState& st = state();
    // 1, 2.
    st.Inet_State = State;
    const Lamp lamp = lampOf(State);
    if (lamp.lamp >= 0) Datcom(lamp.lamp).setBackColor(lamp.colour);
    Label15.setCaption(Str(State));
    if (State > web_.highestState && State <= inet_state::Disconnected) web_.highestState = State;
    // 3 to 5.
    const auto errorText = [this] {
        return QStringLiteral("ErrorCode: ") + NumText(static_cast<long long>(Inet1().ResponseCode())) +
               QStringLiteral(" : ") + Inet1().ResponseInfo();
    };
    const bool handled = Skip("Inet1_StateChanged", [&] {
        if (State == inet_state::Error) Label10.setCaption(errorText());
        if (State == inet_state::Completed) {
            QString chunk = Inet1().GetChunk(1024);
            Label10.setCaption(Inet1().ResponseCode() == 0 ? st.Rmt_Name + QStringLiteral(" Transfer Complete!")
                                                           : errorText());
            Label10.setCaption(Label10.Caption() + CDateText(Now()));
            QString buffer;
            while (!chunk.isEmpty()) {
                buffer += chunk;
                chunk = Inet1().GetChunk(1024);
            }
        }
    });
    if (!handled && Inet1().StillExecuting()) Inet1().Cancel();
    if (State != inet_state::Error && State != inet_state::Completed) return;

    // The end of a transfer: what the cycle and the run need to know.
    const bool ok = State == inet_state::Completed && Inet1().ResponseCode() == 0;
    // No connection or no login: a run stops at once.
    const bool unreachable = !ok && (web_.highestState < inet_state::RequestSent || Inet1().ResponseCode() == 530);
    if (web_.reqSerial == web_.serial) {
        web_.reqSerial = -1;
        exchange().ended(ok, Inet1().ResponseCode());
    }
    if (web_.chainSerial == web_.serial) {
        web_.chainSerial = -1;
        if (ok) chainSucceeded(web_.chainStep);
        else chainFailed(web_.chainStep);
    }
    if (web_.makingDir && !ok) st.Mk_Dir = web_.mkDirBefore;                        // made on a later try
    if (web_.statSerial == web_.serial && !web_.makingDir) web_.statPending = !ok;  // a folder made instead: still due
    if (Timer2.Enabled() && (web_.stepSerial == web_.serial || web_.makingDir)) {
        if (!ok) web_.failed = true;
        if (unreachable) web_.stop = true;
        if (ok && !web_.makingDir && web_.stepFile == QLatin1String("web\\djstat.txt")) web_.djstatSent = true;
    }
}

}  // namespace snv::station
