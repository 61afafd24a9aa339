// The request exchange's line matching: the items newreq.snf gets for the
// server file's lines, and what an adoption (no record of what was taken of
// a file) counts as taken of it.

#include <gtest/gtest.h>

#include <QStringList>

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
// whole (one drain took its lines after the new file's to its end), "None"
// alone proves nothing, only a run that ends newreq.snf counts, and where
// their lines do not make up its end nothing does and the live file is not
// found out.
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
        // Posts of one title over and over: the held file's first lines stand earlier in full.
        {"one title, the most of its lines earlier", "None\r\nT\r\nT\r\nT\r\nT\r\n",
         "None\r\nT\r\nT\r\nT\r\nT\r\nT\r\nNone\r\nT\r\n", "None\r\nT\r\n", ""},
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
        const station::ReqAdoption a = station::AdoptHeldBeside(c.held, c.heldFull, live, c.local, c.heldWhole);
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
    const station::ReqAdoption first = station::AdoptHeldBeside("None\r\nA\r\n", true, live, local);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.next, 4);
    EXPECT_EQ(first.liveUsed, 0);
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
        const station::ReqAdoption a = station::AdoptHeldBeside(c.part, c.full, live, local, false, c.from, c.liveFrom);
        EXPECT_EQ(a.held, c.held);
        EXPECT_EQ(a.more, c.more);
        EXPECT_EQ(a.broken, c.broken);
    }
}

// Without its state file the live file's first lines count as taken where
// newreq.snf holds just them, or ends with them (a swap or a replacement put
// the file there after other files' items); else nothing of it does.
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(station::AdoptedBytes(file, c.local), c.adopted);
    }
}

}  // namespace
}  // namespace snv
