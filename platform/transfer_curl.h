#pragma once
// The real transfer control on libcurl's multi interface, run by a thread of
// its own: that thread alone touches curl, so a command whose reply curl waits
// for without returning (the deletes and renames a session sends after its
// transfer, the reply after an upload) holds that thread, never the
// user-interface thread. Execute and Cancel hand it their work and return at
// once; the states it reaches go through the event queue (event_queue.h) and
// run on the user-interface thread, in order. A request given up (Cancel, the
// control destroyed) has its session ended by curl's progress callback, which
// curl calls about once a second while it waits for a reply; the connection
// it leaves is shut, so the server carries out nothing more of it. The
// control's destructor waits for its thread that long at most (the sockets are
// shut after a second, so no reply is waited for).
//
// Every connection is passive and binary. The user name and password go to
// curl as options of their own, never inside a URL; nothing is logged. TLS
// is used when the server offers it, with the certificate and host checked.
//
// A send uploads to TransferTempName(name) in the target folder and renames
// it over the live name in the same session. Where the server refuses that
// rename, a second session renames the temporary to a free name: a server
// that allows it gets the old file deleted and the rename done in a third;
// one that refuses (or a rename that still fails) gets the file stored under
// the live name in a session of its own, the temporary and any side file an
// earlier send left removed after. A
// send that fails removes its temporary in a session of its own where the
// server still answers.
//
// A request ends in 11 once it runs longer than its overall limit
// (TransferSettings: the floor plus its bytes at the minimum rate; curl's code
// 28), checked at each poll, and a get once more than the cap arrived (63),
// unless it asked for a part. A get asks for no size: the download runs
// until the server ends it (or the cap); its offset goes as REST just before
// the RETR. Connections are used again only while idle for less than half
// the reply limit, and none for a while after a session that may have left
// its connection out of step with the server (a reply that came too late, a
// session cut short). The states come from curl's progress: the host
// resolved, the connection made, the commands sent (login and folder
// changes), the data moving, the end.
//
// Each reply is timed for SlowestReply by curl's debug callback: the command
// line going out, the reply's first line coming in. Only the command's verb
// is kept (the line may be the password's); data in between (an upload's, a
// download's) ends the timing, as the reply after it waits for the data too.

#include <QString>
#include <memory>

#include "platform/transfer.h"

namespace snv {

class CurlTransfer : public TransferControl {
public:
    explicit CurlTransfer(TransferSettings settings = transferSettings());
    ~CurlTransfer() override;

    bool StillExecuting() const override;
    void Execute(const TransferRequest& request) override;
    void Cancel() override;
    long ResponseCode() const override;
    QString ResponseInfo() const override;
    TransferReply SlowestReply() const override;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
    // User-interface thread only: the events of requests up to this serial are dropped.
    long long dropUpTo_ = 0;
};

}  // namespace snv
