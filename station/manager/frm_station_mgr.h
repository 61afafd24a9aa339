#pragma once
// The station manager's main window "Station Manager / Orbalink Scheduler
// Sonvare Music System ": five tabs (the break schedule editor, its options,
// the station information page, FTP setup, the web schedule), the editor's
// bottom bar, the settings row of snvmgr.mdb and the main tick.
//
// It lives from the end of the start procedure to the end of the program.
// Its load handler reads the schedule records and the settings row (adding
// the first of each to an empty table), takes the main program's install
// folder and the station id into its labels, opens on "FTP Setup" when the
// automatic web status update is on and notes a pending automatic broadcast.
//
// Every way out first stores the edits standing in the window's editors
// (storeStandingEdits): the break editor's record, the web settings, account
// B's boxes and the station information fields. With the operator at it, a
// record holding what its field cannot take was said in the "Not Saved" box
// and the program stays, the editor's tab in front; with nobody at it (the
// main tick's deferred close, a termination signal, the display gone) what
// can be stored is and the log names the rest.
//
// Closing (close box, Close button, the deferred close of the main tick):
// refused while the broadcaster window shows or the station broadcasts (a
// stream starting or waiting for its next try included);
// deferred while the "ON THE AIR!" label shows or the player files are
// being published (two questions, the second of which may end the program);
// else the program ends. The wizard's Done closes without a question: it
// waits silently for the transfers under way. File > Exit (and a
// termination signal, end.h) ends it at once, without the close's questions.
// When the main tick's deferred close finds the station broadcasting, it
// logs that once instead of showing the refusal (a tick opens no box).
//
// The main tick runs every 900 ms and never inside itself (a box opened
// inside one tick keeps later ticks from doing anything until it closes):
// the deferred close, the web cycle on the first tick and every 30th (and on
// every tick while the player files are due), the break end check while a
// break is pending, the editor's refresh, and every 40th tick the schedule
// scan. The counters hold while Timer1 is off.
//
// Tab 2 "Station Info" edits the station information page: 24 fields in
// four frames (one shown at a time, chosen by the buttons of Frame15) kept in
// station\wbinfo.txt (station_info.h), and a summary frame with the
// broadcaster's station fields and the four page addresses. Leaving a field
// rewrites the whole file; choosing the tab reloads it. While the wizard's
// "Return To Wizard" button shows, the tab control stays on this tab.
//
// The status page header (Text5) is checked for commas and quotes when the
// operator leaves it and before the settings row is written, once for what
// was typed; never while the keys come (a box then would take those that
// follow) and never after the window is gone.
//
// The window holds its controls, their handlers and the close rules; its
// engines hold their own state and reach the controls only through the small
// views the window gives them (frm_station_mgr_web.cpp, frm_station_mgr_info.cpp):
// the transfer engine (transfer_engine.h, the one transfer control and its
// queue of requests), the request pass (request_pass.h), the web update
// sequence (web_update.h, paced by Timer2), the player files chain
// (player_chain.h), the web cycle (web_cycle.h) and the station information
// tab (station_info_tab.h).
//
// Called by other windows: Web_Check (the web cycle), cmdAdd_Click.

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/folders.h"
#include "platform/form.h"
#include "platform/tabcontrol.h"
#include "platform/timer.h"
#include "platform/updown.h"
#include "station/manager/player_chain.h"
#include "station/manager/request_pass.h"
#include "station/manager/station_info_tab.h"
#include "station/state.h"
#include "station/manager/transfer_engine.h"
#include "station/manager/web_cycle.h"
#include "station/manager/web_update.h"

namespace snv::station {

class frmStationMgr : public FormOf<frmStationMgr> {
public:
    // The tabs of SSTab1.
    static constexpr int kTabBreakSched = 0, kTabBreakOptions = 1, kTabStationInfo = 2, kTabFtpSetup = 3,
                         kTabWebSchedule = 4;

    frmStationMgr();
    void Form_Load() override;
    // The standing edits stored before the close rules decide.
    void QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

    // Handlers.
    void SSTab1_Click(int PreviousTab);
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdClose_Click();
    void Check1_Click();
    // The operator ticked or unticked the web switch (Check1_Click has run):
    // switched on without a stored yes, the first login's two questions.
    void Check1_Switched();
    void Exit_Click();
    // The Broadcast button: opens the broadcaster window.
    void Command7_Click();
    // The operator chose an automatic broadcast (a change by code says nothing).
    void Combo7_Click();
    void Timer1_Timer();
    // The schedule editor (tabs 0 and 1).
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);
    void datPrimaryRS_Error(int DataErr, int* Response);
    void chkFields_Click(int Index);
    void chkFields_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void UpDown2_Change();
    void UpDown3_Change();
    void UpDown4_Change();
    void Command2_Click();
    void Command3_Click();

    // Work of the main tick: the web cycle, the break scheduler and the schedule editor.
    void Web_Check() { webCycle_.tick(); }
    void Brk_EndCheck();
    void Edit_Refresh();
    void Sch_Scan();
    // The web update's pace: one step of the run a tick.
    void Timer2_Timer() { webUpdate_.tick(); }

    // The engines (each owns its state; tests and the handlers reach them here).
    TransferEngine& transfer() { return transfer_; }
    RequestPass& requests() { return requests_; }
    WebUpdate& webUpdate() { return webUpdate_; }
    PlayerChain& playerChain() { return playerChain_; }
    WebCycle& webCycle() { return webCycle_; }
    StationInfoTab& stationInfo() { return stationInfo_; }

    // The station information tab (frm_station_mgr_info.cpp).
    // A field left: the tab writes station\wbinfo.txt.
    void TxStInf_LostFocus(int Index);
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command17_Click();
    // The help labels of Frame17.
    void Label4_Click();
    void Label5_Click();
    void Label29_Click();
    void Label30_Click();
    void Label31_Click();
    void Label33_Click();
    // The page labels of Frame17: the page's address may become the home page link.
    void Label28_Click();
    void Label32_Click();
    void Label34_Click();

    // The web settings of tabs 3 and 4 (frm_station_mgr_web.cpp).
    void Combo1_Change();
    void Combo3_Click();
    void Combo4_Click();
    void Text4_Change();
    void Text4_LostFocus();
    void Text5_Change();
    void Text5_LostFocus();
    void Command5_Click();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();
    // "Select Host Drive" shows the drive list; a drive chosen there becomes the install folder's drive.
    void Command10_Click();
    void Drive1_Change();
    // "Publish" (placed on the station information tab): a partial web update run.
    void Command16_Click();
    // Account B's boxes: the account file is written when a box is left.
    void Text1_LostFocus();

    // The help, about, preview, media sync and wizard windows (frm_station_mgr_menus.cpp).
    void B_Cast_Click();
    void About_Click();
    void BC_help_Click();
    void ST_help_Click();
    // Preview: rebuilds the station pages and shows station\sinfo.htm in the help window.
    void Command15_Click();
    // Edit: the FTP Setup tab and the broadcaster window.
    void Command18_Click();
    // The media sync settings: the View menu entry and the box "Enable Syndicate file Download".
    void wb_hdr_Click();
    void Check2_Click();
    // The setup wizard: the "Wizard" button, the "Return To Wizard" button,
    // and the wizard's opening by the web cycle.
    void Command4_Click();
    void Command19_Click();
    void Show_STMHelp();
    // The wizard owns the stream while it is open: a stream on the air or
    // one waiting for its next try is stopped and the broadcaster closed.
    // True when there was one.
    bool stopStreamForWizard();
    // The stored answer to "Connect to the Internet?": 1 yes, 0 no, -1 never asked.
    int webConnectAnswer();
    // Stores that answer (the wizard's Done answers yes with the switch on).
    void setWebConnect(bool yes);

    // The on-air display from the stream's state (Enc_On and the stream
    // shown, station/state.h): the caption, "ON THE AIR!", the listener
    // labels and the Broadcast button. Runs at every change of the stream
    // (streamWatch_) and at the web cycle.
    void showOnAir();

    // True while the unload handler waits on its questions.
    bool Unload_Asking() const { return unloadAsking_; }
    // The program's one way out (File > Exit, the web update's "Press NO to
    // close the program"; a termination signal and the display gone come
    // here too, end.h): the standing edits stored, then the end, with `why`
    // in the log. False when an edit could not be stored and the operator
    // was told: the program stays.
    bool exitProgram(const QString& why);
    // The wizard's Done: closes the window by its close rules without a
    // question. The player files still due are dropped; the close waits
    // silently for the transfers under way (the main tick closes the window
    // once they have ended).
    void closeAfterWizard();

    SSTab SSTab1{this, {"Break Sched", "Break Options", "Station Info", "FTP Setup", "Web Schedule"}};
    // Tab 0: the schedule record, its programming, timing and status.
    Label lblNote0{SSTab1.page(kTabBreakSched)};
    Label lblID{SSTab1.page(kTabBreakSched)};
    Label lblName{SSTab1.page(kTabBreakSched)};
    Frame fraWeekDay{SSTab1.page(kTabBreakSched)};
    Frame fraMonth{SSTab1.page(kTabBreakSched)};
    Frame fraTiming{SSTab1.page(kTabBreakSched)};
    Frame fraStatus{SSTab1.page(kTabBreakSched)};
    ComboBox Combo2{&fraTiming};
    ComboBox Combo5{&fraTiming};
    TextBox TBoxStartDate{&fraTiming};
    UpDown UpDown2{&fraTiming};
    TextBox TBoxEndDate{&fraTiming};
    UpDown UpDown3{&fraTiming};
    TextBox TBoxNextRun{&fraStatus};
    UpDown UpDown4{&fraStatus};
    Label lblStatus{&fraStatus};
    CommandButton Command3{&fraStatus};
    // Tab 1: when the main program stops, clips, system and special options.
    Label lblNote1{SSTab1.page(kTabBreakOptions)};
    Frame fraStop{SSTab1.page(kTabBreakOptions)};
    Frame fraClips{SSTab1.page(kTabBreakOptions)};
    Frame fraSystem{SSTab1.page(kTabBreakOptions)};
    Frame fraSpecial{SSTab1.page(kTabBreakOptions)};
    CommandButton cmdFindEndClip{&fraClips};
    CommandButton cmdFindRestartClip{&fraClips};
    CommandButton Command2{&fraSystem};
    ComboBox Combo6{&fraSpecial, vbComboDropdownList};
    // The editor's check boxes, its other text boxes and its captions, on the frames above.
    ControlArray<CheckBox> chkFields{this};
    UpDown UpDown1{&fraMonth};
    ControlArray<Label> lblLabels{this};
    // Tab 2 and tab 3: the station id; tab 3: the install folder, the settings.
    Label lblStationId{SSTab1.page(kTabStationInfo)};
    Label Label20{SSTab1.page(kTabStationInfo)};
    Label lblStationId2{SSTab1.page(kTabFtpSetup)};
    Label Label14{SSTab1.page(kTabFtpSetup)};
    Label lblHostPath{SSTab1.page(kTabFtpSetup)};
    Label Label6{SSTab1.page(kTabFtpSetup)};
    CheckBox Check1{SSTab1.page(kTabFtpSetup)};
    Label lblCombo7{SSTab1.page(kTabFtpSetup)};
    ComboBox Combo7{SSTab1.page(kTabFtpSetup), vbComboDropdownList};
    CommandButton Command7{SSTab1.page(kTabFtpSetup)};

    // Tab 3: the transfer labels and lamps, the wizard and broadcast buttons.
    Label lblRequests{SSTab1.page(kTabFtpSetup)};  // listeners cannot post (the host refuses the request file)
    Label Label9{SSTab1.page(kTabFtpSetup)};
    Label Label10{SSTab1.page(kTabFtpSetup)};
    Label Label15{SSTab1.page(kTabFtpSetup)};
    // The last station record and the last player file uploads.
    Label Label18{SSTab1.page(kTabFtpSetup)};
    Label WPlyrLabel{SSTab1.page(kTabFtpSetup)};
    ControlArray<CommandButton> Datcom{SSTab1.page(kTabFtpSetup), 0, 3};
    CommandButton Command4{SSTab1.page(kTabFtpSetup)};
    CommandButton Command10{SSTab1.page(kTabFtpSetup)};
    DriveListBox Drive1{SSTab1.page(kTabFtpSetup)};
    // Tab 4: the status page header, the delay, the web status and the run's buttons.
    TextBox Text5{SSTab1.page(kTabWebSchedule)};
    ComboBox Combo3{SSTab1.page(kTabWebSchedule)};
    Label Label12{SSTab1.page(kTabWebSchedule)};
    Label Label22{SSTab1.page(kTabWebSchedule)};
    Label Label23{SSTab1.page(kTabWebSchedule)};
    CommandButton Command8{SSTab1.page(kTabWebSchedule)};
    CommandButton Command9{SSTab1.page(kTabWebSchedule)};
    Label lblCombo1{SSTab1.page(kTabWebSchedule)};
    ComboBox Combo1{SSTab1.page(kTabWebSchedule)};
    Label lblCombo3{SSTab1.page(kTabWebSchedule)};
    Label lblCombo4{SSTab1.page(kTabWebSchedule)};
    ComboBox Combo4{SSTab1.page(kTabWebSchedule)};
    Label lblText4{SSTab1.page(kTabWebSchedule)};
    TextBox Text4{SSTab1.page(kTabWebSchedule)};
    Label lblText5{SSTab1.page(kTabWebSchedule)};
    CommandButton Command5{SSTab1.page(kTabWebSchedule)};
    CommandButton Command6{SSTab1.page(kTabWebSchedule)};
    // Tab 3: account B's server, user and password, each with its label.
    Label lblText1{SSTab1.page(kTabFtpSetup)};
    TextBox Text1{SSTab1.page(kTabFtpSetup)};
    Label lblText2{SSTab1.page(kTabFtpSetup)};
    TextBox Text2{SSTab1.page(kTabFtpSetup)};
    Label lblText3{SSTab1.page(kTabFtpSetup)};
    TextBox Text3{SSTab1.page(kTabFtpSetup)};
    // Tab 4: the media sync switch.
    CheckBox Check2{SSTab1.page(kTabWebSchedule)};

    // Tab 2: the section buttons, the four field frames and the summary frame.
    Frame Frame15{SSTab1.page(kTabStationInfo)};
    CommandButton Command11{&Frame15};
    CommandButton Command12{&Frame15};
    CommandButton Command13{&Frame15};
    CommandButton Command14{&Frame15};
    CommandButton Command15{&Frame15};
    CommandButton Command16{&Frame15};
    CommandButton Command17{SSTab1.page(kTabStationInfo)};
    // The setup wizard's way back (shown while it has sent the operator here).
    CommandButton Command19{SSTab1.page(kTabStationInfo)};
    Frame Frame14{SSTab1.page(kTabStationInfo)};
    Frame Frame12{SSTab1.page(kTabStationInfo)};
    Frame Frame13{SSTab1.page(kTabStationInfo)};
    Frame Frame16{SSTab1.page(kTabStationInfo)};
    ControlArray<TextBox> TxStInf{this};
    Frame Frame17{SSTab1.page(kTabStationInfo)};
    Label Label4{&Frame17};
    Label Label3{&Frame17};
    Label Label5{&Frame17};
    Label Label24{&Frame17};
    Label Label29{&Frame17};
    Label Label25{&Frame17};
    Label Label30{&Frame17};
    Label Label26{&Frame17};
    Label Label31{&Frame17};
    Label Label27{&Frame17};
    Label Label33{&Frame17};
    TextBox Text6{&Frame17};
    Label Label28{&Frame17};
    TextBox Text7{&Frame17};
    Label Label32{&Frame17};
    TextBox Text8{&Frame17};
    Label Label34{&Frame17};
    TextBox Text9{&Frame17};
    CommandButton Command18{&Frame17};

    Label Label19{this};
    Label Label21{this};
    Label Label36{this};
    // The listener count while on the air.
    Label Listeners{this};

    // The bottom bar of the schedule editor.
    PictureBox picButtons{this};
    Label Label13{&picButtons};
    CommandButton cmdAdd{&picButtons};
    CommandButton cmdDelete{&picButtons};
    CommandButton cmdRefresh{&picButtons};
    CommandButton cmdUpdate{&picButtons};
    CommandButton cmdClose{&picButtons};
    // txtFields(1) on tab 0 and txtFields(2) on the bar: the schedule name.
    ControlArray<TextBox> txtFields{this};

    DataControl datPrimaryRS{this};
    DataControl Data1{this};
    DataControl Data2{this};

    Timer Timer1;
    Timer Timer2;
    Timer Timer3;

    Menu mnuFile{this, QStringLiteral("&File")};
    Menu B_Cast{&mnuFile, QStringLiteral("&Broadcast Encoder")};
    Menu mnuFileSep{&mnuFile, QStringLiteral("-")};
    Menu Exit{&mnuFile, QStringLiteral("E&xit")};
    Menu mnuView{this, QStringLiteral("&View")};
    Menu wb_hdr{&mnuView, QStringLiteral("&Syndicate File Setup")};
    Menu mnuHelp{this, QStringLiteral("&Help")};
    Menu About{&mnuHelp, QStringLiteral("&About")};
    Menu BC_help{&mnuHelp, QStringLiteral("&Broadcasting Help")};
    Menu ST_help{&mnuHelp, QStringLiteral("&Station Manager Help"), QStringLiteral("F1")};

private:
    // Writes one field of the settings row (the row shown by Data2) when it differs; false when it cannot.
    bool storeSetting(int column, const Value& value);
    void placeControls();
    // The controls of the web work on tabs 3 and 4 (frm_station_mgr_web.cpp).
    void setupWebControls();
    void setupWebSettings();
    // "Upload Music Listing": the notices while the station folders are made
    // are boxes for the operator who pressed, log lines for the web cycle.
    void fullUpdate(bool pressed);
    // The controls of tab 2 (frm_station_mgr_info.cpp).
    void setupStationInfo();
    // Shows one of the five frames of tab 2 and hides the others.
    void showInfoFrame(Frame& shown);
    // A field shows the start of its text.
    static void showText(TextBox& box, const QString& text);
    // The summary frame shown and filled.
    void showSummary(const StationSummary& s);
    // Asks whether a page's address becomes the home page link.
    void offerHomePage(const QString& description, const TextBox& address);
    // The menus and buttons that lead to the help, media sync and wizard windows (frm_station_mgr_menus.cpp).
    void setupHelpWindows();
    // The engines' views: what each shows on the window and asks of it (frm_station_mgr_web.cpp).
    TransferView transferView();
    WebUpdateView webUpdateView();
    PlayerChainView playerChainView();
    WebCycleView webCycleView();
    StationInfoView stationInfoView();
    // The editor's bar on tabs 0 and 1, Label13 in its place on the others.
    void showBar();
    void placeEditor();
    void bindEditor();
    // Before the editor's record is saved: an emptied name is asked for (or,
    // unattended, given its default).
    void checkEntries(bool ask);
    // Moves a date box by the spinner's step.
    void spinDate(UpDown& spinner, TextBox& box);
    // lblStatus for the shown record: cued, or why a powered one cannot run.
    // `logFault`: the record as stored (shown from the table or just saved):
    // a schedule that cannot run is logged, once (sayScheduleStatus).
    void showScheduleStatus(bool logFault = false);
    // The shown record without a stop option gets End Of Selection: asked
    // (the operator's Update) with the box, else stored at once and logged.
    // False when it had one.
    bool giveStopOption(bool asked);
    // The scan's commit of the editor's record; false when it could not be saved.
    bool commitEditor();
    // The operator is typing in a text box of the break editor (it has the focus).
    bool editorTyping() const;
    // Stores the edits standing in the window's editors, as leaving each
    // would. `attended`: stops at a record its fields cannot take (said in
    // its box, with its tab in front) and answers false; otherwise stores
    // what it can and logs each edit it could not, by editor and field.
    // Called again while that box is up (the operator closing again), it
    // does nothing more and answers false.
    bool storeStandingEdits(bool attended);
    // Before a record's refusal is said in a box: the tab of the fields it
    // names in front, the window restored and in front.
    void showRefusedEditor(const DataControl& c);
    // Ends the program from the close, with `why` in the log.
    void endFromClose(const QString& why);
    // Tex_Check on the status page header, once for what the operator typed
    // since the last check: the box for the operator, a log line unattended.
    void checkHeader();

    std::vector<std::unique_ptr<BoundControl>> bindings_;
    bool tickBusy_ = false;
    bool unloadAsking_ = false;
    // The standing edits are being stored with the operator at the program
    // (a "Not Saved" box may be up).
    bool storingEdits_ = false;
    // The close follows the wizard's Done: it asks nothing and waits for every transfer under way.
    bool wizardClose_ = false;
    // The unload runs from the main tick's deferred close (no box may open).
    bool tickClosing_ = false;
    bool closeRefusalLogged_ = false;
    // A spinner's value being set back by code (no change of its date).
    bool spinnerReset_ = false;
    // The operator typed in the status page header since its last check.
    bool headerTyped_ = false;

    // The engines, made after the controls they show on (and gone before them).
    TransferEngine transfer_{transferView()};
    RequestPass requests_{transfer_};
    WebUpdate webUpdate_{transfer_, requests_, webUpdateView()};
    PlayerChain playerChain_{transfer_, playerChainView()};
    WebCycle webCycle_{transfer_, requests_, playerChain_, webUpdate_, webCycleView()};
    StationInfoTab stationInfo_{stationInfoView()};
    StreamWatch streamWatch_{[this] { showOnAir(); }};
};

}  // namespace snv::station
