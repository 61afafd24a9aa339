#pragma once
// The internet transfer control: one FTP request at a time, run in the
// background, its progress reported as state events on the user-interface
// thread. The station manager sends every file through one of these. No call
// waits on the server: every command of a request goes off the
// user-interface thread, whatever the server takes to answer.
//
// Members, as the windows rely on them:
//   Execute(request)  starts a request and returns at once. Throws
//                     TransferError when a request is still executing
//                     (number kStillExecuting) or the request cannot be made
//                     (a host with characters no host has, a missing local
//                     file to send).
//   StillExecuting    true from Execute until the final state event is queued.
//   Cancel            ends the running request at once; none of its events
//                     that still wait in the queue, nor any later one, reaches
//                     the handler, and the caller never waits for its
//                     session (which goes within about a second, its
//                     connection with it). On an idle control it drops the
//                     events of the last request that still wait (an end not
//                     yet handled never arrives); with none waiting it does
//                     nothing.
//   ResponseCode      of the last request: 0 when it succeeded, else the FTP
//                     reply code of the command that failed, else (no reply,
//                     as for a host that cannot be reached) curl's code.
//   ResponseInfo      the reason in words ("" after success). Never holds the
//                     password.
//   GetChunk          the response body: always empty for these verbs.
//   SlowestReply      of the last request, valid with ResponseCode when its
//                     final state event runs: the command the server was
//                     slowest to answer and how long it took (below).
//   StateChanged      the state event: the states 1 to 10 that the request
//                     passes, in rising order (a failure skips the rest), then
//                     exactly one of 11 (error) or 12 (response completed).
//                     State 1 is queued by Execute. Events run later through
//                     the event queue (event_queue.h), never inside a call.
//
// The verbs: MakeDir makes remotePath as a folder (an existing folder counts
// as made); Send puts localPath under remotePath; Get fetches remotePath into
// localPath, from byte `offset` (a server that does not restart downloads
// sends from the start and the bytes before offset are read away), never
// asking the size first (a server may refuse SIZE for a file it serves);
// SendIfAbsent sends only when remotePath does not exist yet (an existing file
// counts as success); Rename renames remotePath to renameTo (a name in the
// same folder); Delete deletes remotePath; List fetches the names in the
// folder remotePath (ending in "/", or "" for the login folder) into
// localPath, one a line, as the server's name list gives them (a list the
// server answers 450, "no files", fails with 450: it proves nothing); Probe
// asks the server for the file's size and time (SIZE, MDTM): success when it
// gives either, else its reply (550 for a name it says is not there, or will
// say nothing about; 502 when it gives neither); Peek asks the file for its
// first byte (a download stopped there, no size asked first): success when
// the download began or the file is empty, else the server's reply (a 550
// to a download proves nothing: "in use" and "no rights" read the same);
// Append appends localPath to remotePath (APPE), making it when it is not
// there: straight under that name, without a temporary, so lines others
// append meanwhile stay whole (an empty localPath's append makes a missing
// file and changes nothing in one that is there). A rename or delete of a
// file that is not there fails with the server's reply (550), which a server
// also gives for other refusals (in use, no rights). A send goes to a
// temporary name in the target folder and is renamed over the live name only
// when it arrived whole; a get writes a local temporary renamed on success. A
// send never creates folders. A server that refuses the rename keeps its live
// file: it is deleted before the rename only where the server renames at all,
// and a server without rename rights gets the file stored under the live name
// (the temporary then goes). A request that passes its overall limit (below)
// ends in 11; so does a get of more than the cap, unless it asks for a part
// (upToCap: the first cap bytes from offset, a success).
//
// Every request reaches the server, whatever the pause before it: a
// connection idle for half the reply limit is not used again (its reply
// limit would run out before the first command went).
//
// Remote paths are relative to the folder the account logs in to ("FM1/x",
// "../sgraph/x"); a leading "/" makes them absolute. Dot segments are kept.
//
// Two implementations exist: the real one on libcurl (transfer_curl.h) and a
// simulated one on the clock in use (transfer_sim.h). CreateTransferControl()
// is the one factory.

#include <QString>
#include <functional>
#include <memory>

#include "platform/errors.h"
#include "platform/hooks.h"

namespace snv {

// The control's state numbers.
namespace inet_state {
constexpr int None = 0, Resolving = 1, Resolved = 2, Connecting = 3, Connected = 4, Requesting = 5, RequestSent = 6,
              Receiving = 7, Received = 8, Disconnecting = 9, Disconnected = 10, Error = 11, Completed = 12;
}

class TransferError : public Failure {
public:
    // The control's numbers for a request made while one still runs and for
    // a host that cannot be reached.
    static constexpr int kStillExecuting = 35764, kHostUnreachable = 35754;
    TransferError(int number, const QString& what) : Failure(what), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

struct TransferAccount {
    QString host;  // "name" or "name:port"
    QString user;
    QString password;
};

enum class TransferVerb { MakeDir, Send, SendIfAbsent, Get, Rename, Delete, List, Probe, Append, Peek };

struct TransferRequest {
    TransferAccount account;
    TransferVerb verb = TransferVerb::Send;
    QString localPath;  // native path
    QString remotePath;
    QString command;         // the command as the program shows it ("send ..."); for display only
    QString renameTo;        // Rename: the new name, in remotePath's folder
    long long offset = 0;    // Get: the byte the fetch starts at
    bool upToCap = false;    // Get: a longer file gives its first cap bytes from offset, a success
    long long capExtra = 0;  // Get: bytes it may fetch beyond the cap (bytes fetched again to check them)
};

// How long the server took to answer one command: from the command sent to
// the first line of its reply. `command` is the command's verb alone ("RNTO",
// "DELE", "STOR"), never its argument. A reply that did not come (the reply
// limit ran out, the request was cut) is not timed, nor is the reply that
// follows an upload's or a download's data; {} when no reply was timed.
struct TransferReply {
    QString command;
    long long ms = 0;
};

class TransferControl {
public:
    TransferControl() = default;
    virtual ~TransferControl();
    TransferControl(const TransferControl&) = delete;
    TransferControl& operator=(const TransferControl&) = delete;

    virtual bool StillExecuting() const = 0;
    virtual void Execute(const TransferRequest& request) = 0;
    virtual void Cancel() = 0;
    virtual long ResponseCode() const = 0;
    virtual QString ResponseInfo() const = 0;
    QString GetChunk(int size) { return {}; }
    // A control that times no reply gives {}.
    virtual TransferReply SlowestReply() const { return {}; }

    std::function<void(int state)> StateChanged;
};

// The overall limit of a request: every request may take kTransferFloorMs,
// plus one second for every kTransferMinRate bytes it moves (a send's file,
// once per upload; a get's bytes that came so far, as it asks no size), so a
// slow link still gets through and a server that trickles a few
// bytes a second gives the control back. A get fetches at most kGetCapBytes.
constexpr long kTransferFloorMs = 60000;
constexpr long long kTransferMinRate = 2048;   // bytes a second
constexpr long long kGetCapBytes = 4LL << 20;  // 4 MiB
// Time limits and the certificate setting of the real control.
struct TransferSettings {
    long connectTimeoutMs = 30000;    // to reach the server and log in
    long responseTimeoutMs = 30000;   // for each reply of the server
    long stallTimeoutMs = 60000;      // a transfer without progress this long fails
    long floorMs = kTransferFloorMs;  // the overall limit's part that does not depend on the size
    long long minRate = kTransferMinRate;
    long long getCap = kGetCapBytes;
    QString caFile;  // an extra CA file for servers that offer TLS ("" = the system's)
};
// The settings in use: the defaults, with the CA file from the environment
// variable SNV_FTP_CAFILE when set.
TransferSettings transferSettings();
void setTransferSettings(const TransferSettings& s);

// The URL of a remote path on a host: "ftp://host/" and the path's segments,
// each percent-encoded, dot segments kept; an absolute path starts with
// "%2F". Never holds a user or password.
QString TransferUrl(const QString& host, const QString& remotePath);
// True for a host value that can go into a URL (no blanks, "/", "@", "?",
// "#" or "\").
bool UsableHost(const QString& host);
// Throws TransferError for a request no control can make: a host that is not
// usable (kHostUnreachable), a remote path without a name (but for a list's
// folder) or holding a line end.
void CheckTransferRequest(const TransferRequest& request);
// The name a send travels under before it is renamed over name.
QString TransferTempName(const QString& name);

struct TransferHooks {
    // Makes a new control.
    std::function<std::unique_ptr<TransferControl>()> create;

    auto tie() { return std::tie(create); }
};
// The hooks in use (platform/hooks.h); {} restores the real control.
TransferHooks transferHooks();
void setTransferHooks(TransferHooks hooks);
using ScopedTransferHooks = ScopedHooks<TransferHooks, transferHooks, setTransferHooks>;

std::unique_ptr<TransferControl> CreateTransferControl();

}  // namespace snv
