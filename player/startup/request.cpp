#include "player/startup/request.h"

#include "player/startup/dj_main.h"
#include "player/state.h"

namespace snv {

Request::Request() {
    setCaption(QStringLiteral("Sonvare Music System Request List (Click Here To View Jukebox)"));
    Move(0, 0, 9600, 6600);

    Command7.setCaption(QStringLiteral("Break"));
    Command7.Move(240, 5400, 1095, 375);
    Command8.setCaption(QStringLiteral("Hold"));
    Command8.Move(1440, 5400, 1095, 375);

    Frame4.Move(2760, 1800, 4080, 1200);
    Label2.setCaption(QStringLiteral("Please Wait... Automatic Loading In Process."));
    Label2.Move(120, 360, 3840, 600);

    DataPL.setRecordSource(QStringLiteral("Playlist"));

    TimerMar.setHandler([this] { TimerMar_Timer(); });
    TimerMar.setInterval(10000);
    TimerMar.setEnabled(true);
}

void Request::Form_Load() {
    Frame4.setVisible(false);
    DataPL.setDatabaseName(state().DB_Path);
    DataPL.Refresh();
}

// The queue times come with the request list; until then they keep their
// start values.
void Request::CheckTime() {}

// The web list comes with the request list; until then nothing is built.
void Request::wiz_it() {}

void Request::TimerMar_Timer() {
    Snv1State& st = state();
    // Automatic start, once: Run_Mode goes to 0 before the press, so "Run
    // Juke Box" does not take the program for remote use and no later tick
    // presses it again.
    if (st.Run_Mode == 2) {
        Frame4.setVisible(true);
        Label2.setVisible(true);
        Refresh();
        st.Run_Mode = 0;
        DJMain::instance().mnu_File_Run_Click();
        Frame4.setVisible(false);
        Label2.setVisible(false);
        Refresh();
    }
}

}  // namespace snv
