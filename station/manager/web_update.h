#pragma once
// The web update sequence: a run that puts the station's files on the two
// accounts one after another (the steps of upload_sequence.h), paced by the
// window's second timer, one step per ended transfer. The run owns what it
// knows about itself: who started it, whether a file of it was not sent,
// whether it must stop, the step's transfer, and the retry a minute after a
// failed run.
//
// A file missing when its step comes is not sent and the run goes on (a run
// started by a button asks first), but the run is then not complete: no
// completion file, and the status line names the missing files. A tick does
// nothing while an earlier tick still runs (its missing-file question open),
// so one question stands at a time.
//
// A run that is not complete is retried by what failed: the steps whose file
// was missing, whose send failed or whose account could not be reached stay
// due, and a retry runs those steps only (so a retry queues no request-file
// swap unless the swap's own step failed), after a pause that grows with
// each failed run in a row: 1, 2, 4, 8, 16, then 30 minutes. Any run sends
// its own steps and clears those it sent from the due ones. A complete
// update stops being due once its request page, index page and request file
// went; the completion file is written once nothing is due. The status line
// names the account that fails, with its host and the server's answer or
// the connection error.
//
// A step's send carries its completion: a failed send fails the run, an
// account that cannot be reached or refuses the login gets no more of the
// run's files (the other account's go on), and the
// status list (web\djstat.txt) is deleted only once its send succeeded. A
// station folder made on the way counts for the run the same way, whoever
// asked for the send it stood in for.

#include <QString>
#include <QStringList>
#include <functional>
#include <set>

#include "station/manager/request_pass.h"
#include "station/manager/transfer_engine.h"

namespace snv::station {

// What the run shows on the window and asks of it.
struct WebUpdateView {
    // The run's timer is on (the run is under way).
    std::function<bool()> running;
    // Starts or ends the run on the window: its timer, the main tick the
    // other way, the "Send Now" and "Abort" buttons, the delay label hidden at the end.
    std::function<void(bool on)> setRunning;
    std::function<void(const QString&)> statusLabel;  // the web status line
    std::function<void(const QString&)> delayLabel;   // the seconds left, shown
    // The delay after a step, in seconds, as the operator chose it.
    std::function<double()> delaySetting;
    // The partial update countdown starts again from 15.
    std::function<void()> resetCountdown;
    // The program's one way out (the window's exit), with why in the log.
    std::function<void(const QString& why)> closeProgram;
};

class WebUpdate {
public:
    WebUpdate(TransferEngine& transfer, RequestPass& requests, WebUpdateView view)
        : transfer_(transfer), requests_(requests), view_(std::move(view)) {}

    // Starts a run: step 29 or 0 a complete one, 31 a partial one;
    // byOperator when a button started it (only then may it ask about a missing file).
    void Start_WebUpdate(double step, bool byOperator);
    bool running() const { return view_.running(); }
    // One tick of the run's timer.
    void tick();
    // A failed run's retry is due (its pause passed, no run under way): started now.
    bool retryIfDue();
    // The steps a retry will send (30 to 35), and the pause before it in minutes (0: none due).
    const std::set<int>& dueSteps() const { return due_; }
    int retryPauseMinutes() const { return retryDue_ ? pauseMinutes_ : 0; }
    // The pause after the given number of failed runs in a row.
    static int PauseMinutes(int failures);
    // Builds web\req3.asp; a run nobody started by hand opens no box on failure.
    void Make_ASP();

    // Nothing can be sent at all: a run under way stops.
    void cannotSend();
    // A station folder request ended while the run may be under way.
    void folderEnded(const TransferOutcome& o);

private:
    // Ends a run: the retry or the completion file, the window's controls.
    void end();
    void stepEnded(const TransferOutcome& o, const QString& file, int step);
    // A step of this run was not sent / was sent (or its swap queued).
    void stepFailed(int step);
    void stepSent(int step);
    // The status line of a run that left steps due.
    QString failureText() const;
    // A send or folder that could not reach its account: none of that account's files follow.
    void accountEnded(const TransferOutcome& o);

    TransferEngine& transfer_;
    RequestPass& requests_;
    WebUpdateView view_;

    bool byOperator_ = false;  // started with a button
    double startStep_ = 0;
    bool failed_ = false;    // a file of this run was not sent
    bool stop_ = false;      // the servers could not be reached or refused the login
    bool stepOpen_ = false;  // the current step's send has not ended yet
    bool djstatSent_ = false;
    QStringList missing_;            // files of this run that were missing, not sent
    bool ticking_ = false;           // a tick is under way (it may hold a box)
    bool down_[2] = {false, false};  // A, B could not be reached in this run

    int openStep_ = 0;          // the step whose send has not ended yet
    std::set<int> runFailed_;   // steps of this run not sent
    QString failedAccount_[2];  // A, B: the reason a send of this run failed ("" none)
    bool retrying_ = false;     // this run sends the due steps only

    // The steps still due from failed runs, and their retry.
    std::set<int> due_;
    int failures_ = 0;  // failed runs in a row
    int pauseMinutes_ = 0;
    bool retryDue_ = false;
    double retryAt_ = 0;
};

}  // namespace snv::station
