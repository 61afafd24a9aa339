#include "station/manager/request_exchange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "platform/clock.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "station/manager/request_held_file.h"

namespace snv::station {

QByteArray ReqHashOf(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

std::optional<QByteArray> ReqReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

bool ReqReplaceWith(const QString& path, const QByteArray& bytes) {
    QString error;
    if (writeReplacing(path, bytes, &error)) return true;
    Notice(QStringLiteral("Request exchange: ") + path + QStringLiteral(" cannot be written ") + error);
    return false;
}

ReqCheckBytes ReqCheckBefore(const QByteArray& bytes, qint64 end) {
    // A quarter of a fetch at most, so that a part always reaches past them.
    const qint64 len = std::min({end, kReqCheckBytes, std::max<qint64>(transferSettings().getCap / 4, 1)});
    return {len, ReqHashOf(bytes.mid(end - len, len))};
}

QString ReqFailureText(long code) {
    constexpr long kTimedOut = 28;
    if (code >= 100 && code < 600) return QStringLiteral("refused (") + QString::number(code) + QLatin1Char(')');
    if (code == kTimedOut) return QStringLiteral("timed out (28)");
    return QStringLiteral("failed (") + QString::number(code) + QLatin1Char(')');
}

qint64 ReqCapExtra(qint64 taken, qint64 offset) { return std::clamp<qint64>(taken - offset, 0, kReqCheckBytes) + 2; }

RequestExchange::RequestExchange(QString hostPath)
    : host_(std::move(hostPath)), held_(std::make_unique<ReqHeldFile>(*this)) {}

RequestExchange::~RequestExchange() = default;

void RequestExchange::load() {
    const std::optional<QByteArray> bytes = ReqReadAll(MapPath(host_ + QStringLiteral("reqstate.snf")));
    const std::optional<ReqExchangeState> parsed = bytes ? ParseReqState(*bytes) : std::nullopt;
    s_ = parsed.value_or(ReqExchangeState{});
    // No record of what was taken: the next take finds out, and goes at once.
    if (!parsed) s_.taken = -1;
    if (bytes && !parsed)
        Notice(QStringLiteral("Request exchange: reqstate.snf is damaged (") + QString::number(bytes->size()) +
               QStringLiteral(" bytes) and is read as missing: what was taken is found out from newreq.snf"));
    // A swap can stand on the server only where this install wrote a new
    // file for one: then the first take goes at once to find out.
    unrecorded_ = !parsed && (QFileInfo::exists(MapPath(host_ + QStringLiteral("blankreq.snf"))) ||
                              QFileInfo::exists(MapPath(host_ + QStringLiteral("requpd.snf"))));
    // No swap recorded: a take the server refuses looks for one a stop left there.
    lookDue_ = s_.phase == req_phase::Idle;
    // A swap stopped in its drain or its delete leaves its held file beside
    // the live one: looked for before anything is taken (newreq.snf then
    // ends with what was taken of the held file).
    if (unrecorded_ && s_.phase == req_phase::Idle) startCheck();
    // A drain by adoption under way with nothing known of the new live file:
    // its download waits for the held file's next part again.
    if (s_.phase == req_phase::Drain && s_.liveTaken < 0 && (s_.taken < 0 || s_.adopting)) {
        held_->waitAside();
        if (!QFileInfo::exists(MapPath(host_ + QStringLiteral("reqlive.snf")))) takeTurn_ = true;
    }
    QFile::remove(MapPath(host_ + QStringLiteral("reqhld.snf")));
    const QString got = MapPath(host_ + QStringLiteral("reqget.snf"));
    const QString gotNew = MapPath(host_ + QStringLiteral("reqlive.snf"));
    // A stop while the lines of a file under the held name were written (its
    // record first): the record stands only when they went into newreq.snf.
    if (s_.phase == req_phase::Hold && s_.applyBase >= 0 && !QFileInfo::exists(got)) {
        if (QFileInfo(MapPath(host_ + QStringLiteral("newreq.snf"))).size() <= s_.applyBase) {
            s_.doneHeld = -1;
            s_.doneHash.clear();
            s_.doneCheckLen = -1;
        }
        s_.applyBase = -1;
        save();
    }
    // A stop in the hold step: its rename may have been carried out, or a
    // file may stand under the held name. A check goes before the rename again.
    if (s_.phase == req_phase::Hold) startCheck();
    const bool held = s_.phase == req_phase::Live || s_.phase == req_phase::Drain;
    if (!QFileInfo::exists(got) && !(held && QFileInfo::exists(gotNew))) {
        QFile::remove(gotNew);
        if (s_.applyBase >= 0) {
            s_.applyBase = -1;
            save();
        }
        return;
    }
    // A take of the live file runs when idle and between a swap's refused
    // steps; the held file's fetch is the drain.
    if (QFileInfo::exists(got)) {
        if (s_.phase == req_phase::Drain) {
            if (take(false, true) == Took::Done) drained();
        } else if (s_.phase != req_phase::Live && s_.phase != req_phase::Drained && s_.phase != req_phase::Cleared) {
            take(false, true);
        } else {
            QFile::remove(got);
        }
    }
    // The new live file's take, between the renames and during the drain.
    if (QFileInfo::exists(gotNew)) {
        if (s_.phase == req_phase::Live || s_.phase == req_phase::Drain) take(true, true);
        else QFile::remove(gotNew);
    }
}

void RequestExchange::useFolder(const QString& folder) {
    // Recorded with the next step (a swap's start records it first).
    if (swapping() && !s_.folder.isEmpty()) return;
    s_.folder = folder;
}

bool RequestExchange::save() {
    return ReqReplaceWith(MapPath(host_ + QStringLiteral("reqstate.snf")), FormatReqState(s_));
}

void RequestExchange::drained() {
    // The held file drained: a file that is still it (its whole content)
    // when the next round holds is this round's. A held file fetched in parts
    // is not known so (a file left under its name is taken again).
    if (drainedWhole_) {
        s_.doneHeld = drainedWhole_->first;
        s_.doneHash = drainedWhole_->second;
        s_.doneCheckLen = drainedWhole_->first;
    } else {
        s_.doneHeld = -1;
        s_.doneHash.clear();
        s_.doneCheckLen = -1;
    }
    drainedWhole_.reset();
    forgetAdoption();
    held_->dropAside();
    // The live file is the new one: what of it was taken while the old one was held.
    s_.taken = s_.liveTaken;
    s_.takenHash = s_.liveHash;
    s_.checkLen = s_.liveCheckLen;
    s_.skipFrom = s_.liveSkipFrom;
    forgetLive();
    setPhase(req_phase::Drop);
}

void RequestExchange::forgetLive() {
    s_.liveTaken = 0;
    s_.liveHash.clear();
    s_.liveCheckLen = -1;
    s_.liveSkipFrom = -1;
}

void RequestExchange::takenUnknown() {
    s_.taken = -1;
    s_.takenHash.clear();
    s_.checkLen = -1;
    s_.skipFrom = -1;
}

void RequestExchange::setPhase(int phase) {
    s_.phase = phase;
    save();
}

int RequestExchange::countItems(int limit) const {
    ItemReader r(host_ + QStringLiteral("newreq.snf"));
    if (!r.isOpen()) return 0;
    int n = 0;
    QString item;
    while (n < limit && r.read(item)) ++n;
    return n;
}

QString RequestExchange::word() const { return readWord().value_or(QString()); }

std::optional<QString> RequestExchange::readWord() const {
    ItemReader r(host_ + QStringLiteral("reqclear.snf"));
    if (!r.isOpen()) return std::nullopt;
    QString w;
    r.read(w);
    return w;
}

bool RequestExchange::writeWord(const QString& word) {
    return ReqReplaceWith(MapPath(host_ + QStringLiteral("reqclear.snf")), word.toUtf8() + "\r\n");
}

bool RequestExchange::writeBlank() {
    return ReqReplaceWith(MapPath(host_ + QStringLiteral("blankreq.snf")), "None\r\n");
}

bool RequestExchange::takesAllowed() const { return s_.phase == req_phase::Idle; }

bool RequestExchange::clearDue() const {
    return s_.phase == req_phase::Drained && !takenSinceWait_ && word() == QLatin1String("need");
}

void RequestExchange::clearWritten() { setPhase(req_phase::Cleared); }

void RequestExchange::checkCleared() {
    if (s_.phase != req_phase::Cleared) return;
    const std::optional<QString> w = readWord();
    if (!w) {
        setPhase(req_phase::Idle);
    } else if (*w != QLatin1String("clear")) {
        Notice(QStringLiteral("Request exchange: \"") + *w +
               QStringLiteral("\" stands where \"clear\" was written; it goes again when due"));
        setPhase(req_phase::Drained);
    }
}

void RequestExchange::forgetAdoption() {
    s_.adopting = false;
    s_.adoptNext = -1;
    s_.adoptLive = 0;
    s_.adoptEnd = -1;
}

void RequestExchange::resetHold() {
    noHeldFile_ = false;
    unable_.newSwap();
    holdRefused_ = false;
    hldGone_ = false;
    drainUnknown_ = 0;
    forgetAdoption();
    held_->forget();
    heldProven_ = false;
    staleHeld_ = false;
    touchLive_ = false;
    firstLook_ = false;
}

void RequestExchange::holdNext() {
    setPhase(req_phase::Hold);
    // Whatever stands under the held name is found out before the first
    // hold rename: a host that replaces on rename would lose it unseen.
    resetHold();
    firstLook_ = true;
    followOn_ = true;
    startCheck();
}

void RequestExchange::newLive() {
    unable_.requestFileBack();
    // What the swap put: a live file of which nothing is taken yet begins with it.
    const QString newFile = host_ + (s_.updating ? QStringLiteral("requpd.snf") : QStringLiteral("blankreq.snf"));
    const std::optional<QByteArray> put = ReqReadAll(MapPath(newFile));
    s_.putLen = put && !put->isEmpty() ? put->size() : -1;
    s_.putHash = s_.putLen > 0 ? ReqHashOf(*put) : QByteArray();
    setPhase(req_phase::Drain);
    if (noHeldFile_) {
        // Nothing was held (a server without its request file): the new file is the live one, nothing to drain.
        drained();
        if (!s_.swpLeft) dropped();
    }
}

void RequestExchange::startSwap() {
    // A swap a stop left on the server, still to be looked for, goes first.
    if (s_.phase != req_phase::Idle || unrecorded_) return;
    // A look for a swap left on the server not yet made: this swap's hold looks under the held name.
    check_ = false;
    resetHold();
    s_.updating = false;
    forgetLive();
    s_.swpLeft = false;
    setPhase(req_phase::Put);
}

bool RequestExchange::queueUpdate(const QString& source) {
    const std::optional<QByteArray> bytes = ReqReadAll(MapPath(source));
    if (!bytes) {
        Notice(QStringLiteral("Request exchange: ") + source + QStringLiteral(" cannot be read"));
        return false;
    }
    // A swap under way keeps the copy it is sending.
    if (s_.updating && swapping()) return true;
    if (!ReqReplaceWith(MapPath(host_ + QStringLiteral("requpd.snf")), *bytes)) return false;
    s_.updateDue = true;
    return save();
}

bool RequestExchange::startUpdate() {
    if (!s_.updateDue || s_.phase != req_phase::Idle || unrecorded_) return false;
    check_ = false;
    resetHold();
    s_.updateDue = false;
    s_.updating = true;
    forgetLive();
    s_.swpLeft = false;
    setPhase(req_phase::Put);
    return true;
}

ReqStep RequestExchange::currentStep() const {
    // The host refuses the new live file: the held file's posts are taken meanwhile.
    if (hostUnable() && s_.phase == req_phase::Live && !noHeldFile_ && s_.taken >= 0 && unable_.heldDue())
        return {s_.phase, ReqStepKind::Aside, {}};
    if (check_) return {s_.phase, ReqStepKind::Check, probe_, false, peek_};
    if ((s_.phase == req_phase::Idle && touch_.isEmpty()) || (takeTurn_ && swapping()))
        return {s_.phase, ReqStepKind::Take, {}};
    if (held_->checking() != ReqHeldFile::Check::None && touch_.isEmpty())
        return {s_.phase, ReqStepKind::Held, {}, false, false, {}, held_->checking() == ReqHeldFile::Check::Whole};
    return {s_.phase, ReqStepKind::Step, {}, s_.phase == req_phase::Put && folderDue_, false, touch_};
}

qint64 RequestExchange::takeOffset(bool newFile) const {
    if (fromStart(newFile)) return 0;
    // The held file whole while it fits a fetch with room to spare: its
    // drained content is then known by its digest.
    if (!newFile && s_.phase == req_phase::Drain && s_.taken <= transferSettings().getCap / 2) return 0;
    const qint64 taken = newFile ? s_.liveTaken : s_.taken;
    const qint64 checkLen = newFile ? s_.liveCheckLen : s_.checkLen;
    if (taken <= 0) return 0;
    return checkLen < 0 ? 0 : taken - checkLen;
}

std::optional<TransferRequest> RequestExchange::nextRequest(const TransferAccount& account) const {
    const QString& dir = s_.folder;
    if (dir.isEmpty()) return std::nullopt;
    const QString live = dir + QStringLiteral("newreq.txt");
    const QString swp = dir + QStringLiteral("newreq.swp");
    const QString hld = dir + QStringLiteral("newreq.hld");
    const QString got = host_ + QStringLiteral("reqget.snf");
    const QString newFile = host_ + (s_.updating ? QStringLiteral("requpd.snf") : QStringLiteral("blankreq.snf"));
    const auto request = [&](TransferVerb verb, const QString& local, const QString& remote, const QString& command,
                             const QString& renameTo = {}) {
        return TransferRequest{account, verb, local.isEmpty() ? QString() : MapPath(local), remote, command, renameTo};
    };
    // A take: from a little before what was taken, at most the fetch cap.
    const auto fetch = [&](const QString& local, const QString& remote, bool newLive) {
        TransferRequest r = request(TransferVerb::Get, local, remote,
                                    QStringLiteral("get ") + remote + QLatin1Char(' ') + local);
        r.offset = takeOffset(newLive);
        r.upToCap = true;
        r.capExtra = ReqCapExtra(newLive ? s_.liveTaken : s_.taken, r.offset);
        return r;
    };
    const ReqStep step = currentStep();
    // A host that cannot run the exchange gets nothing until its refused step is tried again, but
    // for the held file's take.
    if (step.kind == ReqStepKind::Aside) return fetch(got, hld, false);
    if (hostUnable()) return std::nullopt;
    // The start's look goes again at the next pass: nothing is taken before it.
    if (lookAgain_ && step.kind == ReqStepKind::Take) return std::nullopt;
    if (step.kind == ReqStepKind::Check) {
        if (!step.probe.isEmpty()) {
            if (step.peek)
                return request(TransferVerb::Peek, {}, dir + step.probe, QStringLiteral("peek ") + dir + step.probe);
            return request(TransferVerb::Probe, {}, dir + step.probe, QStringLiteral("size ") + dir + step.probe);
        }
        const QString list = host_ + QStringLiteral("reqlist.snf");
        return request(TransferVerb::List, list, dir, QStringLiteral("list ") + dir + QLatin1Char(' ') + list);
    }
    if (step.kind == ReqStepKind::Held) {
        // From the live file's taken offset (its check bytes), or a part of its take from the start.
        const QString local = host_ + QStringLiteral("reqhld.snf");
        TransferRequest r = request(TransferVerb::Get, local, hld,
                                    QStringLiteral("get ") + hld + QLatin1Char(' ') + local);
        const qint64 checkLen = s_.checkLen < 0 ? s_.taken : s_.checkLen;
        r.offset = step.whole ? held_->otherTaken() : std::max<qint64>(s_.taken - checkLen, 0);
        r.upToCap = true;
        r.capExtra = ReqCapExtra(step.whole ? 0 : s_.taken, r.offset);
        return r;
    }
    if (step.kind == ReqStepKind::Take) {
        // Between the renames and during the drain the live file is the new one.
        const bool newLive = s_.phase == req_phase::Live || s_.phase == req_phase::Drain;
        return fetch(newLive ? host_ + QStringLiteral("reqlive.snf") : got, live, newLive);
    }
    if (!step.touch.isEmpty()) {
        const QString zero = host_ + QStringLiteral("reqzero.snf");
        return request(TransferVerb::Append, zero, dir + step.touch,
                       QStringLiteral("append ") + zero + QLatin1Char(' ') + dir + step.touch);
    }
    switch (s_.phase) {
    case req_phase::Put:
        if (step.makeDir) {
            const QString made = dir.left(dir.size() - 1);
            return request(TransferVerb::MakeDir, {}, made, QStringLiteral("mkdir ") + made);
        }
        return request(TransferVerb::Send, newFile, swp, QStringLiteral("send ") + newFile + QLatin1Char(' ') + swp);
    case req_phase::Hold:
        if (staleHeld_) return request(TransferVerb::Delete, {}, hld, QStringLiteral("delete ") + hld);
        return request(TransferVerb::Rename, {}, live, QStringLiteral("rename ") + live + QLatin1Char(' ') + hld,
                       QStringLiteral("newreq.hld"));
    case req_phase::Live:
        // The live rename refused with the new file still there: the new
        // file goes under the live name itself, appended (the old live file
        // was held, so nothing the listeners posted is under that name but
        // what they post meanwhile, and that stays whole).
        if (storeLive_)
            return request(TransferVerb::Append, newFile, live,
                           QStringLiteral("append ") + newFile + QLatin1Char(' ') + live);
        if (plainLive_)
            return request(TransferVerb::Send, newFile, live,
                           QStringLiteral("send ") + newFile + QLatin1Char(' ') + live);
        return request(TransferVerb::Rename, {}, swp, QStringLiteral("rename ") + swp + QLatin1Char(' ') + live,
                       QStringLiteral("newreq.txt"));
    case req_phase::Drain:
        // The held file from what of it was taken.
        return fetch(got, hld, false);
    case req_phase::Drop: {
        const QString gone = s_.swpLeft ? swp : hld;
        return request(TransferVerb::Delete, {}, gone, QStringLiteral("delete ") + gone);
    }
    default: return std::nullopt;
    }
}

void RequestExchange::ended(const ReqStep& step, bool ok, long code) {
    // A transfer that began before the phase moved (a swap started while a take ran) ends unseen.
    if (!(step == currentStep())) return;
    followOn_ = false;
    const QString why = QString::number(code);
    const bool refused = !ok && code >= 500 && code < 600;
    if (step.kind == ReqStepKind::Take) {
        takeTurn_ = false;
        const bool newFile = s_.phase == req_phase::Live || s_.phase == req_phase::Drain;
        // The live file's download refused: the request file may be missing.
        if (!newFile) liveTakeRefused_ = refused;
        if (ok) {
            const Took took = take(newFile);
            followOn_ = took == Took::More || took == Took::Again;
            if (took != Took::Failed && !newFile) {
                // The live file is there: nothing to look for.
                lookDue_ = false;
                unrecorded_ = false;
            }
        } else if (partRefused(code, newFile)) {
            fromStart(newFile) = true;
        } else if (lookDue_ && s_.phase == req_phase::Idle && code >= 400 && code < 600) {
            // Refused with no swap recorded: the live file may be held by a
            // swap a stop left between its renames. Looked for once.
            lookDue_ = false;
            startCheck();
        }
        return;
    }
    if (step.kind == ReqStepKind::Held) {
        held_->heldFetched(step, ok, code);
        return;
    }
    if (step.kind == ReqStepKind::Aside) {
        // The held file's lines go in as the drain's would; the drain after
        // the live rename then finds them taken.
        if (ok) {
            const Took took = take(false);
            followOn_ = took == Took::More || took == Took::Again;
            unable_.heldTaken(took == Took::Done);
        } else if (partRefused(code, false)) {
            fromStart(false) = true;
        } else {
            // Refused or unanswered: it goes again with the refused step (every
            // ten minutes, or at an update), not at every pass.
            unable_.heldRefused();
        }
        return;
    }
    if (step.kind == ReqStepKind::Check) {
        if (step.probe.isEmpty()) listed(ok, code);
        else if (step.peek) peeked(ok, code);
        else probed(ok, code);
        return;
    }
    if (!step.touch.isEmpty()) {
        touch_.clear();
        const bool puttingBack = std::exchange(puttingBack_, false);
        // A refusal of newreq.txt counts only where it is believed missing: a
        // page engine may hold the live file open ("in use"), never the others.
        const bool counts = step.touch != QLatin1String("newreq.txt") || held_->makingLive() || puttingBack;
        if (ok) unable_.appendAccepted();
        else if (refused && counts) unable_.appendRefused(why, true);
        if (ok && held_->makingLive()) {
            // The request file is there again: the held file is drained beside it.
            Notice(
                QStringLiteral("Request exchange: newreq.txt was made sure of by an empty append; listeners can post"));
            held_->madeLive();
            held_->takeUpDrain();
        } else if (ok) {
            // The name is there now: the step itself follows.
            followOn_ = true;
        } else if (held_->makingLive()) {
            // Refused or unanswered: the look goes again at the next pass (and
            // where the host refuses appends, the swap is taken up by its own steps).
            Notice(QStringLiteral("Request exchange: newreq.txt cannot be found and the empty append that would make "
                                  "sure of it ") +
                   ReqFailureText(code) + QStringLiteral("; it is tried again at the next pass"));
            lookAgain_ = true;
        } else if (puttingBack && noAppend()) {
            cannotRun(unable_.uploadsAndAppends());
        } else {
            Notice(QStringLiteral("Request exchange: the empty append to ") + step.touch + QLatin1Char(' ') +
                   ReqFailureText(code) + QStringLiteral("; the step stays due"));
            takeTurn_ = true;
        }
        held_->madeLive();
        return;
    }
    // The hold rename was sent: the file under the held name may be the live one from now on.
    if (s_.phase == req_phase::Hold && !staleHeld_) firstLook_ = false;
    if (ok) unable_.accepted(s_.phase);
    if (!ok && s_.phase == req_phase::Live && (storeLive_ || plainLive_) && refused) {
        // The new file under the live name: appended, or where appends are
        // refused too uploaded plainly; where that is refused as well, nothing
        // can put the request file there.
        if (plainLive_) {
            cannotRun(unable_.renamesAppendsAndUploads(why));
            return;
        }
        unable_.appendRefused(why, false);
    }
    if (!ok) {
        Notice(QStringLiteral("Request exchange: step ") + QString::number(s_.phase) + QLatin1Char(' ') +
               ReqFailureText(code) + QStringLiteral("; it stays due"));
        if (refused && s_.phase == req_phase::Hold && !staleHeld_) holdRefused_ = true;
        if (refused && s_.phase == req_phase::Live && !storeLive_ && !plainLive_) unable_.renameRefused(why);
        // A stale held file whose delete is refused on a host that refuses
        // appends counts as gone (its posts are taken; nothing can make sure of it).
        if (refused && s_.phase == req_phase::Hold && staleHeld_ && noAppend()) {
            hldGone_ = true;
            staleHeld_ = false;
            heldProven_ = false;
        }
        // A refused put changes nothing on the server: takes go on until it
        // arrives, and its folder is made (again) before it is tried again.
        if (s_.phase == req_phase::Put) {
            takeTurn_ = true;
            folderDue_ = !step.makeDir;
            if (refused && !step.makeDir) {
                // Uploads refused again and again while the request file
                // cannot be fetched: it is made sure of by an empty append, so
                // listeners can post; where that is refused too, nothing can
                // put it there.
                if (unable_.putRefused(why) >= 2 && liveTakeRefused_) {
                    if (noAppend()) {
                        cannotRun(unable_.uploadsAndAppends());
                    } else if (touch("newreq.txt") == Verdict::Decided) {
                        puttingBack_ = true;
                        takeTurn_ = false;
                        followOn_ = false;
                    }
                }
            }
        } else {
            // A hold rename may have been carried out: the file under the held name is found out again.
            if (s_.phase == req_phase::Hold && !staleHeld_) heldProven_ = false;
            if (s_.phase == req_phase::Drain && partRefused(code, false)) fromStart(false) = true;
            // The new live file waits no longer: its posts are taken between the tries (by its own adoption).
            if (s_.phase == req_phase::Drain) held_->dropAside();
            startCheck();
        }
        return;
    }
    // Accepted: the swap's next step follows at once.
    followOn_ = true;
    switch (s_.phase) {
    case req_phase::Put:
        if (step.makeDir) {
            folderDue_ = false;
        } else {
            unable_.putAccepted();
            holdNext();
        }
        break;
    case req_phase::Hold:
        if (staleHeld_) {
            // The taken file is gone: the hold rename is next (the live name made sure of first
            // where nothing told whether it is there).
            staleHeld_ = false;
            heldProven_ = false;
            // A take of the live file goes first: a host that keeps refusing
            // the hold still has its posts taken between the tries.
            takeTurn_ = true;
            if (touchLive_) {
                touchLive_ = false;
                touch("newreq.txt");
            }
        } else {
            heldProven_ = false;
            noHeldFile_ = false;
            // The live file is under the held name now.
            hldGone_ = false;
            holdRefused_ = false;
            setPhase(req_phase::Live);
        }
        break;
    case req_phase::Live:
        s_.swpLeft = storeLive_ || plainLive_;
        storeLive_ = false;
        plainLive_ = false;
        newLive();
        break;
    case req_phase::Drain:
        switch (take()) {
        case Took::Done: drained(); break;
        case Took::Failed: followOn_ = false; break;
        default: break;  // more of the held file, or its part again from the start
        }
        break;
    case req_phase::Drop:
        if (s_.swpLeft && noHeldFile_) {
            // Nothing was held: nothing to delete under the held name.
            s_.swpLeft = false;
            dropped();
            followOn_ = false;
        } else if (s_.swpLeft) {
            s_.swpLeft = false;  // the held file's delete is next
            save();
        } else {
            dropped();
            followOn_ = false;
        }
        break;
    default: break;
    }
}

bool RequestExchange::partRefused(long code, bool newFile) const {
    // A part the server will not give (a file now shorter than its offset):
    // the file from its start next time.
    return code >= 500 && code != 550 && takeOffset(newFile) > 0;
}

void RequestExchange::dropped() {
    noHeldFile_ = false;
    // A reset waits for the main program's fresh start; a web update's new
    // file is taken at once.
    if (s_.updating) {
        s_.updating = false;
        setPhase(req_phase::Idle);
    } else {
        s_.fresh = true;
        setPhase(req_phase::Drained);
    }
}

void RequestExchange::startCheck() {
    check_ = true;
    live_ = swp_ = hld_ = Look{};
    probe_.clear();
    peek_ = false;
    useList_ = !listsFail_;
    // Lists proved nothing here before: the names are asked for at once.
    if (listsFail_) {
        switch (decide()) {
        case Verdict::Need:
            probe_ = need_;
            peek_ = needPeek_;
            break;
        case Verdict::Decided: check_ = false; break;
        case Verdict::NoProof: noProof(); break;
        }
    }
}

RequestExchange::Look& RequestExchange::look(const QString& name) {
    if (name == QLatin1String("newreq.swp")) return swp_;
    if (name == QLatin1String("newreq.hld")) return hld_;
    return live_;
}

void RequestExchange::noProof() {
    check_ = false;
    // The start's look for a swap left on the server got no answer (the host
    // away, a reply lost): it goes again at the next pass, before anything is
    // taken or a swap starts.
    if (unrecorded_ && s_.phase == req_phase::Idle) {
        lookAgain_ = true;
        followOn_ = false;
        return;
    }
    takeTurn_ = true;
}

void RequestExchange::cannotRun(const QString& why) {
    unable_.cannotRun(why);
    check_ = false;
    takeTurn_ = false;
    followOn_ = false;
}

void RequestExchange::tryAgain() {
    if (!unable_.tryAgain()) return;
    // The refused step itself, not the folder or a check before it.
    folderDue_ = false;
    touch_.clear();
    check_ = false;
    takeTurn_ = false;
}

void RequestExchange::passBegins() {
    if (unable_.retryDue()) tryAgain();
    if (lookAgain_ && s_.phase == req_phase::Idle && !check_) {
        lookAgain_ = false;
        startCheck();
    }
}

void RequestExchange::listed(bool ok, long code) {
    const QString path = MapPath(host_ + QStringLiteral("reqlist.snf"));
    const std::optional<QByteArray> bytes = ok ? ReqReadAll(path) : std::nullopt;
    QFile::remove(path);
    // No answer (the host away, a dropped connection, a time-out): nothing is known now.
    if (!ok && (code < 100 || code >= 600)) {
        noProof();
        return;
    }
    listedNothing_ = false;
    if (bytes) {
        QSet<QString> names;
        for (QString line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
            line = line.trimmed();
            // Some servers list a folder's names with the folder in front.
            names.insert(line.mid(line.lastIndexOf(QLatin1Char('/')) + 1));
        }
        for (const char* name : {"newreq.txt", "newreq.swp", "newreq.hld"})
            look(QLatin1String(name)).listed = names.contains(QLatin1String(name)) ? 1 : -1;
        names.remove(QString());
        listedNothing_ = names.isEmpty();
        useList_ = true;
        if (decide() == Verdict::Decided) {
            check_ = false;
            return;
        }
    }
    // A list refused, answered 450 or without a name the exchange knows is
    // there proves nothing: the names are asked for one by one.
    // A list that names no file at all (an empty folder, or a host that
    // lists nothing) only sends this check to the names.
    if (!bytes || !listedNothing_) {
        if (!listsFail_)
            Notice(QStringLiteral("Request exchange: the folder's list proves nothing (") +
                   (bytes ? QStringLiteral("a name known to be there is missing") : QString::number(code)) +
                   QStringLiteral("); the request files are asked for by name"));
        listsFail_ = true;
    }
    useList_ = false;
    live_ = swp_ = hld_ = Look{};
    answered();
}

void RequestExchange::answered() {
    switch (decide()) {
    case Verdict::Decided: check_ = false; break;
    case Verdict::Need:
        probe_ = need_;
        peek_ = needPeek_;
        break;
    case Verdict::NoProof: noProof(); break;
    }
}

namespace {

// A reply that says the command itself is not served (not implemented, not
// understood): the host gives no sizes at all.
bool notServed(long code) { return code >= 500 && code <= 504; }

}  // namespace

void RequestExchange::probed(bool ok, long code) {
    Look& l = look(probe_);
    if (ok) {
        l.probe = 1;
    } else if (code == 550 || notServed(code)) {
        l.probe = code;
        // A host that does not serve SIZE and MDTM: names are peeked at from now on.
        if (notServed(code)) sizeFails_ = true;
    } else {
        // No answer (a dropped connection, a time-out): nothing is known now.
        noProof();
        return;
    }
    answered();
}

void RequestExchange::peeked(bool ok, long code) {
    Look& l = look(probe_);
    if (!ok && code != 550 && !(code >= 500 && code < 600)) {
        noProof();
        return;
    }
    l.peek = ok ? 1 : -1;
    // The host said 550 to the size of a file whose download began: its
    // answers about sizes prove nothing here.
    if (ok && l.probe == 550 && !sizeFails_) {
        Notice(
            QStringLiteral("Request exchange: the host refuses the size of a file it serves; "
                           "the request files are asked for their first byte"));
        sizeFails_ = true;
    }
    answered();
}

RequestExchange::Tri RequestExchange::status(const char* name) {
    const Look& l = look(QLatin1String(name));
    if (useList_) return l.listed > 0 ? Tri::Yes : l.listed < 0 ? Tri::No : Tri::Unknown;
    if (l.probe == 1 || l.peek == 1) return Tri::Yes;
    // A 550 to the size means absent where the host gave a size in the same check.
    const bool sizesTold = !sizeFails_ && (live_.probe == 1 || swp_.probe == 1 || hld_.probe == 1);
    if (l.probe == 550 && sizesTold) return Tri::No;
    if (l.probe == 0 && !sizeFails_) {
        need_ = QLatin1String(name);
        needPeek_ = false;
        return Tri::Ask;
    }
    if (l.peek == 0) {
        need_ = QLatin1String(name);
        needPeek_ = true;
        return Tri::Ask;
    }
    // A host that refuses appends: nothing can make sure of a name it says
    // nothing about. The live file counts as missing at the look for a swap
    // left there and once the hold rename was refused; the held name counts
    // as empty once its download or its delete was refused.
    if (noAppend()) {
        const QLatin1String n(name);
        if (n == QLatin1String("newreq.txt") &&
            (s_.phase == req_phase::Idle || (s_.phase == req_phase::Hold && holdRefused_)))
            return Tri::No;
        if (n == QLatin1String("newreq.hld") && hldGone_) return Tri::No;
    }
    return Tri::Unknown;
}

RequestExchange::Verdict RequestExchange::touch(const char* name) {
    if (!ReqReplaceWith(MapPath(host_ + QStringLiteral("reqzero.snf")), QByteArray())) return Verdict::NoProof;
    touch_ = QLatin1String(name);
    followOn_ = true;
    return Verdict::Decided;
}

RequestExchange::Verdict RequestExchange::decide() {
    // A name counts as absent only by the host's own answer about it: a list
    // that names a file the exchange knows is there, or a 550 to its size
    // beside a size given (a list or an answer that contradicts an accepted
    // step proves nothing; a refused download proves nothing).
    // The hold rename next: at once after the check before a swap's first
    // hold, else after a take of the live file (a host that keeps refusing
    // the hold still has its posts taken between the tries).
    const auto renameNext = [this] {
        if (firstLook_) followOn_ = true;
        else takeTurn_ = true;
        return Verdict::Decided;
    };
    switch (s_.phase) {
    case req_phase::Idle: return held_->lookUp();
    case req_phase::Hold: {
        // The put was accepted: the new file is there. A check that finds it
        // absent proves nothing; one whose download of it was refused goes on.
        const Tri swp = status("newreq.swp");
        if (swp == Tri::Ask) return Verdict::Need;
        if (swp == Tri::No) return Verdict::NoProof;
        const Tri live = status("newreq.txt");
        if (live == Tri::Ask) return Verdict::Need;
        if (live == Tri::No) {
            // Held (the reply did not say so), or there was none to hold:
            // then the held name is absent too, and the drain and the delete
            // have nothing to do.
            const Tri hld = status("newreq.hld");
            if (hld == Tri::Ask) return Verdict::Need;
            noHeldFile_ = hld == Tri::No;
            staleHeld_ = false;
            heldProven_ = false;
            held_->stopChecking();
            setPhase(req_phase::Live);
            followOn_ = true;
            return Verdict::Decided;
        }
        const Tri hld = status("newreq.hld");
        if (hld == Tri::Ask) return Verdict::Need;
        // Before a swap's first hold rename only a file the host shows under
        // the held name is found out; where it says nothing about the name
        // (its download refused, which proves nothing) the rename goes.
        if (firstLook_ && hld != Tri::Yes) return renameNext();
        if (hld == Tri::No) {
            // Nothing under the held name: the hold renames over nothing (the
            // live file made sure of first where nothing tells it is there).
            staleHeld_ = false;
            heldProven_ = false;
            // (Where appends are refused the hold rename itself finds out.)
            if (live == Tri::Unknown && !noAppend()) return touch("newreq.txt");
            return renameNext();
        }
        // A file may stand under the held name: the live file held by a hold
        // whose reply was lost, or another file. Found out before anything
        // is appended to the live name or done to the held one.
        if (!heldProven_) {
            // The live file there and nothing told of the held name (a host
            // that answers only downloads): the hold did not happen, nothing
            // is made under the held name, the rename goes.
            if (live == Tri::Yes && hld == Tri::Unknown) return renameNext();
            return held_->checkHeld(live == Tri::Unknown);
        }
        // Its posts are taken: it is deleted before the hold.
        staleHeld_ = true;
        touchLive_ = live == Tri::Unknown && !noAppend();
        if (hld == Tri::Unknown && !noAppend()) return touch("newreq.hld");
        takeTurn_ = true;
        return Verdict::Decided;
    }
    case req_phase::Live: {
        // The old live file was held: a live file now is the new one.
        const Tri live = status("newreq.txt");
        if (live == Tri::Ask) return Verdict::Need;
        if (live == Tri::Yes) {
            // Renamed, or appended under the live name (the new file may still be beside it).
            const Tri swp = status("newreq.swp");
            if (swp == Tri::Ask) return Verdict::Need;
            s_.swpLeft = swp != Tri::No;
            storeLive_ = false;
            newLive();
            followOn_ = true;
            return Verdict::Decided;
        }
        const Tri swp = status("newreq.swp");
        if (swp == Tri::Ask) return Verdict::Need;
        if (swp == Tri::Yes) {
            // The rename refused and the new file still there: it goes under
            // the live name, appended, or where appends are refused by a
            // plain upload (the old live file was held: nothing is there).
            storeLive_ = !noAppend();
            plainLive_ = noAppend();
            followOn_ = true;
            return Verdict::Decided;
        }
        if (swp == Tri::Unknown || live == Tri::Unknown) return Verdict::NoProof;
        const Tri hld = status("newreq.hld");
        if (hld == Tri::Ask) return Verdict::Need;
        if (hld != Tri::Yes) return Verdict::NoProof;
        // The new file is lost: sent again.
        forgetLive();
        setPhase(req_phase::Put);
        followOn_ = true;
        return Verdict::Decided;
    }
    case req_phase::Drain:
    case req_phase::Drop: {
        // The live file is there since the live rename: a check that finds it
        // absent proves nothing (where sizes are told, it is asked first).
        if (useList_ || !sizeFails_) {
            const Tri live = status("newreq.txt");
            if (live == Tri::Ask) return Verdict::Need;
            if (live == Tri::No) return Verdict::NoProof;
        }
        const bool swpNext = s_.phase == req_phase::Drop && s_.swpLeft;
        const char* goneName = swpNext ? "newreq.swp" : "newreq.hld";
        const Tri gone = status(goneName);
        if (gone == Tri::Ask) return Verdict::Need;
        if (gone == Tri::Yes) {
            takeTurn_ = true;
        } else if (gone == Tri::Unknown && (!noAppend() || (s_.phase == req_phase::Drain && ++drainUnknown_ < 2))) {
            // Nothing proves it gone: made sure of, then drained or deleted.
            // (Where appends are refused: a drain's fetch is tried again at
            // the next pass, and refused twice the file counts as gone, as a
            // delete refused does.)
            if (noAppend()) {
                takeTurn_ = true;
                return Verdict::Decided;
            }
            return touch(goneName);
        } else if (s_.phase == req_phase::Drain) {
            drained();  // nothing was held
            followOn_ = true;
        } else if (swpNext) {
            s_.swpLeft = false;
            save();
            followOn_ = true;
        } else {
            dropped();
        }
        return Verdict::Decided;
    }
    default: return Verdict::NoProof;
    }
}

RequestExchange::Took RequestExchange::take(bool newFile, bool leftOver) {
    const QString gotPath = MapPath(host_ + (newFile ? QStringLiteral("reqlive.snf") : QStringLiteral("reqget.snf")));
    const QString localPath = MapPath(host_ + QStringLiteral("newreq.snf"));
    // The new live file's download waits for the held file's adoption, which finds out what of it was taken.
    if (newFile && held_->liveAside()) return QFileInfo::exists(gotPath) ? Took::More : Took::Failed;
    const std::optional<QByteArray> read = ReqReadAll(gotPath);
    if (!read) return Took::Failed;
    const QByteArray& got = *read;
    const qint64 offset = takeOffset(newFile);
    // The fetch stopped at the cap: more of the file may wait beyond it.
    const bool full = got.size() >= transferSettings().getCap + ReqCapExtra(newFile ? s_.liveTaken : s_.taken, offset);
    if (!newFile && s_.phase == req_phase::Drain) {
        if (offset == 0 && !full) drainedWhole_ = std::make_pair(qint64(got.size()), ReqHashOf(got));
        else drainedWhole_.reset();
    }
    fromStart(newFile) = false;
    const QByteArray local = ReqReadAll(localPath).value_or(QByteArray());
    qint64& taken = newFile ? s_.liveTaken : s_.taken;
    QByteArray& takenHash = newFile ? s_.liveHash : s_.takenHash;
    qint64& checkLen = newFile ? s_.liveCheckLen : s_.checkLen;
    qint64& skipFrom = newFile ? s_.liveSkipFrom : s_.skipFrom;
    // Taken up to `end` in got, and the check bytes before it kept.
    const auto takenTo = [&](qint64 end) {
        taken = offset + end;
        const ReqCheckBytes c = ReqCheckBefore(got, end);
        checkLen = c.len;
        takenHash = c.hash;
    };
    // The held file drained by adoption (a swap taken up without its state
    // file): its lines newreq.snf already holds count as taken, wherever
    // they stand in it (the new live file's lines may stand among them).
    const bool heldFile = !newFile && s_.phase == req_phase::Drain;
    if (heldFile && taken < 0) {
        const QByteArray lines = CompleteLines(got);
        const qint64 adopted =
            held_->adoptHeld(lines, {.more = full, .whole = offset == 0 && !full}, local, false).held;
        if (!lines.isEmpty() && adopted > 0)
            Notice(QStringLiteral("Request exchange: ") + QString::number(lines.left(adopted).count('\n')) +
                   QStringLiteral(" of the held file's first ") + QString::number(lines.count('\n')) +
                   QStringLiteral(" lines count as taken (newreq.snf ends with them, a post standing there once "
                                  "shows it); the rest is taken"));
        else if (!lines.isEmpty())
            Notice(QStringLiteral("Request exchange: nothing in newreq.snf proves any of the held file's first ") +
                   QString::number(lines.count('\n')) +
                   QStringLiteral(" lines taken; they are taken (a post may be taken twice, none is lost)"));
        taken = adopted;
        const ReqCheckBytes c = ReqCheckBefore(got, taken);
        checkLen = c.len;
        takenHash = c.hash;
        if (s_.adopting) {
            // The whole part was taken before: the next part follows it.
            if (!save()) return Took::Failed;
            QFile::remove(gotPath);
            return Took::More;
        }
    } else if (taken < 0) {
        // No record of what was taken: newreq.snf counts when its items are
        // the items of the server file's first lines. Not so the new live
        // file's while the held file's adoption is due: newreq.snf ends with
        // the held file's lines then, which may look like its first ones.
        const bool beside = newFile && s_.phase == req_phase::Drain && (s_.taken < 0 || s_.adopting);
        const qint64 adopted = beside ? 0 : AdoptedBytes(CompleteLines(got), local);
        if (adopted < 0 && !local.isEmpty() && !CompleteLines(got).isEmpty())
            Notice(
                QStringLiteral("Request exchange: without reqstate.snf nothing proves what was taken from the server's "
                               "request file; its ") +
                QString::number(CompleteLines(got).count('\n')) + QStringLiteral(" lines are taken"));
        taken = std::max<qint64>(adopted, 0);
        const ReqCheckBytes c = ReqCheckBefore(got, taken);
        checkLen = c.len;
        takenHash = c.hash;
    }
    // The bytes before the new ones must be those taken.
    const qint64 len = checkLen < 0 ? taken : checkLen;
    const qint64 start = taken - len - offset;  // where the check bytes begin in got
    qint64 at = 0;                              // where the new bytes begin in got
    if (taken == 0 || (start >= 0 && start + len <= got.size() && ReqHashOf(got.mid(start, len)) == takenHash)) {
        at = taken - offset;
    } else if (offset > 0) {
        QFile::remove(gotPath);
        // A download of a take whose end a stop cut short (the count
        // already moved on): dropped, the next take fetches anew.
        if (leftOver) return Took::Done;
        // A part that is not what follows the taken bytes (a file rewritten
        // meanwhile): the file again from its start.
        fromStart(newFile) = true;
        return Took::Again;
    } else {
        notice_ = QStringLiteral(
                      "the server's request file no longer begins with what was taken; "
                      "its ") +
                  QString::number(CompleteLines(got).count('\n')) + QStringLiteral(" lines are taken whole");
        Notice(QStringLiteral("Request exchange: ") + notice_);
        skipFrom = -1;
    }
    QByteArray body = got.mid(at);
    qint64 base = offset + at;  // the file's byte at body's start
    // The rest of a post too long to take: up to its line end.
    if (skipFrom >= 0) {
        const qint64 end = body.indexOf('\n');
        if (end < 0) {
            // Still inside it: what came is passed over.
            takenTo(got.size());
            if (!save()) return Took::Failed;
            QFile::remove(gotPath);
            return full ? Took::More : Took::Done;
        }
        Notice(QStringLiteral("Request exchange: a post of ") + QString::number(base + end + 1 - skipFrom) +
               QStringLiteral(" bytes is longer than the fetch cap (") + QString::number(transferSettings().getCap) +
               QStringLiteral(" bytes and its line end) and was not taken; the posts after it are taken"));
        skipFrom = -1;
        body = body.mid(end + 1);
        base += end + 1;
        at = base - offset;
    }
    QByteArray fresh = CompleteLines(body);
    const bool noLineEnd = fresh.isEmpty();
    // Every line of the held file so far was in newreq.snf already: so are
    // those of this part that stand there right after them, up to its end.
    if (heldFile && s_.adopting && (!fresh.isEmpty() || !full)) {
        const ReqAdoption a = held_->adoptHeld(fresh, {.more = full}, local, true);
        if (a.broken) {
            // Its lines do not go on there: nothing proves any of it taken.
            Notice(
                QStringLiteral("Request exchange: the held file's next lines do not follow its first ones at the end "
                               "of newreq.snf; it is taken again from its start (a post may be taken twice, none is "
                               "lost)"));
            taken = 0;
            takenHash.clear();
            checkLen = -1;
            skipFrom = -1;
            drainedWhole_.reset();
            if (!save()) return Took::Failed;
            QFile::remove(gotPath);
            fromStart(false) = true;
            return Took::Again;
        }
        fresh = fresh.mid(a.held);
        at += a.held;
        base += a.held;
    } else if (heldFile && !full) {
        s_.adopting = false;
    }
    // A full fetch without a line end: a post longer than the cap begins here.
    if (noLineEnd && full) {
        skipFrom = base;
        takenTo(got.size());
        if (!save()) return Took::Failed;
        QFile::remove(gotPath);
        return Took::More;
    }
    const qint64 end = at + fresh.size();  // in got: the end of what is now taken
    // The held file's end without its line end (a post cut as it was held): deleted with it, said so.
    if (!newFile && s_.phase == req_phase::Drain && !full && got.size() > end)
        Notice(QStringLiteral("Request exchange: the held request file ends in ") + QString::number(got.size() - end) +
               QStringLiteral(" bytes without a line end; they are not a complete post and were not taken"));
    // The first take after the main program's fresh start replaces its lone
    // "None" (a web update's drain may be that take).
    const bool replace = s_.fresh;
    // Nothing new: nothing is written (a take every pass would wear the disk for nothing).
    if (fresh.isEmpty() && !replace && taken == offset + end) {
        QFile::remove(gotPath);
        return full ? Took::More : Took::Done;
    }
    if (s_.applyBase < 0) {
        s_.applyBase = replace ? 0 : local.size();
        if (!save()) return Took::Failed;
    }
    // The main program's fresh newreq.snf begins with its "None": a
    // replacement keeps an item in its place when the new file's first line
    // (the server's own "None") was taken before, between the swap's steps,
    // or the file does not begin with one (a request file made by an empty append).
    const bool beginsNone = ReqItemsOf(fresh.left(fresh.indexOf('\n') + 1)) == "None\r\n";
    const QByteArray items = (replace && (taken > 0 || !beginsNone) ? QByteArray("None\r\n") : QByteArray()) +
                             ReqItemsOf(fresh);
    // The new live file's own lines go in while the held file's adoption is
    // due: the held file's run ends before them.
    if (newFile && !fresh.isEmpty() && s_.phase == req_phase::Drain && (s_.taken < 0 || s_.adopting) &&
        s_.adoptEnd < 0) {
        s_.adoptEnd = s_.applyBase;
        if (!save()) return Took::Failed;
    }
    if (!fresh.isEmpty() || replace) {
        if (!ReqReplaceWith(localPath, local.left(s_.applyBase) + items)) return Took::Failed;
        takenSinceWait_ = true;
    }
    s_.applyBase = -1;
    takenTo(end);
    if (replace) s_.fresh = false;
    if (!save()) return Took::Failed;
    QFile::remove(gotPath);
    return full ? Took::More : Took::Done;
}

}  // namespace snv::station
