#pragma once
// The request pass of the web cycle: the station manager's side of the
// listener request exchange (request_exchange.h) for the install folder in
// use, run by the four steps the cycle calls. Get_Request starts the
// exchange's transfer through the transfer engine; the request's completion
// tells the exchange how it ended.

#include <QString>
#include <memory>

#include "station/manager/request_exchange.h"
#include "station/manager/transfer_engine.h"

namespace snv::station {

class RequestPass {
public:
    explicit RequestPass(TransferEngine& transfer) : transfer_(transfer) {}

    // The exchange of the install folder in use (made again when Host_Path changed).
    RequestExchange& exchange();
    // Forgets the exchange's memory: the next use starts from its files, as after a restart.
    void restartExchange() { exchange_.reset(); }

    // Counts the taken lines, starts a due swap and answers the main program's word.
    void req_line_cnt();
    // Writes "clear" when the round is due for it.
    void Req_Clear();
    // Takes from the server when takes are allowed and "clear" does not stand.
    void RUpdate_Hold();
    // Starts the transfer the exchange needs next (nothing while the control
    // is busy); the swap's next step after an accepted one, the check after a
    // refused step and the rest of a long file follow at once from the completion.
    void Get_Request();

    // A swap is under way between its two renames (in this run): the server
    // may be without its request file until the next step.
    bool betweenRenames() const { return exchange_ && exchange_->betweenRenames(); }
    // A swap is recorded as under way and this run's login has made the
    // station folder (a start-up finishes it before anything else but the login).
    bool swapping();
    // Started without the exchange's state file and not yet found out what
    // stands on the server (a swap a stop left there among it): a take is due.
    bool unrecorded();
    // The host refuses every step that could put the request file there and
    // it is not back yet: listeners cannot post.
    bool listenersCannotPost() const { return exchange_ && exchange_->cannotPost(); }
    // A host said unable gets the step it refused once more at the next pass.
    void tryAgain() { exchange().tryAgain(); }

private:
    bool folderReady() const;
    static constexpr int kChainedMax = 16;  // transfers that follow at once in one pass
    void submitStep(const TransferRequest& request);

    TransferEngine& transfer_;
    std::unique_ptr<RequestExchange> exchange_;
    QString exchangeHost_;
    int chained_ = 0;
};

}  // namespace snv::station
