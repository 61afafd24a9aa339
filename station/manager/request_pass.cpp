#include "station/manager/request_pass.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "station/state.h"

namespace snv::station {

RequestExchange& RequestPass::exchange() {
    const QString host = state().Host_Path;
    if (!exchange_ || exchangeHost_ != host) {
        exchange_ = std::make_unique<RequestExchange>(host);
        exchangeHost_ = host;
        exchange_->load();
    }
    // The station folder, as the login makes it (never the shared server path).
    const QString& id = state().Stn_Id;
    exchange_->useFolder(id.trimmed().isEmpty() ? QString() : id + QLatin1Char('/'));
    return *exchange_;
}

void RequestPass::req_line_cnt() {
    SnvstState& st = state();
    RequestExchange& x = exchange();
    Skip("req_line_cnt", [&] {
        st.Req_Lines = x.countItems(static_cast<int>(SnvstState::kReqLinesMax));
        // A web update's swap goes first when no round is under way (a round
        // ends once the main program has acted on "clear").
        x.checkCleared();
        x.startUpdate();
        // One read: a word file the main program deletes meanwhile counts as missing.
        if (const std::optional<QString> read = x.readWord()) {
            const QString& word = *read;
            if (st.Req_Seen < st.Req_Lines && word != QLatin1String("clear") && x.waitAllowed()) {
                if (x.writeWord(QStringLiteral("wait"))) {
                    st.Req_Seen = static_cast<int16_t>(st.Req_Lines);
                    x.waitWritten();
                }
            } else if (word == QLatin1String("need") && st.Req_Mode != 3 && x.takesAllowed() && !x.unrecorded()) {
                // One swap a round: none while one runs or waits for "clear",
                // nor before the start's look for a swap a stop left there.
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

void RequestPass::Req_Clear() {
    SnvstState& st = state();
    Skip("Req_Clear", [&] {
        RequestExchange& x = exchange();
        if (x.clearDue() && x.writeWord(QStringLiteral("clear"))) {
            st.Req_Seen = 0;
            x.clearWritten();
        }
    });
}

void RequestPass::RUpdate_Hold() {
    Skip("RUpdate_Hold", [&] {
        RequestExchange& x = exchange();
        x.checkCleared();
        // While "clear" stands nothing is taken.
        if (x.takesAllowed() && x.word() != QLatin1String("clear")) Get_Request();
    });
}

void RequestPass::submitStep(const TransferRequest& request) {
    const ReqStep step = exchange().currentStep();
    transfer_.submit(request, [this, step](const TransferOutcome& o) {
        RequestExchange& x = exchange();
        x.ended(step, o.ok, o.code);
        // The swap's next step follows an accepted one at once, the check a
        // refused step, the rest of a long file its first part (a few
        // transfers a pass at most).
        if (!x.urgent() || ++chained_ > kChainedMax || transfer_.busy()) return;
        Skip("Get_Request: next step", [&] {
            const std::optional<TransferRequest> next = x.nextRequest(StationAccount(state(), SnvstState::kAccountB));
            if (next) submitStep(*next);
        });
    });
}

bool RequestPass::folderReady() const {
    // Before this run's login asked account B for the station folder the
    // exchange does not reach the server.
    return state().Mk_Dir < 2;
}

bool RequestPass::swapping() { return folderReady() && exchange().swapping(); }

bool RequestPass::unrecorded() { return folderReady() && exchange().unrecorded(); }

void RequestPass::Get_Request() {
    SnvstState& st = state();
    // 1. Busy: nothing this time; nor before the login.
    if (transfer_.busy() || !folderReady()) return;
    try {
        // 3.
        transfer_.begin(QStringLiteral("Getting Request Data Now"));
        // 4, 5: a take of the server file, or the next step of a swap, in the station folder.
        RequestExchange& x = exchange();
        x.passBegins();
        const std::optional<TransferRequest> request = x.nextRequest(StationAccount(st, SnvstState::kAccountB));
        chained_ = 0;
        if (request) submitStep(*request);
        // 6.
        transfer_.finish((st.Req_Mode == 1 ? QStringLiteral("last Request Transfer at: ")
                                           : QStringLiteral("last Request Transfer RESET at: ")) +
                         CDateText(Now()));
    } catch (const std::exception& e) {
        transfer_.failed(e, "Get_Request");
    }
}

}  // namespace snv::station
