#pragma once
// The request exchange's line matching, pure functions over the files'
// bytes: the items newreq.snf gets for the server file's lines, and what of a
// file nothing recorded was taken of (an adoption): newreq.snf is compared
// with the file's first lines.

#include <QByteArray>

namespace snv::station {

// The complete lines of a download (up to and with its last line end).
QByteArray CompleteLines(const QByteArray& bytes);
// The items newreq.snf gets for server bytes: one line of the file per
// complete line (a line without its end is not there yet).
QByteArray ReqItemsOf(const QByteArray& completeLines);
// The bytes of completeLines' first lines whose items are items (the
// content of newreq.snf), or else whose items end it (newreq.snf after a
// swap or a replacement: earlier files' items before the server file's);
// -1 when no first lines of the file are either.
qint64 AdoptedBytes(const QByteArray& completeLines, const QByteArray& items);
// What an adoption counts as taken of a file under the held name that
// nothing records the take of (a swap taken up without its state file, a
// file found there at a swap's hold): of a part of it, and of the new live
// file's first lines taken beside it.
struct ReqAdoption {
    qint64 held = 0;      // bytes of the part's first lines
    qint64 live = -1;     // bytes of the live file's first lines; -1 not found out
    bool more = false;    // all of the part is there and items follow it: its next part goes on there
    int next = -1;        // more: the place in items after the part's last line
    int liveUsed = 0;     // more: the live file's lines among the held file's up to there
    bool broken = false;  // a next part does not go on where the last one ended: nothing of the file counts
};
// The one rule of every adoption: only a run of lines that ends newreq.snf
// (items) counts, made of the part's first lines and the live file's first
// lines, each in its own order and the two mixed (the new live file taken
// between the drain's tries, or after it, comes between or after the held
// file's lines); each file counts the fewest of the possible ways, so a post
// may be taken twice but none is lost. Its run begins at the first place
// from which such lines make up the end of items; lines that are all "None"
// prove nothing. A part followed by more of the file (heldFull) that is all
// there with items after it goes on: its next part is looked for from
// `next` (from, with liveFrom of the live file's lines before it), and one
// that does not go on there undoes the adoption (broken: the file is taken
// again from its start). A whole held file (heldWhole: its lines from its
// start, one fetch) went in by one drain, so its lines after one of the live
// file run to its end. Found nowhere: nothing counts, the live file not
// found out. liveLines empty: the held file's lines alone.
ReqAdoption AdoptHeldBeside(const QByteArray& heldLines, bool heldFull, const QByteArray& liveLines,
                            const QByteArray& items, bool heldWhole = false, int from = -1, int liveFrom = 0);

}  // namespace snv::station
