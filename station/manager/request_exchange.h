#pragma once
// The station manager's side of the listener request exchange, without the
// window: what it takes from the server's request file into newreq.snf, the
// swap that replaces the server file, and the handshake words.
//
// Files in the install folder (program paths below Host_Path):
//   newreq.snf    the main program's copy: one item per taken server line, in
//                 server order (a line holding a comma or a double quote goes
//                 as one quoted item, its double quotes made apostrophes).
//                 Only ever replaced whole (temporary name, rename).
//   reqclear.snf  one word: "need" (the main program), "wait", "clear" (here).
//   blankreq.snf  the line "None": the server file of a reset.
//   requpd.snf    the installed request file a complete web update puts on
//                 the server (a copy of web\newreq.txt), waiting for its swap.
//   reqget.snf    a finished download not yet taken.
//   reqstate.snf  this side's own state, one item a line:
//                   1 phase (req_phase below)
//                   2 bytes of the live server file taken (-1: not known,
//                     the next take adopts newreq.snf when the file begins with it)
//                   3 SHA-1 (hex) of those bytes ("-" for none)
//                   4 "True" when the next take replaces newreq.snf whole
//                   5 the size newreq.snf is cut back to while a take is
//                     being written, -1 when none is
//                   6 "True" while a web update's swap waits for its turn
//                   7 "Update" when the swap under way puts requpd.snf,
//                     "Reset" when it puts blankreq.snf
//                 written by temporary name and rename before each step.
//
// Server files in Rmt_Dir on account B: newreq.txt (the live file the
// request page appends to), newreq.swp (the new file on its way in),
// newreq.hld (the old file, held until it is drained).
//
// Taking: only a finished download counts and only its complete lines; a
// take adds the lines after the taken bytes when the file still begins with
// them, else (logged) the whole file after what is there. So newreq.snf holds
// the server file's complete lines in the steady state and nothing is taken
// twice.
//
// The swap, one transfer a step, each step recorded first so that a restart
// does it again (a rename or delete answered 550 counts as done): put the
// new file as newreq.swp; rename newreq.txt to newreq.hld; rename newreq.swp
// to newreq.txt; fetch newreq.hld and take it whole (drain); delete it. Then
// the round waits: "clear" is written when the word is "need" and nothing was
// taken since the last "wait"; while it stands nothing is taken; once the
// main program has deleted reqclear.snf the next take replaces newreq.snf.
//
// A complete web update replaces the server file the same way (the swap
// putting requpd.snf); it starts only when no reset round is under way and
// ends back in the steady state: the drained lines are taken, the new file is
// taken from its start. A server without the file gets it all the same (the
// renames of a file that is not there count as done).

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/transfer.h"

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
};

// The state file's lines and back; nullopt for a short or unreadable file.
QByteArray FormatReqState(const ReqExchangeState& s);
std::optional<ReqExchangeState> ParseReqState(const QByteArray& bytes);

// The items newreq.snf gets for server bytes: one line of the file per
// complete line (a line without its end is not there yet).
QByteArray ReqItemsOf(const QByteArray& completeLines);
// The complete lines of a download (up to and with its last line end).
QByteArray CompleteLines(const QByteArray& bytes);

class RequestExchange {
public:
    // hostPath: Host_Path, a program path ending in "\".
    explicit RequestExchange(QString hostPath);

    // Reads the state file and finishes what a stop cut short: a take being
    // written is written again, a finished download is taken (a drain's
    // moves the swap on), a stale one dropped. Without a state file the next
    // take adopts newreq.snf as taken when the server file begins with it.
    void load();
    const ReqExchangeState& state() const { return s_; }

    // The item count of newreq.snf, at most limit (a missing file: 0).
    int countItems(int limit) const;
    // The first item of reqclear.snf, "" when it is missing.
    QString word() const;
    bool writeWord(const QString& word);
    bool writeBlank();

    bool swapping() const { return s_.phase >= req_phase::Put && s_.phase <= req_phase::Drop; }
    // The round's phases in which the main program may get "clear" / takes resume.
    bool takesAllowed() const;
    // "need" with a drained swap and nothing taken since "wait": "clear" goes now.
    bool clearDue() const;
    // Records that "wait" was written / "clear" was written.
    void waitWritten() { takenSinceWait_ = false; }
    void clearWritten();
    // After "clear": once the main program has deleted reqclear.snf, takes
    // resume, the first replacing newreq.snf.
    void checkCleared();

    // Starts a swap that puts blankreq.snf as the server file.
    void startSwap();
    // A complete web update: source (a program path) is copied to requpd.snf
    // and its swap is due; false when the copy cannot be made.
    bool queueUpdate(const QString& source);
    // Starts the web update's swap when one is due and no round is under way.
    bool startUpdate();
    // The transfer the current step needs (a take when idle), or nullopt.
    std::optional<TransferRequest> nextRequest(const TransferAccount& account, const QString& rmtDir) const;
    // The end of the transfer nextRequest gave: ok, or the failing reply code.
    void ended(bool ok, long code);

    // The last note of a take that did not continue what was taken ("" none).
    QString lastNotice() const { return notice_; }

private:
    bool save();
    // Takes a finished download (the live file or the held one).
    bool take();
    void setPhase(int phase);
    // The held file is taken: its delete is next.
    void drained();

    QString host_;
    ReqExchangeState s_;
    bool takenSinceWait_ = false;
    QString notice_;
};

}  // namespace snv::station
