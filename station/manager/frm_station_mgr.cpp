#include "station/manager/frm_station_mgr.h"

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "shared/station_files.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/main_tick.h"
#include "station/state.h"

namespace snv::station {

namespace {

// The install folder in the program's form, for a settings row without one.
const char* const kInstallFolder = "c:\\ktrvsnv\\";

// Runs the hook when one is installed, else the window's own member.
void dispatch(const std::function<void()>& hook, const std::function<void()>& member) {
    if (hook) hook();
    else member();
}

}  // namespace

frmStationMgr::frmStationMgr() {
    setCaption(QStringLiteral("Station Manager / Orbalink Scheduler Sonvare Music System "));
    txtFields.add(1, SSTab1.page(kTabBreakSched));
    txtFields.add(2, &picButtons);
    placeControls();

    Label13.setCaption(QStringLiteral("This tab is for Automated Sonvare status updates. Use with Caution!"));
    Label13.setVisible(false);
    Label19.setVisible(false);
    Label21.setCaption(QStringLiteral("ON THE AIR!"));
    Label21.setForeColor(0x0000FF);
    Label21.setVisible(false);
    cmdAdd.setCaption(QStringLiteral("&Add"));
    cmdAdd.setToolTipText(QStringLiteral("Add Record"));
    cmdDelete.setCaption(QStringLiteral("&Delete"));
    cmdDelete.setToolTipText(QStringLiteral("Delete Record"));
    cmdRefresh.setCaption(QStringLiteral("&Refresh"));
    cmdRefresh.setToolTipText(QStringLiteral("Refresh Data"));
    cmdUpdate.setCaption(QStringLiteral("&Update"));
    cmdUpdate.setToolTipText(QStringLiteral("Update"));
    cmdClose.setCaption(QStringLiteral("&Close"));
    cmdClose.setToolTipText(QStringLiteral("Close This Window"));
    lblName.setCaption(QStringLiteral("Name"));
    lblStationId.setCaption(QStringLiteral("Station ID ="));
    lblStationId2.setCaption(QStringLiteral("Station ID ="));
    lblHostPath.setCaption(QStringLiteral("Current Drive And Path:"));
    Check1.setCaption(QStringLiteral("Automatic Web Status Update"));
    Check1.setToolTipText(QStringLiteral("Always leave this checked - Live Internet Connection Required"));
    lblCombo7.setCaption(QStringLiteral("Auto Broadcast"));
    for (int i = 0; i <= 4; ++i) Combo7.AddItem(NumText(i));

    const QString database = StationDatabasePath();
    datPrimaryRS.setDatabaseName(database);
    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Schedule] Order by [Name]"));
    Data1.setDatabaseName(database);
    Data1.setRecordSource(QStringLiteral("Schedule"));
    Data1.setVisible(false);
    Data2.setDatabaseName(database);
    Data2.setRecordSource(QStringLiteral("Transfer"));
    Data2.setVisible(false);
    for (int i : {1, 2}) {
        bindings_.push_back(std::make_unique<TextBoxBinding>(txtFields(i), QStringLiteral("Name")));
        datPrimaryRS.bind(bindings_.back().get());
    }
    bindings_.push_back(std::make_unique<CheckBoxBinding>(Check1, QStringLiteral("Power")));
    Data2.bind(bindings_.back().get());
    bindings_.push_back(std::make_unique<ComboBoxBinding>(Combo7, QStringLiteral("StartProgName")));
    Data2.bind(bindings_.back().get());

    SSTab1.Click = [this](int previous) { SSTab1_Click(previous); };
    cmdAdd.Click = [this] { cmdAdd_Click(); };
    cmdUpdate.Click = [this] { cmdUpdate_Click(); };
    cmdClose.Click = [this] { cmdClose_Click(); };
    Check1.Click = [this] { Check1_Click(); };
    Exit.Click = [this] { Exit_Click(); };

    Timer1.setInterval(900);
    Timer1.setHandler([this] { Timer1_Timer(); });
    Timer1.setEnabled(true);
    Timer2.setInterval(1000);
    Timer2.setHandler([this] { Timer2_Timer(); });
    setupWebControls();
    Timer3.setInterval(1000);
}

void frmStationMgr::placeControls() {
    Move(210, 525, 9600, 6840);
    SSTab1.Move(120, 480, 9360, 5160);
    lblName.Move(240, 600, 1200, 255);
    txtFields(1).Move(1440, 560, 4200, 315);
    lblStationId.Move(240, 600, 1200, 255);
    Label20.Move(1440, 600, 2400, 255);
    lblHostPath.Move(240, 600, 2640, 255);
    Label6.Move(3000, 600, 3000, 255);
    lblStationId2.Move(240, 960, 2640, 255);
    Label14.Move(3000, 960, 2400, 255);
    Check1.Move(240, 1440, 3600, 315);
    lblCombo7.Move(240, 1920, 2640, 255);
    Combo7.Move(3000, 1880, 900, 315);
    Label19.Move(120, 120, 5400, 255);
    Label21.Move(7200, 120, 2280, 255);
    picButtons.Move(0, 5760, 9600, 540);
    Label13.Move(120, 120, 7200, 315);
    cmdAdd.Move(120, 60, 975, 375);
    cmdDelete.Move(1155, 60, 975, 375);
    cmdRefresh.Move(2190, 60, 975, 375);
    cmdUpdate.Move(3225, 60, 975, 375);
    txtFields(2).Move(4320, 90, 1800, 315);
    datPrimaryRS.Move(6240, 5820, 2040, 375);
    cmdClose.Move(8400, 60, 975, 375);
}

void frmStationMgr::Form_Load() {
    SnvstState& st = state();
    // 1. The countdown of the partial web update.
    Timer2.setTag(QStringLiteral("15"));
    // 2. The counters of the tick and the break end state.
    st.Songs_Left = 1;
    st.Web_Tick = 1;
    st.Sch_Tick = 0;
    st.Brk_State = 0;
    st.Sys_Boot = 0;
    st.Pgm_Rst = 0;
    st.Boot_Warn = 0;
    st.Brk_Date = Date();
    st.Brk_End = Time();
    // 3. The schedule records; an empty table gets its first record.
    if (!datPrimaryRS.Refresh())
        Fail(QStringLiteral("the schedules cannot be read from ") + MapPath(StationDatabasePath()) +
             QStringLiteral(": ") + datPrimaryRS.lastError());
    if (datPrimaryRS.Recordset().RecordCount() == 0) cmdAdd_Click();
    // 4. The settings row; an empty table gets one with the server name "none".
    // Showing the row in Check1 runs Check1_Click, which sets Web_On.
    if (!Data2.Refresh())
        Fail(QStringLiteral("the settings cannot be read from ") + MapPath(StationDatabasePath()) +
             QStringLiteral(": ") + Data2.lastError());
    if (Data2.Recordset().RecordCount() == 0) {
        Recordset& rs = Data2.Recordset();
        if (!rs.AddNew() || !rs.setValue(transfer_col::Name, Value(QStringLiteral("none"))) || !rs.Update())
            Fail(QStringLiteral("the settings row cannot be added: ") + rs.lastError());
        if (!Data2.Refresh()) Fail(QStringLiteral("the settings cannot be read again: ") + Data2.lastError());
    }
    // 5. The main program's install folder. Without one the station's files
    // would land in whatever folder the program was started from, so the
    // install folder stands in (the row itself is left as it is).
    Data2.Recordset().MoveFirst();
    st.Host_Path = Data2.Recordset().value(transfer_col::HostPath).toText();
    if (st.Host_Path.isEmpty()) {
        st.Host_Path = QString::fromLatin1(kInstallFolder);
        Notice("frmStationMgr", QStringLiteral("the settings row names no install folder; using ") + st.Host_Path);
    }
    // 6.
    Label6.setCaption(st.Host_Path);
    Label14.setCaption(st.Stn_Id);
    Label20.setCaption(st.Stn_Id);
    // 7. Never published from this installation: a full web update is due.
    if (!QFileInfo::exists(MapPath(st.Host_Path + QStringLiteral("station\\fload274.txt")))) st.Full_Upd = true;
    // 8. The opening tab.
    SSTab1.setTab(kTabBreakSched);
    SSTab1.setTab(st.Web_On == 1 ? kTabFtpSetup : kTabBreakSched);
    // 9.
    showBar();
    // 10. An automatic broadcast is chosen: the web cycle starts it later. An
    // empty choice (a new settings row) is no choice.
    if (!Combo7.Text().isEmpty() && Combo7.Text() != QLatin1String("0")) {
        st.Auto_Bc = 1;
        Label19.setVisible(true);
        Label19.setCaption(QStringLiteral("AutoStart In Progress... Please Stand By"));
    }
    // The scan's records.
    Skip("frmStationMgr: Data1", [this] {
        if (!Data1.Refresh()) Fail(Data1.lastError());
    });
}

void frmStationMgr::showBar() {
    const bool bar = SSTab1.Tab() <= kTabBreakOptions;
    Label13.setVisible(!bar);
    for (CommandButton* b : {&cmdAdd, &cmdDelete, &cmdRefresh, &cmdUpdate}) b->setVisible(bar);
    txtFields(2).setVisible(bar);
    datPrimaryRS.setVisible(bar);
}

void frmStationMgr::SSTab1_Click(int PreviousTab) { showBar(); }

void frmStationMgr::cmdAdd_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("cmdAdd_Click: new record", [&] {
        if (!rs.AddNew()) Fail(rs.lastError());
    });
    Skip("cmdAdd_Click: name", [&] { txtFields(1).setText(QStringLiteral("Schedule") + Str(rs.RecordCount())); });
    cmdUpdate_Click();
}

void frmStationMgr::cmdUpdate_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("cmdUpdate_Click: save", [&] {
        if (!datPrimaryRS.UpdateRecord()) Fail(datPrimaryRS.lastError());
    });
    Skip("cmdUpdate_Click: last modified", [&] {
        if (!rs.setBookmark(rs.LastModified())) Fail(rs.lastError());
    });
}

void frmStationMgr::cmdClose_Click() {
    Screen::SetBusy(false);
    Unload();
}

void frmStationMgr::Check1_Click() { state().Web_On = Check1.Value() == 1 ? 1 : 0; }

void frmStationMgr::Exit_Click() { EndProgram(); }

void frmStationMgr::Form_Unload(int& Cancel) {
    SnvstState& st = state();
    // 1. Broadcasting: the broadcaster has to be stopped and closed first.
    if ((EncRep::isLoaded() && EncRep::instance().Visible()) || st.Enc_On == 1) {
        const QString refused = QStringLiteral(
            "You must close the Stop Broadcasting and close the encoder window first");
        // The main tick's deferred close runs unattended: it logs (once) instead of asking.
        if (!tickClosing_) MsgBox(refused, vbOKOnly);
        else if (!closeRefusalLogged_) Notice("frmStationMgr: deferred close", refused);
        closeRefusalLogged_ = closeRefusalLogged_ || tickClosing_;
        Cancel = 1;
        if (!EncRep::instance().Visible()) EncRep::instance().setVisible(true);
        Screen::SetBusy(false);
        return;
    }
    // 2. On the air or publishing: the main tick closes the window when it is done.
    if (Label21.Visible() || st.Pl_Step > 0) {
        Cancel = 1;
        Screen::SetBusy(false);
        st.Close_Req = true;
        Label19.setCaption(QStringLiteral("STAND BY -- PROGRAM CLOSE IN PROCESS"));
        unloadAsking_ = true;
        const MsgBoxResult first = MsgBox(
            QStringLiteral(
                "PLEASE WAIT - Update in progress - The program will automatically close when status updates "
                "are complete"),
            vbOKCancel);
        const bool emergency =
            first == vbCancel &&
            MsgBox(
                QStringLiteral("Hey, I was still waiting to update the WEB! This is an emergency EXIT option only! If "
                               "your here because of an internet connection problem and you have waited more than "
                               "1min to close then, Press Cancel if you still wish to end the program."),
                vbOKCancel) == vbCancel;
        unloadAsking_ = false;
        if (emergency) {
            EndProgram();
            return;
        }
        setWindowState(vbMinimized);
        return;
    }
    // 3.
    Screen::SetBusy(false);
    EndProgram();
}

void frmStationMgr::Timer1_Timer() {
    // A tick that begins while an earlier one waits on a box does nothing.
    if (tickBusy_) return;
    tickBusy_ = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{tickBusy_};
    SnvstState& st = state();
    const MainTickHooks hooks = mainTickHooks();

    // 2. The deferred close, once the unload handler's questions are answered.
    bool closed = false;
    Skip("Timer1: deferred close", [&] {
        if (!Label21.Visible() && st.Pl_Step == st.kPlIdle && st.Close_Req && !unloadAsking_) {
            tickClosing_ = true;
            closed = Unload();
            tickClosing_ = false;
        }
    });
    if (closed || programEnded()) return;
    // 3.
    st.Sch_Tick = st.Sch_Tick + 1;
    st.Web_Tick = st.Web_Tick - 1;
    // 4. The player files are due: the web cycle now.
    if (Met("Timer1: player files due", [&] { return st.Pl_Step == st.kPlDue; })) {
        Skip("Timer1: Web_Check", [&] { dispatch(hooks.Web_Check, [this] { Web_Check(); }); });
        st.Web_Tick = st.kWebTicks;
    }
    // 5.
    if (st.Web_Tick < 1) {
        st.Web_Tick = st.kWebTicks;
        Skip("Timer1: Web_Check", [&] { dispatch(hooks.Web_Check, [this] { Web_Check(); }); });
    }
    // 6.
    if (st.Brk_State == st.kBrkPending)
        Skip("Timer1: break end", [&] { dispatch(hooks.Brk_EndCheck, [this] { Brk_EndCheck(); }); });
    // 7.
    Skip("Timer1: editor refresh", [&] { dispatch(hooks.Edit_Refresh, [this] { Edit_Refresh(); }); });
    // 8, 9. A failing scan ends the tick.
    if (st.Sch_Tick == st.kScanTicks) {
        st.Sch_Tick = 0;
        Skip("Timer1: schedule scan", [&] { dispatch(hooks.Sch_Scan, [this] { Sch_Scan(); }); });
    }
}

void frmStationMgr::Brk_EndCheck() {}

void frmStationMgr::Edit_Refresh() {}

void frmStationMgr::Sch_Scan() {}

}  // namespace snv::station
