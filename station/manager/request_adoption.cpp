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

// The longest prefix of pattern found in text at each of text's positions (Z-algorithm over the joined sequence).
std::vector<int> prefixMatches(const std::vector<int>& pattern, const std::vector<int>& text) {
    std::vector<int> joined = pattern;
    joined.push_back(-1);  // matches no line
    joined.insert(joined.end(), text.begin(), text.end());
    const int n = static_cast<int>(joined.size());
    std::vector<int> z(n, 0);
    for (int i = 1, l = 0, r = 0; i < n; ++i) {
        if (i < r) z[i] = std::min(r - i, z[i - l]);
        while (i + z[i] < n && joined[z[i]] == joined[i + z[i]]) ++z[i];
        if (i + z[i] > r) {
            l = i;
            r = i + z[i];
        }
    }
    return {z.begin() + static_cast<qsizetype>(pattern.size()) + 1, z.end()};
}

}  // namespace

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

qint64 HeldAdoptedBytes(const QByteArray& completeLines, const QByteArray& items) {
    if (items.isEmpty() || completeLines.isEmpty()) return 0;
    LineIds ids;
    std::vector<int> held;
    std::vector<qint64> ends;  // the file's byte after each of its lines
    ids.add(completeLines, held, ends);
    const std::vector<int> local = ids.items(items);
    const std::vector<int> found = prefixMatches(held, local);
    // The most of them anywhere (the last such place).
    int best = 0;
    for (const int n : found) best = std::max(best, n);
    // A run of "None" lines alone (the first line of every new file, the
    // main program's fresh start) proves nothing.
    const int none = ids.of("None");
    if (std::all_of(held.begin(), held.begin() + best, [none](int line) { return line == none; })) return 0;
    return ends[best - 1];
}

ReqAdoption AdoptHeldBeside(const QByteArray& heldLines, bool heldFull, const QByteArray& liveLines,
                            const QByteArray& items, bool heldWhole) {
    // Found nowhere: the held file's first lines anywhere, all of a part then more of them.
    ReqAdoption anywhere;
    anywhere.held = HeldAdoptedBytes(heldLines, items);
    anywhere.more = heldFull && anywhere.held == heldLines.size();
    if (items.isEmpty()) return anywhere;
    LineIds ids;
    std::vector<int> held, live;
    std::vector<qint64> heldEnds, liveEnds;
    ids.add(heldLines, held, heldEnds);
    ids.add(liveLines, live, liveEnds);
    const std::vector<int> local = ids.items(items);
    const int n = static_cast<int>(local.size());
    const int m = static_cast<int>(held.size());
    const int q = static_cast<int>(live.size());
    if (m == 0) return anywhere;
    // The first item at or after each place that is not "None".
    const int none = ids.of("None");
    std::vector<int> nextReal(static_cast<std::size_t>(n) + 1, n);
    for (int x = n - 1; x >= 0; --x) nextReal[x] = local[x] != none ? x : nextReal[x + 1];
    qint64 budget = kAdoptSteps;
    // From each place p, each way of making items[p, x) of the part's first
    // lines and the live file's first j lines, as 2 j + 1 where a held line
    // follows a line of the live file (the drain came after a take of the
    // new file), else 2 j; sorted.
    std::vector<int> ways, next;
    for (int p = 0; p < n; ++p) {
        if (local[p] != held[0] && (q == 0 || local[p] != live[0])) continue;
        ways.assign(1, 0);
        int x = p;
        bool past = false;
        while (x < n && !ways.empty()) {
            next.clear();
            for (const int way : ways) {
                const int j = way / 2;
                const int i = x - p - j;
                if (i < m && held[i] == local[x]) next.push_back(j > 0 ? 2 * j + 1 : way);
                if (j < q && live[j] == local[x]) next.push_back(way + 2);
            }
            std::sort(next.begin(), next.end());
            next.erase(std::unique(next.begin(), next.end()), next.end());
            budget -= static_cast<qint64>(ways.size()) + 1;
            if (budget < 0) return anywhere;
            ways.swap(next);
            ++x;
            // All of the part is there, and items go on: they may be its next part's.
            if (heldFull && x < n)
                for (const int way : ways)
                    if (x - p - way / 2 == m) past = true;
            if (past) break;
        }
        if (x == n && !ways.empty()) {
            if (nextReal[p] >= n) continue;  // "None" lines alone
            // A whole held file went into newreq.snf by one drain: its lines
            // after a line of the live file run to its end.
            int fewestLive = q + 1, mostLive = -1;
            for (const int way : ways) {
                const int j = way / 2;
                if (heldWhole && way % 2 == 1 && n - p - j != m) continue;
                fewestLive = std::min(fewestLive, j);
                mostLive = std::max(mostLive, j);
            }
            if (mostLive < 0) continue;
            // Each count the fewest of the ways (a line either file could hold goes again).
            const int h = n - p - mostLive;
            const int l = fewestLive;
            return {h > 0 ? heldEnds[h - 1] : 0, l > 0 ? liveEnds[l - 1] : 0, false};
        }
        if (past && nextReal[p] < x) return {heldLines.size(), -1, true};
    }
    return anywhere;
}

}  // namespace snv::station
