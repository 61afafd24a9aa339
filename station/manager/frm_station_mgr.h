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
// Closing (close box, Close button, the deferred close of the main tick):
// refused while the broadcaster window shows or the station broadcasts;
// deferred while the "ON THE AIR!" label shows or the player files are
// being published (two questions, the second of which may end the program);
// else the program ends. File > Exit ends it at once, without questions.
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
// Called by other windows: Web_Check (the web cycle), cmdAdd_Click.

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/tabcontrol.h"
#include "platform/timer.h"

namespace snv::station {

class frmStationMgr : public FormOf<frmStationMgr> {
public:
    // The tabs of SSTab1.
    static constexpr int kTabBreakSched = 0, kTabBreakOptions = 1, kTabStationInfo = 2, kTabFtpSetup = 3,
                         kTabWebSchedule = 4;

    frmStationMgr();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Handlers.
    void SSTab1_Click(int PreviousTab);
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdClose_Click();
    void Check1_Click();
    void Exit_Click();
    // The Broadcast button: opens the broadcaster window.
    void Command7_Click();
    // The operator chose an automatic broadcast (a change by code says nothing).
    void Combo7_Click();
    void Timer1_Timer();

    // Work of the main tick that belongs to the web cycle, the break
    // scheduler and the schedule editor.
    void Web_Check();
    void Brk_EndCheck();
    void Edit_Refresh();
    void Sch_Scan();

    // True while the unload handler waits on its questions.
    bool Unload_Asking() const { return unloadAsking_; }

    SSTab SSTab1{this, {"Break Sched", "Break Options", "Station Info", "FTP Setup", "Web Schedule"}};
    // Tab 0: the schedule name.
    Label lblName{SSTab1.page(kTabBreakSched)};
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

    Label Label19{this};
    Label Label21{this};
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
    Menu Exit{&mnuFile, QStringLiteral("E&xit")};

private:
    void placeControls();
    // The editor's bar on tabs 0 and 1, Label13 in its place on the others.
    void showBar();

    std::vector<std::unique_ptr<BoundControl>> bindings_;
    bool tickBusy_ = false;
    bool unloadAsking_ = false;
    // The unload runs from the main tick's deferred close (no box may open).
    bool tickClosing_ = false;
    bool closeRefusalLogged_ = false;
};

}  // namespace snv::station
