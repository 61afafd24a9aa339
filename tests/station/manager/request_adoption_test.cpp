// The request exchange's line matching: the items newreq.snf gets for the
// server file's lines, and what an adoption (no record of what was taken of
// a file) counts as taken of it.

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "station/manager/request_adoption.h"
#include "tests/station/manager/web_fixture.h"

namespace snv {
namespace {

using testing::itemsOf;

TEST(RequestAdoption, ItemsAreOneALine) {
    EXPECT_EQ(station::CompleteLines("a\r\nb\r\nhalf"), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(station::ReqItemsOf("Plain\r\nA, B\r\n\"\r\nSay \"hi\", now\r\n\r\n"),
              QByteArray("Plain\r\n\"A, B\"\r\n'\r\n\"Say 'hi', now\"\r\n\r\n"));
    EXPECT_EQ(itemsOf(station::ReqItemsOf("A, B\r\n\"\r\nNone, x\r\n")), QStringList({"A, B", "'", "None, x"}));
}

// Without its state file a drain adopts the held file and the new live file
// together: their lines may stand mixed at the end of newreq.snf (the new
// file taken between the drain's tries). Only a run that ends newreq.snf and
// holds a post standing there once counts ("None" and one title over and
// over prove nothing), and each file's count ends at its last such post: a
// file's lines after its last such post do not count (an earlier file's
// lines drained after the held file's first ones could read as them). Where
// no such run makes up the end of newreq.snf nothing counts and the live
// file is not found out; nor where the files' posts cannot all be distinct
// (a title both files hold, a title of theirs before the run): their lines
// may then be other posts of the same titles.
TEST(RequestAdoption, AHeldFileAndTheNewLiveFileAreAdoptedTogether) {
    const QByteArray held = "None\r\nA\r\nB\r\nC\r\nD\r\n", live = "None\r\nP\r\nQ\r\nR\r\n";
    const struct Case {
        const char* name;
        QByteArray held;
        QByteArray local;
        QByteArray heldTaken;   // the held file's first lines counted as taken
        const char* liveTaken;  // the live file's (nullptr: not found out)
        bool heldFull = false;  // more of the held file follows the part
        bool more = false;
        bool heldWhole = false;  // the held file whole, gone into newreq.snf by one drain
    } cases[] = {
        {"the new file's lines among the held file's", held, "Z\r\nNone\r\nA\r\nB\r\nNone\r\nP\r\nQ\r\nC\r\nD\r\n",
         held, "None\r\nP\r\nQ\r\n"},
        {"the new file's lines after the held file's", held, "Z\r\nNone\r\nA\r\nB\r\nC\r\nD\r\nNone\r\nP\r\n", held,
         "None\r\nP\r\n"},
        {"nothing of the new file", held, "Z\r\nNone\r\nA\r\nB\r\n", "None\r\nA\r\nB\r\n", ""},
        // An earlier file "None A" and the live file's "None P" read the same.
        {"a title both files hold", "None\r\nA\r\nP\r\n", "None\r\nA\r\nNone\r\nP\r\n", "", nullptr},
        {"the run that ends newreq.snf", held, "None\r\nY\r\nNone\r\nA\r\nB\r\nC\r\n", "None\r\nA\r\nB\r\nC\r\n", ""},
        // A and B taken before, or an earlier file's A and B: C may be one too.
        {"titles of the held file before the run", held, "None\r\nA\r\nB\r\nY\r\nNone\r\nA\r\nB\r\nC\r\n", "", nullptr},
        {"\"None\" alone", held, "Z\r\nNone\r\n", "", nullptr},
        {"lines of neither file after the run", held, "None\r\nA\r\nB\r\nY\r\n", "", nullptr},
        // Posts of one title over and over: nothing shows which file's lines end newreq.snf.
        {"one title", "None\r\nT\r\nT\r\nT\r\nT\r\n", "None\r\nT\r\nT\r\nT\r\nT\r\nT\r\nNone\r\nT\r\n", "", nullptr},
        {"all of a part, more of the file after it", "None\r\nA\r\n", "None\r\nA\r\nB\r\nC\r\n", "None\r\nA\r\n",
         nullptr, true, true},
        // The drain put the whole held file's last lines in at once: no line
        // of the live file stands among them (P is an earlier file's).
        {"a live file's line among a whole held file's last ones", "None\r\nB\r\nC\r\n",
         "None\r\nNone\r\nB\r\nP\r\nC\r\n", "", nullptr, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.held.startsWith(c.heldTaken));
        const station::ReqAdoption a = station::AdoptHeldFirst(c.held, live, c.local,
                                                               {.more = c.heldFull, .whole = c.heldWhole});
        EXPECT_EQ(a.held, c.heldTaken.size());
        EXPECT_EQ(a.live, c.liveTaken ? qstrlen(c.liveTaken) : -1);
        EXPECT_EQ(a.more, c.more);
    }
}

// A held file drained by parts: a part all there with items after it goes
// on, and its next part is looked for where it ended (the new live file's
// lines that stood among them counted); a next part that does not go on
// there undoes the adoption, and one after which newreq.snf ends closes it.
TEST(RequestAdoption, ANextPartGoesOnWhereTheLastEndedOrUndoesTheAdoption) {
    const QByteArray live = "None\r\nP\r\n";
    // newreq.snf: an earlier file's lines, the held file's first part, the live file's "None", its next part.
    const QByteArray local = "None\r\nX\r\nNone\r\nA\r\nNone\r\nB\r\nC\r\n";
    const station::ReqAdoption first = station::AdoptHeldFirst("None\r\nA\r\n", live, local, {.more = true});
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.place.next, 4);
    EXPECT_EQ(first.place.liveUsed, 0);
    const struct Case {
        const char* name;
        QByteArray part;
        bool full;
        int from, liveFrom;
        qint64 held;
        bool more, broken;
    } cases[] = {
        {"the next part, the live file's line among it", "B\r\nC\r\nD\r\n", false, 4, 0, 6, false, false},
        {"all of a part there, more after it", "B\r\n", true, 4, 0, 3, true, false},
        {"the next part earlier only", "X\r\n", false, 4, 0, 0, false, true},
        {"newreq.snf ends where the last part ended", "D\r\n", false, 7, 1, 0, false, false},
        {"items after the last part that neither file holds", "D\r\n", false, 6, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const station::ReqAdoption a = station::AdoptHeldNext(c.part, live, local, {.more = c.full},
                                                              {.next = c.from, .liveUsed = c.liveFrom});
        EXPECT_EQ(a.held, c.held);
        EXPECT_EQ(a.more, c.more);
        EXPECT_EQ(a.broken, c.broken);
    }
}

// Without its state file the live file's first lines count as taken where
// newreq.snf holds just them, or ends with them (a swap or a replacement put
// the file there after other files' items), a post among them standing
// there once; else nothing of it does.
TEST(RequestAdoption, ALiveFileIsAdoptedWhereNewreqHoldsOrEndsWithItsFirstLines) {
    const QByteArray file = "None\r\nA, B\r\nC\r\n";
    const struct Case {
        const char* name;
        QByteArray local;
        qint64 adopted;
    } cases[] = {
        {"its first lines", "None\r\n\"A, B\"\r\n", 12},
        {"all of it", "None\r\n\"A, B\"\r\nC\r\n", file.size()},
        {"other files' items before them", "Old\r\nNone\r\n\"A, B\"\r\n", 12},
        {"other items after them", "None\r\n\"A, B\"\r\nZ\r\n", -1},
        {"an empty newreq.snf", "", -1},
        {"its \"None\" alone", "Old\r\nNone\r\n", -1},
        {"a title of it before them", "\"A, B\"\r\nNone\r\n\"A, B\"\r\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(station::AdoptedBytes(file, c.local), c.adopted);
    }
}

// A stop that lost reqstate.snf, simulated: earlier files drained into
// newreq.snf, the held file with its first k lines taken, the new live file
// with its first j lines taken, the two mixed as the exchange takes them
// (H a held line, L a live line, in newreq.snf's order). The held file is
// adopted beside the live file (by parts where given), its other lines are
// taken, then the live file's: what of it the held file's adoption did not
// find out is adopted by its own rule. No post may be lost; where every
// post differs, none is taken twice either. A file's first "None" is the
// server's own line; a "None" after it is a listener's post.
struct Fate {
    QMap<QString, int> lost, twice;  // per title
};

QByteArray linesOf(const QStringList& tokens, qsizetype from = 0, qsizetype to = -1) {
    QByteArray out;
    for (qsizetype i = from; i < (to < 0 ? tokens.size() : to); ++i) out += tokens[i].toUtf8() + "\r\n";
    return out;
}

int lineCount(const QByteArray& lines, qint64 bytes) { return static_cast<int>(lines.left(bytes).count('\n')); }

struct AdoptCase {
    const char* name;
    const char* earlier;          // lines of the files drained before, all taken
    const char* held;             // "" none: the live file's own adoption
    int k;                        // the held file's first lines taken
    const char* live;             // "" none: the held file adopted alone (a file found under the held name)
    int j;                        // the live file's first lines taken
    const char* mix;              // the order of the k + j taken lines; "" the held file's first
    std::vector<int> parts = {};  // the held file's parts, in lines; {} one fetch
    bool distinct = false;        // every post differs: none taken twice either
};

// The adoption of a held file's first part / of its next part.
station::ReqAdoption AdoptFirst(const QByteArray& part, const QByteArray& live, const QByteArray& local, bool more,
                                bool whole) {
    return station::AdoptHeldFirst(part, live, local, {.more = more, .whole = whole});
}
station::ReqAdoption AdoptNext(const QByteArray& part, const QByteArray& live, const QByteArray& local, bool more,
                               const station::ReqAdoption& last) {
    return station::AdoptHeldNext(part, live, local, {.more = more}, last.place);
}

Fate Adopt(const AdoptCase& c) {
    const QStringList earlier = QString(c.earlier).split(' ', Qt::SkipEmptyParts);
    const QStringList held = QString(c.held).split(' ', Qt::SkipEmptyParts);
    const QStringList live = QString(c.live).split(' ', Qt::SkipEmptyParts);
    const QByteArray heldLines = linesOf(held), liveLines = linesOf(live);
    QByteArray local = station::ReqItemsOf(linesOf(earlier));
    QString mix = c.mix;
    if (mix.isEmpty()) mix = QString(c.k, 'H') + QString(c.j, 'L');
    EXPECT_EQ(mix.count('H'), c.k);
    EXPECT_EQ(mix.count('L'), c.j);
    int hi = 0, li = 0;
    for (const QChar x : mix) {
        int& at = x == 'H' ? hi : li;
        local += station::ReqItemsOf(linesOf(x == 'H' ? held : live, at, at + 1));
        ++at;
    }
    int h = 0, l = -1;  // the adoption's counts
    if (!held.isEmpty()) {
        std::vector<int> parts = c.parts;
        if (parts.empty()) parts = {static_cast<int>(held.size())};
        int at = 0;
        station::ReqAdoption a;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const QByteArray part = linesOf(held, at, at + parts[p]);
            const bool more = p + 1 < parts.size();
            a = p == 0 ? AdoptFirst(part, liveLines, local, more, parts.size() == 1)
                       : AdoptNext(part, liveLines, local, more, a);
            if (a.broken) {
                h = 0;
                l = -1;
                break;
            }
            h = at + lineCount(part, a.held);
            l = a.live < 0 ? -1 : lineCount(liveLines, a.live);
            if (!a.more) break;
            at += parts[p];
        }
        local += station::ReqItemsOf(linesOf(held, h));
    }
    if (!live.isEmpty()) {
        if (l < 0) l = std::max(0, lineCount(liveLines, station::AdoptedBytes(liveLines, local)));
        local += station::ReqItemsOf(linesOf(live, l));
    }
    Fate f;
    // Each post: taken before the stop, and taken again after the adoption.
    const auto count = [&](const QStringList& file, int taken, int from) {
        for (int i = 0; i < file.size(); ++i) {
            if (i == 0 && file[i] == "None") continue;  // the server's own line
            const int times = (i < taken ? 1 : 0) + (i >= from ? 1 : 0);
            if (times == 0) ++f.lost[file[i]];
            if (times > 1) ++f.twice[file[i]];
        }
    };
    count(held, c.k, held.isEmpty() ? 0 : h);
    count(live, c.j, l);
    return f;
}

// Where the record of what was taken is lost, a line counts as taken only
// where no reading of newreq.snf's end with fewer lines taken fits: posts
// repeated across the files, "None" posts and files without a "None" first
// line may be taken twice, never lost; distinct posts are taken once.
TEST(RequestAdoption, AnAdoptionLosesNoPostAndTakesDistinctPostsOnce) {
    const AdoptCase cases[] = {
        // One title over and over: nothing shows which file's lines end newreq.snf.
        {"one title, nothing of the held file taken", "None T T T None T T T T T T", "None T T T T T T", 0, "None T T",
         0, ""},
        {"one title, the held and live files' lines mixed", "None T T T None T T", "None T T T T T", 3, "None T T", 2,
         "HHHLL"},
        {"one title, the held file drained after a take of the live file", "None T T T", "None T T T", 3, "None T", 2,
         "HLLHH"},
        {"an earlier file of the same title, nothing of the held file taken", "None T T T", "None T T", 0, "", 0, ""},
        // The quiet station: the same song asked first each cycle.
        {"a quiet station", "None A", "None A B D", 3, "None A B C", 0, ""},
        {"a quiet station, a held file alone", "None A None A", "None A B", 0, "", 0, ""},
        {"a listener's \"None\"", "None E None", "None None F", 0, "None G", 1, "L"},
        {"a listener's \"None\" among repeats", "None A None", "None A None", 2, "None None", 0, ""},
        // A request file made by an empty append, posts after it.
        {"a file without a \"None\" first line", "None A None A", "A B", 0, "None C", 0, ""},
        {"a file without a \"None\" first line, some taken", "None A", "A B C", 1, "None A", 1, "HL"},
        // A title of the earlier file asked again first in the new live file,
        // the held file taken before its hold (a quiet station: "A", "B", a
        // stop in the drain, "A" again).
        {"a title of the earlier file asked again", "None A", "None B", 2, "None A", 0, ""},
        {"a title of the earlier file asked again, the drain done", "None A", "None B", 2, "None A", 0, "HH"},
        // A file made by an empty append whose first post is the one the earlier file ended with.
        {"a file without a \"None\" first line, its first post the earlier file's last", "None X A", "A B", 0, "", 0,
         ""},
        {"the live file alone without a \"None\" first line, its first post the earlier file's last", "None X A", "", 0,
         "A B", 0, ""},
        // The live file adopted by its own rule.
        {"the live file alone, nothing taken", "None A None A", "", 0, "None A B", 0, ""},
        {"the live file alone, its first lines taken", "None A", "", 0, "None A B", 2, ""},
        // A drain by parts.
        {"one title by parts", "None T T T", "None T T T T", 0, "None T", 0, "", {3, 2}},
        {"one title by parts, a part taken", "None T T T", "None T T T T", 3, "None T", 0, "", {3, 2}},
        // Distinct posts: each taken exactly once.
        {"distinct, the held file's first lines", "None E F", "None A B C D", 3, "None P Q", 0, "", {}, true},
        {"distinct, the live file's among", "None E F", "None A B C D", 3, "None P Q R", 2, "HHLHL", {3, 2}, true},
        {"distinct, drained after the live file", "None E F", "None A B C D", 5, "None P Q R", 2, "HHLLHHH", {}, true},
        {"distinct, nothing of the held file taken", "None E F", "None A B C D", 0, "None P Q R", 3, "", {}, true},
        {"distinct, the live file alone", "None E F None A B", "", 0, "None P Q R", 3, "", {}, true},
        {"distinct, the live file alone from its start", "", "", 0, "None P Q R", 3, "", {}, true},
        {"distinct, by parts", "None E F", "None A B C D E2", 4, "None P Q", 1, "HHHLH", {3, 3}, true},
        {"distinct, by parts, the first part only", "None E F", "None A B C D E2", 3, "None P Q", 0, "", {3, 3}, true},
    };
    for (const AdoptCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Fate f = Adopt(c);
        EXPECT_TRUE(f.lost.isEmpty()) << "lost: " << QStringList(f.lost.keys()).join(' ').toStdString();
        if (c.distinct) {
            EXPECT_TRUE(f.twice.isEmpty()) << "twice: " << QStringList(f.twice.keys()).join(' ').toStdString();
        }
    }
}

// ---- Every history of a few posts ----
//
// The exchange's own steps over three server files, in a small model: an
// earlier file (live, then held and drained by a web update's or a reset
// round's swap), the held file (live after it, then held by the next swap)
// and the new live file. Each file is a list of lines, "None" or a title,
// its first line "None" or not (a file made by an empty append). newreq.snf
// is the list of the lines taken, each known by whose line it is. A stop
// loses reqstate.snf in the held file's round: between its renames, in its
// drain, or in its delete with the held file there or already gone.
//
// What the adoption may count is judged against what the station manager
// can see after the stop (Seen: the files on the host, their lines,
// newreq.snf's lines), not against the history: histories that look the
// same get the same counts, whatever rule. Counting too few takes a post
// twice (played twice); counting too many loses one (never played). A
// request played twice is better than one lost, so the rule must favour
// counting too few, with one bound: where the adopted files' posts are
// distinct (each title asked once, in no other file, no listener's "None":
// distinctPosts) the content proves what was taken, and those posts must
// not be taken again. So no rule may count fewer posts of a file than the
// fewest that a history of distinct posts looking the same had taken (the
// need, found over every such history that may look like one of the
// model's); a rule that counts just that loses only where a history that
// looks like one of distinct posts is not one. The adoption may count fewer
// (it takes some distinct posts twice) but never more: each post it loses,
// the best rule loses too.
//
// That is the one loss no rule avoids: the lines that end newreq.snf are
// another file's posts (the earlier file's, or those of the held file that
// its delete took away), and the adopted file's next posts, not taken, are
// the same titles in the same order, asked in no other place newreq.snf or
// the files show. Most often the new live file, adopted alone after the
// delete, begins with the titles the held file ended with (the same song
// asked again just after the swap), or the held file is adopted where the
// earlier file ended with its first posts.
namespace history {

constexpr int kNone = 0;  // the line "None"; titles are 1, 2, 3

enum class Whose : char { Earlier, Held, Live, Fresh };
struct Line {
    Whose whose;
    char at;  // its place in its file
    bool operator==(const Line&) const = default;
};

// newreq.snf as the exchange writes it, from the main program's fresh start
// (its lone "None", replaced by the first take). A take with nothing new
// rewrites that "None" and takes add to it: the same as an earlier file
// beginning with one more "None".
struct Newreq {
    std::array<Line, 32> lines{{{Whose::Fresh, 0}}};
    int size = 1;
    bool fresh = true;  // the next take replaces the lone "None"
    // A take of a file's lines [from, to): the first after a fresh start
    // replaces newreq.snf, a "None" first where the file's first line was
    // taken before or its new lines do not begin with "None".
    void take(Whose whose, const std::vector<int>& file, int from, int to) {
        if (to <= from) return;
        if (fresh) {
            size = 0;
            if (from > 0 || file[static_cast<std::size_t>(from)] != kNone) lines[size++] = {Whose::Fresh, 0};
            fresh = false;
        }
        for (int i = from; i < to; ++i) lines[size++] = {whose, static_cast<char>(i)};
    }
};

// What the start without reqstate.snf finds.
enum class Stop : char {
    Renames,  // between the held file's two renames: the held file is adopted alone
    Drain,    // in its drain: the held file and the new live file adopted together
    Delete,   // in its delete, the held file still there: the same
    Deleted,  // after its delete was carried out: the live file adopted alone
};

struct Files {
    std::vector<int> earlier, held, live;
    const std::vector<int>& of(Whose whose) const {
        return whose == Whose::Earlier ? earlier : whose == Whose::Held ? held : live;
    }
};

// Every timing of the takes and steps around the three files, with the
// number of the held and the live file's lines taken before the stop.
template <typename Check>
void everyTiming(const Files& f, Check check) {
    const int e = static_cast<int>(f.earlier.size()), m = static_cast<int>(f.held.size()),
              q = static_cast<int>(f.live.size());
    // The held file's round, from newreq.snf as its hold found it (each once).
    std::vector<std::pair<Newreq, int>> rounds;
    const auto round = [&](const Newreq& before, int k0) {
        for (const auto& [n, k] : rounds)
            if (k == k0 && n.fresh == before.fresh && n.size == before.size &&
                std::equal(n.lines.begin(), n.lines.begin() + n.size, before.lines.begin()))
                return;
        rounds.emplace_back(before, k0);
        check(Stop::Renames, before, k0, 0);
        for (int j1 = 0; j1 <= q; ++j1) {
            // The new live file's lines taken between the drain's tries.
            Newreq drain = before;
            drain.take(Whose::Live, f.live, 0, j1);
            check(Stop::Drain, drain, k0, j1);
            drain.take(Whose::Held, f.held, k0, m);
            for (int j2 = j1; j2 <= q; ++j2) {
                // And between the delete's tries.
                Newreq del = drain;
                del.take(Whose::Live, f.live, j1, j2);
                check(Stop::Delete, del, m, j2);
                check(Stop::Deleted, del, m, j2);
            }
        }
    };
    for (int k0 = 0; k0 <= m; ++k0) {
        // A web update's swap put the held file: its first h1 lines taken
        // between the earlier file's hold and the drain that took the
        // earlier file's last lines (after its first e1), the rest up to k0
        // before its own hold.
        for (int h1 = 0; h1 <= k0; ++h1) {
            // (All of the earlier file before them is the same as h1 0.)
            for (int e1 = h1 > 0 ? 0 : e; e1 <= e && (h1 == 0 || e1 < e); ++e1) {
                Newreq n;
                n.take(Whose::Earlier, f.earlier, 0, e1);
                n.take(Whose::Held, f.held, 0, h1);
                n.take(Whose::Earlier, f.earlier, e1, e);
                n.take(Whose::Held, f.held, h1, k0);
                round(n, k0);
            }
        }
        // A reset round's swap put it: its first h2 lines went with the
        // newreq.snf that the main program's fresh start deleted (the
        // earlier file's lines with it: the same for every earlier file; h2
        // 0 is an empty earlier file's web update).
        if (e > 0) continue;
        for (int h2 = 1; h2 <= k0; ++h2) {
            Newreq n;
            n.take(Whose::Held, f.held, h2, k0);
            round(n, k0);
        }
    }
}

QString textOf(const std::vector<int>& lines) {
    QStringList out;
    for (const int l : lines) out << (l == kNone ? QStringLiteral("None") : QString(QChar('A' + l - 1)));
    return out.join(' ');
}

// What the station manager finds after the stop: the files on the host
// (the held file alone between the renames, both in the drain and the
// delete, the live file alone after the delete), their lines, and
// newreq.snf's lines; nothing else of the history (not the files drained
// before, nor what was taken).
enum class Seen : char { Held, Both, Live };
Seen seenAt(Stop stop) { return stop == Stop::Renames ? Seen::Held : stop == Stop::Deleted ? Seen::Live : Seen::Both; }

// A file's count of first lines in posts: with its server's "None" first,
// 0 and 1 take the same posts.
int posts(const std::vector<int>& file, int count) {
    return count == 0 && !file.empty() && file[0] == kNone ? 1 : count;
}
bool opensWithNone(const std::vector<int>& file) { return !file.empty() && file[0] == kNone; }

// The adopted files' posts distinct: each a title asked once in the held
// and the live file and in no earlier file, none a listener's "None". (The
// earlier file stands for all the files drained before: its titles may
// repeat among themselves, and a "None" in it may be a file's first line.)
bool distinctPosts(const Files& f) {
    std::array<int, 32> used{};
    for (const int l : f.earlier)
        if (l != kNone) used[static_cast<std::size_t>(l)] = 1;
    for (const std::vector<int>* file : {&f.held, &f.live})
        for (std::size_t i = 0; i < file->size(); ++i) {
            const int l = (*file)[i];
            if (l == kNone && i == 0) continue;
            if (l == kNone || used[static_cast<std::size_t>(l)]++) return false;
        }
    return true;
}

// What the station manager finds, as one number: which files are there a
// digit, then each line a digit (its titles numbered by first use, as the
// adoption tells them apart only by equality), each file's lines ended by
// a 0; 0 where it holds more than `titles` titles.
quint64 observed(Seen seen, const Files& f, const Newreq& n, int titles) {
    std::array<int, 32> id{};
    int ids = 0;
    quint64 key = static_cast<quint64>(seen) + 1;
    bool over = false;
    const auto add = [&](int line) {
        if (line != kNone) {
            int& i = id[static_cast<std::size_t>(line)];
            if (i == 0) i = ++ids;
            over = over || i > titles;
            line = i;
        }
        key = key * 5 + static_cast<quint64>(line) + 1;
    };
    if (seen != Seen::Live) {
        for (const int l : f.held) add(l);
        key *= 5;
    }
    if (seen != Seen::Held) {
        for (const int l : f.live) add(l);
        key *= 5;
    }
    for (int x = 0; x < n.size; ++x) {
        const Line& l = n.lines[static_cast<std::size_t>(x)];
        add(l.whose == Whose::Fresh ? kNone : f.of(l.whose)[static_cast<std::size_t>(l.at)]);
    }
    return over ? 0 : key;
}

std::vector<int> localOf(const Files& f, const Newreq& n) {
    std::vector<int> out;
    for (int x = 0; x < n.size; ++x) {
        const Line& l = n.lines[static_cast<std::size_t>(x)];
        out.push_back(l.whose == Whose::Fresh ? kNone : f.of(l.whose)[static_cast<std::size_t>(l.at)]);
    }
    return out;
}

// The earlier lines drained after a line of the held file are the tail of
// one file (the one held while the held file was live): no "None" among
// them but their first.
bool oneFileAfterHeld(const Files& f, const Newreq& n) {
    bool held = false;
    int first = -1;
    for (int x = 0; x < n.size; ++x) {
        const Line& l = n.lines[static_cast<std::size_t>(x)];
        if (l.whose == Whose::Held) held = true;
        if (l.whose != Whose::Earlier || !held) continue;
        if (first >= 0 && f.earlier[static_cast<std::size_t>(l.at)] == kNone) return false;
        if (first < 0) first = l.at;
    }
    return true;
}

// What no rule may count fewer posts of, per observation: the fewest posts
// of each file (one beginning with its server's "None") that a history of
// distinct posts with that observation had taken; -1 no such history. Where
// two such histories took different counts, none may be lost: the fewest.
using Need = std::unordered_map<quint64, std::pair<int, int>>;

// Every history of distinct posts that may look like one of maxLines lines:
// newreq.snf of maxLines + 1 lines or fewer (the earlier files' lines up to
// that many, the held file's up to one more: a reset round's may have lost
// its first lines with the main program's fresh start).
Need distinctNeeds(int maxLines, int titles) {
    Need need;
    Files f;
    // A file of fresh titles, but its first line where it is "None".
    const auto fresh = [](int lines, bool none, int& next) {
        std::vector<int> out;
        for (int i = 0; i < lines; ++i) out.push_back(i == 0 && none ? kNone : next++);
        return out;
    };
    const auto withEarlier = [&](int used) {
        const int e = static_cast<int>(f.earlier.size());
        // The held file's and the live file's posts are titles of their own:
        // no more of them than the observation may hold (the held file one
        // more: a reset round's first lines went with newreq.snf).
        for (int m = 0; m <= titles + 2 - used; ++m)
            for (int q = 0; q <= titles + 1 - used && e + m + q <= 2 * maxLines + 2; ++q)
                for (int hn = 0; hn < (m > 0 ? 2 : 1); ++hn)
                    for (int ln = 0; ln < (q > 0 ? 2 : 1); ++ln) {
                        int next = used + 1;
                        f.held = fresh(m, hn == 1, next);
                        f.live = fresh(q, ln == 1, next);
                        everyTiming(f, [&](Stop stop, const Newreq& n, int heldTaken, int liveTaken) {
                            if (n.size > maxLines + 1 || !oneFileAfterHeld(f, n)) return;
                            const Seen seen = seenAt(stop);
                            const quint64 key = observed(seen, f, n, titles);
                            if (key == 0) return;
                            auto [it, added] = need.try_emplace(key, -1, -1);
                            const auto fewest = [](int& at, int count) { at = at < 0 ? count : std::min(at, count); };
                            if (seen != Seen::Live && opensWithNone(f.held))
                                fewest(it->second.first, posts(f.held, heldTaken));
                            if (seen != Seen::Held && opensWithNone(f.live))
                                fewest(it->second.second, posts(f.live, liveTaken));
                        });
                    }
    };
    // The earlier files' lines: "None" and titles, numbered by first use.
    const auto earlier = [&](const auto& self, int used) -> void {
        withEarlier(used);
        if (static_cast<int>(f.earlier.size()) == maxLines + 1) return;
        for (int t = 0; t <= std::min(used + 1, titles); ++t) {
            f.earlier.push_back(t);
            self(self, std::max(used, t));
            f.earlier.pop_back();
        }
    };
    f.earlier.clear();
    earlier(earlier, 0);
    return need;
}

struct Outcome {
    long long histories = 0;
    long long lost = 0;        // histories in which the adoption loses a post
    long long lostAtBest = 0;  // in which the best rule loses one
    long long twice = 0;       // histories of distinct posts in which it takes one twice and the best rule does not
    QStringList avoidable;     // its losses that the best rule does without (the first few)
};

// Every history whose three files hold maxLines lines or fewer, of `titles`
// titles and "None".
Outcome everyHistory(int maxLines, int titles) {
    Outcome out;
    const Need need = distinctNeeds(maxLines, titles);
    std::vector<int> seq;
    Files f;
    // The files as each stop adopts them: both, the held file alone, the live file alone.
    station::ReqLines lines, heldAlone, liveAlone;
    lines.none = heldAlone.none = liveAlone.none = kNone;
    std::unordered_map<quint64, std::pair<int, int>> counted;  // per observation, of this content
    const auto content = [&] {
        counted.clear();
        lines.held = heldAlone.held = f.held;
        lines.live = liveAlone.live = f.live;
        const bool distinct = distinctPosts(f);
        const int m = static_cast<int>(f.held.size()), q = static_cast<int>(f.live.size());
        everyTiming(f, [&](Stop stop, const Newreq& n, int heldTaken, int liveTaken) {
            ++out.histories;
            const Seen seen = seenAt(stop);
            const bool heldAdopted = seen != Seen::Live, liveAdopted = seen != Seen::Held;
            // All of a file taken: no rule loses any of it.
            if (!distinct && (!heldAdopted || heldTaken == m) && (!liveAdopted || liveTaken == q)) return;
            const quint64 key = observed(seen, f, n, titles);
            auto it = counted.find(key);
            if (it == counted.end()) {
                const std::vector<int> local = localOf(f, n);
                if (!distinct) {
                    // A count is a run of the file's first lines in newreq.snf, in
                    // their order: a history that took at least as many can lose none.
                    const auto most = [&](const std::vector<int>& file) {
                        std::size_t k = 0;
                        for (const int l : local)
                            if (k < file.size() && file[k] == l) ++k;
                        return static_cast<int>(k);
                    };
                    if ((!heldAdopted || heldTaken >= most(f.held)) && (!liveAdopted || liveTaken >= most(f.live)))
                        return;
                }
                int h = 0, l = 0;
                if (seen == Seen::Live) {
                    liveAlone.local = local;
                    l = std::max(station::AdoptedLineCount(liveAlone), 0);
                } else if (seen == Seen::Held) {
                    heldAlone.local = local;
                    h = station::AdoptHeldFirstLines(heldAlone, {.more = false, .whole = true}).held;
                } else {
                    lines.local = local;
                    const station::ReqLineCounts c = station::AdoptHeldFirstLines(lines,
                                                                                  {.more = false, .whole = true});
                    h = c.held;
                    // Not found out: the live file is taken from its start.
                    l = std::max(c.live, 0);
                }
                it = counted.emplace(key, std::make_pair(h, l)).first;
            }
            const auto [h, l] = it->second;
            const auto needed = need.find(key);
            const int needHeld = needed == need.end() ? -1 : needed->second.first;
            const int needLive = needed == need.end() ? -1 : needed->second.second;
            const int heldPosts = posts(f.held, heldTaken), livePosts = posts(f.live, liveTaken);
            const bool heldLost = heldAdopted && posts(f.held, h) > heldPosts;
            const bool liveLost = liveAdopted && posts(f.live, l) > livePosts;
            if (heldLost || liveLost) ++out.lost;
            if ((heldAdopted && needHeld > heldPosts) || (liveAdopted && needLive > livePosts)) ++out.lostAtBest;
            if (distinct && oneFileAfterHeld(f, n) &&
                ((heldAdopted && posts(f.held, h) < needHeld) || (liveAdopted && posts(f.live, l) < needLive)))
                ++out.twice;
            if (((heldLost && posts(f.held, h) > needHeld) || (liveLost && posts(f.live, l) > needLive)) &&
                out.avoidable.size() < 5)
                out.avoidable << QStringLiteral(
                                     "earlier %1 | held %2 | live %3 | newreq.snf %4 | stop %5, taken %6 + %7, "
                                     "counted %8 + %9, needed %10 + %11")
                                     .arg(textOf(f.earlier), textOf(f.held), textOf(f.live), textOf(localOf(f, n)))
                                     .arg(static_cast<int>(stop))
                                     .arg(heldTaken)
                                     .arg(liveTaken)
                                     .arg(h)
                                     .arg(l)
                                     .arg(needHeld)
                                     .arg(needLive);
        });
    };
    // The lines in every order, titles numbered by first use (the adoption
    // does not tell titles apart but by equality), cut into the three files.
    const auto orders = [&](const auto& self, int used) -> void {
        const int n = static_cast<int>(seq.size());
        for (int a = 0; a <= n; ++a)
            for (int b = a; b <= n; ++b) {
                f = {{seq.begin(), seq.begin() + a}, {seq.begin() + a, seq.begin() + b}, {seq.begin() + b, seq.end()}};
                content();
            }
        if (n == maxLines) return;
        for (int t = 0; t <= std::min(used + 1, titles); ++t) {
            seq.push_back(t);
            self(self, std::max(used, t));
            seq.pop_back();
        }
    };
    orders(orders, 0);
    return out;
}

}  // namespace history

// Every history of a few lines ("None" and two titles, and "None" and three
// titles) spread over an earlier file, the held file and the new live file,
// with a stop at every point of the held file's round: each post the
// adoption loses, no rule that takes distinct posts once could keep (see
// above). The counts go to the test's record: the histories, those in
// which the adoption loses a post, those in which the best such rule does,
// and those of distinct posts it takes a post of twice.
void expectNoAvoidableLoss(int maxLines, int titles, long long atLeast) {
    const history::Outcome o = history::everyHistory(maxLines, titles);
    EXPECT_GT(o.histories, atLeast);
    EXPECT_TRUE(o.avoidable.isEmpty()) << o.avoidable.join('\n').toStdString();
    ::testing::Test::RecordProperty("histories", std::to_string(o.histories));
    ::testing::Test::RecordProperty("lost", std::to_string(o.lost));
    ::testing::Test::RecordProperty("lostAtBest", std::to_string(o.lostAtBest));
    ::testing::Test::RecordProperty("twice", std::to_string(o.twice));
}

TEST(RequestAdoption, EveryHistoryOfSevenLinesOfTwoTitlesLosesOnlyWhatNoRuleKeeps) {
    expectNoAvoidableLoss(7, 2, 7'000'000);
}

TEST(RequestAdoption, EveryHistoryOfSixLinesOfThreeTitlesLosesOnlyWhatNoRuleKeeps) {
    expectNoAvoidableLoss(6, 3, 2'000'000);
}

}  // namespace
}  // namespace snv
