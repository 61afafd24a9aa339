#include "station/manager/web_update.h"

#include <QFile>
#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "station/manager/request_page.h"
#include "station/manager/upload_sequence.h"
#include "station/state.h"

namespace snv::station {

namespace {

void removeFile(const QString& programPath) {
    const QString path = MapPath(programPath);
    if (QFileInfo::exists(path) && !QFile::remove(path)) Fail(QStringLiteral("cannot delete ") + programPath);
}

}  // namespace

void WebUpdate::Start_WebUpdate(double step, bool byOperator) {
    SnvstState& st = state();
    st.Web_Step = step;
    byOperator_ = byOperator;
    startStep_ = step;
    failed_ = false;
    stop_ = false;
    stepOpen_ = false;
    djstatSent_ = false;
    missing_.clear();
    down_[0] = down_[1] = false;
    retryDue_ = false;
    view_.setRunning(true);
}

void WebUpdate::end() {
    SnvstState& st = state();
    if (failed_) {
        view_.statusLabel(missing_.isEmpty() ? QStringLiteral("Error during Web Updates - I'll try again in a minute")
                                             : QStringLiteral("Web update not complete, file missing: ") +
                                                   missing_.join(QStringLiteral(", ")) +
                                                   QStringLiteral(" - I'll try again in a minute"));
        retryDue_ = true;
        retryAt_ = Now() + kOneMinute;
        retryStep_ = startStep_ == 31 ? 31 : 29;
    } else {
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
        failed_ = true;
        return;
    }
    // 8.
    st.Web_Step = st.Web_Step + 1;
    if (st.Web_Step < kFirstWebStep) st.Web_Step = kFirstWebStep;
    // 9 to 12.
    try {
        st.Ftp_Acct = 1;
        const WebStepPlan plan = PlanWebStep(st.Web_Step, st.Full_Upd,
                                             pathExists(st.Host_Path + QStringLiteral("web\\djstat.txt")));
        if (plan.makeAsp) Make_ASP();
        if (plan.deleteReq3) removeFile(st.Host_Path + QStringLiteral("web\\req3.asp"));
        if (plan.resetCountdown) view_.resetCountdown();
        // The list goes only once it reached the server.
        if (plan.deleteDjstat && djstatSent_) removeFile(st.Host_Path + QStringLiteral("web\\djstat.txt"));
        st.Web_Step = plan.step;
        if (st.Web_Step < kLastWebStep) {
            st.Snd_File = plan.file;
            st.Rmt_Name = plan.remote;
            st.Ftp_Acct = plan.account;
            if (!pathExists(st.Host_Path + st.Snd_File)) {
                // Not sent: the run goes on but is not complete.
                failed_ = true;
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
                    EndProgram();
                }
                return;
            }
            if (plan.swapRequests) {
                // The listeners' file is never sent over: the request
                // exchange's next passes swap the new one in, draining the old.
                if (!requests_.exchange().queueUpdate(st.Host_Path + st.Snd_File)) failed_ = true;
                if (st.Req_Mode != 3) st.Req_Mode = 1;
                return;
            }
            // An account that could not be reached in this run gets none of
            // its files; the other account's go on.
            if (down_[plan.account == 2 ? 1 : 0]) {
                failed_ = true;
                return;
            }
            const QString file = st.Snd_File;
            stepOpen_ = true;
            if (transfer_.Snd_Stat([this, file](const TransferOutcome& o) { stepEnded(o, file); }) ==
                TransferEngine::Started::Nothing) {
                stepOpen_ = false;
                failed_ = true;  // not sent: the control was busy or the request could not be made
            }
            return;
        }
        // 12.
        end();
    } catch (const std::exception& e) {
        Notice("Timer2", QString::fromUtf8(e.what()));
        failed_ = true;
        view_.statusLabel(QStringLiteral("Error during Web Updates - I'll try again in a minute"));
    }
}

void WebUpdate::stepEnded(const TransferOutcome& o, const QString& file) {
    if (!stepOpen_) return;  // a step of a run that has since been started again
    stepOpen_ = false;
    // A station folder made instead counts through folderEnded.
    if (!view_.running() || o.madeDir) return;
    if (!o.ok) failed_ = true;
    accountEnded(o);
    if (o.ok && file == QLatin1String("web\\djstat.txt")) djstatSent_ = true;
}

void WebUpdate::folderEnded(const TransferOutcome& o) {
    if (!view_.running()) return;
    if (!o.ok) failed_ = true;
    accountEnded(o);
}

void WebUpdate::accountEnded(const TransferOutcome& o) {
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
    Start_WebUpdate(retryStep_, false);
    return true;
}

void WebUpdate::Make_ASP() {
    const SnvstState& st = state();
    QString error;
    if (WriteRequestPage(st.Host_Path, st.Stn_Id, &error)) return;
    Notice("Make_ASP", error);
    // A run nobody started by hand opens no box.
    if (byOperator_ || !view_.running())
        MsgBox(QStringLiteral("Cannot make ASP file - your request page will not operate until this issue is "
                              "corrected"),
               vbOKOnly);
}

}  // namespace snv::station
