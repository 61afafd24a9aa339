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
// A held file's first complete lines whose items newreq.snf already holds
// one after another: the bytes of the file taken before, 0 when none (the
// most of them anywhere in it; a run of "None" lines alone proves nothing).
qint64 HeldAdoptedBytes(const QByteArray& completeLines, const QByteArray& items);
// What a drain by adoption (a swap taken up without its state file) counts
// as taken of a part of the held file and of the new live file's first lines.
struct ReqAdoption {
    qint64 held = 0;    // bytes of the part's first lines
    qint64 live = -1;   // bytes of the live file's first lines; -1 not found out
    bool more = false;  // all of the part is there and more of the file follows: its next part is adopted too
};
// The first place in newreq.snf (items) from which its end is made of the
// part's first lines and the live file's first lines, each in its own order
// and the two mixed (the new live file taken between the drain's tries, or
// after it, comes between or after the held file's lines), or from which all
// of the part is there when more of the held file follows (heldFull). A
// whole held file (heldWhole: its lines from its start, one fetch) went in
// by one drain, so its lines after one of the live file run to its end. A
// line that could be either counts for neither, so a post may be taken twice
// but none is lost; lines that are all "None" prove nothing. Found nowhere:
// the most of the part's first lines anywhere in items, the live file not
// found out. liveLines empty: the held file's lines alone.
ReqAdoption AdoptHeldBeside(const QByteArray& heldLines, bool heldFull, const QByteArray& liveLines,
                            const QByteArray& items, bool heldWhole = false);

}  // namespace snv::station
