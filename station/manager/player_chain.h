#pragma once
// The player files and station record chain: Make_Asx (step 1: the three
// playlists, snvmain.asx sent), Make_Station (step 2: the station record,
// sent to the listing folder "../sgraph/"), Make_Mu (step 3: snvmain.m3u)
// and Make_Ra (step 4: snvmain.ram), all over account B. The web cycle
// calls the step Pl_Step names.
//
// A step waits while the transfer control is busy (the web cycle's record
// of a new song is queued behind the transfer instead), and keeps its step while
// the web update runs ("Busy, No Update: "). A started send moves Pl_Step on;
// the step's success text shows only when its send's completion reports it
// complete. A failed send puts Pl_Step back to its step (unless the
// broadcaster has meanwhile asked for the whole chain again), so the web
// cycle sends it again before the steps after it; while a close waits, a
// failed step ends the chain instead, so the window can close. The listener
// count and the listen links come from the broadcaster's state.
//
// A station record made outside the chain (a new song, the listener limit)
// leaves Pl_Step where it is: the playlists are not sent again after it.
// Not sent, it is due again (Stn_Upd) at the next status cycle.
//
// A step that failed (nothing could be sent: no FTP account, a refused
// send, a file that could not be built) waits for the web cycle's next
// regular run instead of the main tick's next one: dueAtOnce() is false for
// it. Without a usable server for account B nothing is handed to the
// transfer control. Each failure is logged once, until its reason changes
// or a step is sent.

#include <QString>
#include <functional>

#include "station/manager/transfer_engine.h"

namespace snv::station {

// What the chain shows on the window and asks of it.
struct PlayerChainView {
    std::function<void(const QString&)> serverLabel;   // why a step waits or failed
    std::function<void(const QString&)> playerLabel;   // the last player file upload
    std::function<void(const QString&)> stationLabel;  // the last station record upload
    std::function<bool()> webUpdateRunning;
    // The main tick held off while a step starts its send.
    std::function<void(bool held)> holdTick;
    std::function<double()> maxListeners;
};

class PlayerChain {
public:
    PlayerChain(TransferEngine& transfer, PlayerChainView view) : transfer_(transfer), view_(std::move(view)) {}

    void Make_Asx();
    // `pressed`: run by the operator's choice, which shows a failure in a box
    // too; the tick's runs show it in the label and the log only.
    // `afterRunning`: a transfer under way (the status page of the same
    // song) does not hold the record back: it waits in the transfer queue and
    // goes when that one has ended.
    void Make_Station(bool pressed = false, bool afterRunning = false);
    void Make_Mu();
    void Make_Ra();

    // Pl_Step asks for step 1 and no failed step waits for the web cycle:
    // the main tick runs the web cycle at once.
    bool dueAtOnce() const;

private:
    // The transfer control still busy: the step's waiting message, the step stays.
    bool waiting(int step);
    // The step was not sent; why, when known, for the log. `chained`: the
    // chain's own step (put back); else a record of its own (due again).
    void failed(int step, const QString& why = {}, bool chained = true);
    // The station record was not built or not sent: the chain goes on, the record is due again.
    void recordFailed(const QString& why, bool chained);
    void succeeded(int step);
    // Common end of the four steps: false (and Pl_Step as it was) while the
    // web update runs. `afterRunning`: queued behind a transfer under way.
    // `chained`: a started send moves Pl_Step on (a record of its own does not).
    bool send(int step, const QString& file, bool afterRunning = false, bool chained = true);

    TransferEngine& transfer_;
    PlayerChainView view_;
    // Make_Station's failure message was shown; later failures are logged.
    // Why the last station record failed; empty after one that was sent.
    QString stationError_;
    bool waitForCycle_ = false;  // a failed step waits for the web cycle's next run
    QString lastFailure_;        // the failure logged last; empty after a step was sent
    QString recordFailure_;      // the station record's send failure logged last; empty once one is sent
};

}  // namespace snv::station
