#pragma once
// The request exchange's files under the held name that nothing records the
// take of (request_exchange.h says the whole exchange): a swap a stop left
// on the server, taken up where it stands (the look for it, and its held
// file drained by adoption beside the new live file), and a file found under
// the held name before a hold (the live file held by a hold whose reply was
// lost, the held file a finished round drained, or another file, whose
// lines are taken by adoption before it is deleted). What of them counts as
// taken is request_adoption.h's matching; this part of the exchange fetches,
// records and logs, in the exchange's own state.
//
// A start without the state file (beside a new file of a swap), and a take
// of the live file refused while no swap is recorded, look for a swap a stop
// left on the server: a file under the held name beside the live file (a
// stop in the drain or the delete) is drained there; with no live file the
// swap is taken up where it stands (the live rename, or the put first when
// the new file is gone); where the host proves the live file neither there
// nor absent, an empty append makes sure of it and the held file is drained
// beside it. A look that gets no answer goes again at each pass, and nothing
// is taken and no swap starts before one is answered. A swap taken up is a
// reset round's when reqclear.snf asks for one, else a web update's, and its
// held file is drained by adoption (of its lines that end newreq.snf, only
// those a post standing there once proves count as taken, the fewest of the
// possible ways: a post may be taken twice, and is lost only where the
// posts that end newreq.snf are other files' of the very titles that wait,
// see AdoptHeldFirst).
// At the drain the new live file's download goes first and waits for the
// held file's first part: the lines of both that make up the end of
// newreq.snf by that rule (a take of the new file between the drain's tries
// stands among the held file's lines) count as taken, and the new file's
// count is known from then on (none of it where that rule finds none: the
// held file's lines then end newreq.snf); where the new file was taken by
// its own take first (a refused try), it
// counts none of its lines, and the held file's run ends where its lines
// began. A held file drained by parts records that its drain adopts and where
// its lines go on in newreq.snf, so a stop between the parts goes on
// adopting; a part that does not go on there undoes the adoption (the held
// file taken again from its start). With the held file gone (its delete
// carried out) nothing shows where the new file's lines stand: those not at
// the end of newreq.snf are taken again.

#include <QByteArray>

#include "station/manager/request_adoption.h"
#include "station/manager/request_exchange.h"

namespace snv::station {

class ReqHeldFile {
public:
    // The exchange whose part it is (its state, its steps).
    explicit ReqHeldFile(RequestExchange& exchange) : x_(exchange) {}
    ReqHeldFile(const ReqHeldFile&) = delete;
    ReqHeldFile& operator=(const ReqHeldFile&) = delete;

    // The file under the held name is being found out: fetched from the
    // live file's taken offset (is it the live file held?) or whole.
    enum class Check { None, Fetch, Whole };
    Check checking() const { return heldCheck_; }
    // The bytes of a file under the held name (not the live one) taken: its next part's offset.
    qint64 otherTaken() const { return otherTaken_; }
    // A new swap: nothing is known of the held name.
    void forget();
    // Nothing more is found out of the file under the held name.
    void stopChecking() { heldCheck_ = Check::None; }

    // The look for a swap a stop left on the server (a take refused with
    // no swap recorded, or a start without the state file), once the check
    // knows the names: nothing, a swap taken up, or what to ask next.
    RequestExchange::Verdict lookUp();
    // A held file beside the live one: the swap is taken up at its drain.
    RequestExchange::Verdict takeUpDrain();
    // The empty append that made the live file of a swap found without its
    // state file is due, and how it ended.
    bool makingLive() const { return makingLive_; }
    void madeLive() { makingLive_ = false; }

    // What stands under the held name may be the live file held by a hold
    // whose reply was lost: it is fetched and compared first.
    RequestExchange::Verdict checkHeld(bool liveUnknown);
    // The end of a fetch of the file under the held name.
    void heldFetched(const ReqStep& step, bool ok, long code);

    // The new live file's download waits for the held file's adoption
    // (a swap taken up at its drain without its state file).
    bool liveAside() const;
    void waitAside() { asideLive_ = true; }
    // It waits no longer: its download is dropped.
    void dropAside();
    // A part of the held file drained by adoption: what of it (and of the
    // new live file waiting beside it) newreq.snf already holds.
    // goesOn: a next part, looked for where the last one ended.
    ReqAdoption adoptHeld(const QByteArray& lines, ReqHeldPart part, const QByteArray& local, bool goesOn);

private:
    using Verdict = RequestExchange::Verdict;
    using Tri = RequestExchange::Tri;
    // The file under the held name is the live file, held by a hold whose
    // reply was lost: the swap goes on to the live rename.
    void heldIsLive();
    // The file under the held name was taken (or is a finished round's): it
    // is deleted before the hold.
    void heldTaken();

    RequestExchange& x_;
    Check heldCheck_ = Check::None;  // the file under the held name is being found out
    bool heldTouched_ = false;       // its fetch was refused: an empty append made sure of the name
    bool heldMayBeLive_ = false;     // nothing taken of the live file: the held name's file may be it
    qint64 otherTaken_ = 0;          // bytes of a file under the held name (not the live one) taken
    bool heldAdopting_ = true;       // every line of it so far was in newreq.snf already: the next part is adopted too
    qint64 heldLines_ = 0;           // its lines fetched
    qint64 heldAdoptedLines_ = 0;    // of them, those newreq.snf already held
    int heldNext_ = -1;              // the item of newreq.snf its next part goes on at, while adopting
    // The new live file's download (reqlive.snf) waits for the held file's
    // adoption, which finds out what of both was taken (a swap taken up at
    // its drain without its state file).
    bool asideLive_ = false;
    bool makingLive_ = false;  // an empty append makes the missing live file of a swap found without its state
    bool swpFound_ = false;    // the new file of a swap taken up by an empty append is still there: deleted too
};

}  // namespace snv::station
