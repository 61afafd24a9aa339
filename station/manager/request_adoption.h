#pragma once
// The request exchange's line matching, pure functions over the files'
// bytes: the items newreq.snf gets for the server file's lines, and what of a
// file nothing recorded was taken of (an adoption): newreq.snf is compared
// with the file's first lines.

#include <QByteArray>
#include <vector>

namespace snv::station {

// The complete lines of a download (up to and with its last line end).
QByteArray CompleteLines(const QByteArray& bytes);
// The items newreq.snf gets for server bytes: one line of the file per
// complete line (a line without its end is not there yet).
QByteArray ReqItemsOf(const QByteArray& completeLines);
// The bytes of completeLines' first lines that newreq.snf shows taken: the
// fewest of them whose items end items (newreq.snf holds just them, or a swap
// or a replacement put the file there after earlier files' items), once the
// longest such run holds an anchor and the file's posts may be distinct (see
// AdoptHeldFirst), and back to the last anchor among them; -1 when nothing
// shows any taken (no such run or no anchor in it, a title twice in the
// file, a listener's "None" in it or a title of it before the run, or the
// file does not begin with "None": made by an empty append, nothing of it
// shows where it begins).
qint64 AdoptedBytes(const QByteArray& completeLines, const QByteArray& items);
// What is known of a part of a held file besides its lines.
struct ReqHeldPart {
    bool more = false;   // more of the file follows the part (its fetch stopped at the cap)
    bool whole = false;  // the first part is the whole file, fetched from its start at once
};
// Where a held file's next part goes on in newreq.snf.
struct ReqPartPlace {
    int next = -1;     // the place in items after the last part's last line
    int liveUsed = 0;  // the live file's lines among the held file's up to there
};
// What an adoption counts as taken of a file under the held name that
// nothing records the take of (a swap taken up without its state file, a
// file found there at a swap's hold): of a part of it, and of the new live
// file's first lines taken beside it.
struct ReqAdoption {
    qint64 held = 0;      // bytes of the part's first lines
    qint64 live = -1;     // bytes of the live file's first lines; -1 not found out
    bool more = false;    // all of the part is there and items follow it: its next part goes on at place
    ReqPartPlace place;   // more: where
    bool broken = false;  // a next part does not go on where the last one ended: nothing of the file counts
};
// The count of a held file's first lines (the first part's), and of the new
// live file's beside them (liveLines empty: the held file's alone). A reading
// of items is a run of lines that ends it, from a place where either file's
// first line stands, made of the part's first lines and the live file's
// first lines, each in its own order and the two mixed (the new live file
// taken between the drain's tries, or after it, comes between or after the
// held file's lines); a whole held file went in by one drain, so its lines
// after one of the live file run to its end before more of the live file's
// come. An anchor is a post other than "None" that stands once in items and
// once in the two files together: only anchors among the readings' lines
// show that a reading is there at all (the file before could end with any
// lines), and with none nothing counts and the live file is not found out.
// Nor does anything count where the files' posts cannot all be distinct: a
// title twice in the two files, a listener's "None" (one after a file's
// first line), or a title of theirs in items before the readings begin
// (taken before, or another file's post of that title: content cannot tell,
// so both files are taken again). Each file counts the fewest lines of the
// readings that may be the true one, back to its last anchor among them (the
// lines after it may be an earlier file's of the same text, drained after
// them): the live file of every reading (the file before may end with its
// first posts, asked again), the held file of those that hold the last
// anchor of its own. A file that does not begin with "None" (made by an empty
// append) counts nothing. So a post may be taken twice, and is lost only
// where the lines that end items are another file's posts (an earlier
// file's, or the held file's that its delete took away) and the adopted
// file's next posts, not taken, are the same titles in the same order (the
// same songs asked again just after a swap); the live file's own lines, or
// the held file's on both sides of them, may stand among those. Where no
// reading ends items but a part followed by more of the file stands all
// there with items after it, its next part goes on there (more). While more
// of the held file follows the part, the live file is not found out (the
// held file's later lines may stand for its lines).
ReqAdoption AdoptHeldFirst(const QByteArray& heldLines, const QByteArray& liveLines, const QByteArray& items,
                           ReqHeldPart part);
// The going on of a held file's next part, at the place where the last part
// ended: each file counts the fewest lines of the runs from there that end
// items (the live file not found out while more follows, and counting
// nothing where it does not begin with "None", as beside the first part);
// else all of the
// part there with items after it goes on (more); else, or where the part's
// posts cannot all be its own (a "None" in it, a title twice in it or in the
// live file, or in items before the place), the adoption is broken (the
// file is taken again from its start).
ReqAdoption AdoptHeldNext(const QByteArray& partLines, const QByteArray& liveLines, const QByteArray& items,
                          ReqHeldPart part, ReqPartPlace at);

// The same matching over lines as numbers (equal items, equal numbers, from
// 0 up; an item of newreq.snf that no file holds has a number no file line
// has): the functions above number the lines and call these.
struct ReqLines {
    std::vector<int> held, live, local;  // the held file's part, the new live file, newreq.snf
    int none = -1;                       // the number of "None" (-1: no file line is "None")
};
// An adoption's counts in lines (see ReqAdoption).
struct ReqLineCounts {
    int held = 0;
    int live = -1;
    bool more = false;
    ReqPartPlace place;
    bool broken = false;
};
// AdoptedBytes over numbered lines (of the live file alone): the count of its
// first lines, -1 when nothing shows any taken.
int AdoptedLineCount(const ReqLines& lines);
// AdoptHeldFirst / AdoptHeldNext over numbered lines.
ReqLineCounts AdoptHeldFirstLines(const ReqLines& lines, ReqHeldPart part);
ReqLineCounts AdoptHeldNextLines(const ReqLines& lines, ReqHeldPart part, ReqPartPlace at);

}  // namespace snv::station
