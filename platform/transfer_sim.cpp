/*
 * Plays one scripted outcome per request, split between Execute, which queues the opening states,
 * and the timer's finish, which queues the rest. Both go through post, which tags each state with
 * its request's serial, so Cancel can drop those still queued by raising a cut-off.
 */
#include "platform/transfer_sim.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/event_queue.h"

namespace snv {

SimTransfer::SimTransfer() {
    hold_.setHandler([this] { finish(); });
}

// Queued events capture this, so they must go before the object does.
SimTransfer::~SimTransfer() { EventQueue::discard(this); }

void SimTransfer::Execute(const TransferRequest& request) {
    if (running_) throw TransferError(TransferError::kStillExecuting, QStringLiteral("Still executing last request"));
    CheckTransferRequest(request);
    requests.push_back(request);
    if (!script.empty()) {
        current_ = script.front();
        script.pop_front();
    } else if (serve) {
        current_ = serve(request);
    } else {
        current_ = fallback;
    }
    ++serial_;
    running_ = true;
    state_ = inet_state::None;
    code_ = 0;
    info_.clear();
    slowest_ = {};
    startedMs_ = clock().monotonicMs();
    // A failing entry never waits past its failure state: holdState 5 with failAfterState 3 queues
    // up to 3, and finish then adds only Error.
    const int hold = current_.code != 0 ? std::min(current_.holdState, current_.failAfterState) : current_.holdState;
    for (int s = inet_state::Resolving; s <= std::max(hold, 1); ++s) post(s);
    if (current_.holdMs >= 0) {
        hold_.setInterval(static_cast<int>(std::max<long long>(current_.holdMs, 1)));
        hold_.setEnabled(true);
    }
}

void SimTransfer::finish() {
    hold_.setEnabled(false);
    if (!running_) return;
    code_ = current_.code;
    info_ = current_.info;
    if (!current_.replyTo.isEmpty()) slowest_ = {current_.replyTo, clock().monotonicMs() - startedMs_};
    const int last = code_ == 0 ? inet_state::Disconnected : current_.failAfterState;
    for (int s = state_ + 1; s <= last; ++s) post(s);
    post(code_ == 0 ? inet_state::Completed : inet_state::Error);
    running_ = false;
}

void SimTransfer::Cancel() {
    // Set even when nothing runs, as a finished request may still have states queued.
    dropUpTo_ = serial_;
    if (!running_) return;
    ++cancels;
    hold_.setEnabled(false);
    running_ = false;
}

void SimTransfer::post(int state) {
    state_ = state;
    // Copied now, since serial_ may belong to a later request when the event runs.
    const long long serial = serial_;
    EventQueue::post(this, [this, serial, state] {
        if (serial <= dropUpTo_) return;
        if (StateChanged) StateChanged(state);
    });
}

}  // namespace snv
