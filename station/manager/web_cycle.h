#pragma once
// The web cycle (the main tick's Web_Check): the pending player-file step,
// then a pass of the listener request exchange or the status cycle, never
// two passes in a row (a swap that cannot end, a failing account or a
// retried web update leave the status cycle every second turn at least): the
// first login, the partial web update countdown, the song count, the status
// page web\cstats.htm and its upload to account A, the station record of
// each new song (queued behind the page), the automatic broadcast start and
// the on-air display.
//
// The status page is due until its send succeeded: a page built but not
// sent whole goes again while the cycle waits for the next song (a station
// folder made instead of it leaves it due).

#include <QString>
#include <functional>

#include "station/manager/player_chain.h"
#include "station/manager/request_pass.h"
#include "station/manager/transfer_engine.h"
#include "station/manager/web_update.h"

namespace snv::station {

// What the cycle shows on the window and asks of it.
struct WebCycleView {
    std::function<bool()> webSwitchOn;                // "web status update" ticked
    std::function<void(const QString&)> sendLabel;    // the transfer's send label
    std::function<void(const QString&)> statusLabel;  // the web status line
    // The partial update countdown (kept on the window's second timer) and its label.
    std::function<QString()> countdown;
    std::function<void(const QString&)> setCountdown;
    std::function<void(bool shown, const QString&)> countdownLabel;
    std::function<QString()> pageHeader;          // the status page's header text
    std::function<double()> songsBetweenUpdates;  // from the settings row (throws when unreadable)
    std::function<QString()> autoBroadcast;       // the automatic broadcast choice, "1" to "4"
    // The broadcaster started for that choice, as nobody pressed it (Enc_On tells whether it runs).
    // Starts the automatic broadcast; `told` runs with whether it went on the air once that is known.
    std::function<void(const QString& choice, std::function<void(bool onAir)> told)> startBroadcast;
    std::function<void()> showFtpSetup;     // the FTP Setup tab
    std::function<void()> publishInfoPage;  // the station pages rebuilt
    std::function<void()> startFullUpdate;  // as the "full update" button does, without its notices
    std::function<void(const QString&)> autoStartLabel;
    std::function<void(bool held)> holdTick;  // the main tick off while the broadcast starts
    std::function<void()> refresh;
    // On the air or not: the Broadcast button, the caption, the listener labels.
    std::function<void(bool onAir)> showOnAir;
    // The host refuses the request file: the words that listeners cannot post, shown or gone.
    std::function<void(bool shown)> listenersCannotPost;
};

class WebCycle {
public:
    WebCycle(TransferEngine& transfer, RequestPass& requests, PlayerChain& chain, WebUpdate& update, WebCycleView view)
        : transfer_(transfer), requests_(requests), chain_(chain), update_(update), view_(std::move(view)) {}

    // One pass of the cycle.
    void tick();
    // Whether this cycle may be a request pass: the last one was not.
    bool passTurn() const { return !passLast_; }

private:
    // Builds web\cstats.htm; false (and the creation error line) when it could not.
    bool buildStatusPage();
    // Sends web\cstats.htm to account A; its completion keeps the page due until it succeeded.
    void sendStatusPage();

    TransferEngine& transfer_;
    RequestPass& requests_;
    PlayerChain& chain_;
    WebUpdate& update_;
    WebCycleView view_;
    bool statPending_ = false;  // the status page was built and not yet sent whole
    bool passLast_ = false;     // the last cycle was a request pass
    bool firstUpdateDue_ =
        false;  // a station that never completed an update: its first is due once its folders are made
};

}  // namespace snv::station
