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
// line either file could hold counts for neither, nor do a file's lines after
// its last such post (an earlier file's lines drained after the held file's
// first ones could read as them). Where no such run makes up the end of
// newreq.snf nothing counts and the live file is not found out.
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
        {"a line either file could hold", "None\r\nA\r\nP\r\n", "None\r\nA\r\nNone\r\nP\r\n", "None\r\nA\r\n", ""},
        {"the run that ends newreq.snf", held, "None\r\nA\r\nB\r\nY\r\nNone\r\nA\r\nB\r\nC\r\n",
         "None\r\nA\r\nB\r\nC\r\n", ""},
        {"\"None\" alone", held, "Z\r\nNone\r\n", "", nullptr},
        {"lines of neither file after the run", held, "None\r\nA\r\nB\r\nY\r\n", "", nullptr},
        // Posts of one title over and over: nothing shows which file's lines end newreq.snf.
        {"one title", "None\r\nT\r\nT\r\nT\r\nT\r\n", "None\r\nT\r\nT\r\nT\r\nT\r\nT\r\nNone\r\nT\r\n", "", nullptr},
        {"all of a part, more of the file after it", "None\r\nA\r\n", "None\r\nA\r\nB\r\nC\r\n", "None\r\nA\r\n",
         nullptr, true, true},
        // The held file's P and Q, or the new file's: a part of the held file could hold either.
        {"lines either file could hold, in a part", "None\r\nA\r\nP\r\nQ\r\nZ\r\n", "None\r\nA\r\nNone\r\nP\r\nQ\r\n",
         "None\r\nA\r\n", ""},
        // A whole held file's lines after the new file's would run to its end
        // (Z), but an earlier file ending "None P Q", drained after the held
        // file's first two lines were taken, reads the same: they count for neither.
        {"lines either file could hold, in a whole held file", "None\r\nA\r\nP\r\nQ\r\nZ\r\n",
         "None\r\nA\r\nNone\r\nP\r\nQ\r\n", "None\r\nA\r\n", "", false, false, true},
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
// drain, or in its delete with the held file there or already gone. What was
// taken of the held and the live file is then known from the history, and
// the adoption must count no more than that.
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
    std::array<Line, 16> lines{{{Whose::Fresh, 0}}};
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

struct Outcome {
    long long histories = 0, lost = 0;
    QStringList unexplained;  // losses without a false anchor (the first few)
};

// Every history whose three files hold maxLines lines or fewer, of `titles`
// titles and "None".
Outcome everyHistory(int maxLines, int titles) {
    Outcome out;
    std::vector<int> seq;
    // The files as each stop adopts them: both, the held file alone, the live file alone.
    station::ReqLines lines, heldAlone, liveAlone;
    lines.none = heldAlone.none = liveAlone.none = kNone;
    std::unordered_map<quint64, std::pair<int, int>> counted;  // per content: by the stop and newreq.snf's lines
    const auto content = [&](const Files& f) {
        counted.clear();
        lines.held = f.held;
        lines.live = f.live;
        heldAlone.held = f.held;
        liveAlone.live = f.live;
        const int m = static_cast<int>(f.held.size()), q = static_cast<int>(f.live.size());
        everyTiming(f, [&](Stop stop, const Newreq& n, int heldTaken, int liveTaken) {
            ++out.histories;
            // All of a file taken: it can lose nothing.
            const bool heldAdopted = stop != Stop::Deleted, liveAdopted = stop != Stop::Renames;
            if ((!heldAdopted || heldTaken == m) && (!liveAdopted || liveTaken == q)) return;
            const auto lineOf = [&](int x) {
                const Line& l = n.lines[static_cast<std::size_t>(x)];
                return l.whose == Whose::Fresh ? kNone : f.of(l.whose)[static_cast<std::size_t>(l.at)];
            };
            quint64 key = static_cast<quint64>(stop);
            for (int x = 0; x < n.size; ++x) key = key * 4 + static_cast<quint64>(lineOf(x));
            key = key * 32 + static_cast<quint64>(n.size);
            auto it = counted.find(key);
            if (it == counted.end() || it->second.first > heldTaken || it->second.second > liveTaken) {
                lines.local.clear();
                for (int x = 0; x < n.size; ++x) lines.local.push_back(lineOf(x));
            }
            if (it == counted.end()) {
                // A count is a run of the file's first lines in newreq.snf, in
                // their order: a history that took at least as many can lose none.
                const auto most = [&](const std::vector<int>& file) {
                    std::size_t k = 0;
                    for (const int l : lines.local)
                        if (k < file.size() && file[k] == l) ++k;
                    return static_cast<int>(k);
                };
                if ((!heldAdopted || heldTaken >= most(f.held)) && (!liveAdopted || liveTaken >= most(f.live))) return;
            }
            if (it == counted.end()) {
                int h = 0, l = 0;
                if (stop == Stop::Deleted) {
                    liveAlone.local = lines.local;
                    l = std::max(station::AdoptedLineCount(liveAlone), 0);
                } else if (stop == Stop::Renames) {
                    heldAlone.local = lines.local;
                    h = station::AdoptHeldFirstLines(heldAlone, {.more = false, .whole = true}).held;
                } else {
                    const station::ReqLineCounts c = station::AdoptHeldFirstLines(lines,
                                                                                  {.more = false, .whole = true});
                    h = c.held;
                    // Not found out: the live file is taken from its start.
                    l = std::max(c.live, 0);
                }
                it = counted.emplace(key, std::make_pair(h, l)).first;
            }
            const auto [h, l] = it->second;
            if (!((stop != Stop::Deleted && h > heldTaken) || l > liveTaken)) return;
            ++out.lost;
            // A false anchor: a title standing once in newreq.snf and once in
            // the adopted files, the two being different posts.
            bool falseAnchor = false;
            for (int x = 0; x < n.size && !falseAnchor; ++x) {
                const int t = lines.local[static_cast<std::size_t>(x)];
                if (t == kNone || std::count(lines.local.begin(), lines.local.end(), t) != 1) continue;
                const auto inHeld = heldAdopted ? std::count(f.held.begin(), f.held.end(), t) : 0;
                const auto inLive = liveAdopted ? std::count(f.live.begin(), f.live.end(), t) : 0;
                if (inHeld + inLive == 1)
                    falseAnchor = n.lines[static_cast<std::size_t>(x)].whose != (inHeld ? Whose::Held : Whose::Live);
            }
            if (!falseAnchor && out.unexplained.size() < 5)
                out.unexplained << QStringLiteral(
                                       "earlier %1 | held %2 | live %3 | newreq.snf %4 | stop %5, taken %6 + "
                                       "%7, counted %8 + %9")
                                       .arg(textOf(f.earlier), textOf(f.held), textOf(f.live), textOf(lines.local))
                                       .arg(static_cast<int>(stop))
                                       .arg(heldTaken)
                                       .arg(liveTaken)
                                       .arg(h)
                                       .arg(l);
        });
    };
    // The lines in every order, titles numbered by first use (the adoption
    // does not tell titles apart but by equality), cut into the three files.
    const auto orders = [&](auto& self, int used) -> void {
        const int n = static_cast<int>(seq.size());
        for (int a = 0; a <= n; ++a)
            for (int b = a; b <= n; ++b)
                content(
                    {{seq.begin(), seq.begin() + a}, {seq.begin() + a, seq.begin() + b}, {seq.begin() + b, seq.end()}});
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
// with a stop at every point of the held file's round: the adoption counts
// no line that was not taken, but where content cannot tell the history from
// one of distinct posts: where a false anchor fools it, a title standing
// once in newreq.snf and once in the adopted files that is two posts there
// (newreq.snf's an earlier file's, or the deleted held file's where the live
// file is adopted alone; the files' not taken). Such is an earlier file made
// of the adopted file's first posts, asked again, none of them taken, or
// ending with the posts that follow the adopted file's first lines taken
// before its drain. (Six lines of two titles: 1.26 million histories, about
// ten seconds under the sanitizers; a line more costs about eight times as much.)
TEST(RequestAdoption, EveryHistoryOfSixLinesOfTwoTitlesLosesNoneButWhereContentCannotTellIt) {
    const history::Outcome o = history::everyHistory(6, 2);
    EXPECT_GT(o.histories, 1'000'000);
    EXPECT_TRUE(o.unexplained.isEmpty()) << o.unexplained.join('\n').toStdString();
    RecordProperty("histories", std::to_string(o.histories));
    RecordProperty("lost", std::to_string(o.lost));
}

TEST(RequestAdoption, EveryHistoryOfFiveLinesOfThreeTitlesLosesNoneButWhereContentCannotTellIt) {
    const history::Outcome o = history::everyHistory(5, 3);
    EXPECT_GT(o.histories, 300'000);
    EXPECT_TRUE(o.unexplained.isEmpty()) << o.unexplained.join('\n').toStdString();
    RecordProperty("histories", std::to_string(o.histories));
    RecordProperty("lost", std::to_string(o.lost));
}

}  // namespace
}  // namespace snv
