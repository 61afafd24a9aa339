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

// Lines as numbers, the files' and newreq.snf's, with what makes a line an anchor.
struct Lines {
    std::vector<int> held, live, local;
    std::vector<qint64> heldEnds, liveEnds;
    // The first place in local holding an anchor: a line other than "None"
    // standing once in local and once in the two files together; local's
    // size when none does.
    int firstAnchor() const {
        QHash<int, int> inFiles, inLocal;
        for (const int id : held) ++inFiles[id];
        for (const int id : live) ++inFiles[id];
        for (const int id : local) ++inLocal[id];
        for (int x = 0; x < static_cast<int>(local.size()); ++x) {
            const int id = local[x];
            if (id >= 0 && id != none && inLocal.value(id) == 1 && inFiles.value(id) == 1) return x;
        }
        return static_cast<int>(local.size());
    }
    int none = -1;
};

Lines linesOf(const QByteArray& heldLines, const QByteArray& liveLines, const QByteArray& items) {
    LineIds ids;
    Lines l;
    ids.add(heldLines, l.held, l.heldEnds);
    ids.add(liveLines, l.live, l.liveEnds);
    l.local = ids.items(items);
    l.none = ids.of("None");
    return l;
}

// The steps an adoption may spend on finding its place in newreq.snf (a few
// milliseconds); beyond them nothing counts as taken (its lines are taken
// again: a post may be taken twice, none is lost).
constexpr qint64 kAdoptSteps = 4'000'000;

// The readings of items from one place on.
struct Readings {
    int fewestHeld = -1, fewestLive = -1;  // of the runs that end items; -1 none
    ReqPartPlace more;                     // a part all there with items after it (next -1: none)
    bool over = false;                     // the steps ran out
    void addEnd(int h, int l) {
        fewestHeld = fewestHeld < 0 ? h : std::min(fewestHeld, h);
        fewestLive = fewestLive < 0 ? l : std::min(fewestLive, l);
    }
};

// Each way of making items[p, x) of the part's first lines and the live
// file's lines from liveFrom on: as 2 j + 1 where a held line follows a line
// of the live file (the drain came after a take of the new file), else 2 j,
// j counting the live file's lines from its start; sorted.
void readFrom(const Lines& f, int p, int liveFrom, ReqHeldPart part, qint64& budget, Readings& r) {
    const int n = static_cast<int>(f.local.size());
    const int m = static_cast<int>(f.held.size());
    const int q = static_cast<int>(f.live.size());
    std::vector<int> ways(1, 2 * liveFrom), next;
    int x = p;
    while (x < n && !ways.empty()) {
        next.clear();
        for (const int way : ways) {
            const int j = way / 2;
            const int i = x - p - (j - liveFrom);
            if (i < m && f.held[i] == f.local[x]) next.push_back(j > liveFrom ? 2 * j + 1 : way);
            if (j < q && f.live[j] == f.local[x]) next.push_back(way + 2);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        budget -= static_cast<qint64>(ways.size()) + 1;
        if (budget < 0) {
            r.over = true;
            return;
        }
        ways.swap(next);
        ++x;
        // All of the part there, and items go on: they may be its next part's.
        if (part.more && x < n && r.more.next < 0)
            for (const int way : ways)
                if (x - p - (way / 2 - liveFrom) == m) r.more = {x, way / 2};
    }
    if (x < n) return;
    for (const int way : ways) {
        const int j = way / 2;
        const int h = n - p - (j - liveFrom);
        // A whole held file went into newreq.snf by one drain: its lines
        // after a line of the live file run to its end.
        if (part.whole && way % 2 == 1 && h != m) continue;
        r.addEnd(h, j);
    }
}

ReqAdoption counted(const Lines& f, const Readings& r) {
    ReqAdoption a;
    a.held = r.fewestHeld > 0 ? f.heldEnds[static_cast<std::size_t>(r.fewestHeld) - 1] : 0;
    a.live = r.fewestLive > 0 ? f.liveEnds[static_cast<std::size_t>(r.fewestLive) - 1] : 0;
    return a;
}

// All of the part counts, and the file goes on at `at`.
ReqAdoption goesOn(const Lines& f, const ReqPartPlace& at) {
    ReqAdoption a;
    a.held = f.heldEnds.empty() ? 0 : f.heldEnds.back();
    a.more = true;
    a.place = at;
    return a;
}

}  // namespace

qint64 AdoptedBytes(const QByteArray& completeLines, const QByteArray& items) {
    const Lines f = linesOf({}, completeLines, items);
    const int n = static_cast<int>(f.local.size());
    const int q = static_cast<int>(f.live.size());
    const int anchor = f.firstAnchor();
    if (anchor == n) return -1;
    // The fewest first lines that end items and hold the anchor.
    for (int k = n - anchor; k <= std::min(n, q); ++k)
        if (std::equal(f.live.begin(), f.live.begin() + k, f.local.end() - k))
            return f.liveEnds[static_cast<std::size_t>(k) - 1];
    return -1;
}

ReqAdoption AdoptHeldFirst(const QByteArray& heldLines, const QByteArray& liveLines, const QByteArray& items,
                           ReqHeldPart part) {
    const Lines f = linesOf(heldLines, liveLines, items);
    if (f.held.empty()) return {};
    // A run begins with either file's first line, at the latest at the first anchor.
    const int anchor = f.firstAnchor();
    qint64 budget = kAdoptSteps;
    Readings r;
    for (int p = anchor < static_cast<int>(f.local.size()) ? anchor : -1; p >= 0; --p) {
        if (f.local[p] != f.held[0] && (f.live.empty() || f.local[p] != f.live[0])) continue;
        Readings at;
        readFrom(f, p, 0, part, budget, at);
        if (at.over) return {};
        if (at.fewestHeld >= 0) r.addEnd(at.fewestHeld, at.fewestLive);
        // The run nearest the end of newreq.snf goes on.
        if (at.more.next >= 0 && r.more.next < 0) r.more = at.more;
    }
    if (r.fewestHeld >= 0) return counted(f, r);
    if (r.more.next >= 0) return goesOn(f, r.more);
    return {};
}

ReqAdoption AdoptHeldNext(const QByteArray& partLines, const QByteArray& liveLines, const QByteArray& items,
                          ReqHeldPart part, ReqPartPlace at) {
    const Lines f = linesOf(partLines, liveLines, items);
    ReqAdoption broken;
    broken.broken = true;
    if (at.next < 0 || at.next > static_cast<int>(f.local.size()) || at.liveUsed > static_cast<int>(f.live.size()))
        return broken;
    part.whole = false;
    qint64 budget = kAdoptSteps;
    Readings r;
    readFrom(f, at.next, at.liveUsed, part, budget, r);
    if (r.over) return broken;
    if (r.fewestHeld >= 0) return counted(f, r);
    if (r.more.next >= 0) return goesOn(f, r.more);
    return broken;
}

}  // namespace snv::station
