#pragma once
// The request page (the jukebox page): one instance for the whole run,
// loaded hidden at start-up, then shown. The library fourteen songs at a
// time in the order of a stored query (sorts, letters, search, the snippet
// and holiday filters), a request and a take-back button per song, and the
// playlist editor. Its 10 s tick TimerMar runs from its load on (except while
// a playlist is edited); when the settings asked for an automatic start
// (Run_Mode 2), the first tick presses "Run Juke Box". The page's rules are
// in request_page.h.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/dbcombo.h"
#include "platform/form.h"
#include "platform/timer.h"
#include "player/requests/intake.h"
#include "player/requests/marquee.h"
#include "player/requests/request_page.h"

#include <memory>

namespace snv {

class ItemWriter;

class Request : public FormOf<Request> {
public:
    Request();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void Form_Resize() override;

    // Public members.
    // Shows the marquee page (page_buttons.cpp).
    void reqbr();
    // Sets the queue times Q_Len and Q_Ahead from the slots and the open
    // requests (queue_times.h), and names the song on air in the main
    // window's caption (and the seventh player's window while it plays).
    // Throws snv::Failure when the open requests cannot be read; the queue
    // times then hold the slots' play time.
    void CheckTime();
    // Builds the web list web\djstat.txt for the station manager and resets
    // its status page web\cstats.htm to the header web\snvshdr.htm
    // (web_list.cpp). Boxes only when started by hand (Daily_Job 1).
    void wiz_it();

    void TimerMar_Timer();

    // Break / Resume, as Brk_Pressed says (the button shows it): the one
    // hold of the chain, which the on-air window's Pause At End and Resume
    // set and clear alike (breaks.h). Break (no hold stands) holds the
    // chain at the end of the item on air, by the rule the on-air window's
    // Pause At End follows (PressHoldAtEnd); the hold is the operator's.
    // Resume lets any hold go
    // (ResumeHold): it plays on, ends a scheduled break that has started (a
    // restart or reboot break that has not yet ended the program lets its
    // restart go, recorded so for the station manager) and lets the next
    // break order be read; a scheduled break held but not started stays held
    // and starts at its time. The playout tick presses it at a scheduled
    // break's start and end, choosing by Brk_Pressed. Refused ("Sorry, Not
    // Yet") before the jukebox runs, and a Break where the chain cannot
    // hold (HoldRefusal). Failures go to the caller.
    void Command7_Click();
    // Command7 shows Brk_Pressed: "Resume" in yellow while a hold stands,
    // else "Break" in its ready colour. Called by the playout when the hold
    // changes.
    void showBreak();
    // Hold: toggles Req_Hold between 0 and 1 (requests held), lit yellow while held.
    void Command8_Click();

    // The page buttons (page_buttons.cpp).
    // Block Party on (caption "BP n", green, the midnight notice) or off.
    void CmdBP_Click();
    // Next marquee page; after the last one the marquee goes off.
    void Command6_Click();
    // Hides or shows the marquee until the next song.
    void Command12_Click();
    // Opens the category override window.
    void Command9_Click();
    // Tells what the web list is for, then builds it.
    void Command13_Click();
    // "&Run": Run Juke Box.
    void cmdClose_Click();
    // The notice picture: hides the notice and gives the video button its off look.
    void Image1_Click();

    // A sort button (0..12; the nightly job and the web list press them too).
    void BtnSrt_Click(int Index);
    // A letter (0..25), "Sort" (26) or the search (27).
    void BLtr_Click(int Index);

    // Handlers.
    void Command3_Click();   // Prev Page
    void Command4_Click();   // Next Page
    void Command2_Click();   // Prev Letter
    void Command5_Click();   // Next Letter
    void Command11_Click();  // Srch
    void DBCombo1_Click();
    void Command1_Click();   // snippets shown or hidden
    void Command10_Click();  // holiday songs shown or hidden
    void RB_Click(int Index);
    void RD_Click(int Index);
    // A mouse movement over the window itself (not over its controls).
    void Form_MouseMove();

    // Colours of the Break / Resume and Hold buttons.
    static constexpr Color kBreakReady = 0x40C0;  // RGB(192, 64, 0)
    static constexpr Color kYellow = 0xFFFF;      // Resume; Hold while requests are held
    // The title line's texts.
    static constexpr const char* kTitle = "The Sonvare Music System";
    static constexpr const char* kStandby = "Standby, Loading In Process";

    // The page's title line; while the next set is filled it tells the
    // listeners to stand by; the playlist editor's mode.
    Label Label17{this};
    // The marquee (marquee.h): a browser whose tag is "1" while the marquee
    // is on and "0" while off; the next-set fill hides and shows it too.
    MarqueeControl Marquee{makeMarquee(this)};
    Control& ReqBrowser1{*Marquee.control};
    // The slots: 1-7 in Frame1, 8-14 in Frame2; an artist line, the title
    // (a press requests the song) and the open requests (a press takes one back).
    Frame Frame1{this};
    Frame Frame2{this};
    ControlArray<Label> Label1{this};
    ControlArray<CommandButton> RB{this};
    ControlArray<CommandButton> RD{this};
    CommandButton Command3{this};  // Prev Page
    CommandButton Command4{this};  // Next Page
    Label Label16{this};           // what the list is sorted by
    Label Label15{this};           // status line; the playlist edited
    // The sort buttons 0..10 and 12; 11 ("Playlist") stands on the page.
    Frame Frame3{this};
    ControlArray<CommandButton> BtnSrt{this};
    ControlArray<CommandButton> BLtr{this, 0, 26};
    CommandButton Command2{this};   // Prev Letter
    CommandButton Command5{this};   // Next Letter
    CommandButton Command11{this};  // Srch
    CommandButton Command1{this};   // "S Off" / "S On"
    CommandButton Command10{this};  // "H Off" / "H On"
    CommandButton Command6{this};   // marquee
    CommandButton Command9{this};   // category override
    CommandButton Command12{this};  // marquee message
    CommandButton Command13{this};  // web request pages
    CommandButton CmdBP{this};      // Block Party
    CommandButton cmdClose{this};   // Run
    // The request list, sorted by title at load.
    DataControl datPrimaryRS{this};
    // The search box over the list's titles or artists.
    DBCombo DBCombo1{this, &datPrimaryRS};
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

private:
    void Show_Page();
    void Hide_Rest();
    // Writes the status files for the song now playing (status_out.cpp):
    // once a player plays, never at start-up; turns the idle page and shows it.
    void Stat_Out();
    // The tick's song change: Stat_Out once per newly started song while no
    // fill of the next set is due or running, then the status line.
    void songChange();
    // Appends the title list to the web list being built (web_list.cpp).
    void Web_List();
    // The page tick's own steps (page_tick.cpp): the Block Party button in
    // step with TwoFor_On, the nightly window, and the nightly job itself.
    void blockPartyButton();
    void nightlyWindow();
    void nightlyJob();
    // Listener requests waiting in newreq.snf while the intake is off: said once.
    void unseenRequests();
    // A press of the playlist button that no step of the nightly job lets
    // open a box or end the job.
    void nightlyPress();
    void Req_Add();
    void Req_Undo();
    // The playlist editor.
    // BtnSrt(10) / BtnSrt(11); true when the press was handled as BtnSrt(10).
    bool playlistButton(int Index);
    void Clr_Sel();
    // The nightly job's header search: marks the first header of the
    // automatic playlist of Daily_Job; false when there is none.
    bool markAutoHeader();
    void New_PlyLst();
    void Edit_PlyLst();
    void Save_PlyLst();
    // Replaces the playlist's rows and clears the saved numbers in one
    // transaction; false (with why) when anything failed, nothing changed;
    // `undone` when another copy had undone the edit (its mark is gone).
    bool writePlaylist(QString& why, bool& undone);
    void End_PlyLst();
    // The page's look while a playlist is chosen or edited: the controls
    // playlist mode hides, its captions, the marquee stopped.
    void showPlaylistMode();
    // A page loaded while playlist mode is on (a reload in between): the
    // look and the list of the mode's step.
    void resumePlaylistMode();
    // Label15 names the playlist being edited, in the status line's green.
    void showPlaylistName();
    void showLetters(bool on);
    // Points the list at a stored query and runs it.
    void setList(const QString& source);
    // Runs the list's query again; listFresh() holds until the next write.
    void runList();
    bool listFresh() const;
    // The song column of the list (Title or Artist) read for the letter
    // walks and the search: by halving when the list is ordered by it.
    std::optional<requests::SortedColumn> sortedList(int column) const;
    requests::PageFilters filters() const;

    // The web list being built by wiz_it; whether its title list is in.
    ItemWriter* webList_ = nullptr;
    bool webTitlesDone_ = false;
    // The nightly web list presses the sort buttons: an empty list is logged, not told.
    bool quietSorts_ = false;
    // A tick is running: a tick fired inside it (under a box, or by the
    // nightly job's own work) returns at once.
    bool tickBusy_ = false;
    // Why the nightly job waits, as the log last said it ("" when it was
    // not held up): a reason that lasts is said once, not at every tick.
    QString nightlyHeldBy_;
    UnseenRequests unseen_;
    bool listFresh_ = false;
    quint64 listSerial_ = 0;
    // Clearing the open requests as the operator enters playlist mode can
    // write a long write-ahead log: its commit leaves the copy back into the
    // file (logPages_ says how long the log is) to logCopy_, which runs just
    // after the page is drawn.
    int logPages_ = 0;
    Timer logCopy_;
    std::unique_ptr<QObject> mouseWatch_;
};

}  // namespace snv
