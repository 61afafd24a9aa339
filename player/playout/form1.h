#pragma once
// The CD player window: plays audio CDs in the computer's drive through the
// device command strings on the alias "cd" (platform/cd.h), identifies the
// disc in the drive, enters a new disc's tracks as song-table rows, follows
// the playing track every second, and lets a CD track join the programme
// after player 6.
//
// Other windows call: cmdClose_Click (the main window's exit), Seek_Trk (the
// selection engine, after it set CD_Track for slot 15), and the playout
// tick's hand-over after player 6:
//
//     if (st.Ply7_On == 0 && st.Ply_Now == 6 && Form1::TrackWaiting()) {
//         Form1::instance().PlayInMix();  // shows the window, plays the track, CD_Mix 2
//         ... the tick's "Complete at:" log line ...
//     }
//
// The playout window's CD button opens the panel with Form1::LoadAndShow(),
// which is false when the drive could not be opened: the window has then
// said why in one box (in the log alone while a CdPanelUnattended lives),
// put the CD button back and unloaded itself.
//
// The playout window and the main window are reached through the link of
// cd_playout_link.h.

#include <QString>
#include <memory>
#include <vector>

#include "platform/cd.h"
#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/dbgrid.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace snv {

// While one lives, the panel is opened with nobody at the program (the
// automatic start, the start retry, a scheduled break): a drive that cannot
// be had is said in the log, not in a box.
class CdPanelUnattended {
public:
    CdPanelUnattended();
    ~CdPanelUnattended();
    CdPanelUnattended(const CdPanelUnattended&) = delete;
    CdPanelUnattended& operator=(const CdPanelUnattended&) = delete;
    static bool active();
};

class Form1 : public FormOf<Form1> {
public:
    Form1();
    ~Form1() override;
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Loads the window (opening the drive) and shows it; false when the
    // drive could not be opened and the panel stayed closed.
    static bool LoadAndShow();
    // A CD track waits to join the programme: the window is loaded, a known
    // disc is in the mix (CD_Mix 1) and slot 15 holds one of its tracks.
    static bool TrackWaiting();

    // The Close button: closes the device, takes the CD out of the mix and
    // unloads the window.
    void cmdClose_Click();
    // Seeks the disc to CD_Track (plays on from there while playing); a track
    // the disc does not have goes to track 1.
    void Seek_Trk();
    // Plays the disc from where it stands.
    void CDAutplay();
    // The hand-over after player 6: shows and repaints the window, plays the
    // waiting track and sets CD_Mix to 2.
    void PlayInMix();

    // Handlers.
    void play_Click();
    void pause_Click();
    void stopbtn_Click();
    void eject_Click();
    void ff_Click();
    void rew_Click();
    void ftrack_Click();
    void btrack_Click();
    void CmdHide_Click();
    void CmdInfo_Click();
    void Timer1_Timer();
    void DBGrid1_ButtonClick(int ColIndex);

    // Controls. Frame1 is declared before what it holds.
    Frame Frame1{this};
    TextBox timeWindow{&Frame1};
    Label totalplay{&Frame1};
    Label tracktime{&Frame1};
    Label Label1{&Frame1};
    Label Label2{&Frame1};
    PictureBox Picture1{&Frame1};
    PictureBox Picture2{&Frame1};
    PictureBox Picture3{&Frame1};
    CommandButton btrack{this};
    CommandButton rew{this};
    CommandButton play{this};
    CommandButton pause{this};
    CommandButton stopbtn{this};
    CommandButton ff{this};
    CommandButton ftrack{this};
    CommandButton eject{this};
    CommandButton CmdHide{this};
    CommandButton cmdClose{this};
    CommandButton CmdInfo{this};
    Label Label3{this};
    DataControl Data1{this};
    DBGrid DBGrid1{this, &Data1};
    Timer Timer1;

    // The window's state, shared by the transport, the poll and the mix.
    int Ff_Step = 5;
    bool Cd_Playing = false;
    bool Disc_In = false;
    int Num_Trks = 0;
    std::vector<QString> Trk_Len;  // 1..Num_Trks (element 0 unused): "mm:ss:ff"
    int Cur_Trk = 0;
    int Pos_Min = 0;
    int Pos_Sec = 0;
    QString Mci_Cmd;
    long long Row_Pos = 0;
    int Trk_Skip = 0;
    int Mix_Stop = 0;
    int Mci_Err = 0;
    QString Err_Text;
    QString Mci_Reply;

private:
    // Runs a handler's body; a window closed while one of its boxes was open
    // ends the body there.
    template <class F>
    void guarded(F body);

    // Sends a command; shows the device's text for a refused command when
    // asked (never for an alias already in use). True when it was accepted.
    bool Send_Mci(const QString& command, bool showErrors);
    // Sends a status command with Mci_Reply as its reply buffer; the code is not looked at.
    void askDrive(const QString& command);
    // "play cd from " while playing, else "seek cd to ", and the number; sent with errors shown.
    void playOrSeek(long long target);
    void stepPosition(int direction);
    void nextTrack();
    void playCd();
    void Hide_Cd();
    void emptyCdSlot();
    void setTransportEnabled(bool on);

    // The poll's body and its parts.
    void Cd_Update();
    bool readNewDisc();
    void enterNewDisc();
    void followDrive();
    void showTrackRow();
    void mixStop();
    void mixWatch();
    void moveToRow(long long position);

    QString askInput(const QString& prompt, const QString& title, const QString& defaultText);
    int askSkip();

    std::unique_ptr<CdDevice> device_;
    bool openFailed_ = false;
    bool updating_ = false;
};

}  // namespace snv
