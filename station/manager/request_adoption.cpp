#include "station/manager/request_adoption.h"

#include <QHash>
#include <QList>
#include <algorithm>
#include <utility>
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
            // A line seen before has its number (listeners repeat titles).
            const QByteArray line = completeLines.mid(at, end + 1 - at);
            auto known = lineIds_.constFind(line);
            if (known == lineIds_.constEnd()) {
                QByteArray item = ReqItemsOf(line);
                item.chop(2);
                const auto it = ids_.constFind(item);
                known = lineIds_.insert(
                    line, it != ids_.constEnd() ? *it : *ids_.insert(item, static_cast<int>(ids_.size())));
            }
            lines.push_back(*known);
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
    QHash<QByteArray, int> ids_;      // by item
    QHash<QByteArray, int> lineIds_;  // by the line as the file holds it
};

// The files' and newreq.snf's lines as numbers, with the byte after each file line.
struct Numbered {
    ReqLines lines;
    std::vector<qint64> heldEnds, liveEnds;
    qint64 heldBytes(int count) const { return count > 0 ? heldEnds[static_cast<std::size_t>(count) - 1] : 0; }
    qint64 liveBytes(int count) const { return count > 0 ? liveEnds[static_cast<std::size_t>(count) - 1] : 0; }
};

Numbered numbered(const QByteArray& heldLines, const QByteArray& liveLines, const QByteArray& items) {
    LineIds ids;
    Numbered n;
    ids.add(heldLines, n.lines.held, n.heldEnds);
    ids.add(liveLines, n.lines.live, n.liveEnds);
    n.lines.local = ids.items(items);
    n.lines.none = std::max(ids.of("None"), -1);
    return n;
}

ReqAdoption inBytes(const Numbered& n, const ReqLineCounts& c) {
    ReqAdoption a;
    a.held = n.heldBytes(c.held);
    a.live = c.live < 0 ? -1 : n.liveBytes(c.live);
    a.more = c.more;
    a.place = c.place;
    a.broken = c.broken;
    return a;
}

// A post standing once in newreq.snf and once in the two files together:
// only such a line shows where a file's lines stand in newreq.snf ("None"
// and a title asked again show nothing). The file before could hold a post
// of its title too; a run through it then proves nothing: that is the one
// thing content cannot tell from distinct posts.
class Anchors {
public:
    explicit Anchors(const ReqLines& l) : none_(l.none) {
        int top = -1;
        for (const std::vector<int>* lines : {&l.local, &l.held, &l.live})
            for (const int id : *lines) top = std::max(top, id);
        size_ = static_cast<std::size_t>(top + 1);
        in_.assign(3 * size_, 0);
        count(l.local, 0);
        count(l.held, 1);
        count(l.live, 2);
    }
    bool is(int id) const { return id >= 0 && id != none_ && in(0, id) == 1 && in(1, id) + in(2, id) == 1; }
    bool held(int id) const { return is(id) && in(1, id) == 1; }
    // Whether the files' lines may all be posts of their own that a run
    // from start holds: no title twice in the files, no listener's "None"
    // (a "None" after a file's first line), none of their titles in
    // newreq.snf before start. Only then may the files' posts be distinct;
    // else their lines may as well be other files' posts of the same
    // titles, wherever they stand, and nothing shows what was taken.
    bool distinct(const ReqLines& l, int start) const {
        for (const std::vector<int>* lines : {&l.held, &l.live})
            for (std::size_t i = 0; i < lines->size(); ++i) {
                const int id = (*lines)[i];
                if (id == none_ && i == 0) continue;
                if (id == none_ || in(1, id) + in(2, id) > 1) return false;
            }
        for (int x = 0; x < start; ++x) {
            const int id = l.local[static_cast<std::size_t>(x)];
            if (id >= 0 && id != none_ && in(1, id) + in(2, id) > 0) return false;
        }
        return true;
    }

private:
    // How often each number stands in newreq.snf (0), the held file (1), the live file (2).
    void count(const std::vector<int>& lines, std::size_t which) {
        for (const int id : lines)
            if (id >= 0) ++in_[which * size_ + static_cast<std::size_t>(id)];
    }
    int in(std::size_t which, int id) const { return in_[which * size_ + static_cast<std::size_t>(id)]; }
    int none_;
    std::size_t size_ = 0;
    std::vector<int> in_;
};

// A file's count of taken lines back to just after the last of them that is
// an anchor: the lines after it ("None", titles asked again) may as well be
// another file's lines of the same text.
int provenCount(const Anchors& anchors, const std::vector<int>& lines, int count) {
    while (count > 0 && !anchors.is(lines[static_cast<std::size_t>(count) - 1])) --count;
    return count;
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

// One way of making items[p, x) of the part's first lines and the live
// file's lines from liveFrom on: how many of the live file's lines (counted
// from its start) it has come to, and whether a line of the part came after
// one of the live file's (the drain came after a take of the new file).
struct Way {
    int live = 0;
    bool heldAfterLive = false;
    auto operator<=>(const Way&) const = default;
};

// Every way of making items from p to their end (ways and next: room to work
// in, kept between the calls of one adoption).
void readFrom(const ReqLines& f, int p, int liveFrom, ReqHeldPart part, qint64& budget, Readings& r,
              std::vector<Way>& ways, std::vector<Way>& next) {
    const int n = static_cast<int>(f.local.size());
    const int m = static_cast<int>(f.held.size());
    const int q = static_cast<int>(f.live.size());
    const int* held = f.held.data();
    const int* live = f.live.data();
    const int* local = f.local.data();
    ways.assign(1, Way{liveFrom, false});
    int x = p;
    while (x < n && !ways.empty()) {
        next.clear();
        for (const Way& way : ways) {
            const int i = x - p - (way.live - liveFrom);
            if (i < m && held[i] == local[x]) next.push_back({way.live, way.heldAfterLive || way.live > liveFrom});
            // A whole held file's lines after one of the live file's are one
            // drain's: the live file's lines go on only after its last.
            if (way.live < q && live[way.live] == local[x] && !(part.whole && way.heldAfterLive && i < m))
                next.push_back({way.live + 1, way.heldAfterLive});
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
            for (const Way& way : ways)
                if (x - p - (way.live - liveFrom) == m) r.more = {x, way.live};
    }
    if (x < n) return;
    for (const Way& way : ways) {
        const int h = n - p - (way.live - liveFrom);
        // A whole held file went into newreq.snf by one drain: its lines
        // after a line of the live file run to its end.
        if (part.whole && way.heldAfterLive && h != m) continue;
        r.addEnd(h, way.live);
    }
}

// Whether a held file's next part may hold posts of its own only: none of
// its lines "None" (the file's first line is in its first part), none of its
// titles twice in it or in the live file, or in items before `next`.
bool partDistinct(const ReqLines& f, int next) {
    QHash<int, int> seen;
    for (const int id : f.held) {
        if (id == f.none || seen.value(id) > 0) return false;
        ++seen[id];
    }
    for (const int id : f.live)
        if (seen.contains(id)) return false;
    for (int x = 0; x < next; ++x)
        if (seen.contains(f.local[static_cast<std::size_t>(x)])) return false;
    return true;
}

}  // namespace

int AdoptedLineCount(const ReqLines& f) {
    const int n = static_cast<int>(f.local.size());
    const int q = static_cast<int>(f.live.size());
    // A file that does not begin with the server's "None" (made by an empty
    // append) has nothing of its own that shows where it begins.
    if (q == 0 || f.live[0] != f.none) return -1;
    // The runs of its first lines that end items: the fewest count, once the
    // longest holds an anchor (each shorter one may be the true one, the lines
    // before it another file's).
    int fewest = -1, most = -1;
    for (int k = 1; k <= std::min(n, q); ++k) {
        if (!std::equal(f.live.begin(), f.live.begin() + k, f.local.end() - k)) continue;
        if (fewest < 0) fewest = k;
        most = k;
    }
    if (fewest < 0) return -1;
    const Anchors anchors(f);
    if (std::none_of(f.local.end() - most, f.local.end(), [&](int id) { return anchors.is(id); })) return -1;
    if (!anchors.distinct(f, n - most)) return -1;
    const int k = provenCount(anchors, f.live, fewest);
    return k > 0 ? k : -1;
}

ReqLineCounts AdoptHeldFirstLines(const ReqLines& f, ReqHeldPart part) {
    if (f.held.empty()) return {};
    const int n = static_cast<int>(f.local.size());
    // The readings from every place where either file's first line stands,
    // the nearest the end of newreq.snf first.
    qint64 budget = kAdoptSteps;
    std::vector<std::pair<int, Readings>> from;
    std::vector<Way> ways, next;
    for (int p = n - 1; p >= 0; --p) {
        if (f.local[p] != f.held[0] && (f.live.empty() || f.local[p] != f.live[0])) continue;
        Readings at;
        readFrom(f, p, 0, part, budget, at, ways, next);
        if (at.over) return {};
        if (at.fewestHeld >= 0 || at.more.next >= 0) from.emplace_back(p, at);
    }
    if (from.empty()) return {};
    // Only an anchor among their lines shows that a run is there at all
    // (without one, newreq.snf may end with the file before).
    const Anchors anchors(f);
    if (!anchors.distinct(f, from.back().first)) return {};
    int lastHeldAnchor = -1;
    bool anchored = false;
    for (int x = from.back().first; x < n; ++x) {
        if (!anchors.is(f.local[x])) continue;
        anchored = true;
        if (anchors.held(f.local[x])) lastHeldAnchor = x;
    }
    if (!anchored) return {};
    // The held file counts the fewest of the runs that hold the last of its
    // anchors (newreq.snf ending with the file before's copy of its first
    // lines is what it cannot tell); the live file the fewest of all the runs
    // (the file before may end with its first posts, asked again).
    const int heldFrom = lastHeldAnchor >= 0 ? lastHeldAnchor : n;
    int held = -1, live = -1;
    ReqPartPlace more;
    for (const auto& [p, at] : from) {
        if (at.fewestHeld >= 0) {
            if (p <= heldFrom) held = held < 0 ? at.fewestHeld : std::min(held, at.fewestHeld);
            live = live < 0 ? at.fewestLive : std::min(live, at.fewestLive);
        }
        // The run nearest the end of newreq.snf goes on.
        if (at.more.next >= 0 && p <= heldFrom && more.next < 0) more = at.more;
    }
    // A file that does not begin with the server's "None" counts nothing.
    const bool heldCounts = f.held[0] == f.none;
    ReqLineCounts c;
    if (live >= 0) {
        const bool liveCounts = !f.live.empty() && f.live[0] == f.none;
        c.held = heldCounts ? provenCount(anchors, f.held, std::max(held, 0)) : 0;
        // With more of the held file after the part, its later lines (their
        // titles unseen) may stand for the live file's: nothing shows what of
        // the live file was taken, and it is taken from its start.
        c.live = part.more ? -1 : liveCounts ? provenCount(anchors, f.live, live) : 0;
    } else if (more.next >= 0 && heldCounts) {
        // All of the part counts, and the file goes on there.
        c.held = static_cast<int>(f.held.size());
        c.more = true;
        c.place = more;
    }
    return c;
}

ReqLineCounts AdoptHeldNextLines(const ReqLines& f, ReqHeldPart part, ReqPartPlace at) {
    ReqLineCounts broken;
    broken.broken = true;
    if (at.next < 0 || at.next > static_cast<int>(f.local.size()) || at.liveUsed > static_cast<int>(f.live.size()))
        return broken;
    part.whole = false;
    // The part's posts must be posts of their own, as the first part's
    // were: a title of it twice (in it, or in it and the live file), a
    // listener's "None", or a title of it in items before its place (the
    // earlier parts' lines, an earlier file's) may as well be another
    // post's, and nothing shows what was taken.
    if (!partDistinct(f, at.next)) return broken;
    qint64 budget = kAdoptSteps;
    Readings r;
    std::vector<Way> ways, next;
    readFrom(f, at.next, at.liveUsed, part, budget, r, ways, next);
    if (r.over) return broken;
    ReqLineCounts c;
    if (r.fewestHeld >= 0) {
        c.held = r.fewestHeld;
        // As beside the first part: a live file that does not begin with the
        // server's "None" counts nothing.
        const bool liveCounts = !f.live.empty() && f.live[0] == f.none;
        c.live = part.more ? -1 : liveCounts ? r.fewestLive : 0;
    } else if (r.more.next >= 0) {
        c.held = static_cast<int>(f.held.size());
        c.more = true;
        c.place = r.more;
    } else {
        return broken;
    }
    return c;
}

qint64 AdoptedBytes(const QByteArray& completeLines, const QByteArray& items) {
    const Numbered n = numbered({}, completeLines, items);
    const int k = AdoptedLineCount(n.lines);
    return k > 0 ? n.liveBytes(k) : -1;
}

ReqAdoption AdoptHeldFirst(const QByteArray& heldLines, const QByteArray& liveLines, const QByteArray& items,
                           ReqHeldPart part) {
    const Numbered n = numbered(heldLines, liveLines, items);
    return inBytes(n, AdoptHeldFirstLines(n.lines, part));
}

ReqAdoption AdoptHeldNext(const QByteArray& partLines, const QByteArray& liveLines, const QByteArray& items,
                          ReqHeldPart part, ReqPartPlace at) {
    const Numbered n = numbered(partLines, liveLines, items);
    return inBytes(n, AdoptHeldNextLines(n.lines, part, at));
}

}  // namespace snv::station
