#pragma once
// The request page (the jukebox page): one instance for the whole run,
// loaded hidden at start-up. Its 10 s tick TimerMar runs from its load on;
// when the settings asked for an automatic start (Run_Mode 2), the first tick
// presses "Run Juke Box".

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace snv {

class Request : public FormOf<Request> {
public:
    Request();
    void Form_Load() override;

    // Public members.
    // Sets the queue times Q_Len and Q_Ahead from the slots and the open
    // requests (queue_times.h), and names the song on air in the main
    // window's caption (and the seventh player's window while it plays).
    // Throws snv::Failure when the open requests cannot be read; the queue
    // times then hold the slots' play time.
    void CheckTime();
    // Builds the web list files for the station manager.
    void wiz_it();

    void TimerMar_Timer();

    // Break / Resume. "Break" marks the player after the one on air: the
    // chain pauses when it reaches it (Ply_Pause). "Resume" plays on, ends
    // a break and lets the next break order be read. The playout tick
    // presses it at a scheduled break's start and end, choosing by the
    // caption. Refused ("Sorry, Not Yet") before the jukebox runs, and while
    // player 6, the seventh player or a CD track is on air unless a
    // scheduled break has started. Failures go to the caller.
    void Command7_Click();
    // Hold: toggles Req_Hold between 0 and 1 (requests held), lit yellow while held.
    void Command8_Click();

    // Colours of the Break / Resume and Hold buttons.
    static constexpr Color kBreakReady = 0x40C0;  // RGB(192, 64, 0)
    static constexpr Color kYellow = 0xFFFF;      // Resume; Hold while requests are held
    // The title line's texts.
    static constexpr const char* kTitle = "The Sonvare Music System";
    static constexpr const char* kStandby = "Standby, Loading In Process";

    // The page's title line; while the next set is filled it tells the
    // listeners to stand by.
    Label Label17{this};
    // The marquee's place. The marquee page itself comes with the page's
    // browser; here the place is what the next-set fill hides and shows.
    Frame ReqBrowser1{this};
    // The request list, sorted by title.
    DataControl datPrimaryRS{this};
    // The notice shown while the page works on its own.
    Frame Frame4{this};
    Label Label2{&Frame4};
    // Shown with the frame while a video window stands beside the page.
    Image Image1{&Frame4};
    CommandButton Command7{this};  // Break / Resume
    CommandButton Command8{this};  // Hold
    // The table Playlist of the music database.
    DataControl DataPL{this};
    // The open requests, stored query "SRequest".
    DataControl DataTcheck{this};
    Timer TimerMar;
};

}  // namespace snv
