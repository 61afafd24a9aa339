#pragma once
// The main window: the menu bar through which the operator reaches every
// function, and the status bar StatusBar1 whose eight panels other parts of
// the program write. Closing it ends the program.
//
// The other windows are top-level windows of their own (the window model
// has no child frames); the Window menu lists the ones on screen and brings
// the chosen one to the front.
//
// Status panels, 1-based: 1 date and 2 time (kept current by the bar itself),
// 3 internal status, 4 max time until the next request, 5 selections played,
// 6 HOT selections played, 7 selections not found, 8 requests played.

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace snv {

class DJMain : public FormOf<DJMain> {
public:
    DJMain();

    void QueryUnload(int& Cancel, int UnloadMode) override { MDIForm_QueryUnload(Cancel, UnloadMode); }
    void Form_Unload(int& Cancel) override { MDIForm_Unload(Cancel); }
    void Form_Resize() override { MDIForm_Resize(); }

    // Public members.
    // Opens the built-in browser on Web_Url.
    void AdBrowse_Click();
    // Normal state at the default bounds, which fit an 800x600 screen.
    void Fit_Wind_Click();
    // File > Pause: pauses the players that play, or plays on those it
    // paused, and says in the status line what it did (operator_pause.h).
    void Ply_Pse();
    // "Run Juke Box".
    void mnu_File_Run_Click();
    // Translates the drive letter of Net_Path in remote use (net_path.h);
    // NetF_Flag gives the direction.
    void Net_File();
    // Takes a break order file of the station manager (breaks.h).
    void SM_Check();
    // Starts the station manager program.
    void Stn_Mgr_Click();
    // The item file loader (playout/item_loader.h).
    bool Load_Wavs();
    // Appends Log_Line to the daily log (settings/log_lines.h).
    void Log_One();

    // Called by other windows.
    // The program's one exit (File > Exit, the close box, Alt+F4, Setup's
    // database actions; a termination signal and the other ends with nobody
    // at the program come here too, end.h): the edits standing in the
    // editors, djbp.ini, the CD device, the intake settings, then the end of
    // the program, with `why` in the log. False when an edit could not be
    // stored: it was said and the program stays. Called again while its
    // "Not Saved" box is up, it does nothing more (a close with nobody at
    // it still closes).
    bool exitProgram(const QString& why);

    // Window events.
    void MDIForm_QueryUnload(int& Cancel, int UnloadMode);
    void MDIForm_Unload(int& Cancel);
    // Keeps Win_Left, Win_Top, Win_Width and Win_Height while the window is
    // in the normal state, and Win_State always.
    void MDIForm_Resize();

    // Menu handlers.
    void mnu_File_Click();
    void mnu_File_Pause_Click();
    void Mnu_Aut_Add_Click();
    void Mnu_Find_Click();
    void Log_View_Click();
    void B_Cast_Click();
    void WebR_Wiz_Click();
    void mnu_File_Exit_Click();
    void Request_list_Click();
    void mnu_View_Schedule1_Click();
    void mnu_Options_DisplayTime_Click();
    void Catover_Click();
    void CD_PLYR_Click();
    void Get_Email_Click();
    void AdvSched_Click();
    void mnu_Options_AutoRewind_Click();
    void mnu_Options_Setup_Click();
    void Mnu_Window_Click();
    void About_DJ_Click();
    void Quick_Help_Click();
    void sysinf_Click();
    void LgL_Inf_Click();

    // The menu bar, in menu order.
    Menu mnu_File{this, QStringLiteral("&File")};
    Menu mnu_File_Run{&mnu_File, QStringLiteral("&Run Juke Box"), QStringLiteral("F12")};
    Menu mnu_File_Pause{&mnu_File, QStringLiteral("&Pause"), QStringLiteral("F2")};
    Menu Mnu_Aut_Add{&mnu_File, QStringLiteral("&Auto Add Wizard"), QStringLiteral("Ctrl+W")};
    Menu Mnu_Find{&mnu_File, QStringLiteral("&Find And Edit")};
    Menu Log_View{&mnu_File, QStringLiteral("Log Viewer")};
    Menu mnu_File_Sep1{&mnu_File, QStringLiteral("-")};
    Menu B_Cast{&mnu_File, QStringLiteral("&Live Recorder"), QStringLiteral("F8")};
    Menu Stn_Mgr{&mnu_File, QStringLiteral("&Station Manager Plug In")};
    Menu WebR_Wiz{&mnu_File, QStringLiteral("&Web Request Page Wizard")};
    Menu mnu_File_Sep2{&mnu_File, QStringLiteral("-")};
    Menu mnu_File_Exit{&mnu_File, QStringLiteral("E&xit")};

    Menu mnu_View{this, QStringLiteral("&View")};
    Menu Request_list{&mnu_View, QStringLiteral("&Request List"), QStringLiteral("Ctrl+L")};
    Menu mnu_View_Schedule1{&mnu_View, QStringLiteral("&Schedule"), QStringLiteral("F3")};
    Menu mnu_Options_DisplayTime{&mnu_View, QStringLiteral("Progra&m Director"), QStringLiteral("F4")};
    Menu Catover{&mnu_View, QStringLiteral("Category &Override"), QStringLiteral("F5")};
    Menu CD_PLYR{&mnu_View, QStringLiteral("View/Hide CD Player"), QStringLiteral("F6")};
    Menu Get_Email{&mnu_View, QStringLiteral("&Auto Requests"), QStringLiteral("F11")};
    Menu AdvSched{&mnu_View, QStringLiteral("Advanced Sched")};

    Menu mnu_Options{this, QStringLiteral("&Options")};
    Menu mnu_Options_AutoRewind{&mnu_Options, QStringLiteral("M&usic Category Setup"), QStringLiteral("Ctrl+T")};
    Menu mnu_Options_Setup{&mnu_Options, QStringLiteral("S&etup"), QStringLiteral("Ctrl+E")};

    Menu Mnu_Window{this, QStringLiteral("&Window")};
    Menu Fit_Wind{&Mnu_Window, QStringLiteral("&Fit Window 800x600")};

    Menu Help{this, QStringLiteral("&Help")};
    Menu About_DJ{&Help, QStringLiteral("About SNV")};
    Menu Quick_Help{&Help, QStringLiteral("Quick Help"), QStringLiteral("F1")};
    Menu sysinf{&Help, QStringLiteral("System Info")};
    Menu LgL_Inf{&Help, QStringLiteral("Legal Info")};

    StatusBar StatusBar1{this, 8};
    // Keeps the date and time panels current.
    Timer StatusClock;
    // Off until the item loader gives a start up (too many missing files):
    // then, a minute later, the start is tried again without anyone at the
    // program, and again each minute until the players run.
    Timer RunRetry;
    static constexpr int kRunRetryMs = 60000;
    void RunRetry_Timer();
    // Each minute the locks this copy holds on the music database are
    // checked against their files (KeepDatabaseLocks).
    Timer LockWatch;
    static constexpr int kLockWatchMs = 60000;

private:
    void showDateTime();
    // "Run Juke Box" itself; `unattended` for the start retry, which opens
    // no box and is armed again when the library has too few songs.
    void runJukebox(bool unattended);
    // The exit under way holds its "Not Saved" box up.
    bool exiting_ = false;
    // Steps 1 to 3 of the Auto Add Wizard: the library editor on its search tab.
    // False when the editor held an edit it could not store: it was said,
    // and the editor stays as it was, brought forward.
    bool showEditorSearch();
    bool showEditor();

    // The Window menu's entries for the windows on screen, rebuilt each time it opens.
    std::vector<std::unique_ptr<Menu>> windowItems_;
};

}  // namespace snv
