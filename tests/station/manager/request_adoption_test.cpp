// The request exchange's line matching: the items newreq.snf gets for the
// server file's lines, and what an adoption (no record of what was taken of
// a file) counts as taken of it.

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <array>
#include <bit>
#include <string>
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
    // A new live file made by an empty append (no "None" first line) counts
    // nothing beside a next part, as beside a first part: the "A" among the
    // held file's lines is an earlier file's post (its "None A B" drained
    // after the held file's first part), not the new file's.
    const QByteArray appended = "None\r\nB\r\nNone\r\nA\r\nB\r\nC\r\n";
    const station::ReqAdoption firstPart = station::AdoptHeldFirst("None\r\nB\r\n", "A\r\n", appended, {.more = true});
    ASSERT_TRUE(firstPart.more);
    const station::ReqAdoption nextPart = station::AdoptHeldNext("C\r\n", "A\r\n", appended, {}, firstPart.place);
    EXPECT_EQ(nextPart.held, 3);
    EXPECT_EQ(nextPart.live, 0);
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
        // A held file by parts with the live file's lines among them: while
        // more of the held file follows a part, its later lines could stand
        // for the live file's, so the live file is taken again (P twice).
        {"the live file's among a held file by parts", "None E F", "None A B C D", 3, "None P Q R", 2, "HHLHL", {3, 2}},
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
// drain (a held file larger than one fetch: between its parts), or in its
// delete with the held file there or already gone. The adoption then counts
// what it can see (the files on the host, newreq.snf), fetching a held file
// larger than one fetch by parts, as the exchange does.
//
// Counting too many loses a post (never played), too few takes one again
// (played twice). Each history is judged against the cases this system says
// it has (the README's list of what the system does not do): a loss only
// where newreq.snf's last posts are other files' posts of the very titles,
// in the same order, that wait on the host (lostAsSaid), and a post taken
// again only where a case of againCases covers its file. The posts taken
// again are counted by case, and apart in the histories whose adopted posts
// are all distinct (each title asked once in the history, "None" only
// first): there the content shows what was taken, only the cases of where
// the lines stand apply, and a rule that takes everything again fails.
namespace history {

constexpr int kNone = 0;  // the line "None"; titles are 1, 2, 3, 4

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
    const Line& at(int x) const { return lines[static_cast<std::size_t>(x)]; }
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
// number of the held and the live file's lines taken before the stop. part:
// the fetch's size in lines for a held file larger than one fetch (its drain
// goes by parts of it, a take of the new live file may come between them on
// a refused try), 0 where every held file fits one fetch.
template <typename Check>
void everyTiming(const Files& f, int part, Check check) {
    const int e = static_cast<int>(f.earlier.size()), m = static_cast<int>(f.held.size()),
              q = static_cast<int>(f.live.size());
    // The held file's round, from newreq.snf as its hold found it (each once).
    std::vector<std::pair<Newreq, int>> rounds;
    rounds.reserve(static_cast<std::size_t>((m + 1) * ((m + 1) * (e + 1) + m)));
    const auto round = [&](const Newreq& before, int k0) {
        for (const auto& [n, k] : rounds)
            if (k == k0 && n.fresh == before.fresh && n.size == before.size &&
                std::equal(n.lines.begin(), n.lines.begin() + n.size, before.lines.begin()))
                return;
        rounds.emplace_back(before, k0);
        check(Stop::Renames, before, k0, 0);
        // The drain from the held file's line k on, the new live file's
        // lines from j on taken before its next part (between its tries).
        const auto drain = [&](const auto& self, const Newreq& n, int k, int j) -> void {
            for (int j1 = j; j1 <= q; ++j1) {
                Newreq d = n;
                d.take(Whose::Live, f.live, j, j1);
                check(Stop::Drain, d, k, j1);
                const int k1 = part == 0 ? m : std::min(m, k + part);
                d.take(Whose::Held, f.held, k, k1);
                if (k1 < m) {
                    self(self, d, k1, j1);
                    continue;
                }
                for (int j2 = j1; j2 <= q; ++j2) {
                    // And between the delete's tries.
                    Newreq del = d;
                    del.take(Whose::Live, f.live, j1, j2);
                    check(Stop::Delete, del, m, j2);
                    check(Stop::Deleted, del, m, j2);
                }
            }
        };
        drain(drain, before, k0, 0);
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

// What the station manager finds after the stop: the held file alone
// between the renames, both in the drain and the delete, the live file
// alone after the delete (and newreq.snf).
enum class Seen : char { Held, Both, Live };
Seen seenAt(Stop stop) { return stop == Stop::Renames ? Seen::Held : stop == Stop::Deleted ? Seen::Live : Seen::Both; }

int titleOf(const Files& f, const Line& l) {
    return l.whose == Whose::Fresh ? kNone : f.of(l.whose)[static_cast<std::size_t>(l.at)];
}

std::vector<int> localOf(const Files& f, const Newreq& n) {
    std::vector<int> out;
    for (int x = 0; x < n.size; ++x) out.push_back(titleOf(f, n.at(x)));
    return out;
}

// The adoption's counts of the held and the live file's first lines, as the
// exchange makes them: a held file larger than one fetch by parts of `part`
// lines, the first found out beside the live file, each next one where the
// last ended; the live file not found out counts none. Its lines are kept
// from call to call (the model calls it millions of times).
class Adoption {
public:
    std::pair<int, int> operator()(Seen seen, const Files& f, const Newreq& n, int part) {
        station::ReqLines& lines = lines_;
        lines.none = kNone;
        lines.local.clear();
        for (int x = 0; x < n.size; ++x) lines.local.push_back(titleOf(f, n.at(x)));
        lines.held.clear();
        lines.live.clear();
        if (seen == Seen::Live) {
            lines.live = f.live;
            return {0, std::max(station::AdoptedLineCount(lines), 0)};
        }
        if (seen == Seen::Both) lines.live = f.live;
        const int m = static_cast<int>(f.held.size());
        if (part == 0 || m <= part) {
            lines.held = f.held;
            const station::ReqLineCounts c = station::AdoptHeldFirstLines(lines, {.more = false, .whole = true});
            return {c.held, std::max(c.live, 0)};
        }
        station::ReqLineCounts c;
        for (int at = 0; at < m; at += part) {
            const int to = std::min(m, at + part);
            lines.held.assign(f.held.begin() + at, f.held.begin() + to);
            const bool more = to < m;
            c = at == 0 ? station::AdoptHeldFirstLines(lines, {.more = more, .whole = false})
                        : station::AdoptHeldNextLines(lines, {.more = more}, c.place);
            // Undone: the held file is taken again from its start, the live file too.
            if (c.broken) return {0, 0};
            if (!c.more) return {at + c.held, std::max(c.live, 0)};
        }
        return {m, 0};
    }

private:
    station::ReqLines lines_;
};

// The adoption's counts per observation of one content (which files the
// station manager finds and newreq.snf's titles, as one number): histories
// that look the same get the same counts. An open table kept from content to
// content, whose stamp leaves out the entries of the contents before.
class CountsSeen {
public:
    template <typename Count>
    std::pair<int, int> of(quint64 key, Count count) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        std::size_t i = slotOf(key);
        for (; slots_[i].stamp == stamp_; i = (i + 1) & (slots_.size() - 1))
            if (slots_[i].key == key) return slots_[i].counts;
        slots_[i] = {key, stamp_, count()};
        ++used_;
        return slots_[i].counts;
    }
    void nextContent() {
        ++stamp_;
        used_ = 0;
    }

private:
    struct Slot {
        quint64 key = 0;
        quint32 stamp = 0;
        std::pair<int, int> counts;
    };
    std::size_t slotOf(quint64 key) const { return (key * 0x9E3779B97F4A7C15ULL) >> (64 - bits_); }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        ++bits_;
        for (const Slot& s : old) {
            if (s.stamp != stamp_) continue;
            std::size_t i = slotOf(s.key);
            while (slots_[i].stamp == stamp_) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
    int bits_ = 12;
    std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << 12);
    quint32 stamp_ = 1;
    std::size_t used_ = 0;
};

// One history after the stop: what was taken of the adopted files and what
// the adoption counted of them.
struct Judged {
    const Files& f;
    const Newreq& n;
    Seen seen;
    int part;
    int heldTaken, liveTaken, heldCounted, liveCounted;
    bool heldAdopted() const { return seen != Seen::Live; }
    bool liveAdopted() const { return seen != Seen::Held; }
    // A line of newreq.snf that is an adopted file's own.
    bool own(const Line& l) const {
        return (l.whose == Whose::Held && heldAdopted()) || (l.whose == Whose::Live && liveAdopted());
    }
};

// A file's titles (no "None") from line `from` on, and how many of its
// lines [from, to) are posts (all but its server's "None" first line).
std::vector<int> postsFrom(const std::vector<int>& file, int from) {
    std::vector<int> out;
    for (int i = from; i < static_cast<int>(file.size()); ++i)
        if (file[static_cast<std::size_t>(i)] != kNone) out.push_back(file[static_cast<std::size_t>(i)]);
    return out;
}
int postsIn(const std::vector<int>& file, int from, int to) {
    int k = 0;
    for (int i = from; i < to; ++i) k += i > 0 || file[0] != kNone ? 1 : 0;
    return k;
}

// Whether titles read as the held file's waiting posts wh[0, a) and the
// live file's wl[0, b) mixed, each in its order, with a >= lostHeld and b >=
// lostLive.
bool readsAsWaiting(const std::vector<int>& titles, const std::vector<int>& wh, const std::vector<int>& wl,
                    int lostHeld, int lostLive) {
    const int r = static_cast<int>(titles.size()), mh = static_cast<int>(wh.size()), ml = static_cast<int>(wl.size());
    std::vector<char> can(static_cast<std::size_t>((mh + 1) * (ml + 1)), 0);
    const auto at = [&](int a, int b) -> char& { return can[static_cast<std::size_t>(a * (ml + 1) + b)]; };
    at(0, 0) = 1;
    for (int a = 0; a <= mh; ++a)
        for (int b = 0; b <= ml; ++b) {
            if (!at(a, b) || a + b >= r) continue;
            const int t = titles[static_cast<std::size_t>(a + b)];
            if (a < mh && wh[static_cast<std::size_t>(a)] == t) at(a + 1, b) = 1;
            if (b < ml && wl[static_cast<std::size_t>(b)] == t) at(a, b + 1) = 1;
        }
    for (int a = lostHeld; a <= std::min(r, mh); ++a)
        if (r - a >= lostLive && r - a <= ml && at(a, r - a)) return true;
    return false;
}

// The loss the README names: newreq.snf ends with other files' posts (an
// earlier file's, the held file's that its delete took away) of the very
// titles, in the same order, that the adopted files' next posts not taken
// have (the lost ones among them), so they look taken. "None" lines are no
// posts; the new live file's own lines taken in the drain may stand among
// or after them, and so may the held file's where they stand on both sides
// of them (its first lines taken while the earlier file was still drained).
bool lostAsSaid(const Judged& j) {
    const std::vector<int> wh = j.heldAdopted() ? postsFrom(j.f.held, j.heldTaken) : std::vector<int>{};
    const std::vector<int> wl = j.liveAdopted() ? postsFrom(j.f.live, j.liveTaken) : std::vector<int>{};
    const int lostHeld = j.heldAdopted() ? postsIn(j.f.held, j.heldTaken, std::max(j.heldTaken, j.heldCounted)) : 0;
    const int lostLive = j.liveAdopted() ? postsIn(j.f.live, j.liveTaken, std::max(j.liveTaken, j.liveCounted)) : 0;
    for (int s = j.n.size - 1; s >= 0; --s) {
        int lastOther = -1;  // the last post of no adopted file from s on
        for (int x = s; x < j.n.size; ++x)
            if (!j.own(j.n.at(x)) && titleOf(j.f, j.n.at(x)) != kNone) lastOther = x;
        bool heldBefore = false;
        for (int x = 0; x < lastOther; ++x)
            heldBefore = heldBefore || (j.heldAdopted() && j.n.at(x).whose == Whose::Held);
        std::vector<int> others;
        bool fits = true;
        for (int x = s; x < j.n.size && fits; ++x) {
            const Line& l = j.n.at(x);
            if (titleOf(j.f, l) == kNone) continue;
            if (j.own(l)) fits = l.whose == Whose::Live || heldBefore;
            else others.push_back(titleOf(j.f, l));
        }
        if (fits && readsAsWaiting(others, wh, wl, lostHeld, lostLive)) return true;
    }
    return false;
}

// Why posts of an adopted file taken before the stop may be taken again (the
// README's cases): what the station manager finds cannot show them taken.
// Each case covers the posts of the files it names; the first that covers a
// post counts it.
enum Again : std::size_t {
    kSameTitles,   // a title twice in the adopted files, a listener's "None" in them, or a title of theirs that
                   // newreq.snf shows as another file's post: both files
    kNoNoneFirst,  // a file without a "None" first line (made by an empty append): that file; an empty held file:
                   // both
    kOthersAfter,  // another file's line after one of theirs in newreq.snf: both files
    kFreshStart,   // lines taken of them that newreq.snf no longer holds (the main program's fresh start): both files
    kLiveFirst,    // a line of the new file before one of the held file's: both files
    kPartsBeside,  // the held file larger than one fetch, lines of the new file taken beside it: both files
    kPartsNoPost,  // the held file larger than one fetch, its first part holding no post: the held file
    kAgainCases
};
constexpr std::array<const char*, kAgainCases> kAgainNames = {"SameTitles", "NoNoneFirst", "OthersAfter", "FreshStart",
                                                              "LiveFirst",  "PartsBeside", "PartsNoPost"};

// The cases that cover each adopted file's posts, as bits.
struct Cover {
    unsigned held = 0, live = 0;
};

Cover againCases(const Judged& j) {
    const bool held = j.heldAdopted(), live = j.liveAdopted();
    Cover c;
    const auto both = [&](Again why) {
        c.held |= 1U << why;
        c.live |= 1U << why;
    };
    // A title twice in the adopted files, a listener's "None" (one after a
    // file's first line); a file without a "None" first line (an empty held
    // file shows nothing of the new file either).
    std::array<int, 8> uses{};
    bool same = false;
    for (const auto& [whose, is] : {std::pair{Whose::Held, held}, std::pair{Whose::Live, live}}) {
        if (!is) continue;
        const std::vector<int>& lines = j.f.of(whose);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int t = lines[i];
            if (t == kNone && i == 0) continue;
            same = same || t == kNone || uses[static_cast<std::size_t>(t)]++ > 0;
        }
        if (lines.empty() && whose == Whose::Held) both(kNoNoneFirst);
        else if (lines.empty() || lines[0] != kNone) (whose == Whose::Held ? c.held : c.live) |= 1U << kNoNoneFirst;
    }
    // In newreq.snf: a title of theirs as another file's post (an earlier
    // file's, the deleted held file's); another file's line after one of
    // theirs (the earlier file drained after the held file's first lines, the
    // held file's after the new file's when it was deleted); fewer of a
    // file's lines than were taken (the main program's fresh start of a reset
    // round took the others away); a line of the new file before one of the
    // held file's (taken while the drain was refused, the drain after them).
    int firstOwn = -1, lastOther = -1, heldThere = 0, liveThere = 0, firstLive = -1, lastHeld = -1;
    for (int x = 0; x < j.n.size; ++x) {
        const Line& l = j.n.at(x);
        const int t = titleOf(j.f, l);
        if (!j.own(l)) {
            same = same || (t != kNone && uses[static_cast<std::size_t>(t)] > 0);
            lastOther = x;
            continue;
        }
        if (firstOwn < 0) firstOwn = x;
        if (l.whose == Whose::Held) {
            ++heldThere;
            lastHeld = x;
        } else {
            ++liveThere;
            if (firstLive < 0) firstLive = x;
        }
    }
    if (same) both(kSameTitles);
    if (firstOwn >= 0 && firstOwn < lastOther) both(kOthersAfter);
    if ((held && heldThere < j.heldTaken) || (live && liveThere < j.liveTaken)) both(kFreshStart);
    if (held && live && firstLive >= 0 && firstLive < lastHeld) both(kLiveFirst);
    // A held file larger than one fetch: its first part holding no post, or
    // the new file's lines taken beside it.
    if (held && j.part > 0 && static_cast<int>(j.f.held.size()) > j.part) {
        if (postsIn(j.f.held, 0, j.part) == 0) c.held |= 1U << kPartsNoPost;
        if (live && liveThere > 0) both(kPartsBeside);
    }
    return c;
}

// Whether the adopted files' posts are all distinct: each file begins with
// "None" and holds no other, and each of its titles is asked once in the
// whole history (asked: how often each title stands in the three files).
bool distinctPosts(const Judged& j, const std::array<int, 8>& asked) {
    for (const auto& [whose, is] : {std::pair{Whose::Held, j.heldAdopted()}, std::pair{Whose::Live, j.liveAdopted()}}) {
        if (!is) continue;
        const std::vector<int>& lines = j.f.of(whose);
        if (lines.empty() || lines[0] != kNone) return false;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (lines[i] == kNone || asked[static_cast<std::size_t>(lines[i])] > 1) return false;
    }
    return true;
}

QString textOf(const std::vector<int>& lines) {
    QStringList out;
    for (const int l : lines) out << (l == kNone ? QStringLiteral("None") : QString(QChar('A' + l - 1)));
    return out.join(' ');
}

QString historyText(const Judged& j, Stop stop) {
    QString whose;
    for (int x = 0; x < j.n.size; ++x) whose += QLatin1Char("EHLF"[static_cast<int>(j.n.at(x).whose)]);
    return QStringLiteral(
               "earlier %1 | held %2 | live %3 | newreq.snf %4 (%5) | stop %6, taken %7 + %8, counted %9 + %10")
        .arg(textOf(j.f.earlier), textOf(j.f.held), textOf(j.f.live), textOf(localOf(j.f, j.n)), whose)
        .arg(static_cast<int>(stop))
        .arg(j.heldTaken)
        .arg(j.liveTaken)
        .arg(j.heldCounted)
        .arg(j.liveCounted);
}

struct Outcome {
    long long histories = 0;
    long long lost = 0;                          // histories in which the adoption loses a post
    int lostMost = 0;                            // the most posts it loses in one history
    long long lostMostHistories = 0;             // the histories in which it loses that many
    long long twice = 0;                         // histories in which it takes a post again
    std::array<long long, kAgainCases> again{};  // the posts it takes again, by the first case that covers them
    long long distinct = 0;                      // histories whose adopted posts are all distinct
    long long distinctTwice = 0;                 // of those, the histories in which it takes a post again
    long long distinctAgain = 0;                 // and the posts it takes again in them
    long long outsideHistories = 0;              // histories outside the named classes
    QStringList outside;                         // the first few of them
};

// Every history whose three files hold maxLines lines or fewer, of `titles`
// titles and "None", the held file drained and adopted by parts of `part`
// lines (0: whole).
Outcome everyHistory(int maxLines, int titles, int part) {
    Outcome out;
    std::vector<int> seq;
    Files f;
    Adoption adoption;
    CountsSeen counted;
    const auto content = [&] {
        counted.nextContent();
        std::array<int, 8> asked{};
        for (const std::vector<int>* file : {&f.earlier, &f.held, &f.live})
            for (const int l : *file) ++asked[static_cast<std::size_t>(l)];
        everyTiming(f, part, [&](Stop stop, const Newreq& n, int heldTaken, int liveTaken) {
            ++out.histories;
            const Seen seen = seenAt(stop);
            // What the station manager finds, as one number: the files seen,
            // then three bits a line of newreq.snf.
            quint64 key = static_cast<quint64>(seen) + 1;
            for (int x = 0; x < n.size; ++x) key = key * 8 + static_cast<quint64>(titleOf(f, n.at(x))) + 1;
            const auto [heldCounted, liveCounted] = counted.of(key, [&] { return adoption(seen, f, n, part); });
            const Judged j{f, n, seen, part, heldTaken, liveTaken, heldCounted, liveCounted};
            bool outside = false;
            const auto note = [&](const char* what) {
                if (!outside && out.outside.size() < 5) out.outside << QLatin1String(what) + historyText(j, stop);
                outside = true;
            };
            // A file's posts lost (counted, not taken) and taken again (taken,
            // not counted); its server's "None" first line is no post.
            const int heldLost = j.heldAdopted() ? postsIn(f.held, heldTaken, std::max(heldTaken, heldCounted)) : 0;
            const int liveLost = j.liveAdopted() ? postsIn(f.live, liveTaken, std::max(liveTaken, liveCounted)) : 0;
            const int heldAgain = j.heldAdopted() ? postsIn(f.held, heldCounted, std::max(heldCounted, heldTaken)) : 0;
            const int liveAgain = j.liveAdopted() ? postsIn(f.live, liveCounted, std::max(liveCounted, liveTaken)) : 0;
            if (const int lost = heldLost + liveLost; lost > 0) {
                ++out.lost;
                if (lost > out.lostMost) {
                    out.lostMost = lost;
                    out.lostMostHistories = 0;
                }
                if (lost == out.lostMost) ++out.lostMostHistories;
                if (!lostAsSaid(j)) note("lost: ");
            }
            if (heldAgain + liveAgain > 0) {
                ++out.twice;
                const Cover c = againCases(j);
                for (const auto& [again, cases] : {std::pair{heldAgain, c.held}, std::pair{liveAgain, c.live}}) {
                    if (again == 0) continue;
                    if (cases == 0) note("again: ");
                    else out.again[static_cast<std::size_t>(std::countr_zero(cases))] += again;
                }
            }
            if (distinctPosts(j, asked)) {
                ++out.distinct;
                out.distinctTwice += heldAgain + liveAgain > 0 ? 1 : 0;
                out.distinctAgain += heldAgain + liveAgain;
            }
            out.outsideHistories += outside ? 1 : 0;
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

// Every history of a few lines spread over an earlier file, the held file
// and the new live file, with a stop at every point of the held file's round:
// each loss is of the one class the README names, each post taken again of a
// case that covers its file. The counts go to the test's record: the
// histories, those that lose a post, the most posts lost in one of them and
// how many lose that many, those that take a post again, the posts taken
// again by case, and the histories of distinct posts, those of them that take
// a post again and the posts taken again there.
void expectOnlyTheNamedClasses(int maxLines, int titles, int part, long long atLeast) {
    const history::Outcome o = history::everyHistory(maxLines, titles, part);
    EXPECT_GT(o.histories, atLeast);
    // The part where a rule that takes everything again fails.
    EXPECT_GT(o.distinct, 0);
    EXPECT_TRUE(o.outside.isEmpty()) << o.outsideHistories << " histories outside the named classes, the first:\n"
                                     << o.outside.join('\n').toStdString();
    const std::string at = std::to_string(maxLines) + "x" + std::to_string(titles) + "/" + std::to_string(part);
    const auto record = [&](const std::string& name, long long value) {
        ::testing::Test::RecordProperty(name + at, std::to_string(value));
    };
    record("histories", o.histories);
    record("lost", o.lost);
    record("lostMost", o.lostMost);
    record("lostMostHistories", o.lostMostHistories);
    record("twice", o.twice);
    for (std::size_t c = 0; c < history::kAgainCases; ++c)
        record(std::string("again") + history::kAgainNames[c], o.again[c]);
    record("distinct", o.distinct);
    record("distinctTwice", o.distinctTwice);
    record("distinctAgain", o.distinctAgain);
}

TEST(RequestAdoption, EveryHistoryOfSevenLinesOfTwoTitlesLosesAndRepeatsOnlyInTheNamedClasses) {
    expectOnlyTheNamedClasses(7, 2, 0, 7'000'000);
}

TEST(RequestAdoption, EveryHistoryOfSixLinesOfThreeTitlesLosesAndRepeatsOnlyInTheNamedClasses) {
    expectOnlyTheNamedClasses(6, 3, 0, 2'000'000);
}

// A held file larger than one fetch, drained and adopted by parts: of one,
// two and three lines at six lines of two titles, and of two lines at seven
// lines of up to four titles (those of up to three among them), where a next
// part's reading once counted a new live file without a "None" first line.
TEST(RequestAdoption, EveryHistoryOfAHeldFileByPartsLosesAndRepeatsOnlyInTheNamedClasses) {
    const struct Size {
        int lines, titles, part;
        long long atLeast;
    } sizes[] = {{6, 2, 1, 1'000'000}, {6, 2, 2, 1'000'000}, {6, 2, 3, 1'000'000}, {7, 4, 2, 26'000'000}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.lines) + " lines, " + std::to_string(s.titles) + " titles, parts of " +
                     std::to_string(s.part));
        expectOnlyTheNamedClasses(s.lines, s.titles, s.part, s.atLeast);
    }
}

}  // namespace
}  // namespace snv
