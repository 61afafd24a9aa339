// The request exchange's line matching: the items newreq.snf gets for the
// server file's lines, and what an adoption (no record of what was taken of
// a file) counts as taken of it.

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>
#include <algorithm>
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
// file taken between the drain's tries). A line either file could hold
// counts for neither (taken again, never lost) unless the held file is
// whole (one drain took its lines after the new file's to its end), only a
// run that ends newreq.snf and holds a post standing there once counts
// ("None" and one title over and over prove nothing), and where no such run
// makes up its end nothing does and the live file is not found out.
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
        {"a line either file could hold", "None\r\nA\r\nP\r\n", "None\r\nA\r\nNone\r\nP\r\n", "None\r\nA\r\n",
         "None\r\n"},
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
         "None\r\nA\r\n", "None\r\n"},
        // A whole held file's lines after the new file's would run to its end (Z): they are the new file's.
        {"lines either file could hold, in a whole held file", "None\r\nA\r\nP\r\nQ\r\nZ\r\n",
         "None\r\nA\r\nNone\r\nP\r\nQ\r\n", "None\r\nA\r\n", "None\r\nP\r\nQ\r\n", false, false, true},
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

}  // namespace
}  // namespace snv
