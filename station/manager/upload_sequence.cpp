// The steps of the web update sequence (the run itself is web_update.h).

#include "station/manager/upload_sequence.h"

namespace snv::station {

WebStepPlan PlanWebStep(double step, bool fullUpd, bool djstatExists) {
    WebStepPlan p;
    p.step = step;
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
    if (p.step >= kLastWebStep) p.file.clear();
    return p;
}

}  // namespace snv::station
