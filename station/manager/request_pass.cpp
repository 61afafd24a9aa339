// The request pass of the web cycle: the station manager's side of the
// listener request exchange (request_exchange.h) run by the four members
// the cycle calls; Get_Request, which starts the transfers, sits with the
// transfer engine.

#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/request_page.h"
#include "station/state.h"

namespace snv::station {

RequestExchange& frmStationMgr::exchange() {
    const QString host = state().Host_Path;
    if (!exchange_ || exchangeHost_ != host) {
        exchange_ = std::make_unique<RequestExchange>(host);
        exchangeHost_ = host;
        exchange_->load();
    }
    return *exchange_;
}

void frmStationMgr::req_line_cnt() {
    SnvstState& st = state();
    RequestExchange& x = exchange();
    Skip("req_line_cnt", [&] {
        st.Req_Lines = x.countItems(static_cast<int>(SnvstState::kReqLinesMax));
        // A web update's swap goes first when no round is under way (a round
        // ends once the main program has acted on "clear").
        x.checkCleared();
        x.startUpdate();
        if (QFileInfo::exists(MapPath(st.Host_Path + QStringLiteral("reqclear.snf")))) {
            const QString word = x.word();
            if (st.Req_Seen < st.Req_Lines && word != QLatin1String("clear")) {
                if (x.writeWord(QStringLiteral("wait"))) {
                    st.Req_Seen = static_cast<int16_t>(st.Req_Lines);
                    x.waitWritten();
                }
            } else if (word == QLatin1String("need") && st.Req_Mode != 3 && x.takesAllowed()) {
                // One swap a round: none while one runs or waits for "clear".
                if (x.writeBlank()) {
                    st.Req_Mode = 2;
                    x.startSwap();
                }
            }
        }
        // A swap goes on step by step in the passes that follow.
        if (x.swapping()) st.Req_Mode = 2;
    });
}

void frmStationMgr::Req_Clear() {
    SnvstState& st = state();
    Skip("Req_Clear", [&] {
        RequestExchange& x = exchange();
        if (x.clearDue() && x.writeWord(QStringLiteral("clear"))) {
            st.Req_Seen = 0;
            x.clearWritten();
        }
    });
}

void frmStationMgr::RUpdate_Hold() {
    Skip("RUpdate_Hold", [&] {
        RequestExchange& x = exchange();
        x.checkCleared();
        // While "clear" stands nothing is taken.
        if (x.takesAllowed() && x.word() != QLatin1String("clear")) Get_Request();
    });
}

void frmStationMgr::Make_ASP() {
    const SnvstState& st = state();
    QString error;
    if (WriteRequestPage(st.Host_Path, st.Stn_Id, &error)) return;
    Notice("Make_ASP", error);
    // A run nobody started by hand opens no box.
    if (web_.byOperator || !Timer2.Enabled())
        MsgBox(QStringLiteral("Cannot make ASP file - your request page will not operate until this issue is "
                              "corrected"),
               vbOKOnly);
}

}  // namespace snv::station
