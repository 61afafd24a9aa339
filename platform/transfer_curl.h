#pragma once
// The real transfer control on libcurl's multi interface, driven from the
// user-interface thread: while a request runs a Qt timer lets curl move it on
// every few milliseconds; nothing blocks and no thread of its own runs.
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

#include <QElapsedTimer>
#include <QString>
#include <memory>

#include "platform/transfer.h"

class QTimer;

namespace snv {

class CurlTransfer : public TransferControl {
public:
    explicit CurlTransfer(TransferSettings settings = transferSettings());
    ~CurlTransfer() override;

    bool StillExecuting() const override { return running_; }
    void Execute(const TransferRequest& request) override;
    void Cancel() override;
    long ResponseCode() const override { return code_; }
    QString ResponseInfo() const override { return info_; }

private:
    struct Job;

public:
    enum class Phase { Probe, Main, Rename, Replace, Store, Cleanup };

private:
    void startJob(Phase phase);
    void poll();
    void finishJob(Job* job, int curlCode);
    void advanceTo(int state);
    void endRequest(bool ok, long code, const QString& info);
    void startCleanup();
    void stopTimerWhenIdle();
    // The running request's overall limit, for a get that has fetched (or was announced) so many bytes.
    long long limitMs(long long fetched) const;
    static QString limitText(long long limitMs);
    // How long after a session left its connection out of step no cached connection is used.
    long long settleMs() const;
    // Ends the running request when it passed its limit or a get its cap.
    void overLimit();

    TransferSettings settings_;
    void* multi_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<Job> job_;      // the phase of the running request
    std::unique_ptr<Job> cleanup_;  // removes a failed send's temporary; not reported
    TransferRequest request_;
    QString localTemp_;         // a get's local temporary
    bool atSide_ = false;       // a send's temporary was moved to its side name
    bool restRefused_ = false;  // the server refused to restart a download at an offset: gets read the start away
    bool stored_ = false;       // a send was stored under its live name: its cleanup removes the side file too
    long long sentBytes_ = 0;   // the bytes of the uploads the running send started
    QElapsedTimer clock_;       // since the running request started
    QElapsedTimer outOfStep_;   // since a session last left its connection out of step (invalid: never)
    bool running_ = false;
    int state_ = 0;           // highest state reported for the running request
    long long serial_ = 0;    // of the running request
    long long dropUpTo_ = 0;  // events of requests up to this serial are dropped
    long code_ = 0;
    QString info_;
};

}  // namespace snv
