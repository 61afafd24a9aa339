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
    // Sets the queue times Q_Len and Q_Ahead from the slots and open requests.
    void CheckTime();
    // Builds the web list files for the station manager.
    void wiz_it();

    void TimerMar_Timer();

    // The notice shown while the page works on its own.
    Frame Frame4{this};
    Label Label2{&Frame4};
    CommandButton Command7{this};  // Break / Resume
    CommandButton Command8{this};  // Hold
    // The table Playlist of the music database.
    DataControl DataPL{this};
    Timer TimerMar;
};

}  // namespace snv
