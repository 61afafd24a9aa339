#include "station/manager/request_exchange.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/logging.h"
#include "platform/paths.h"

namespace snv::station {

namespace {

constexpr long kNotThere = 550;  // the server's answer for a file that is not there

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
    if (s_.phase == req_phase::Idle) {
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

QString RequestExchange::word() const {
    ItemReader r(host_ + QStringLiteral("reqclear.snf"));
    QString w;
    if (r.isOpen()) r.read(w);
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
    if (s_.phase == req_phase::Cleared && !QFileInfo::exists(MapPath(host_ + QStringLiteral("reqclear.snf"))))
        setPhase(req_phase::Idle);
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

std::optional<TransferRequest> RequestExchange::nextRequest(const TransferAccount& account,
                                                            const QString& rmtDir) const {
    const QString live = rmtDir + QStringLiteral("newreq.txt");
    const QString swp = rmtDir + QStringLiteral("newreq.swp");
    const QString hld = rmtDir + QStringLiteral("newreq.hld");
    const QString got = host_ + QStringLiteral("reqget.snf");
    switch (s_.phase) {
    case req_phase::Idle:
        return TransferRequest{
            account, TransferVerb::Get, MapPath(got), live, QStringLiteral("get ") + live + QLatin1Char(' ') + got, {}};
    case req_phase::Put: {
        const QString blank = host_ + (s_.updating ? QStringLiteral("requpd.snf") : QStringLiteral("blankreq.snf"));
        return TransferRequest{
            account, TransferVerb::Send, MapPath(blank), swp, QStringLiteral("send ") + blank + QLatin1Char(' ') + swp,
            {}};
    }
    case req_phase::Hold:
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

void RequestExchange::ended(bool ok, long code) {
    const bool gone = !ok && code == kNotThere;
    switch (s_.phase) {
    case req_phase::Idle:
        if (ok) take();
        break;
    case req_phase::Put:
        if (ok) setPhase(req_phase::Hold);
        break;
    case req_phase::Hold:
        if (ok || gone) setPhase(req_phase::Live);
        break;
    case req_phase::Live:
        if (ok || gone) setPhase(req_phase::Drain);
        break;
    case req_phase::Drain:
        if (ok ? take() : gone) drained();
        break;
    case req_phase::Drop:
        if (ok || gone) {
            // A reset waits for the main program's fresh start; a web
            // update's new file is taken at once.
            if (s_.updating) {
                s_.updating = false;
                setPhase(req_phase::Idle);
            } else {
                s_.fresh = true;
                setPhase(req_phase::Drained);
            }
        }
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
        // No record of what was taken: newreq.snf counts when the server file begins with it.
        const bool prefix = !local.isEmpty() && complete.startsWith(local);
        s_.taken = prefix ? local.size() : 0;
        s_.takenHash = prefix ? hashOf(local) : QByteArray();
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
    const QByteArray items = ReqItemsOf(fresh);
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
