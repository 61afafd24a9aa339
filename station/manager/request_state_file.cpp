/*
 * Turns the exchange's state into 24 text lines and back, by position alone. Writer and reader
 * must keep the same order, and the reader tells a shorter, older form by its line count, so a new
 * field belongs at the end. A record that fails a check is refused whole.
 */
#include "station/manager/request_state_file.h"

#include <QList>
#include <algorithm>

namespace snv::station {

QByteArray FormatReqState(const ReqExchangeState& s) {
    QByteArray out;
    // The last line is ended too: the reader takes an empty piece after the final line feed as
    // proof that the file is complete.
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
    line(QByteArray::number(s.checkLen));
    line(QByteArray::number(s.skipFrom));
    line(QByteArray::number(s.liveCheckLen));
    line(QByteArray::number(s.liveSkipFrom));
    line(QByteArray::number(s.doneHeld));
    line(s.doneHash.isEmpty() ? QByteArray("-") : s.doneHash);
    line(QByteArray::number(s.doneCheckLen));
    line(QByteArray::number(s.putLen));
    line(s.putHash.isEmpty() ? QByteArray("-") : s.putHash);
    line(s.adopting ? "True" : "False");
    line(QByteArray::number(s.adoptNext));
    line(QByteArray::number(s.adoptLive));
    line(QByteArray::number(s.adoptEnd));
    return out;
}

std::optional<ReqExchangeState> ParseReqState(const QByteArray& bytes) {
    // Twenty-four ended lines split into 25 pieces, the last one empty, so each size tested is one
    // more than its number of lines. Lines after the twenty-fourth are let through and ignored.
    const QList<QByteArray> lines = bytes.split('\n');
    // Twenty-four lines (or an earlier file's seven, eleven, fifteen, eighteen, twenty or twenty-one), each ended:
    // a file cut short is refused.
    if ((lines.size() != 8 && lines.size() != 12 && lines.size() != 16 && lines.size() != 19 && lines.size() != 21 &&
         lines.size() != 22 && lines.size() < 25) ||
        !lines.last().isEmpty())
        return std::nullopt;
    QList<QByteArray> v;
    // Lines an older file lacks become empty here, and trimming takes off the CR that the split
    // leaves. Empty then reads as False, as no hash, or as the number's own default.
    for (int i = 0; i < 24; ++i) v.push_back(i < lines.size() - 1 ? lines[i].trimmed() : QByteArray());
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
    // A missing count means nothing taken, 0, since -1 would say that the count is not known. ok4
    // starts true so that the missing line passes.
    s.liveTaken = v[8].isEmpty() ? 0 : v[8].toLongLong(&ok4);
    s.liveHash = v[9] == "-" ? QByteArray() : v[9];
    s.swpLeft = v[10] == "True";
    bool ok5 = true;
    // An empty line gives -1. One unreadable number, or one below -1, turns ok5 false for good, so
    // a single test at the end covers all the calls.
    const auto number = [&ok5](const QByteArray& b) {
        bool ok = true;
        const qint64 n = b.isEmpty() ? -1 : b.toLongLong(&ok);
        ok5 = ok5 && ok && n >= -1;
        return n;
    };
    s.checkLen = number(v[11]);
    s.skipFrom = number(v[12]);
    s.liveCheckLen = number(v[13]);
    s.liveSkipFrom = number(v[14]);
    s.doneHeld = number(v[15]);
    s.doneHash = v[16] == "-" ? QByteArray() : v[16];
    s.doneCheckLen = number(v[17]);
    s.putLen = number(v[18]);
    s.putHash = v[19] == "-" ? QByteArray() : v[19];
    s.adopting = v[20] == "True";
    s.adoptNext = number(v[21]);
    // This is a count of lines, so the -1 of a missing line is raised to 0.
    s.adoptLive = std::max<qint64>(number(v[22]), 0);
    s.adoptEnd = number(v[23]);
    // A hash cannot cover more bytes than were taken: with taken 100 a checkLen of 100 passes and
    // 101 is refused. With taken -1 the bound is 0, so both -1 and 0 pass.
    if ((v[6] != "Update" && v[6] != "Reset") || !ok1 || !ok2 || !ok3 || !ok4 || !ok5 || s.phase < req_phase::Idle ||
        s.phase > req_phase::Cleared || s.taken < -1 || s.liveTaken < -1 || s.checkLen > std::max<qint64>(s.taken, 0) ||
        s.liveCheckLen > s.liveTaken || s.doneCheckLen > std::max<qint64>(s.doneHeld, 0))
        return std::nullopt;
    return s;
}

}  // namespace snv::station
