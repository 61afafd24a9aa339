#include "station/manager/request_exchange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/logging.h"
#include "platform/paths.h"

namespace snv::station {

namespace {

QByteArray hashOf(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

std::optional<QByteArray> readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Replaces path whole with bytes (temporary name, rename).
bool replaceWith(const QString& path, const QByteArray& bytes) {
    QString error;
    if (writeReplacing(path, bytes, &error)) return true;
    Notice(QStringLiteral("Request exchange: ") + path + QStringLiteral(" cannot be written ") + error);
    return false;
}

}  // namespace

QByteArray FormatReqState(const ReqExchangeState& s) {
    QByteArray out;
    const auto line = [&out](const QByteArray& b) { out += b + "\r\n"; };
    line(QByteArray::number(s.phase));
    line(QByteArray::number(s.taken));
    line(s.takenHash.isEmpty() ? QByteArray("-") : s.takenHash);
    line(s.fresh ? "True" : "False");
    line(QByteArray::number(s.applyBase));
    line(s.updateDue ? "True" : "False");
    line(s.updating ? "Update" : "Reset");
    line(s.folder.isEmpty() ? QByteArray("-") : s.folder.toUtf8());
    line(QByteArray::number(s.liveTaken));
    line(s.liveHash.isEmpty() ? QByteArray("-") : s.liveHash);
    line(s.swpLeft ? "True" : "False");
    return out;
}

std::optional<ReqExchangeState> ParseReqState(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // Eleven lines (or an earlier file's seven), each ended: a file cut short is refused.
    if (lines.size() != 8 && lines.size() < 12) return std::nullopt;
    QList<QByteArray> v;
    for (int i = 0; i < 11; ++i) v.push_back(i < lines.size() - 1 ? lines[i].trimmed() : QByteArray());
    ReqExchangeState s;
    bool ok1 = false, ok2 = false, ok3 = false;
    s.phase = v[0].toInt(&ok1);
    s.taken = v[1].toLongLong(&ok2);
    s.takenHash = v[2] == "-" ? QByteArray() : v[2];
    s.fresh = v[3] == "True";
    s.applyBase = v[4].toLongLong(&ok3);
    s.updateDue = v[5] == "True";
    s.updating = v[6] == "Update";
    s.folder = v[7] == "-" ? QString() : QString::fromUtf8(v[7]);
    bool ok4 = true;
    s.liveTaken = v[8].isEmpty() ? 0 : v[8].toLongLong(&ok4);
    s.liveHash = v[9] == "-" ? QByteArray() : v[9];
    s.swpLeft = v[10] == "True";
    if ((v[6] != "Update" && v[6] != "Reset") || !ok1 || !ok2 || !ok3 || !ok4 || s.phase < req_phase::Idle ||
        s.phase > req_phase::Cleared || s.taken < -1 || s.liveTaken < 0)
        return std::nullopt;
    return s;
}

QByteArray CompleteLines(const QByteArray& bytes) { return bytes.left(bytes.lastIndexOf('\n') + 1); }

QByteArray ReqItemsOf(const QByteArray& completeLines) {
    QByteArray out;
    QList<QByteArray> lines = completeLines.split('\n');
    lines.removeLast();  // after the last line end
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        // One line, one request: commas and double quotes stay inside one item.
        out += ItemText(DecodeText(line)).toUtf8() + "\r\n";
    }
    return out;
}

qint64 AdoptedBytes(const QByteArray& completeLines, const QByteArray& items) {
    if (items.isEmpty()) return -1;
    QByteArray made;
    qint64 at = 0;
    while (made.size() < items.size()) {
        const qint64 end = completeLines.indexOf('\n', at);
        if (end < 0) return -1;
        made += ReqItemsOf(completeLines.mid(at, end + 1 - at));
        at = end + 1;
        if (!items.startsWith(made)) return -1;
    }
    return made == items ? at : -1;
}

RequestExchange::RequestExchange(QString hostPath) : host_(std::move(hostPath)) {}

void RequestExchange::load() {
    const std::optional<QByteArray> bytes = readAll(MapPath(host_ + QStringLiteral("reqstate.snf")));
    const std::optional<ReqExchangeState> parsed = bytes ? ParseReqState(*bytes) : std::nullopt;
    s_ = parsed.value_or(ReqExchangeState{});
    // No record of what was taken: the next take finds out.
    if (!parsed) s_.taken = -1;
    const QString got = MapPath(host_ + QStringLiteral("reqget.snf"));
    const QString gotNew = MapPath(host_ + QStringLiteral("reqlive.snf"));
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
            if (take()) drained();
        } else if (s_.phase != req_phase::Live && s_.phase != req_phase::Drained && s_.phase != req_phase::Cleared) {
            take();
        } else {
            QFile::remove(got);
        }
    }
    // The new live file's take, between the renames and during the drain.
    if (QFileInfo::exists(gotNew)) {
        if (s_.phase == req_phase::Live || s_.phase == req_phase::Drain) take(true);
        else QFile::remove(gotNew);
    }
}

void RequestExchange::useFolder(const QString& folder) {
    // Recorded with the next step (a swap's start records it first).
    if (swapping() && !s_.folder.isEmpty()) return;
    s_.folder = folder;
}

bool RequestExchange::save() {
    return replaceWith(MapPath(host_ + QStringLiteral("reqstate.snf")), FormatReqState(s_));
}

void RequestExchange::drained() {
    // The live file is the new one: what of it was taken while the old one was held.
    s_.taken = s_.liveTaken;
    s_.takenHash = s_.liveHash;
    s_.liveTaken = 0;
    s_.liveHash.clear();
    setPhase(req_phase::Drop);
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
    return replaceWith(MapPath(host_ + QStringLiteral("reqclear.snf")), word.toUtf8() + "\r\n");
}

bool RequestExchange::writeBlank() { return replaceWith(MapPath(host_ + QStringLiteral("blankreq.snf")), "None\r\n"); }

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

void RequestExchange::startSwap() {
    if (s_.phase != req_phase::Idle) return;
    s_.updating = false;
    s_.liveTaken = 0;
    s_.liveHash.clear();
    s_.swpLeft = false;
    setPhase(req_phase::Put);
}

bool RequestExchange::queueUpdate(const QString& source) {
    const std::optional<QByteArray> bytes = readAll(MapPath(source));
    if (!bytes) {
        Notice(QStringLiteral("Request exchange: ") + source + QStringLiteral(" cannot be read"));
        return false;
    }
    // A swap under way keeps the copy it is sending.
    if (s_.updating && swapping()) return true;
    if (!replaceWith(MapPath(host_ + QStringLiteral("requpd.snf")), *bytes)) return false;
    s_.updateDue = true;
    return save();
}

bool RequestExchange::startUpdate() {
    if (!s_.updateDue || s_.phase != req_phase::Idle) return false;
    s_.updateDue = false;
    s_.updating = true;
    s_.liveTaken = 0;
    s_.liveHash.clear();
    s_.swpLeft = false;
    setPhase(req_phase::Put);
    return true;
}

ReqStep RequestExchange::currentStep() const {
    if (check_) return {s_.phase, ReqStepKind::Check, probe_};
    if (s_.phase == req_phase::Idle || (takeTurn_ && swapping())) return {s_.phase, ReqStepKind::Take, {}};
    return {s_.phase, ReqStepKind::Step, {}, s_.phase == req_phase::Put && folderDue_};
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
    const ReqStep step = currentStep();
    if (step.kind == ReqStepKind::Check) {
        if (!step.probe.isEmpty())
            return request(TransferVerb::Probe, {}, dir + step.probe, QStringLiteral("size ") + dir + step.probe);
        const QString list = host_ + QStringLiteral("reqlist.snf");
        return request(TransferVerb::List, list, dir, QStringLiteral("list ") + dir + QLatin1Char(' ') + list);
    }
    if (step.kind == ReqStepKind::Take) {
        // Between the renames and during the drain the live file is the new one.
        const QString local = s_.phase == req_phase::Live || s_.phase == req_phase::Drain
                                  ? host_ + QStringLiteral("reqlive.snf")
                                  : got;
        return request(TransferVerb::Get, local, live, QStringLiteral("get ") + live + QLatin1Char(' ') + local);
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
        // No live file and no rename: the new file goes under the live name
        // itself, appended (a post the page appends meanwhile stays whole, and
        // a live file that was there after all only gets the new file's lines).
        if (storeLive_)
            return request(TransferVerb::Append, newFile, live,
                           QStringLiteral("append ") + newFile + QLatin1Char(' ') + live);
        return request(TransferVerb::Rename, {}, swp, QStringLiteral("rename ") + swp + QLatin1Char(' ') + live,
                       QStringLiteral("newreq.txt"));
    case req_phase::Drain:
        return request(TransferVerb::Get, got, hld, QStringLiteral("get ") + hld + QLatin1Char(' ') + got);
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
    if (step.kind == ReqStepKind::Take) {
        takeTurn_ = false;
        const bool newFile = s_.phase == req_phase::Live || s_.phase == req_phase::Drain;
        if (ok) take(newFile);
        return;
    }
    if (step.kind == ReqStepKind::Check) {
        if (step.probe.isEmpty()) listed(ok, code);
        else probed(ok, code);
        return;
    }
    if (!ok) {
        Notice(QStringLiteral("Request exchange: step ") + QString::number(s_.phase) + QStringLiteral(" refused (") +
               QString::number(code) + QStringLiteral("); it stays due"));
        // A refused put changes nothing on the server: takes go on until it
        // arrives, and its folder is made (again) before it is tried again.
        if (s_.phase == req_phase::Put) {
            takeTurn_ = true;
            folderDue_ = !step.makeDir;
        } else {
            startCheck();
        }
        return;
    }
    switch (s_.phase) {
    case req_phase::Put:
        if (step.makeDir) folderDue_ = false;
        else setPhase(req_phase::Hold);
        break;
    case req_phase::Hold:
        if (staleHeld_) staleHeld_ = false;  // the earlier held file is gone: the hold rename is next
        else setPhase(req_phase::Live);
        break;
    case req_phase::Live:
        s_.swpLeft = storeLive_;
        storeLive_ = false;
        setPhase(req_phase::Drain);
        break;
    case req_phase::Drain:
        if (take()) drained();
        break;
    case req_phase::Drop:
        if (s_.swpLeft) {
            s_.swpLeft = false;  // the held file's delete is next
            save();
        } else {
            dropped();
        }
        break;
    default: break;
    }
}

void RequestExchange::dropped() {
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
    live_ = swp_ = hld_ = Seen::Unknown;
    probe_.clear();
    // Lists proved nothing here before: the names are asked for at once.
    if (listsFail_ && decide() == Verdict::Need) probe_ = need_;
}

RequestExchange::Seen& RequestExchange::seen(const QString& name) {
    if (name == QLatin1String("newreq.swp")) return swp_;
    if (name == QLatin1String("newreq.hld")) return hld_;
    return live_;
}

void RequestExchange::noProof() {
    check_ = false;
    takeTurn_ = true;
}

void RequestExchange::listed(bool ok, long code) {
    const QString path = MapPath(host_ + QStringLiteral("reqlist.snf"));
    const std::optional<QByteArray> bytes = ok ? readAll(path) : std::nullopt;
    QFile::remove(path);
    if (bytes) {
        QSet<QString> names;
        for (QString line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
            line = line.trimmed();
            // Some servers list a folder's names with the folder in front.
            names.insert(line.mid(line.lastIndexOf(QLatin1Char('/')) + 1));
        }
        for (const char* name : {"newreq.txt", "newreq.swp", "newreq.hld"})
            seen(QLatin1String(name)) = names.contains(QLatin1String(name)) ? Seen::Present : Seen::Absent;
        if (decide() == Verdict::Decided) {
            check_ = false;
            return;
        }
    }
    // A list refused, answered 450 or without a name the exchange knows is
    // there proves nothing: the names are asked for one by one.
    if (!listsFail_)
        Notice(QStringLiteral("Request exchange: the folder's list proves nothing (") +
               (bytes ? QStringLiteral("a name known to be there is missing") : QString::number(code)) +
               QStringLiteral("); the request files are asked for by name"));
    listsFail_ = true;
    live_ = swp_ = hld_ = Seen::Unknown;
    if (decide() == Verdict::Need) probe_ = need_;
    else noProof();
}

void RequestExchange::probed(bool ok, long code) {
    // Only "not there" (550) tells of absence; any other failure tells nothing.
    if (!ok && code != 550) {
        noProof();
        return;
    }
    seen(probe_) = ok ? Seen::Present : Seen::Absent;
    switch (decide()) {
    case Verdict::Decided: check_ = false; break;
    case Verdict::Need: probe_ = need_; break;
    case Verdict::NoProof: noProof(); break;
    }
}

RequestExchange::Verdict RequestExchange::decide() {
    using S = Seen;
    const auto need = [this](const char* name) {
        need_ = QLatin1String(name);
        return Verdict::Need;
    };
    // A name counts as absent only beside one this check found that the
    // exchange knows is there (the host answers for its files): a list or an
    // answer that contradicts an accepted step proves nothing.
    switch (s_.phase) {
    case req_phase::Hold:
        // The put was accepted: the new file is there.
        if (swp_ == S::Unknown) return need("newreq.swp");
        if (swp_ == S::Absent) return Verdict::NoProof;
        if (live_ == S::Unknown) return need("newreq.txt");
        if (live_ == S::Absent) {
            // Held (the reply did not say so), or there was none to hold.
            staleHeld_ = false;
            setPhase(req_phase::Live);
            return Verdict::Decided;
        }
        if (hld_ == S::Unknown) return need("newreq.hld");
        // A held file beside the live one is an earlier round's (each round
        // drains its held file before deleting it): it goes first.
        if (hld_ == S::Present && !staleHeld_)
            Notice(QStringLiteral("Request exchange: an earlier held request file is deleted before the hold"));
        staleHeld_ = hld_ == S::Present;
        takeTurn_ = true;
        return Verdict::Decided;
    case req_phase::Live:
        if (live_ == S::Unknown) return need("newreq.txt");
        if (swp_ == S::Unknown) return need("newreq.swp");
        if (live_ == S::Present) {
            // Renamed, or stored under the live name (the new file is still beside it).
            s_.swpLeft = swp_ == S::Present;
            storeLive_ = false;
            setPhase(req_phase::Drain);
            return Verdict::Decided;
        }
        if (swp_ == S::Present) {
            // No request file and the rename refused: the new file is stored under the live name.
            storeLive_ = true;
            return Verdict::Decided;
        }
        if (hld_ == S::Unknown) return need("newreq.hld");
        if (hld_ == S::Absent) return Verdict::NoProof;
        // The new file is lost: sent again.
        s_.liveTaken = 0;
        s_.liveHash.clear();
        setPhase(req_phase::Put);
        return Verdict::Decided;
    case req_phase::Drain:
    case req_phase::Drop: {
        // The live file is there since the live rename.
        if (live_ == S::Unknown) return need("newreq.txt");
        if (live_ == S::Absent) return Verdict::NoProof;
        const bool swpNext = s_.phase == req_phase::Drop && s_.swpLeft;
        const S gone = swpNext ? swp_ : hld_;
        if (gone == S::Unknown) return need(swpNext ? "newreq.swp" : "newreq.hld");
        if (gone == S::Present) {
            takeTurn_ = true;
        } else if (s_.phase == req_phase::Drain) {
            drained();  // nothing was held
        } else if (swpNext) {
            s_.swpLeft = false;
            save();
        } else {
            dropped();
        }
        return Verdict::Decided;
    }
    default: return Verdict::NoProof;
    }
}

bool RequestExchange::take(bool newFile) {
    const QString gotPath = MapPath(host_ + (newFile ? QStringLiteral("reqlive.snf") : QStringLiteral("reqget.snf")));
    const QString localPath = MapPath(host_ + QStringLiteral("newreq.snf"));
    const std::optional<QByteArray> got = readAll(gotPath);
    if (!got) return false;
    const QByteArray complete = CompleteLines(*got);
    const QByteArray local = readAll(localPath).value_or(QByteArray());
    qint64& taken = newFile ? s_.liveTaken : s_.taken;
    QByteArray& takenHash = newFile ? s_.liveHash : s_.takenHash;
    if (taken < 0) {
        // No record of what was taken: newreq.snf counts when its items are
        // the items of the server file's first lines.
        const qint64 adopted = AdoptedBytes(complete, local);
        taken = std::max<qint64>(adopted, 0);
        takenHash = adopted > 0 ? hashOf(complete.left(adopted)) : QByteArray();
    }
    QByteArray fresh;
    if (taken == 0 || (taken <= complete.size() && hashOf(complete.left(taken)) == takenHash)) {
        fresh = complete.mid(taken);
    } else {
        notice_ = QStringLiteral(
                      "the server's request file no longer begins with what was taken; "
                      "its ") +
                  QString::number(complete.count('\n')) + QStringLiteral(" lines are taken whole");
        Notice(QStringLiteral("Request exchange: ") + notice_);
        fresh = complete;
    }
    // The first take after the main program's fresh start replaces its lone
    // "None" (a web update's drain may be that take).
    const bool replace = s_.fresh;
    // Nothing new: nothing is written (a take every pass would wear the disk for nothing).
    if (fresh.isEmpty() && !replace && taken == complete.size()) {
        QFile::remove(gotPath);
        return true;
    }
    if (s_.applyBase < 0) {
        s_.applyBase = replace ? 0 : local.size();
        if (!save()) return false;
    }
    // The main program's fresh newreq.snf begins with its "None": a
    // replacement keeps an item in its place when the new file's first line
    // (the server's own "None") was taken before, between the swap's steps.
    const QByteArray items = (replace && taken > 0 ? QByteArray("None\r\n") : QByteArray()) + ReqItemsOf(fresh);
    if (!fresh.isEmpty() || replace) {
        if (!replaceWith(localPath, local.left(s_.applyBase) + items)) return false;
        takenSinceWait_ = true;
    }
    s_.applyBase = -1;
    taken = complete.size();
    takenHash = hashOf(complete);
    if (replace) s_.fresh = false;
    if (!save()) return false;
    QFile::remove(gotPath);
    return true;
}

}  // namespace snv::station
