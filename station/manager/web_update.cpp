#include "station/manager/web_update.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/file_replace.h"
#include "station/manager/request_page.h"
#include "station/manager/station_info_tab.h"
#include "station/manager/station_pages.h"
#include "station/manager/upload_sequence.h"
#include "station/state.h"

namespace snv::station {

namespace {

void removeFile(const QString& programPath) {
    const QString path = MapPath(programPath);
    if (QFileInfo::exists(path) && !QFile::remove(path)) Fail(QStringLiteral("cannot delete ") + programPath);
}

// A page for account B whose links to the status page and the station
// information (account A's) must point at A's site: written to `to` with
// those links pointed (true), or left as it is (false: send it unchanged).
bool pointLinks(const QString& from, const QString& to) {
    const SnvstState& st = state();
    QFile f(MapPath(from));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray page = f.readAll();
    const QByteArray pointed = PointLinksToA(page, StationPageSettings(), st.Stn_Id,
                                             SeparateFolders(st.Ftp_HostA, st.Ftp_UserA, st.Ftp_HostB, st.Ftp_UserB));
    if (pointed == page) return false;
    QString error;
    if (!writeReplacing(MapPath(to), pointed, &error)) Fail(to + QStringLiteral(" cannot be written: ") + error);
    return true;
}

}  // namespace

int WebUpdate::PauseMinutes(int failures) {
    if (failures <= 1) return 1;
    return failures >= 6 ? 30 : 1 << (failures - 1);
}

void WebUpdate::Start_WebUpdate(double step, bool byOperator) {
    SnvstState& st = state();
    st.Web_Step = step;
    byOperator_ = byOperator;
    startStep_ = step;
    failed_ = false;
    stop_ = false;
    stepOpen_ = false;
    openStep_ = 0;
    djstatSent_ = false;
    missing_.clear();
    down_[0] = down_[1] = false;
    runFailed_.clear();
    failedAccount_[0].clear();
    failedAccount_[1].clear();
    retrying_ = false;
    // The operator's update tries a host that refused the request file again.
    if (byOperator) requests_.tryAgain();
    view_.setRunning(true);
}

void WebUpdate::stepFailed(int step) {
    failed_ = true;
    if (step >= kFirstWebStep && step < kLastWebStep) runFailed_.insert(step);
}

void WebUpdate::stepSent(int step) {
    if (!runFailed_.count(step)) due_.erase(step);
}

QString WebUpdate::failureText() const {
    const QString again = pauseMinutes_ <= 1 ? QStringLiteral(" - I'll try again in a minute")
                                             : QStringLiteral(" - I'll try again in ") +
                                                   QString::number(pauseMinutes_) + QStringLiteral(" minutes");
    QStringList accounts;
    for (int i = 0; i < 2; ++i)
        if (!failedAccount_[i].isEmpty()) accounts << failedAccount_[i];
    if (!missing_.isEmpty())
        return QStringLiteral("Web update not complete, file missing: ") + missing_.join(QStringLiteral(", ")) +
               (accounts.isEmpty() ? QString() : QStringLiteral("; ") + accounts.join(QStringLiteral("; "))) + again;
    if (!accounts.isEmpty())
        return QStringLiteral("Error during Web Updates - ") + accounts.join(QStringLiteral("; ")) + again;
    return QStringLiteral("Error during Web Updates") + again;
}

void WebUpdate::end() {
    SnvstState& st = state();
    // A run that ended early (the servers could not be reached) did not send its later steps.
    if (stop_) {
        const bool full = st.Full_Upd || retrying_;
        const bool djstat = pathExists(st.Host_Path + QStringLiteral("web\\djstat.txt"));
        for (double step = std::max(st.Web_Step + 1, kFirstWebStep); step < kLastWebStep; ++step) {
            const WebStepPlan plan = PlanWebStep(step, full, djstat);
            if (plan.step >= kLastWebStep) break;
            if (!retrying_ || due_.count(static_cast<int>(plan.step))) stepFailed(static_cast<int>(plan.step));
            step = plan.step;
        }
    }
    due_.insert(runFailed_.begin(), runFailed_.end());
    // The complete set is no longer due once its own files went.
    if (!due_.count(30) && !due_.count(34) && !due_.count(35)) st.Full_Upd = false;
    if (!runFailed_.empty() || failed_) {
        ++failures_;
        pauseMinutes_ = PauseMinutes(failures_);
        retryDue_ = !due_.empty();
        retryAt_ = Now() + pauseMinutes_ * kOneMinute;
        if (!retryDue_) {
            // Nothing left to send (a cancelled step was sent by a later run): done.
            failures_ = 0;
        }
        view_.statusLabel(failureText());
    } else if (!due_.empty()) {
        // This run went whole; earlier steps are still due at their retry.
        view_.statusLabel(failureText());
    } else {
        failures_ = 0;
        pauseMinutes_ = 0;
        retryDue_ = false;
        view_.statusLabel(QStringLiteral("Web update Complete!"));
        if (!WriteLines(st.Host_Path + QStringLiteral("station\\fload274.txt"), {QStringLiteral("Complete")},
                        ItemWriter::Mode::Replace, true))
            Notice("Timer2", QStringLiteral("station\\fload274.txt cannot be written"));
        st.Full_Upd = false;
    }
    view_.setRunning(false);
}

void WebUpdate::tick() {
    // A tick that comes while an earlier one holds a box (the missing-file
    // question, the request page's failure) does nothing.
    if (ticking_) return;
    struct Ticking {
        bool& on;
        explicit Ticking(bool& b) : on(b) { on = true; }
        ~Ticking() { on = false; }
    } ticking(ticking_);
    SnvstState& st = state();
    // The servers could not be reached or refused the login: the run ends
    // now and is tried again later, so the main tick is not held off.
    if (stop_) {
        failed_ = true;
        end();
        return;
    }
    // 1.
    view_.delayLabel(Str(st.Xfer_Delay));
    view_.statusLabel(QStringLiteral("Web update in progress, PLEASE WAIT"));
    // 2. A connection is being made.
    if (st.Inet_State >= inet_state::Resolving && st.Inet_State <= inet_state::Requesting) return;
    // 3. One pause after each step.
    if (st.Web_Pause == 0 && st.Inet_State != inet_state::Completed) {
        st.Web_Pause = 1;
        view_.statusLabel(QStringLiteral("Web update Pausing, PLEASE WAIT"));
        return;
    }
    // 4, 5.
    st.Xfer_Delay = st.Xfer_Delay - 1;
    if (st.Inet_State == inet_state::Completed || st.Inet_State == inet_state::None || !transfer_.busy())
        st.Xfer_Delay = 0;
    if (st.Xfer_Delay != 0) return;
    // 6.
    Skip("Timer2: delay", [&] { st.Xfer_Delay = view_.delaySetting(); });
    st.Web_Pause = 0;
    // 7. The delay ran out: the transfer is given up (the run then counts as failed).
    if (transfer_.busy()) {
        view_.statusLabel(QStringLiteral("Web update Cancel in process, PLEASE WAIT"));
        transfer_.cancel();
        if (stepOpen_) stepFailed(openStep_);
        stepOpen_ = false;
        failed_ = true;
        return;
    }
    // 8.
    st.Web_Step = st.Web_Step + 1;
    if (st.Web_Step < kFirstWebStep) st.Web_Step = kFirstWebStep;
    // 9 to 12.
    try {
        st.Ftp_Acct = 1;
        const bool djstat = pathExists(st.Host_Path + QStringLiteral("web\\djstat.txt"));
        // A retry sends the due steps only, the complete set's among them.
        const bool full = st.Full_Upd || (retrying_ && (due_.count(30) || due_.count(34) || due_.count(35)));
        WebStepPlan plan = PlanWebStep(st.Web_Step, full, djstat);
        while (retrying_ && plan.step < kLastWebStep && !due_.count(static_cast<int>(plan.step))) {
            // A step skipped by the retry still tidies after the steps before it.
            if (plan.deleteReq3) removeFile(st.Host_Path + QStringLiteral("web\\req3.asp"));
            if (plan.deleteDjstat && djstatSent_) removeFile(st.Host_Path + QStringLiteral("web\\djstat.txt"));
            plan = PlanWebStep(plan.step + 1, full, djstat);
        }
        const int step = static_cast<int>(plan.step);
        if (plan.makeAsp) Make_ASP();
        if (plan.deleteReq3) removeFile(st.Host_Path + QStringLiteral("web\\req3.asp"));
        if (plan.resetCountdown) view_.resetCountdown();
        // The list goes only once it reached the server.
        if (plan.deleteDjstat && djstatSent_) removeFile(st.Host_Path + QStringLiteral("web\\djstat.txt"));
        st.Web_Step = plan.step;
        if (st.Web_Step < kLastWebStep) {
            st.Snd_File = plan.file;
            // The installed index page goes with its links pointed at A's pages.
            if (plan.file == QLatin1String("web\\index.htm") &&
                pointLinks(st.Host_Path + plan.file, st.Host_Path + QStringLiteral("web\\sndindex.htm")))
                st.Snd_File = QStringLiteral("web\\sndindex.htm");
            st.Rmt_Name = plan.remote;
            st.Ftp_Acct = plan.account;
            if (!pathExists(st.Host_Path + st.Snd_File)) {
                // Not sent: the run goes on but is not complete.
                stepFailed(step);
                if (!missing_.contains(st.Snd_File)) missing_ << st.Snd_File;
                if (!byOperator_) {
                    // A run the cycle started never waits on a box.
                    Notice("Timer2",
                           QStringLiteral("web update file missing, not sent: ") + st.Host_Path + st.Snd_File);
                    return;
                }
                const QString crlf = QStringLiteral("\r\n");
                const MsgBoxResult answer = MsgBox(
                    QStringLiteral("WARNING! - file number ") + Str(st.Web_Step) + QStringLiteral(" is missing! ") +
                        crlf + QStringLiteral("The name of the file is: ") + st.Snd_File + QStringLiteral(" -- ") +
                        crlf +
                        QStringLiteral("Please try to run the Web page wizard in the Sonvare and run the web update "
                                       "here again. ") +
                        crlf + QStringLiteral(" Press yes to continue anyway ") + crlf +
                        QStringLiteral("Press NO to close the program"),
                    vbYesNo, QStringLiteral("Station Manager Web Update file error! Should I continue anyway?"));
                if (answer == vbNo) {
                    MsgBox(QStringLiteral("INFO -- You may still be able to broadcast. However, Some of your request "
                                          "pages or links may be missing"),
                           vbOKOnly);
                    view_.closeProgram(QStringLiteral("the web update's \"Press NO to close the program\""));
                }
                return;
            }
            if (plan.swapRequests) {
                // The listeners' file is never sent over: the request
                // exchange's next passes swap the new one in, draining the old
                // (a host that refused the request file gets its step again).
                requests_.tryAgain();
                if (requests_.exchange().queueUpdate(st.Host_Path + st.Snd_File)) stepSent(step);
                else stepFailed(step);
                if (st.Req_Mode != 3) st.Req_Mode = 1;
                return;
            }
            // An account that could not be reached in this run gets none of
            // its files; the other account's go on.
            if (down_[plan.account == 2 ? 1 : 0]) {
                stepFailed(step);
                return;
            }
            const QString file = st.Snd_File;
            stepOpen_ = true;
            openStep_ = step;
            if (transfer_.Snd_Stat([this, file, step](const TransferOutcome& o) { stepEnded(o, file, step); }) ==
                TransferEngine::Started::Nothing) {
                stepOpen_ = false;
                stepFailed(step);  // not sent: the control was busy or the request could not be made
            }
            return;
        }
        // 12.
        end();
    } catch (const std::exception& e) {
        Notice("Timer2", QString::fromUtf8(e.what()));
        stepFailed(static_cast<int>(st.Web_Step));
        view_.statusLabel(QStringLiteral("Error during Web Updates - I'll try again in a minute"));
    }
}

void WebUpdate::stepEnded(const TransferOutcome& o, const QString& file, int step) {
    if (!stepOpen_) return;  // a step of a run that has since been started again
    stepOpen_ = false;
    // A station folder made instead counts through folderEnded.
    if (!view_.running() || o.madeDir) return;
    if (o.ok) stepSent(step);
    else stepFailed(step);
    accountEnded(o);
    if (o.ok && file == QLatin1String("web\\djstat.txt")) djstatSent_ = true;
}

void WebUpdate::folderEnded(const TransferOutcome& o) {
    if (!view_.running()) return;
    if (!o.ok) failed_ = true;
    accountEnded(o);
}

void WebUpdate::accountEnded(const TransferOutcome& o) {
    if (o.ok) return;
    if (o.account == 1 || o.account == 2) {
        const int i = o.account == 2 ? 1 : 0;
        failedAccount_[i] = QStringLiteral("account ") + QLatin1Char(i == 0 ? 'A' : 'B') + QStringLiteral(" (") +
                            StationAccount(state(), o.account).host + QStringLiteral(") fails: ") +
                            AccountFailureText(o);
    }
    if (!o.unreachable) return;
    if (o.account == 0) stop_ = true;
    else down_[o.account == 2 ? 1 : 0] = true;
}

void WebUpdate::cannotSend() {
    if (view_.running()) stop_ = true;  // a run ends at once
}

bool WebUpdate::retryIfDue() {
    if (!retryDue_ || view_.running() || Now() < retryAt_) return false;
    retryDue_ = false;
    // A retry of a partial run's steps starts where a partial run starts; one
    // with the complete set's steps where a complete run starts.
    Start_WebUpdate(due_.count(30) || due_.count(31) ? 29 : 31, false);
    retrying_ = true;
    return true;
}

void WebUpdate::Make_ASP() {
    const SnvstState& st = state();
    QString error;
    if (WriteRequestPage(st.Host_Path, st.Stn_Id, &error)) {
        // Its top links A's pages by name: pointed at A's site.
        const QString page = st.Host_Path + QStringLiteral("web\\req3.asp");
        Skip("Make_ASP: links", [&] { pointLinks(page, page); });
        return;
    }
    Notice("Make_ASP", error);
    // A run nobody started by hand opens no box.
    if (byOperator_ || !view_.running())
        MsgBox(QStringLiteral("Cannot make ASP file - your request page will not operate until this issue is "
                              "corrected"),
               vbOKOnly);
}

}  // namespace snv::station
