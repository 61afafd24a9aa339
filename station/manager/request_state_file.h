#pragma once
// The request exchange's own state file, reqstate.snf in the install folder:
// what was taken of the server's request files and where the swap stands.
// Its form only: the exchange writes it whole (temporary name and rename)
// before each step. One item a line:
//   1 phase (req_phase below)
//   2 bytes of the live server file taken (-1: not known, the next take
//     adopts newreq.snf when the items of the file's first lines are its items)
//   3 SHA-1 (hex) of those bytes ("-" for none)
//   4 "True" when the next take replaces newreq.snf whole
//   5 the size newreq.snf is cut back to while a take is being written, -1
//     when none is
//   6 "True" while a web update's swap waits for its turn
//   7 "Update" when the swap under way puts requpd.snf, "Reset" when it puts
//     blankreq.snf
//   8 the station folder on account B the exchange works in ("-" none yet),
//     kept while a swap is under way
//   9 bytes of the new live file taken while the old one is still held (-1:
//     not known, found out by the held file's adoption), 10 their SHA-1 ("-"
//     none)
//  11 "True" when the new file went in appended under the live name:
//     newreq.swp is still there to delete
//  12 how many of the taken bytes, ending at the taken count, the hash of
//     line 3 covers (-1 or empty: all of them)
//  13 where a post too long to take begins that the takes are skipping, -1
//     when none is
//  14, 15 the same for the new live file's count of line 9
//  16 the size of the last file under the held name whose lines were taken
//     (the held file a round drained, or a file found there before a hold; -1
//     none), 17 the SHA-1 of its whole content ("-" none), 18 how many last
//     bytes that hash covers (its size; an earlier version's record of fewer
//     last bytes proves nothing): a file under the held name that is that
//     file is deleted without a take
//  19 the size of the file the last swap put as the live file (-1 none), 20
//     its SHA-1 ("-" none): a live file of which nothing was taken begins with
//     those bytes
//  21 "True" while the held file's drain adopts: every line of it so far was
//     in newreq.snf already, so the next part's are looked for there too,
//     22 from which item of newreq.snf on (-1 not known: the adoption is
//     undone), 23 with how many of the new live file's lines among the held
//     file's before it, 24 the size newreq.snf had when the new live file's
//     lines first went in by its own take while the held file's adoption was
//     due (its run ends there; -1 none: at the end of newreq.snf)
// A file of the first seven, eleven, fifteen, eighteen, twenty or twenty-one
// lines (an earlier version's) reads with the lines after them empty.

#include <QByteArray>
#include <QString>
#include <optional>

namespace snv::station {

namespace req_phase {
constexpr int Idle = 0, Put = 1, Hold = 2, Live = 3, Drain = 4, Drop = 5, Drained = 6, Cleared = 7;
}

struct ReqExchangeState {
    int phase = req_phase::Idle;
    qint64 taken = 0;
    QByteArray takenHash;  // hex SHA-1 of the taken bytes
    bool fresh = false;
    qint64 applyBase = -1;
    bool updateDue = false;  // a web update's swap waits
    bool updating = false;   // the swap under way puts requpd.snf
    QString folder;          // the station folder on account B, "FM1/" ("" none yet)
    qint64 liveTaken = 0;    // bytes of the new live file taken while the old one is held
    QByteArray liveHash;
    bool swpLeft = false;      // the new file was appended under the live name: newreq.swp goes too
    qint64 checkLen = -1;      // the taken bytes (ending at taken) takenHash covers; -1 all
    qint64 skipFrom = -1;      // where the post the takes are skipping begins; -1 none
    qint64 liveCheckLen = -1;  // the same for the new live file
    qint64 liveSkipFrom = -1;
    qint64 doneHeld = -1;  // the size of the last file under the held name whose lines were taken; -1 none
    QByteArray doneHash;   // the hash of its last doneCheckLen bytes (its whole content)
    qint64 doneCheckLen = -1;
    qint64 putLen = -1;     // the size of the file the last swap put as the live file; -1 none
    QByteArray putHash;     // its hash
    bool adopting = false;  // the held file's drain adopts: its lines so far were all in newreq.snf
    qint64 adoptNext = -1;  // the item of newreq.snf where its next part goes on; -1 not known
    qint64 adoptLive = 0;   // the new live file's lines among its lines before that item
    qint64 adoptEnd = -1;   // where its run ends in newreq.snf: before the new live file's own takes; -1 at its end
};

// The state file's lines and back; nullopt for a short or unreadable file.
QByteArray FormatReqState(const ReqExchangeState& s);
std::optional<ReqExchangeState> ParseReqState(const QByteArray& bytes);

}  // namespace snv::station
