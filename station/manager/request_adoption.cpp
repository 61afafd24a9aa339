#include "station/manager/request_adoption.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <vector>

#include "platform/itemfile.h"

namespace snv::station {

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
    // newreq.snf holds the file's first lines.
    QByteArray made;
    qint64 at = 0;
    bool begins = true;
    while (begins && made.size() < items.size()) {
        const qint64 end = completeLines.indexOf('\n', at);
        if (end < 0) break;
        made += ReqItemsOf(completeLines.mid(at, end + 1 - at));
        at = end + 1;
        begins = items.startsWith(made);
    }
    if (begins && made == items) return at;
    // Or it ends with them (a swap or a replacement put the file there after
    // other files' items): the most of the file's first lines that end it.
    made.clear();
    at = 0;
    qint64 adopted = -1;
    while (made.size() < items.size()) {
        const qint64 end = completeLines.indexOf('\n', at);
        if (end < 0) break;
        made += ReqItemsOf(completeLines.mid(at, end + 1 - at));
        at = end + 1;
        if (items.endsWith(made)) adopted = at;
    }
    return adopted;
}

namespace {

// Lines as numbers: equal items, equal numbers.
class LineIds {
public:
    // The complete lines of a file, with the byte after each.
    void add(const QByteArray& completeLines, std::vector<int>& lines, std::vector<qint64>& ends) {
        for (qint64 at = 0; at < completeLines.size();) {
            const qint64 end = completeLines.indexOf('\n', at);
            if (end < 0) break;
            QByteArray item = ReqItemsOf(completeLines.mid(at, end + 1 - at));
            item.chop(2);
            const auto it = ids_.constFind(item);
            lines.push_back(it != ids_.constEnd() ? *it : *ids_.insert(item, static_cast<int>(ids_.size())));
            ends.push_back(end + 1);
            at = end + 1;
        }
    }
    // The items of newreq.snf; one that no file holds matches no line.
    std::vector<int> items(const QByteArray& items) const {
        QList<QByteArray> localLines = items.split('\n');
        if (localLines.last().isEmpty()) localLines.removeLast();  // after the last line end
        std::vector<int> out;
        out.reserve(static_cast<std::size_t>(localLines.size()));
        for (QByteArray line : localLines) {
            if (line.endsWith('\r')) line.chop(1);
            out.push_back(of(line));
        }
        return out;
    }
    int of(const QByteArray& item) const {
        const auto it = ids_.constFind(item);
        return it == ids_.constEnd() ? -2 : *it;
    }

private:
    QHash<QByteArray, int> ids_;
};

// The steps a drain's adoption may spend on finding its place in newreq.snf
// (a few milliseconds); beyond them the held file's lines alone count.
constexpr qint64 kAdoptSteps = 4'000'000;

}  // namespace

ReqAdoption AdoptHeldBeside(const QByteArray& heldLines, bool heldFull, const QByteArray& liveLines,
                            const QByteArray& items, bool heldWhole, int from, int liveFrom) {
    const bool goesOn = from >= 0;
    // Nothing counts: no run of the file's lines ends newreq.snf (a next part: the run is broken).
    ReqAdoption nothing;
    nothing.broken = goesOn;
    LineIds ids;
    std::vector<int> held, live;
    std::vector<qint64> heldEnds, liveEnds;
    ids.add(heldLines, held, heldEnds);
    ids.add(liveLines, live, liveEnds);
    const std::vector<int> local = ids.items(items);
    const int n = static_cast<int>(local.size());
    const int m = static_cast<int>(held.size());
    const int q = static_cast<int>(live.size());
    if (goesOn && (from > n || liveFrom > q)) return nothing;
    if (m == 0 && !goesOn) return nothing;
    // The first item at or after each place that is not "None".
    const int none = ids.of("None");
    std::vector<int> nextReal(static_cast<std::size_t>(n) + 1, n);
    for (int x = n - 1; x >= 0; --x) nextReal[x] = local[x] != none ? x : nextReal[x + 1];
    qint64 budget = kAdoptSteps;
    // From each place p (a next part: only where the last one ended), each
    // way of making items[p, x) of the part's first lines and the live
    // file's lines from liveFrom on, as 2 j + 1 where a held line follows a
    // line of the live file (the drain came after a take of the new file),
    // else 2 j, j counting the live file's lines from its start; sorted.
    std::vector<int> ways, next;
    for (int p = goesOn ? from : 0; p <= (goesOn ? from : n - 1); ++p) {
        if (!goesOn && local[p] != held[0] && (q == 0 || local[p] != live[0])) continue;
        ways.assign(1, 2 * liveFrom);
        int x = p;
        int past = -1;  // the live file's lines up to the end of all of the part, when items go on after it
        while (x < n && !ways.empty()) {
            next.clear();
            for (const int way : ways) {
                const int j = way / 2;
                const int i = x - p - (j - liveFrom);
                if (i < m && held[i] == local[x]) next.push_back(j > liveFrom ? 2 * j + 1 : way);
                if (j < q && live[j] == local[x]) next.push_back(way + 2);
            }
            std::sort(next.begin(), next.end());
            next.erase(std::unique(next.begin(), next.end()), next.end());
            budget -= static_cast<qint64>(ways.size()) + 1;
            if (budget < 0) return nothing;
            ways.swap(next);
            ++x;
            // All of the part is there, and items go on: they may be its next part's.
            if (heldFull && x < n)
                for (const int way : ways)
                    if (x - p - (way / 2 - liveFrom) == m) past = way / 2;
            if (past >= 0) break;
        }
        if (x == n && !ways.empty()) {
            if (!goesOn && nextReal[p] >= n) continue;  // "None" lines alone
            // A whole held file went into newreq.snf by one drain: its lines
            // after a line of the live file run to its end.
            int fewestLive = q + 1, mostLive = -1;
            for (const int way : ways) {
                const int j = way / 2;
                if (heldWhole && way % 2 == 1 && n - p - (j - liveFrom) != m) continue;
                fewestLive = std::min(fewestLive, j);
                mostLive = std::max(mostLive, j);
            }
            if (mostLive < 0) continue;
            // Each count the fewest of the ways (a line either file could hold goes again).
            const int h = n - p - (mostLive - liveFrom);
            const int l = fewestLive;
            return {h > 0 ? heldEnds[h - 1] : 0, l > 0 ? liveEnds[l - 1] : 0, false, -1, 0, false};
        }
        if (past >= 0 && (goesOn || nextReal[p] < x)) return {heldLines.size(), -1, true, x, past, false};
    }
    return nothing;
}

}  // namespace snv::station
