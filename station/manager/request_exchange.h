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
//   reqget.snf    a finished download not yet taken (the live file, or
//                 the held one while it is drained).
//   reqlive.snf   a finished download of the new live file while the old
//                 one is still held (the swap between its renames and its
//                 drain), not yet taken.
//   reqzero.snf   an empty file, appended to a request file on the server to
//                 make sure it is there without changing it.
//   reqstate.snf  this side's own state (request_state_file.h), written by
//                 temporary name and rename before each step.
//   reqhld.snf    a download of newreq.hld that finds out what the file
//                 under the held name is (the hold's check below).
//
// Server files in the station folder on account B (the station id and "/",
// never the shared server path, which the settings box and the player chain
// change): newreq.txt (the live file the request page appends to),
// newreq.swp (the new file on its way in), newreq.hld (the old file, held
// until it is drained). reqlist.snf holds the folder's names while a list is
// read. Nothing goes to the server before this run's login has made (or
// tried to make) the station folder on account B.
//
// Taking: only a finished download counts and only its complete lines. A
// take fetches the file from a little before the bytes already taken (at
// most the fetch cap from there): the bytes before them must be the ones
// taken (their hash), and it adds the lines after them. A part that does not
// match is fetched again from the start; a file that no longer begins with
// what was taken is (logged) taken whole after what is there. So newreq.snf
// holds the server file's complete lines in the steady state, nothing is
// taken twice, and the file's size does not matter. A line longer than the
// fetch cap (one huge post) cannot be taken: the takes skip it, logging its
// size once its end has come, and take the lines after it.
//
// The swap, one transfer a step, each step recorded first so that a restart
// does it again: put the new file as newreq.swp; rename newreq.txt to
// newreq.hld and at once newreq.swp to newreq.txt (the server is without a
// request file only between those two transfers); fetch newreq.hld and take
// it (drain); delete it. An accepted step is followed at once by the next
// within the pass. A step moves the exchange on only when the server
// accepted it or a check proves its work done (a 550 also means "in use" or
// "denied", a timeout that the command may or may not have arrived). A check
// lists the folder; a list that fails, is answered 450 or lacks a name the
// exchange's accepted steps left there (the new file after its put, the live
// file after the live rename) proves nothing, and the names are then asked
// for one by one: their size or time (Probe), else their first byte (Peek).
// A name is there when the host gives its size or time, lists it, or its
// download begins; it is absent only when a list that names a known file
// leaves it out, or the host answers 550 to its size beside a name whose
// size it gave in the same check. A refused download proves nothing, and
// where the host says nothing about its names (no list right, no SIZE or
// MDTM) absence is never concluded: a name the step needs that cannot be
// found is made sure of by appending an empty file to it (which makes a
// missing file and changes nothing in one that is there), and the step is
// tried again; otherwise the step stays due for the next pass. A refused or
// unanswered append is tried again at the next pass; refused twice in a row,
// the host refuses this account's appends: there a live file nothing tells
// about counts as missing at the look and once a hold rename was refused, a
// held name as empty once its download or delete was refused, the new file
// goes under the live name by a plain upload where its rename is refused, and
// where the uploads that could put the request file there are refused too,
// the host cannot run the exchange: said once, and the step it refused is
// tried again once at each complete web update, at the operator's update and
// every ten minutes on the program's clock (refused again, nothing is said;
// once it goes the swap goes on and puts the request file back). Meanwhile a
// held file whose count is known is taken between the tries, so its drain
// does not wait for the host; a take of it the host refuses goes again with
// the refused step.
//
// A step the host may have carried out without its reply coming (a lost
// reply, a time-out, a stop) is proven by content, never done again over a
// held file. Before an empty append to newreq.txt and before a rename onto or
// a delete of newreq.hld whose file is not known to be absent, the file under
// the held name is fetched from the live file's taken offset: when its check
// bytes are the ones taken from the live file, the hold happened (its reply
// was lost) and the live rename follows. Any other file there (a shorter one,
// one with other bytes) is taken from its start into newreq.snf by adoption
// (of its lines that end newreq.snf, those a post standing there once
// proves count as taken, by the rule of AdoptHeldFirst: nothing records what
// was taken of it) unless
// it is the last file whose lines were taken there (the held file the last
// round drained, known by the digest of its whole content); only then is it
// deleted before the hold. A file taken so is recorded before its lines go
// into newreq.snf, so a stop before its delete takes nothing twice. With
// nothing taken of the live file yet, the live file held is known by the
// bytes the last swap put there. Every hold begins with a check (a swap's
// first one, and the first after a start), so no hold rename goes over a file
// the host shows under the held name unseen (before a swap's first hold a
// name the host says nothing about is renamed onto). When the live
// rename is refused and the new file is still there (the old live file
// having been held), the new file is appended under the live name, which
// makes it (a host without rename rights gets its request file so, and a
// post the page appends meanwhile stays whole); newreq.swp is then deleted
// with the held file. A refused put is tried again after the station folder
// is made (a server that lost the folder). While any step is refused, the
// passes take the live file between the tries (between the renames and
// during the drain the new file, from its own count: its lines come before
// the held file's last ones in newreq.snf). Then the round waits: "clear" is
// written when the word is "need" and nothing was taken since the last
// "wait"; while it stands nothing is taken; once the main program has
// deleted reqclear.snf the next take replaces newreq.snf, and any other word
// in it means the main program did not see "clear": it is written again.
//
// A complete web update replaces the server file the same way (the swap
// putting requpd.snf); it starts only when no reset round is under way and
// ends back in the steady state: the drained lines are taken, the new file is
// taken from its start. A server without the file gets it all the same (a
// check shows there is nothing to hold or drain).
//
// A start without the state file (beside a new file of a swap), and a take
// of the live file refused while no swap is recorded, look for a swap a stop
// left on the server and take it up (request_held_file.h).

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "platform/transfer.h"
#include "station/manager/request_adoption.h"
#include "station/manager/request_state_file.h"
#include "station/manager/request_unable_host.h"

namespace snv::station {

// What a transfer of the exchange does: the phase's own step, a check after
// that step was refused (a list of the folder, or one name asked for), a
// take of the live file, a fetch of the file under the held name that
// finds out what it is (whole: its take from the start), or a take of the
// held file while the host refuses the step that would put the new live
// file there (its drain goes on before the live rename).
enum class ReqStepKind { Step, Check, Take, Held, Aside };
struct ReqStep {
    int phase = req_phase::Idle;
    ReqStepKind kind = ReqStepKind::Take;
    QString probe;         // a check's name asked for; "" the folder's list
    bool makeDir = false;  // the put's station folder is made first
    bool peek = false;     // the check asks the name for its first byte, not its size
    QString touch;         // the step is an empty append that makes sure of this name
    bool whole = false;    // Held: the file is taken from its start, not compared
    bool operator==(const ReqStep&) const = default;
};

// How many of the last taken bytes a take checks before it adds the lines after them.
constexpr qint64 kReqCheckBytes = 512;

// The bytes a take of a file may fetch beyond the cap: the check bytes
// before the taken count (fetched again) and a line end, so a post of the
// full cap is taken whole.
qint64 ReqCapExtra(qint64 taken, qint64 offset);

// What the exchange's parts (request_held_file.h) share of its files: the
// hex SHA-1 of bytes; a file's bytes (nullopt: it cannot be read); a file
// replaced whole (temporary name and rename; false, logged, where it cannot
// be); the check bytes that end at index end of bytes (their length and
// hash, a quarter of a fetch at most so that a part always reaches past
// them); how a refused step's code reads in the log (a server's reply,
// curl's time-out, or another failure).
QByteArray ReqHashOf(const QByteArray& bytes);
std::optional<QByteArray> ReqReadAll(const QString& path);
bool ReqReplaceWith(const QString& path, const QByteArray& bytes);
struct ReqCheckBytes {
    qint64 len;
    QByteArray hash;
};
ReqCheckBytes ReqCheckBefore(const QByteArray& bytes, qint64 end);
QString ReqFailureText(long code);

class ReqHeldFile;

class RequestExchange {
public:
    // hostPath: Host_Path, a program path ending in "\".
    explicit RequestExchange(QString hostPath);
    ~RequestExchange();
    RequestExchange(const RequestExchange&) = delete;
    RequestExchange& operator=(const RequestExchange&) = delete;

    // Reads the state file and finishes what a stop cut short: a take being
    // written is written again, a finished download is taken (a drain's
    // moves the swap on), a stale one dropped. Without a state file the next
    // take adopts newreq.snf as taken when the server file begins with it.
    void load();
    // Read without a state file beside a new file of a swap (blankreq.snf or
    // requpd.snf), and no look has found out yet what stands on the server:
    // the look is due at once, and again at each pass until one is answered;
    // nothing is taken and no swap starts before it.
    bool unrecorded() const { return unrecorded_; }
    // A pass begins: a look that got no answer goes again.
    void passBegins();
    // The host refuses every step that could put the request file there:
    // nothing goes to it until the refused step is tried again.
    bool hostUnable() const { return unable_.unable(); }
    // The refused step goes once more at the next pass (a complete web
    // update, the operator's update; ten minutes after the last refusal a
    // pass does it by itself). Nothing while the host is not said unable.
    void tryAgain();
    // Listeners cannot post: the host was said unable and the request file
    // is not back yet.
    bool cannotPost() const { return unable_.cannotPost(); }
    const ReqExchangeState& state() const { return s_; }

    // The item count of newreq.snf, at most limit (a missing file: 0).
    int countItems(int limit) const;
    // The first item of reqclear.snf, "" when it is missing.
    QString word() const;
    // The same read once: nullopt when the file is missing (or went while it was read).
    std::optional<QString> readWord() const;
    bool writeWord(const QString& word);
    bool writeBlank();

    // The station folder (the station id and "/"): the exchange works there
    // from now on, but a swap under way keeps the folder it began in.
    void useFolder(const QString& folder);

    bool swapping() const { return s_.phase >= req_phase::Put && s_.phase <= req_phase::Drop; }
    // Between the two renames: the server may be without its request file.
    bool betweenRenames() const { return s_.phase == req_phase::Hold || s_.phase == req_phase::Live; }
    // The next transfer goes at once, not a pass later: the swap's next step
    // after an accepted one, a check after a refused step, the rest of a
    // file longer than the fetch cap.
    bool urgent() const { return check_ || followOn_; }
    // "wait" may be written: not while "clear" stands for the main program.
    bool waitAllowed() const { return s_.phase != req_phase::Cleared; }
    // The round's phases in which the main program may get "clear" / takes resume.
    bool takesAllowed() const;
    // "need" with a drained swap and nothing taken since "wait": "clear" goes now.
    bool clearDue() const;
    // Records that "wait" was written / "clear" was written.
    void waitWritten() { takenSinceWait_ = false; }
    void clearWritten();
    // After "clear": once the main program has deleted reqclear.snf, takes
    // resume, the first replacing newreq.snf; another word there means
    // "clear" was lost (the main program wrote over it): the round is back
    // to drained and "clear" goes again when due.
    void checkCleared();

    // Starts a swap that puts blankreq.snf as the server file.
    void startSwap();
    // A complete web update: source (a program path) is copied to requpd.snf
    // and its swap is due; false when the copy cannot be made.
    bool queueUpdate(const QString& source);
    // Starts the web update's swap when one is due and no round is under way.
    bool startUpdate();
    // The step due now and the transfer it needs (a take when idle), or nullopt.
    ReqStep currentStep() const;
    // The transfer of the step due now, in the station folder (nullopt: none, or no folder).
    std::optional<TransferRequest> nextRequest(const TransferAccount& account) const;
    // The end of the transfer of step: ok, or the failing reply code. The end
    // of a step that is no longer due (the phase moved meanwhile) changes nothing.
    void ended(const ReqStep& step, bool ok, long code);
    void ended(bool ok, long code) { ended(currentStep(), ok, code); }

    // The last note of a take that did not continue what was taken ("" none).
    QString lastNotice() const { return notice_; }

private:
    // The files under the held name that nothing records the take of are
    // its part (request_held_file.h): each reaches the other's state.
    friend class ReqHeldFile;
    enum class Verdict { Decided, Need, NoProof };
    // What a check knows of a name: there, absent, or nothing it can prove;
    // Ask: need_ names the next request.
    enum class Tri { Yes, No, Unknown, Ask };
    // A check's answers about one name.
    struct Look {
        int listed = 0;  // 1 named by the check's list, -1 not
        long probe = 0;  // 0 not asked, 1 its size or time given, else the failing reply
        int peek = 0;    // 0 not asked, 1 its download began, -1 refused
    };
    // How a take ended: the file taken to its end, more of it waits beyond
    // the fetch cap, the part must be fetched again from the start, or
    // nothing could be taken (a local file).
    enum class Took { Done, More, Again, Failed };
    bool save();
    // Takes a finished download: the live file or the held one (reqget.snf),
    // or the new live file while the old one is held (reqlive.snf); leftOver:
    // one a stop left (its take may have been written already).
    Took take(bool newFile = false, bool leftOver = false);
    // The byte the next take of the file fetches from.
    qint64 takeOffset(bool newFile) const;
    void setPhase(int phase);
    // The held file is taken: its delete is next.
    void drained();
    // The new live file's count starts again.
    void forgetLive();
    // Nothing tells what of the held file was taken: its drain adopts (-1).
    void takenUnknown();
    // A take's part refused in a way that a fetch from the start may mend.
    bool partRefused(long code, bool newFile) const;
    // After a check's answer: the verdict, the next request, or the step again later.
    void answered();
    // The held file is gone: the round waits for "clear", an update is done.
    void dropped();
    // A check begins after a refused step: the list first, unless lists proved nothing in this run.
    void startCheck();
    // A check's list / one name's size / one name's first byte.
    void listed(bool ok, long code);
    void probed(bool ok, long code);
    void peeked(bool ok, long code);
    // What the names found so far decide for the refused step; Need names
    // the next request in need_ / needPeek_.
    Verdict decide();
    Tri status(const char* name);
    Look& look(const QString& name);
    // A name the step needs cannot be found: an empty append to it comes next.
    Verdict touch(const char* name);
    // The step stays due; a take of the live file goes before its next try.
    void noProof();
    // A new swap: nothing is known of the held name.
    void resetHold();
    // The host refuses the empty append (twice in a row): nothing makes sure of a name.
    bool noAppend() const { return unable_.noAppend(); }
    // The host refuses every step that could put the request file there (why: its refusals).
    void cannotRun(const QString& why);
    // No drain by adoption is under way.
    void forgetAdoption();
    // The hold is next: a check of what stands under the held name goes first.
    void holdNext();
    // The live rename went: the new file is the live one, its first bytes those put.
    void newLive();
    // The fetch from the start of the file that a take of it does next.
    bool& fromStart(bool newFile) { return newFile ? fromStartNew_ : fromStartOld_; }
    bool fromStart(bool newFile) const { return newFile ? fromStartNew_ : fromStartOld_; }

    QString host_;
    ReqExchangeState s_;
    bool takenSinceWait_ = false;
    bool check_ = false;          // the step was refused: the folder's list is next
    bool takeTurn_ = false;       // the step was refused: a take of the live file goes before its next try
    bool staleHeld_ = false;      // a held file whose posts are taken stands in the hold rename's way: deleted first
    bool folderDue_ = false;      // a put was refused: the station folder is made before the next one
    bool storeLive_ = false;      // the live rename was refused with no live file there: the new file is appended
    bool listsFail_ = false;      // a list proved nothing in this run: checks ask for names
    bool sizeFails_ = false;      // the host's SIZE and MDTM proved nothing in this run: names are peeked at
    bool useList_ = false;        // the check decides by its list
    bool listedNothing_ = false;  // the check's list named no file at all
    Look live_, swp_, hld_;       // what the check found
    QString probe_;               // the name asked for next, "" the list
    bool peek_ = false;           // the name is asked for its first byte, not its size
    QString need_;
    bool needPeek_ = false;
    QString touch_;  // the name an empty append makes sure of before the step ("" none)
    // The next take of the file fetches from its start (a part did not match),
    // each file its own: the file of the taken count (the live one, the held
    // one during the drain) and the new live file.
    bool fromStartOld_ = false;
    bool fromStartNew_ = false;
    bool heldProven_ = false;       // its posts were taken or it is a finished round's: it may go
    bool touchLive_ = false;        // the live file's presence is unknown: made sure of before the hold
    bool firstLook_ = false;        // the check before a swap's first hold rename: none was sent
    bool lookDue_ = false;          // no swap recorded at the start: a refused take looks for one
    bool puttingBack_ = false;      // the empty append makes the request file sure while uploads are refused
    bool liveTakeRefused_ = false;  // the live file's last download was refused
    bool holdRefused_ = false;      // a hold rename of this swap was refused
    bool hldGone_ = false;          // the held name counts as empty in this swap (nothing can make sure of it)
    int drainUnknown_ = 0;          // checks after a refused drain that could not tell the held file there
    bool plainLive_ = false;        // the new file goes under the live name by a plain upload
    ReqUnableHost unable_;          // whether the host can put the request file there
    bool noHeldFile_ = false;       // the swap held nothing (no live file was there): no drain, no delete
    bool unrecorded_ = false;       // no state file at the start, nothing found out since
    bool lookAgain_ = false;        // the start's look got no answer: it goes again at the next pass
    // The size and hash of the whole held file the drain took, when its last part was the whole file.
    std::optional<std::pair<qint64, QByteArray>> drainedWhole_;
    bool followOn_ = false;  // the next transfer follows at once: the swap goes on, or a take has more
    QString notice_;
    std::unique_ptr<ReqHeldFile> held_;  // the files under the held name nothing records the take of
};

}  // namespace snv::station
