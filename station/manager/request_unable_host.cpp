/*
 * Remembers which kinds of step a host refused and logs when no way is left to put the request
 * file there. cannotRun marks the host unable, tryAgain opens a retry, and either accepted ends it
 * or cannotRun marks the host unable again. Whether listeners can post is kept apart from this: an
 * accepted step leaves it alone, and requestFileBack clears it.
 */
#include "station/manager/request_unable_host.h"

#include "platform/clock.h"
#include "platform/logging.h"

namespace snv::station {

namespace {

// A host said unable gets its refused step again at the first pass this long after its last refusal.
constexpr long long kUnableRetryMs = 10LL * 60 * 1000;

}  // namespace

// A refusal counts even when say is false, but the notice can come only from the call that brings
// the count to exactly two.
void ReqUnableHost::appendRefused(const QString& code, bool say) {
    appendRefusal_ = code;
    // Refused at two tries in a row: the host does not let this account append.
    if (++appendsRefused_ == 2 && say && !noAppendSaid_) {
        Notice(QStringLiteral("Request exchange: the host refuses this account's appends (") + code +
               QStringLiteral("): where nothing else tells whether a request file is there, it counts as "
                              "missing, and the swap's own steps put newreq.txt there"));
        noAppendSaid_ = true;
    }
}

// The returned count includes this refusal, so the caller can decide by it.
int ReqUnableHost::putRefused(const QString& code) {
    uploadRefusal_ = code;
    return ++putsRefused_;
}

QString ReqUnableHost::uploadsAndAppends() const {
    return QStringLiteral("it refuses this account's uploads (") + uploadRefusal_ + QStringLiteral(") and appends (") +
           appendRefusal_ + QLatin1Char(')');
}

// The upload code is the caller's, while the other two are the stored ones.
QString ReqUnableHost::renamesAppendsAndUploads(const QString& code) const {
    return QStringLiteral("it refuses this account's renames (") + renameRefusal_ + QStringLiteral("), appends (") +
           appendRefusal_ + QStringLiteral(") and uploads (") + code + QLatin1Char(')');
}

void ReqUnableHost::cannotRun(const QString& why) {
    // Read before turn_ is overwritten, or a failed retry would look like a first refusal.
    const bool retried = turn_ == Turn::Retrying;
    turn_ = Turn::Unable;
    cannotPost_ = true;
    // The wait starts anew at each refusal: refused at minute 0 and again at minute 10, the next
    // retry is due at minute 20.
    sinceMs_ = clock().monotonicMs();
    if (retried && said_) {
        Notice(QStringLiteral("Request exchange: tried again, the host still refuses: ") + why +
               QStringLiteral("; listeners cannot post"));
        return;
    }
    // A repeat outside a retry logs nothing, though the state and the time above are already
    // renewed.
    if (said_) return;
    said_ = true;
    Notice(QStringLiteral("Request exchange: this host cannot run the listener request exchange: ") + why +
           QStringLiteral(" in the station folder, so nothing can put newreq.txt there; listeners cannot post until "
                          "the host lets the account upload, append or rename files there (the refused step is "
                          "tried again at each complete web update, at the operator's update and every ten minutes)"));
}

bool ReqUnableHost::tryAgain() {
    if (!unable()) return false;
    turn_ = Turn::Retrying;
    heldRefused_ = false;
    return true;
}

// A monotonic clock keeps a change of the system time from shifting the wait. At 599999 ms nothing
// is due, at 600000 it is.
bool ReqUnableHost::retryDue() const { return unable() && clock().monotonicMs() - sinceMs_ >= kUnableRetryMs; }

void ReqUnableHost::accepted(int phase) {
    // Steps accepted outside a retry pass silently.
    if (turn_ != Turn::Retrying) return;
    turn_ = Turn::Able;
    Notice(QStringLiteral("Request exchange: the host accepted step ") + QString::number(phase) +
           QStringLiteral(" it had refused; the exchange goes on and puts newreq.txt back"));
}

void ReqUnableHost::requestFileBack() {
    // Nothing is logged unless cannotRun had said that posting was stopped.
    if (!cannotPost_) return;
    cannotPost_ = false;
    Notice(QStringLiteral("Request exchange: newreq.txt is on the host again; listeners can post"));
}

}  // namespace snv::station
