#pragma once
// The web update sequence's steps as a table (PlanWebStep); the run itself
// is web_update.h.
//
// A run puts the station's files on the two accounts one after another,
// paced by the window's second timer (once a second), one step per finished transfer:
//
//   step  when              before the send           local file          remote       account
//   30    a complete update Make_ASP builds the file  web\req3.asp        req3.asp     B
//   31    always            web\req3.asp deleted      web\left.htm        left.htm     B
//   32    web\djstat.txt    countdown back to "15"    web\djstat.txt      djstat1.txt  B
//   33    always            web\djstat.txt deleted    station\sinfo.htm   sinfo.htm    A
//                           once its send succeeded
//   34    a complete update                           web\index.htm       index.htm    B
//   35    a complete update                           web\newreq.txt      newreq.txt   B
//                           (no send of its own: the request exchange swaps it
//                           in for the server's request file, request_exchange.h)
//   36    the end of the run
//
// A step whose condition does not hold moves on at once, so one tick may pass
// several rows. The rows are tested in the order 30, 32, 31, 33, 34, 35, 36.

#include <QString>

namespace snv::station {

// The step after the one a run is at, with what it does.
struct WebStepPlan {
    double step = 0;
    bool makeAsp = false;         // 30: build web\req3.asp first
    bool deleteReq3 = false;      // 31
    bool resetCountdown = false;  // 32
    bool deleteDjstat = false;    // 33: delete web\djstat.txt when its send succeeded
    bool swapRequests = false;    // 35: the request exchange swaps the file in
    QString file;                 // relative to the install folder; "" at 36
    QString remote;
    int account = 1;  // 1 account A, 2 account B
};
constexpr double kFirstWebStep = 30, kLastWebStep = 36;

// step: Web_Step already increased (and raised to 30).
WebStepPlan PlanWebStep(double step, bool fullUpd, bool djstatExists);

}  // namespace snv::station
