#pragma once
// What the request exchange (request_exchange.h) found out in this run of a
// host that refuses the steps that could put the request file there: its
// refusals of appends, renames and uploads, and whether it was said unable
// to run the exchange (a full quota). Said unable, nothing goes to the host
// but the held file's take until the refused step is tried again: at each
// complete web update, at the operator's update, and every ten minutes on
// the program's clock. This part of the exchange keeps the count and the
// log; the exchange decides what goes to the host.

#include <QString>

namespace snv::station {

class ReqUnableHost {
public:
    // The host refuses every step that could put the request file there:
    // nothing goes to it until the refused step is tried again.
    bool unable() const { return turn_ == Turn::Unable; }
    // Listeners cannot post: the host was said unable and the request file
    // is not back yet.
    bool cannotPost() const { return cannotPost_; }
    // The host refuses the empty append (twice in a row): nothing makes sure of a name.
    bool noAppend() const { return appendsRefused_ >= 2; }

    // An empty append accepted.
    void appendAccepted() { appendsRefused_ = 0; }
    // An append refused with the reply code `code` (text): the second in a
    // row is said once in this run where say.
    void appendRefused(const QString& code, bool say);
    // The live rename refused with the reply code `code`.
    void renameRefused(const QString& code) { renameRefusal_ = code; }
    // A put refused with the reply code `code`: how many were refused in a row.
    int putRefused(const QString& code);
    void putAccepted() { putsRefused_ = 0; }
    // Why the host cannot run the exchange, by its refusals: uploads and
    // appends; renames, appends and the upload refused with `code`.
    QString uploadsAndAppends() const;
    QString renamesAppendsAndUploads(const QString& code) const;

    // The host refuses every step that could put the request file there (why:
    // its refusals): said once, and once more when a try again is refused.
    void cannotRun(const QString& why);
    // The refused step goes once more at the next pass: false when the host
    // is not said unable.
    bool tryAgain();
    // Ten minutes passed since the last refusal: the refused step goes again.
    bool retryDue() const;
    // A step accepted: a host tried again is able from now on (said so).
    void accepted(int phase);
    // The request file is on the host again (said so where listeners could not post).
    void requestFileBack();

    // The held file's take while the host is unable: due until it is taken
    // to its end (of this swap) or refused (it goes again with the refused step).
    bool heldDue() const { return !heldDone_ && !heldRefused_; }
    void heldTaken(bool toItsEnd) { heldDone_ = toItsEnd; }
    void heldRefused() { heldRefused_ = true; }
    // A new swap: its held file is not taken yet.
    void newSwap() { heldDone_ = heldRefused_ = false; }

private:
    enum class Turn : char {
        Able,      // nothing says otherwise
        Unable,    // nothing goes to it but the held file's take until the refused step is tried again
        Retrying,  // the refused step goes again: the log says so once the host accepts it
    };
    Turn turn_ = Turn::Able;
    long long sinceMs_ = 0;    // when it was last found unable (the program's monotonic clock)
    bool said_ = false;        // the log said why it cannot run the exchange
    bool cannotPost_ = false;  // found unable, the request file not back since
    bool heldDone_ = false, heldRefused_ = false;
    int appendsRefused_ = 0;                                 // empty appends refused in a row (a reply, not a lost one)
    bool noAppendSaid_ = false;                              // the log said that the host refuses appends
    int putsRefused_ = 0;                                    // puts refused in a row
    QString appendRefusal_, renameRefusal_, uploadRefusal_;  // the reply code of each refusal
};

}  // namespace snv::station
