#pragma once
// The simulated transfer control for tests: it touches no network and no
// file. Each request follows the next entry of a script (or the default
// entry): Execute queues the states 1 up to the entry's holdState, the
// request then stays executing for holdMs on the clock in use (an internal
// timer, so the virtual scheduler moves it), and ends by queuing the rest of
// its states and 11 or 12. A hold of -1 never ends by itself. An entry may
// say the hold was the server's wait for one reply (replyTo): the request
// then reports that command as its slowest reply, as long as it held.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "platform/timer.h"
#include "platform/transfer.h"

namespace snv {

struct SimTransferStep {
    long code = 0;                               // 0: success; else the failing reply code, ends in state 11
    QString info;                                // the reason of a failure
    int holdState = inet_state::Receiving;       // the state the request waits in
    long long holdMs = 100;                      // -1: until cancelled
    int failAfterState = inet_state::Receiving;  // a failure ends after this state (3 for no connection)
    QString replyTo;                             // the command ("RNTO") whose reply the hold waited for ("" none)
};

class SimTransfer : public TransferControl {
public:
    SimTransfer();
    ~SimTransfer() override;

    bool StillExecuting() const override { return running_; }
    void Execute(const TransferRequest& request) override;
    void Cancel() override;
    long ResponseCode() const override { return code_; }
    QString ResponseInfo() const override { return info_; }
    TransferReply SlowestReply() const override { return slowest_; }

    // Entries for the next requests, in order; then `serve` when set (a
    // test's stand-in server, which may do the request's work on its own
    // files and answers with the entry), else `fallback`.
    std::deque<SimTransferStep> script;
    std::function<SimTransferStep(const TransferRequest&)> serve;
    SimTransferStep fallback;
    // Every request Execute took, in order, and how many were cancelled.
    std::vector<TransferRequest> requests;
    int cancels = 0;

private:
    void post(int state);
    void finish();

    Timer hold_;
    SimTransferStep current_;
    bool running_ = false;
    int state_ = 0;
    long long serial_ = 0, dropUpTo_ = 0;
    long code_ = 0;
    QString info_;
    long long startedMs_ = 0;  // the clock's reading at Execute
    TransferReply slowest_;
};

}  // namespace snv
