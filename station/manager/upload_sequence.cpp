// The web update sequence of the station manager's window: Timer2's tick,
// the start and end of a run, and the controls of tabs 3 and 4 that the web
// work uses.

#include "station/manager/upload_sequence.h"

#include <QFile>
#include <QFileInfo>

#include "platform/databinding.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "station/manager/frm_station_mgr.h"
#include "station/state.h"

namespace snv::station {

// Works out one step of the web run without touching files or state. A step that does not apply
// moves p.step on to a later test in the same call: step 30 without a full update becomes 31 and
// plans left.htm, and 34 without one becomes 35 and then 36. The tests must therefore stand below
// those that lead to them.
WebStepPlan PlanWebStep(double step, bool fullUpd, bool djstatExists) {
    WebStepPlan p;
    p.step = step;
    // Only fills in the plan; the timer does the sending.
    const auto send = [&p](const char* file, const char* remote, int account) {
        p.file = QString::fromLatin1(file);
        p.remote = QString::fromLatin1(remote);
        p.account = account;
    };
    if (p.step == 30) {
        if (fullUpd) {
            p.makeAsp = true;
            send("web\\req3.asp", "req3.asp", 2);
        } else {
            p.step = 31;
        }
    }
    if (p.step == 32) {
        if (djstatExists) {
            p.resetCountdown = true;
            send("web\\djstat.txt", "djstat1.txt", 2);
        } else {
            // Leads into the test for 33 below, so a missing list costs no tick: the same call
            // plans sinfo.htm on account 1.
            p.step = 33;
        }
    }
    if (p.step == 31) {
        p.deleteReq3 = true;
        send("web\\left.htm", "left.htm", 2);
    }
    if (p.step == 33) {
        p.deleteDjstat = true;
        send("station\\sinfo.htm", "sinfo.htm", 1);
    }
    if (p.step == 34) {
        if (fullUpd) send("web\\index.htm", "index.htm", 2);
        else p.step = 35;
    }
    if (p.step == 35) {
        if (fullUpd) {
            p.swapRequests = true;
            send("web\\newreq.txt", "newreq.txt", 2);
        } else {
            p.step = 36;
        }
    }
    // From the last step on there is nothing to send, and the timer ends the run.
    if (p.step >= kLastWebStep) p.file.clear();
    return p;
}

namespace {

// A file that is already gone is no error. One that cannot be deleted goes to Fail under its
// program path, not the mapped one.
void removeFile(const QString& programPath) {
    const QString path = MapPath(programPath);
    if (QFileInfo::exists(path) && !QFile::remove(path)) Fail(QStringLiteral("cannot delete ") + programPath);
}

}  // namespace

void frmStationMgr::setupWebControls() {
    Label9.setCaption(QStringLiteral("Standby For Send"));
    Label10.setCaption(QStringLiteral("None"));
    Label15.setCaption(QStringLiteral("0"));
    Datcom.setup([](int i, CommandButton& lamp) {
        lamp.setBackColor(0);
        // Lamps stand 480 apart and are 420 wide, which leaves a gap of 60: lamp 0 starts at 240,
        // lamp 3 at 1680.
        lamp.Move(240 + i * 480, 3960, 420, 300);
    });
    Command4.setCaption(QStringLiteral("Wizard"));
    Label36.setCaption(QStringLiteral("Listeners:"));
    Label36.setVisible(false);
    Listeners.setVisible(false);
    Combo3.setToolTipText(QStringLiteral("Increase Delay When Transfer Errors Occur"));
    for (const char* d : {"120", "180", "240", "360"}) Combo3.AddItem(QString::fromLatin1(d));
    // Timer2_Timer reads this text as the number of ticks a transfer may take, so it needs a
    // number from the start.
    Combo3.setText(QStringLiteral("240"));
    Text5.setToolTipText(QStringLiteral("Appears on your web pages"));
    Command8.setCaption(QStringLiteral("Send Now"));
    Command8.setToolTipText(QStringLiteral("Send Data To Web Server Now (Just incase you're impatient"));
    Command9.setCaption(QStringLiteral("Abort"));
    Command9.setToolTipText(QStringLiteral("I don't advise you press this"));
    Command9.setVisible(false);
    Label22.setVisible(false);
    Label23.setVisible(false);
    // bindings_ owns the binding and Data2 gets a bare pointer to it, so the entry has to stay as
    // long as Data2 uses it.
    bindings_.push_back(std::make_unique<TextBoxBinding>(Text5, QStringLiteral("Type1")));
    Data2.bind(bindings_.back().get());

    Label9.Move(240, 2400, 4200, 255);
    Label10.Move(240, 2760, 8800, 255);
    Label15.Move(240, 3480, 600, 255);
    Label18.Move(240, 3120, 4200, 255);
    WPlyrLabel.Move(4560, 3120, 4800, 255);
    Command4.Move(4560, 3960, 1200, 375);
    Text5.Move(240, 600, 6000, 315);
    Combo3.Move(240, 1080, 900, 315);
    Label12.Move(240, 1560, 6000, 255);
    Label22.Move(1920, 1100, 900, 255);
    Label23.Move(2940, 1100, 900, 255);
    Command8.Move(240, 2040, 1200, 375);
    Command9.Move(1560, 2040, 1200, 375);
    Label36.Move(5640, 120, 900, 255);
    Listeners.Move(6600, 120, 540, 255);
    setupWebSettings();
}

// The step given is the one before the first to run, since the timer adds 1 before it plans: 31
// starts with step 32. All marks of the previous run are cleared here, a due retry among them.
// Timer1 rests while Timer2 runs, and endWebRun turns both round again.
void frmStationMgr::Start_WebUpdate(double step, bool byOperator) {
    SnvstState& st = state();
    st.Web_Step = step;
    web_.byOperator = byOperator;
    web_.startStep = step;
    web_.failed = false;
    web_.stop = false;
    web_.stepSerial = -1;
    web_.stepFile.clear();
    web_.djstatSent = false;
    web_.retryDue = false;
    Timer2.setEnabled(true);
    Timer1.setEnabled(false);
    Command8.setVisible(false);
    Command9.setVisible(true);
}

// Closes a run in either case and gives the window back to Timer1. Full_Upd is cleared only after
// success, so the retry of a failed full update is a full one again.
void frmStationMgr::endWebRun() {
    SnvstState& st = state();
    if (web_.failed) {
        Label12.setCaption(QStringLiteral("Error during Web Updates - I'll try again in a minute"));
        web_.retryDue = true;
        web_.retryAt = Now() + kOneMinute;
        // A run that began at 31 is repeated from there; any other start goes back to 29 and so
        // through all the steps.
        web_.retryStep = web_.startStep == 31 ? 31 : 29;
    } else {
        Label12.setCaption(QStringLiteral("Web update Complete!"));
        if (!WriteLines(st.Host_Path + QStringLiteral("station\\fload274.txt"), {QStringLiteral("Complete")},
                        ItemWriter::Mode::Replace, true))
            Notice("Timer2", QStringLiteral("station\\fload274.txt cannot be written"));
        st.Full_Upd = false;
    }
    Command8.setVisible(true);
    Command9.setVisible(false);
    Timer2.setEnabled(false);
    Label22.setVisible(false);
    Timer1.setEnabled(true);
}

// Each tick either waits or takes one step. It waits while a connection is being made, for one
// pause, and while the countdown runs on a busy control; when the control is idle the countdown
// drops to 0 at once. After that it advances Web_Step, plans the step and sends its file, until
// the plan reaches the last step and endWebRun closes the run.
void frmStationMgr::Timer2_Timer() {
    SnvstState& st = state();
    // The servers could not be reached or refused the login: the run ends
    // now and is tried again later, so the main tick is not held off.
    if (web_.stop) {
        web_.failed = true;
        endWebRun();
        return;
    }
    // 1.
    Label22.setCaption(Str(st.Xfer_Delay));
    Label22.setVisible(true);
    Label12.setCaption(QStringLiteral("Web update in progress, PLEASE WAIT"));
    // 2. A connection is being made.
    if (st.Inet_State >= inet_state::Resolving && st.Inet_State <= inet_state::Requesting) return;
    // 3. One pause after each step.
    if (st.Web_Pause == 0 && st.Inet_State != inet_state::Completed) {
        st.Web_Pause = 1;
        Label12.setCaption(QStringLiteral("Web update Pausing, PLEASE WAIT"));
        return;
    }
    // 4, 5.
    st.Xfer_Delay = st.Xfer_Delay - 1;
    if (st.Inet_State == inet_state::Completed || st.Inet_State == inet_state::None || !Inet1().StillExecuting())
        st.Xfer_Delay = 0;
    if (st.Xfer_Delay != 0) return;
    // 6.
    Skip("Timer2: delay", [&] { st.Xfer_Delay = CInt(Val(Combo3.Text())); });
    // Set back so that the next step gets its own pause.
    st.Web_Pause = 0;
    // 7. The delay ran out: the transfer is given up (the run then counts as failed).
    if (Inet1().StillExecuting()) {
        Label12.setCaption(QStringLiteral("Web update Cancel in process, PLEASE WAIT"));
        Inet1().Cancel();
        // The run is not ended here: later ticks go on with the following steps, and endWebRun
        // then plans a retry because of this mark.
        web_.failed = true;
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
        // Removed one step after its upload, when the control no longer executes, so no transfer
        // is still reading it.
        if (plan.deleteReq3) removeFile(st.Host_Path + QStringLiteral("web\\req3.asp"));
        if (plan.resetCountdown) Timer2.setTag(QStringLiteral("15"));
        // The list goes only once it reached the server.
        if (plan.deleteDjstat && web_.djstatSent) removeFile(st.Host_Path + QStringLiteral("web\\djstat.txt"));
        // The plan may have moved on: if 30 became 31, the next tick must go to 32 and not plan 31
        // twice. It is stored before the send because the engine sets Web_Step back to 29 when it
        // makes a folder instead.
        st.Web_Step = plan.step;
        if (st.Web_Step < kLastWebStep) {
            st.Snd_File = plan.file;
            st.Rmt_Name = plan.remote;
            st.Ftp_Acct = plan.account;
            if (!pathExists(st.Host_Path + st.Snd_File)) {
                if (!web_.byOperator) {
                    // A run the cycle started never waits on a box.
                    Notice("Timer2",
                           QStringLiteral("web update file missing, not sent: ") + st.Host_Path + st.Snd_File);
                    // The step is passed over and the next tick takes the one after it; the same
                    // happens when the operator answers yes below.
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
                if (!exchange().queueUpdate(st.Host_Path + st.Snd_File)) web_.failed = true;
                if (st.Req_Mode != 3) st.Req_Mode = 1;
                return;
            }
            // The serial tells whether a request went out: unchanged after the call means that
            // nothing was sent. Otherwise the new serial and the file are kept as this step's
            // send.
            const long long before = web_.serial;
            Snd_Stat();
            if (web_.serial == before) {
                web_.failed = true;  // not sent: the control was busy or the request could not be made
            } else {
                web_.stepSerial = web_.serial;
                web_.stepFile = st.Snd_File;
            }
            return;
        }
        // 12.
        endWebRun();
    } catch (const std::exception& e) {
        Notice("Timer2", QString::fromUtf8(e.what()));
        // Timer2 stays on, so the run continues at the next tick, and the mark makes it end as
        // failed.
        web_.failed = true;
        Label12.setCaption(QStringLiteral("Error during Web Updates - I'll try again in a minute"));
    }
}

}  // namespace snv::station
