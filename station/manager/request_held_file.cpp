#include "station/manager/request_held_file.h"

#include <QFile>
#include <QFileInfo>

#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/transfer.h"

namespace snv::station {

void ReqHeldFile::forget() {
    asideLive_ = false;
    heldCheck_ = Check::None;
    heldTouched_ = false;
    heldMayBeLive_ = false;
    otherTaken_ = 0;
}

bool ReqHeldFile::liveAside() const { return asideLive_ && x_.s_.phase == req_phase::Drain && x_.s_.liveTaken < 0; }

void ReqHeldFile::dropAside() {
    if (!asideLive_) return;
    asideLive_ = false;
    QFile::remove(MapPath(x_.host_ + QStringLiteral("reqlive.snf")));
}

ReqHeldFile::Verdict ReqHeldFile::lookUp() {
    // The held name first: a size given for it makes a refused size of the
    // live name prove it absent.
    const auto nothing = [this] {
        x_.unrecorded_ = false;
        // A complete web update's swap held back by the look goes now.
        if (x_.startUpdate()) x_.followOn_ = true;
        return Verdict::Decided;
    };
    // A list that names nothing at all proves nothing (a host that lists
    // nothing; the folder holds the web pages): the names are asked for.
    if (x_.useList_ && x_.listedNothing_) return Verdict::NoProof;
    const Tri hld = x_.status("newreq.hld");
    if (hld == Tri::Ask) return Verdict::Need;
    // Nothing held: no swap stands between its renames (a host without the
    // request file gets it from the next complete web update).
    if (hld != Tri::Yes) return nothing();
    const Tri live = x_.status("newreq.txt");
    if (live == Tri::Ask) return Verdict::Need;
    // A held file beside the live one: a swap stopped in its drain or its delete.
    if (live == Tri::Yes) return takeUpDrain();
    if (live == Tri::Unknown) {
        // A host that says nothing about names it lacks: the live file is
        // made sure of by an empty append (a missing one is made, one that
        // is there stays as it is), taken, and the held file drained beside
        // it; a new file left beside them (it holds no post) is deleted too.
        // (On a host that refuses appends it counts as missing: below.)
        const Tri swp = x_.status("newreq.swp");
        if (swp == Tri::Ask) return Verdict::Need;
        swpFound_ = swp == Tri::Yes;
        makingLive_ = true;
        return x_.touch("newreq.txt");
    }
    const Tri swp = x_.status("newreq.swp");
    if (swp == Tri::Ask) return Verdict::Need;
    // A swap a stop left between its renames. A reset round's when the main
    // program asked for one (reqclear.snf with any word but "clear"): it
    // waits for "clear" once drained; otherwise a web update's.
    const std::optional<QString> word = x_.readWord();
    x_.s_.updating = !word || *word == QLatin1String("clear");
    const QString newFile = MapPath(x_.host_ +
                                    (x_.s_.updating ? QStringLiteral("requpd.snf") : QStringLiteral("blankreq.snf")));
    if (!x_.s_.updating) x_.writeBlank();
    else if (!QFileInfo::exists(newFile)) ReqReplaceWith(newFile, "None\r\n");
    x_.resetHold();
    x_.forgetLive();
    x_.s_.swpLeft = false;
    // The held file is drained by adoption: what of it newreq.snf holds counts as taken.
    x_.takenUnknown();
    x_.fromStartOld_ = false;
    x_.unrecorded_ = false;
    Notice(QStringLiteral("Request exchange: no swap was recorded, but newreq.txt is missing and newreq.hld is there: "
                          "the swap is taken up (") +
           (swp == Tri::Yes ? QStringLiteral("the live rename") : QStringLiteral("the new file put again")) +
           QStringLiteral(")"));
    if (swp == Tri::Yes) x_.setPhase(req_phase::Live);
    else x_.setPhase(req_phase::Put);
    x_.followOn_ = true;
    return Verdict::Decided;
}

ReqHeldFile::Verdict ReqHeldFile::takeUpDrain() {
    x_.unrecorded_ = false;
    x_.lookDue_ = false;
    // A reset round's when the main program asked for one, else a web update's (as between the renames).
    const std::optional<QString> word = x_.readWord();
    x_.s_.updating = !word || *word == QLatin1String("clear");
    x_.resetHold();
    // What was taken of the live file is the new live file's count (-1 not
    // known: adopted by its first take); the held file is drained by adoption
    // (its lines newreq.snf holds count as taken).
    x_.s_.liveTaken = x_.s_.taken;
    x_.s_.liveHash = x_.s_.takenHash;
    x_.s_.liveCheckLen = x_.s_.checkLen;
    x_.s_.liveSkipFrom = x_.s_.skipFrom;
    x_.takenUnknown();
    x_.fromStartOld_ = false;
    x_.fromStartNew_ = false;
    x_.s_.swpLeft = swpFound_;
    swpFound_ = false;
    // Nothing tells what of the new live file was taken either: its download
    // goes first and waits for the held file's first part, and the two are
    // adopted together (its lines may stand among the held file's there).
    if (x_.s_.liveTaken < 0) {
        asideLive_ = true;
        x_.takeTurn_ = true;
    }
    Notice(
        QStringLiteral("Request exchange: no swap was recorded, but newreq.hld stands beside newreq.txt: the swap is "
                       "taken up (the held file drained by adoption, then deleted)"));
    x_.setPhase(req_phase::Drain);
    x_.followOn_ = true;
    return Verdict::Decided;
}

ReqHeldFile::Verdict ReqHeldFile::checkHeld(bool liveUnknown) {
    // The file may be the live one only where a hold rename went and nothing
    // tells the live file is there: its bytes at the live file's taken
    // offset tell it, or with nothing taken of the live file the bytes the
    // last swap put there. Any other file is fetched from its start.
    const bool mayBeLive = liveUnknown && !x_.firstLook_;
    heldCheck_ = x_.s_.taken > 0 && mayBeLive ? Check::Fetch : Check::Whole;
    heldMayBeLive_ = x_.s_.taken == 0 && mayBeLive && x_.s_.putLen > 0;
    otherTaken_ = 0;
    heldAdopting_ = true;
    heldLines_ = 0;
    heldAdoptedLines_ = 0;
    heldTouched_ = false;
    x_.touchLive_ = liveUnknown;
    x_.followOn_ = true;
    return Verdict::Decided;
}

void ReqHeldFile::heldIsLive() {
    Notice(
        QStringLiteral("Request exchange: the live request file is under the held name (the hold rename's reply was "
                       "lost); the swap goes on"));
    x_.hldGone_ = false;
    x_.holdRefused_ = false;
    heldCheck_ = Check::None;
    heldTouched_ = false;
    x_.touchLive_ = false;
    x_.setPhase(req_phase::Live);
    x_.followOn_ = true;
}

void ReqHeldFile::heldTaken() {
    heldCheck_ = Check::None;
    heldTouched_ = false;
    x_.heldProven_ = true;
    x_.staleHeld_ = true;
    x_.followOn_ = true;
}

void ReqHeldFile::heldFetched(const ReqStep& step, bool ok, long code) {
    const QString path = MapPath(x_.host_ + QStringLiteral("reqhld.snf"));
    if (!ok) {
        QFile::remove(path);
        const bool refusal = code >= 500 && code < 600;
        if (!step.whole && refusal && code != 550) {
            // A part beyond its end: the file is shorter than what was taken from the live file.
            heldCheck_ = Check::Whole;
            otherTaken_ = 0;
            heldAdopting_ = true;
            heldLines_ = heldAdoptedLines_ = 0;
            x_.followOn_ = true;
            return;
        }
        if (refusal && x_.noAppend()) {
            // Nothing can make sure of it on a host that refuses appends: it
            // counts as gone, and the hold is decided again.
            heldCheck_ = Check::None;
            heldTouched_ = false;
            x_.hldGone_ = true;
            x_.startCheck();
            x_.followOn_ = true;
            return;
        }
        if (refusal && !heldTouched_) {
            // Maybe nothing there (a host that says nothing about its names):
            // made sure of by an empty append, then fetched again.
            heldTouched_ = true;
            x_.touch("newreq.hld");
            return;
        }
        // In use or no answer: found out at a later pass; the takes go on meanwhile.
        Notice(QStringLiteral("Request exchange: the fetch of the file under the held name ") + ReqFailureText(code) +
               QStringLiteral("; the hold waits until it is known"));
        heldTouched_ = false;
        x_.takeTurn_ = true;
        return;
    }
    const std::optional<QByteArray> read = ReqReadAll(path);
    QFile::remove(path);
    if (!read) {
        x_.takeTurn_ = true;
        return;
    }
    const QByteArray& got = *read;
    if (!step.whole) {
        const qint64 len = x_.s_.checkLen < 0 ? x_.s_.taken : x_.s_.checkLen;
        if (got.size() >= len && ReqHashOf(got.left(len)) == x_.s_.takenHash) {
            heldIsLive();
            return;
        }
        Notice(
            QStringLiteral("Request exchange: a file under the held name is not the live file held; its lines are "
                           "taken before it is deleted"));
        heldCheck_ = Check::Whole;
        otherTaken_ = 0;
        heldAdopting_ = true;
        heldLines_ = heldAdoptedLines_ = 0;
        x_.followOn_ = true;
        return;
    }
    const qint64 cap = transferSettings().getCap;
    const bool full = got.size() >= cap + ReqCapExtra(0, otherTaken_);
    // Nothing was taken of the live file, and it begins with what the last
    // swap put there: it is the live file, held by a hold whose reply was lost.
    if (heldMayBeLive_ && otherTaken_ == 0) {
        heldMayBeLive_ = false;
        if (got.size() >= x_.s_.putLen && ReqHashOf(got.left(x_.s_.putLen)) == x_.s_.putHash) {
            heldIsLive();
            return;
        }
    }
    // The last file whose lines were taken there (the held file a round
    // drained, or one taken before a hold and not yet deleted): known by its
    // whole content, it goes without a take. A record of its last bytes only
    // (an earlier version's) proves nothing.
    if (otherTaken_ == 0 && !full && x_.s_.doneHeld >= 0 && got.size() == x_.s_.doneHeld && !x_.s_.doneHash.isEmpty() &&
        (x_.s_.doneCheckLen < 0 || x_.s_.doneCheckLen >= x_.s_.doneHeld) && ReqHashOf(got) == x_.s_.doneHash) {
        Notice(
            QStringLiteral("Request exchange: a file under the held name whose lines were taken before is deleted "
                           "before the hold"));
        heldTaken();
        return;
    }
    // Its lines; at its end a last line without its line end too (nothing appends to this file).
    QByteArray lines = full ? CompleteLines(got) : got;
    if (!full && !lines.isEmpty() && !lines.endsWith('\n')) lines += "\r\n";
    if (lines.isEmpty() && full) {
        Notice(
            QStringLiteral("Request exchange: a line of the file under the held name is longer than the fetch cap (") +
            QString::number(cap) + QStringLiteral(" bytes) and was not taken"));
        otherTaken_ += got.size();
        x_.followOn_ = true;
        return;
    }
    qint64 adopted = 0;  // the bytes of its lines newreq.snf already holds
    const QString localPath = MapPath(x_.host_ + QStringLiteral("newreq.snf"));
    const QByteArray local = ReqReadAll(localPath).value_or(QByteArray());
    // Nothing recorded proves what was taken of it (a state file lost with a
    // stop in a drain or a delete): its lines that end newreq.snf count as
    // taken as far as the adoption's rule proves them, the next part's too
    // while every line so far was there.
    if (heldAdopting_ && (!lines.isEmpty() || otherTaken_ > 0)) {
        const ReqAdoption a = otherTaken_ > 0 && heldNext_ >= 0
                                  ? AdoptHeldNext(lines, {}, local, {.more = full}, {.next = heldNext_, .liveUsed = 0})
                                  : AdoptHeldFirst(lines, {}, local, {.more = full});
        if (a.broken) {
            // Its lines do not go on there: nothing proves any of it taken.
            Notice(
                QStringLiteral("Request exchange: the next lines of the file under the held name do not follow its "
                               "first ones at the end of newreq.snf; it is taken again from its start (a post may be "
                               "taken twice, none is lost)"));
            otherTaken_ = 0;
            heldAdopting_ = false;
            heldLines_ = heldAdoptedLines_ = 0;
            x_.followOn_ = true;
            return;
        }
        adopted = a.held;
        heldAdopting_ = a.more;
        heldNext_ = a.place.next;
    }
    if (!lines.isEmpty()) {
        // The whole file in one fetch: recorded with where newreq.snf stood
        // before its lines, so that a stop before its delete takes it once.
        const bool whole = otherTaken_ == 0 && !full;
        const ReqExchangeState before = x_.s_;
        if (whole) {
            x_.s_.doneHeld = got.size();
            x_.s_.doneHash = ReqHashOf(got);
            x_.s_.doneCheckLen = got.size();
            x_.s_.applyBase = local.size();
            if (!x_.save()) {
                x_.takeTurn_ = true;
                return;
            }
        }
        if (adopted < lines.size() && !ReqReplaceWith(localPath, local + ReqItemsOf(lines.mid(adopted)))) {
            // Not taken: not recorded either.
            x_.s_ = before;
            if (whole) x_.save();
            x_.takeTurn_ = true;
            return;
        }
        if (adopted < lines.size()) {
            x_.takenSinceWait_ = true;
            // Taken into the fresh file: the next take of the live file adds to it.
            x_.s_.fresh = false;
        }
        if (whole) x_.s_.applyBase = -1;
        x_.save();
    }
    otherTaken_ += full ? lines.size() : got.size();
    heldLines_ += lines.count('\n');
    heldAdoptedLines_ += lines.left(adopted).count('\n');
    if (full) {
        x_.followOn_ = true;
        return;
    }
    Notice(QStringLiteral("Request exchange: ") + QString::number(heldLines_ - heldAdoptedLines_) +
           QStringLiteral(" lines of the file under the held name were taken") +
           (heldAdoptedLines_ > 0
                ? QStringLiteral(" (") + QString::number(heldAdoptedLines_) + QLatin1String(" of its ") +
                      QString::number(heldLines_) + QStringLiteral(" count as taken before, as newreq.snf shows)")
                : QString()));
    heldTaken();
}

ReqAdoption ReqHeldFile::adoptHeld(const QByteArray& lines, ReqHeldPart part, const QByteArray& local, bool goesOn) {
    const QString livePath = MapPath(x_.host_ + QStringLiteral("reqlive.snf"));
    const std::optional<QByteArray> live = liveAside() ? ReqReadAll(livePath) : std::nullopt;
    // Its run ends where the new live file's own takes began, if they did.
    const QByteArray items = x_.s_.adoptEnd >= 0 ? local.left(x_.s_.adoptEnd) : local;
    // A next part goes on where the last one ended (a place an earlier version did not record: undone).
    ReqAdoption a;
    a.broken = true;
    const QByteArray liveLines = live ? CompleteLines(*live) : QByteArray();
    if (!goesOn) a = AdoptHeldFirst(lines, liveLines, items, part);
    else if (x_.s_.adoptNext >= 0)
        a = AdoptHeldNext(lines, liveLines, items, part,
                          {.next = static_cast<int>(x_.s_.adoptNext), .liveUsed = static_cast<int>(x_.s_.adoptLive)});
    x_.s_.adopting = a.more;
    x_.s_.adoptNext = a.more ? a.place.next : -1;
    x_.s_.adoptLive = a.more ? a.place.liveUsed : 0;
    if (a.more) return a;
    // Found out (or not to be): the new live file is taken from what of it
    // newreq.snf shows taken, from its start where nothing does (the held
    // file's lines now end newreq.snf and could pass for its first ones).
    if (live) {
        x_.s_.liveTaken = a.broken ? 0 : std::max<qint64>(a.live, 0);
        const ReqCheckBytes c = ReqCheckBefore(*live, x_.s_.liveTaken);
        x_.s_.liveCheckLen = c.len;
        x_.s_.liveHash = c.hash;
        x_.s_.liveSkipFrom = -1;
        if (x_.s_.liveTaken > 0)
            Notice(QStringLiteral("Request exchange: the new live file's first ") +
                   QString::number(live->left(x_.s_.liveTaken).count('\n')) +
                   QStringLiteral(" lines count as taken: newreq.snf shows them taken while the held file was due"));
    }
    if (asideLive_) {
        asideLive_ = false;
        QFile::remove(livePath);
    }
    return a;
}

}  // namespace snv::station
