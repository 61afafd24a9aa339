#pragma once
// The station manager's transfer engine: the one transfer control (Inet1)
// and one queue of requests, each carrying its completion. The control's
// state handler lights the four lamps, writes the send, server and state
// labels, and calls the completion of the request that ended.
//
// Senders look at busy() first and start nothing while a request runs (the
// program's rule: "nothing this time"); a request submitted while one runs
// waits in the queue and starts when the running one has ended. A request
// cancelled (the web update's delay ran out, an error) never completes: the
// control delivers none of its later states. Starting a request cancels the
// control first, so an ended request whose last state was still on its way
// is dropped the same way.
//
// The lamps: states 1 to 3 light lamp 0 (blue, magenta, green), 4 to 6 lamp
// 1, 7 to 9 lamp 2 (blue, green, magenta), 10 to 12 lamp 3 (blue, dark red,
// green); a new request turns all four black. The state label shows the
// state number.
//
// A request whose host was slower than kSlowReplyMs to answer one of its
// commands is said once when it ends, by its slowest reply, in the web status
// line and the log ("The web host took 20 s to answer a rename"); the control
// runs its commands off the window's thread, so nothing waits meanwhile.
//
// The passwords go to the control as account values only; no label, caption
// or log line holds them.

#include <QHash>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <memory>

#include "platform/color.h"
#include "platform/transfer.h"

namespace snv::station {

struct SnvstState;

// How a request ended.
struct TransferOutcome {
    bool ok = false;           // completed and the reply code is 0
    long code = 0;             // the control's reply code
    QString text;              // the reason in words ("" after success)
    bool unreachable = false;  // the server was not reached or refused the login
    bool madeDir = false;      // the request made a station folder instead of sending the file asked for
    int account = 0;           // the account of a Snd_Stat request: 1 A, 2 B (0 for other senders)
};
using TransferDone = std::function<void(const TransferOutcome&)>;

// The longest a host may take to answer a command before it is said.
constexpr long long kSlowReplyMs = 5000;
// How a slow reply is said: "The web host took 20 s to answer a rename".
QString SlowReplyText(const TransferReply& reply);

// Why a request failed, in words that stay the same while the reason does
// ("ErrorCode: 7 : Failed to connect to ftp.example port 21: Connection
// refused"; the time curl waited is left out).
QString AccountFailureText(const TransferOutcome& o);

// What the engine shows on the window and tells it.
struct TransferView {
    std::function<void(const QString&)> sendLabel;    // the send label ("Sending Data Now", "last send at: ...")
    std::function<void(const QString&)> serverLabel;  // the server's answer or the engine's reason
    std::function<void(const QString&)> stateLabel;   // the state number
    std::function<void(int lamp, Color colour)> lamp;
    std::function<void(const QString&)> statusLabel;  // the web status line (a slow host said)
    // Nothing can be sent at all (no station id, the host cannot be reached).
    std::function<void()> cannotSend;
    // A station folder request ended, whichever send it stood in for.
    std::function<void(const TransferOutcome&)> folderEnded;
};

// Account A (1) or B (2) of the settings.
TransferAccount StationAccount(const SnvstState& st, int account);

class TransferEngine {
public:
    explicit TransferEngine(TransferView view);
    ~TransferEngine();
    TransferEngine(const TransferEngine&) = delete;
    TransferEngine& operator=(const TransferEngine&) = delete;

    // The transfer control, made on first use.
    TransferControl& Inet1();
    // The control runs a request, or the end of ours still waits in the
    // event queue (the control runs beside the window: a request may end
    // while a handler of the window runs on). A request started then would
    // take that end for its own.
    bool busy();

    enum class Started { Nothing, File, Folder };
    // Snd_Stat: makes the station's folder on the next account while Mk_Dir
    // asks for one, else sends Snd_File (below Host_Path) as Rmt_Dir +
    // Rmt_Name over account Ftp_Acct. Nothing while the control is busy or
    // without a station id. done runs when the request ends (a folder made
    // instead runs it with madeDir).
    //
    // Each account keeps whether its folder is made: a folder request that
    // fails leaves Mk_Dir where it is and marks that account's folder as
    // still to make, and the next send to that account makes it first, then
    // sends (one Started::File; done gets the folder's failure when the folder
    // still cannot be made). Sends to the other account go on meanwhile.
    //
    // afterRunning: a send that finds the control busy waits in the queue
    // and starts when the running request has ended (not a folder, nor a
    // send whose account's folder is still to make: Started::Nothing then).
    Started Snd_Stat(TransferDone done = {}, bool afterRunning = false);
    // The account's folder (1 A, 2 B) failed and is made before its next send.
    bool folderDue(int account) const;
    // The control's state handler.
    void Inet1_StateChanged(int State);

    // For senders of their own requests (the request exchange): the send
    // label, the hourglass, the control cancelled and the lamps black; then
    // submit; then finish with the send label's new caption. A failure goes
    // to failed, named after the sender.
    void begin(const QString& caption);
    void submit(const TransferRequest& request, TransferDone done);
    void finish(const QString& caption);
    void failed(const std::exception& e, const char* where);

    // Gives up the running request: its completion never runs.
    void cancel();

private:
    struct Request {
        TransferRequest request;
        TransferDone done;
        bool folder = false;
        int account = 0;           // of a Snd_Stat request: 1 A, 2 B
        bool afterFolder = false;  // a send that waits for the folder request before it
    };
    void push(Request r);
    // Starts the request at the front of the queue when none runs.
    void startNext();
    void dropRunning();

    TransferView view_;
    std::unique_ptr<TransferControl> inet1_;
    std::deque<Request> queue_;  // the front one runs while running_
    // The end of a request to an account: its failure noted, logged once a
    // reason for the account and the folder of remotePath; a success there clears it.
    void noteAccount(int account, const QString& remotePath, const TransferOutcome& o);

    bool folderDue_[2] = {false, false};  // A, B: the folder request failed
    // The failures logged, by account and folder ("B:FM53749/", "B:../sgraph/").
    QHash<QString, QString> failures_;
    bool running_ = false;
    int highestState_ = 0;  // the highest state the running request reported
};

}  // namespace snv::station
