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
    return out;
}

std::optional<ReqExchangeState> ParseReqState(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    // Seven lines, each ended: a file cut short is refused.
    if (lines.size() < 8) return std::nullopt;
    QList<QByteArray> v;
    for (int i = 0; i < 7; ++i) v.push_back(lines[i].trimmed());
    ReqExchangeState s;
    bool ok1 = false, ok2 = false, ok3 = false;
    s.phase = v[0].toInt(&ok1);
    s.taken = v[1].toLongLong(&ok2);
    s.takenHash = v[2] == "-" ? QByteArray() : v[2];
    s.fresh = v[3] == "True";
    s.applyBase = v[4].toLongLong(&ok3);
    s.updateDue = v[5] == "True";
    s.updating = v[6] == "Update";
    if ((v[6] != "Update" && v[6] != "Reset") || !ok1 || !ok2 || !ok3 || s.phase < req_phase::Idle ||
        s.phase > req_phase::Cleared || s.taken < -1)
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
    if (!QFileInfo::exists(got)) {
        if (s_.applyBase >= 0) {
            s_.applyBase = -1;
            save();
        }
        return;
    }
    // A take of the live file runs when idle and between a swap's refused steps.
    if (s_.phase == req_phase::Idle || s_.phase == req_phase::Put || s_.phase == req_phase::Hold ||
        s_.phase == req_phase::Drop) {
        take();
    } else if (s_.phase == req_phase::Drain) {
        if (take()) drained();
    } else {
        QFile::remove(got);
    }
}

bool RequestExchange::save() {
    return replaceWith(MapPath(host_ + QStringLiteral("reqstate.snf")), FormatReqState(s_));
}

void RequestExchange::drained() {
    // The live file is the new one: nothing of it is taken yet.
    s_.taken = 0;
    s_.takenHash.clear();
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
    setPhase(req_phase::Put);
    return true;
}

ReqStep RequestExchange::currentStep() const {
    if (check_) return {s_.phase, ReqStepKind::Check};
    const bool takesBetween = s_.phase == req_phase::Put || s_.phase == req_phase::Hold || s_.phase == req_phase::Drop;
    if (s_.phase == req_phase::Idle || (takeTurn_ && takesBetween)) return {s_.phase, ReqStepKind::Take};
    return {s_.phase, ReqStepKind::Step};
}

std::optional<TransferRequest> RequestExchange::nextRequest(const TransferAccount& account,
                                                            const QString& rmtDir) const {
    const QString live = rmtDir + QStringLiteral("newreq.txt");
    const QString swp = rmtDir + QStringLiteral("newreq.swp");
    const QString hld = rmtDir + QStringLiteral("newreq.hld");
    const QString got = host_ + QStringLiteral("reqget.snf");
    const ReqStep step = currentStep();
    if (step.kind == ReqStepKind::Check) {
        const QString list = host_ + QStringLiteral("reqlist.snf");
        return TransferRequest{account,
                               TransferVerb::List,
                               MapPath(list),
                               rmtDir,
                               QStringLiteral("list ") + rmtDir + QLatin1Char(' ') + list,
                               {}};
    }
    if (step.kind == ReqStepKind::Take)
        return TransferRequest{
            account, TransferVerb::Get, MapPath(got), live, QStringLiteral("get ") + live + QLatin1Char(' ') + got, {}};
    switch (s_.phase) {
    case req_phase::Put: {
        const QString blank = host_ + (s_.updating ? QStringLiteral("requpd.snf") : QStringLiteral("blankreq.snf"));
        return TransferRequest{
            account, TransferVerb::Send, MapPath(blank), swp, QStringLiteral("send ") + blank + QLatin1Char(' ') + swp,
            {}};
    }
    case req_phase::Hold:
        if (staleHeld_)
            return TransferRequest{account, TransferVerb::Delete, {}, hld, QStringLiteral("delete ") + hld, {}};
        return TransferRequest{account,
                               TransferVerb::Rename,
                               {},
                               live,
                               QStringLiteral("rename ") + live + QLatin1Char(' ') + hld,
                               QStringLiteral("newreq.hld")};
    case req_phase::Live:
        return TransferRequest{account,
                               TransferVerb::Rename,
                               {},
                               swp,
                               QStringLiteral("rename ") + swp + QLatin1Char(' ') + live,
                               QStringLiteral("newreq.txt")};
    case req_phase::Drain:
        return TransferRequest{
            account, TransferVerb::Get, MapPath(got), hld, QStringLiteral("get ") + hld + QLatin1Char(' ') + got, {}};
    case req_phase::Drop:
        return TransferRequest{account, TransferVerb::Delete, {}, hld, QStringLiteral("delete ") + hld, {}};
    default: return std::nullopt;
    }
}

void RequestExchange::ended(const ReqStep& step, bool ok, long code) {
    // A transfer that began before the phase moved (a swap started while a take ran) ends unseen.
    if (!(step == currentStep())) return;
    if (step.kind == ReqStepKind::Take) {
        takeTurn_ = false;
        if (ok) take();
        return;
    }
    if (step.kind == ReqStepKind::Check) {
        check_ = false;
        // No list: the step stays due.
        if (ok) checked();
        return;
    }
    if (!ok) {
        Notice(QStringLiteral("Request exchange: step ") + QString::number(s_.phase) + QStringLiteral(" refused (") +
               QString::number(code) + QStringLiteral("); it stays due"));
        // A refused put changes nothing on the server: takes go on until it arrives.
        if (s_.phase == req_phase::Put) takeTurn_ = true;
        else check_ = true;
        return;
    }
    switch (s_.phase) {
    case req_phase::Put: setPhase(req_phase::Hold); break;
    case req_phase::Hold:
        if (staleHeld_) staleHeld_ = false;  // the earlier held file is gone: the hold rename is next
        else setPhase(req_phase::Live);
        break;
    case req_phase::Live: setPhase(req_phase::Drain); break;
    case req_phase::Drain:
        if (take()) drained();
        break;
    case req_phase::Drop: dropped(); break;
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

void RequestExchange::checked() {
    const QString path = MapPath(host_ + QStringLiteral("reqlist.snf"));
    const std::optional<QByteArray> bytes = readAll(path);
    QFile::remove(path);
    if (!bytes) return;
    QSet<QString> names;
    for (QString line : QString::fromUtf8(*bytes).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Some servers list a folder's names with the folder in front.
        names.insert(line.mid(line.lastIndexOf(QLatin1Char('/')) + 1));
    }
    const bool live = names.contains(QStringLiteral("newreq.txt"));
    const bool swp = names.contains(QStringLiteral("newreq.swp"));
    const bool hld = names.contains(QStringLiteral("newreq.hld"));
    switch (s_.phase) {
    case req_phase::Hold:
        // No live file: it was held (the reply did not say so), or there was none to hold.
        if (!live) {
            staleHeld_ = false;
            setPhase(req_phase::Live);
        } else {
            // A held file beside the live one is an earlier round's (each
            // round drains its held file before deleting it): it goes first.
            if (hld && !staleHeld_)
                Notice(QStringLiteral("Request exchange: an earlier held request file is deleted before the hold"));
            staleHeld_ = hld;
            takeTurn_ = true;
        }
        break;
    case req_phase::Live:
        if (!swp) setPhase(live ? req_phase::Drain : req_phase::Put);  // renamed; or the new file is lost: sent again
        break;
    case req_phase::Drain:
        if (!hld) drained();  // nothing was held
        break;
    case req_phase::Drop:
        if (!hld) dropped();
        else takeTurn_ = true;
        break;
    default: break;
    }
}

bool RequestExchange::take() {
    const QString gotPath = MapPath(host_ + QStringLiteral("reqget.snf"));
    const QString localPath = MapPath(host_ + QStringLiteral("newreq.snf"));
    const std::optional<QByteArray> got = readAll(gotPath);
    if (!got) return false;
    const QByteArray complete = CompleteLines(*got);
    const QByteArray local = readAll(localPath).value_or(QByteArray());
    if (s_.taken < 0) {
        // No record of what was taken: newreq.snf counts when its items are
        // the items of the server file's first lines.
        const qint64 adopted = AdoptedBytes(complete, local);
        s_.taken = std::max<qint64>(adopted, 0);
        s_.takenHash = adopted > 0 ? hashOf(complete.left(adopted)) : QByteArray();
    }
    QByteArray fresh;
    if (s_.taken == 0 || (s_.taken <= complete.size() && hashOf(complete.left(s_.taken)) == s_.takenHash)) {
        fresh = complete.mid(s_.taken);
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
    if (s_.applyBase < 0) {
        s_.applyBase = replace ? 0 : local.size();
        if (!save()) return false;
    }
    // The main program's fresh newreq.snf begins with its "None": a
    // replacement keeps an item in its place when the new file's first line
    // (the server's own "None") was taken before, between the swap's steps.
    const QByteArray items = (replace && s_.taken > 0 ? QByteArray("None\r\n") : QByteArray()) + ReqItemsOf(fresh);
    if (!fresh.isEmpty() || replace) {
        if (!replaceWith(localPath, local.left(s_.applyBase) + items)) return false;
        takenSinceWait_ = true;
    }
    s_.applyBase = -1;
    s_.taken = complete.size();
    s_.takenHash = hashOf(complete);
    if (replace) s_.fresh = false;
    if (!save()) return false;
    QFile::remove(gotPath);
    return true;
}

}  // namespace snv::station
