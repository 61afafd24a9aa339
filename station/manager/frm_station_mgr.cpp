#include "station/manager/frm_station_mgr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/event.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "shared/break_order.h"
#include "shared/station_files.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/break_scheduler.h"
#include "station/manager/frm_reboot.h"
#include "station/manager/ftp_account.h"
#include "station/manager/main_tick.h"
#include "station/manager/web_req.h"
#include "station/state.h"

namespace snv::station {

namespace {

// The install folder in the program's form, for a settings row without one.
const char* const kInstallFolder = "c:\\ktrvsnv\\";

// The editor's check boxes by index. The stop options: fade out, end of selection, end of set.
constexpr int kChkFade = 6, kChkSelectionEnd = 15, kChkSetEnd = 16;
constexpr int kChkUseStartDate = 0, kChkUseEndDate = 1, kChkDaily = 4, kChkAllMonth = 5, kChkMo = 8, kChkSu = 14;
constexpr int kChkEndClip = 22, kChkRestartClip = 23, kChkPower = 3;

}  // namespace

frmStationMgr::frmStationMgr() {
    setCaption(QStringLiteral("Station Manager / Orbalink Scheduler Sonvare Music System "));
    txtFields.add(1, SSTab1.page(kTabBreakSched));
    txtFields.add(2, &picButtons);
    placeControls();
    placeEditor();
    setupStationInfo();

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
    lblStationId.setCaption(QStringLiteral("Station ID ="));
    lblStationId2.setCaption(QStringLiteral("Station ID ="));
    lblHostPath.setCaption(QStringLiteral("Current Drive And Path:"));
    Check1.setCaption(QStringLiteral("Automatic Web Status Update"));
    Check1.setToolTipText(QStringLiteral("Always leave this checked - Live Internet Connection Required"));
    lblCombo7.setCaption(QStringLiteral("Auto Broadcast"));
    for (int i = 0; i <= 4; ++i) Combo7.AddItem(NumText(i));
    Command7.setCaption(QStringLiteral("Broadcast"));
    Command7.setToolTipText(QStringLiteral("Open the broadcasting window"));
    Command7.setBackColor(EncRep::kBroadcastIdleColor);
    Listeners.setCaption(QStringLiteral("0"));
    Listeners.setVisible(false);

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
    bindEditor();
    bindings_.push_back(std::make_unique<CheckBoxBinding>(Check1, QStringLiteral("Power")));
    Data2.bind(bindings_.back().get());
    bindings_.push_back(std::make_unique<ComboBoxBinding>(Combo7, QStringLiteral("StartProgName")));
    Data2.bind(bindings_.back().get());

    SSTab1.Click = [this](int previous) { SSTab1_Click(previous); };
    cmdAdd.Click = [this] { cmdAdd_Click(); };
    cmdUpdate.Click = [this] { cmdUpdate_Click(); };
    cmdDelete.Click = [this] { cmdDelete_Click(); };
    cmdRefresh.Click = [this] { cmdRefresh_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    UpDown2.Change = [this] { UpDown2_Change(); };
    UpDown3.Change = [this] { UpDown3_Change(); };
    UpDown4.Change = [this] { UpDown4_Change(); };
    chkFields.setup([this](int i, CheckBox& box) {
        box.Click = [this, i] { chkFields_Click(i); };
        box.MouseDown = [this, i](int button, int shift, double x, double y) {
            chkFields_MouseDown(i, button, shift, x, y);
        };
    });
    QObject::connect(&datPrimaryRS, &DataControl::Reposition, this, [this] { datPrimaryRS_Reposition(); });
    QObject::connect(&datPrimaryRS, &DataControl::Validate, this,
                     [this](int* action, bool* save) { datPrimaryRS_Validate(action, save); });
    QObject::connect(&datPrimaryRS, &DataControl::aboutToSayRefusal, this, [this] { showRefusedEditor(datPrimaryRS); });
    cmdClose.Click = [this] { cmdClose_Click(); };
    Check1.Click = [this] { Check1_Click(); };
    // Only the operator's switching asks (loading the settings row sets the box too).
    QObject::connect(static_cast<QCheckBox*>(Check1.widget()), &QCheckBox::clicked, Check1.widget(),
                     [this] { runEvent([this] { Check1_Switched(); }); });
    Exit.Click = [this] { Exit_Click(); };
    Command7.Click = [this] { Command7_Click(); };
    // Only the operator's choice is confirmed: loading the settings row and
    // the broadcaster's autostart answer set the list without a box.
    QObject::connect(static_cast<QComboBox*>(Combo7.widget()), &QComboBox::activated, Combo7.widget(),
                     [this] { runEvent([this] { Combo7_Click(); }); });

    Timer1.setInterval(900);
    Timer1.setHandler([this] { Timer1_Timer(); });
    Timer1.setEnabled(true);
    Timer2.setInterval(1000);
    Timer2.setHandler([this] { Timer2_Timer(); });
    setupWebControls();
    setupHelpWindows();
    Timer3.setInterval(1000);
}

void frmStationMgr::placeControls() {
    Move(210, 525, 9900, 6840);
    SSTab1.Move(120, 480, 9660, 5160);
    lblStationId.Move(240, 4380, 1200, 255);
    Label20.Move(1440, 4380, 2400, 255);
    lblHostPath.Move(240, 600, 2640, 255);
    Label6.Move(3000, 600, 3000, 255);
    lblStationId2.Move(240, 960, 2640, 255);
    Label14.Move(3000, 960, 2400, 255);
    Check1.Move(240, 1440, 3600, 315);
    lblCombo7.Move(240, 1920, 2640, 255);
    Combo7.Move(3000, 1880, 900, 315);
    Command7.Move(4080, 1860, 1500, 375);
    Label19.Move(120, 120, 5400, 255);
    Label21.Move(7440, 120, 2040, 255);
    picButtons.Move(0, 5760, 9900, 540);
    Label13.Move(120, 120, 7200, 315);
    cmdAdd.Move(120, 60, 975, 375);
    cmdDelete.Move(1155, 60, 975, 375);
    cmdRefresh.Move(2190, 60, 975, 375);
    cmdUpdate.Move(3225, 60, 975, 375);
    txtFields(2).Move(4320, 90, 1440, 315);
    datPrimaryRS.Move(5880, 5820, 2700, 375);
    cmdClose.Move(8700, 60, 975, 375);
}

void frmStationMgr::Form_Load() {
    SnvstState& st = state();
    // 1. The countdown of the partial web update.
    Timer2.setTag(QStringLiteral("15"));
    // 2. The counters of the tick and the break end state.
    st.Songs_Left = 1;
    st.Web_Tick = 1;
    // The first scan comes a few ticks after the start: an order for a break
    // due soon waits before it, not 40 ticks later.
    st.Sch_Tick = st.kScanTicks - st.kFirstScanTick;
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
    // A connection the operator refused stays refused (the answer is stored
    // when the switch is turned on; a start never asks): the switch shows it
    // off (and is stored so), which also sets Web_On.
    if (Check1.Value() == 1 && webConnectAnswer() == 0) {
        Check1.setValue(0);
        st.Web_On = 0;
        Notice("frmStationMgr", QStringLiteral("the web status update was on, but the connection to the internet "
                                               "was refused; it is switched off and nothing is sent"));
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
    // The station fields of that folder, which the station information tab
    // and the broadcaster show.
    loadStationFields();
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

void frmStationMgr::SSTab1_Click(int PreviousTab) {
    // 1. The wizard has sent the operator here: the tab stays until it is left by its button.
    if (SSTab1.Tab() != kTabStationInfo && Command19.Visible()) {
        SSTab1.setTab(kTabStationInfo);
        MsgBox(QStringLiteral("You must press the RETURN TO WIZARD button to continue"), vbOKOnly);
        return;
    }
    // 2.
    showBar();
    // 3.
    if (SSTab1.Tab() == kTabStationInfo) stationInfo_.Ld_Inf_Wb();
    // The media sync settings are read and checked on the Web Schedule tab; the window stays hidden.
    if (SSTab1.Tab() == kTabWebSchedule && (!WebReq::isLoaded() || !WebReq::instance().Visible()))
        Skip("SSTab1_Click: WebReq", [] { WebReq::instance(); });
}

void frmStationMgr::cmdAdd_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    // Without a new record (the one shown holds what cannot be saved, which
    // the data control has said) the boxes keep what the operator typed.
    if (!Skip("cmdAdd_Click: new record",
              [&] {
                  if (!rs.AddNew() && datPrimaryRS.refusedValues().isEmpty()) Fail(rs.lastError());
              }) ||
        !datPrimaryRS.refusedValues().isEmpty())
        return;
    Skip("cmdAdd_Click: name", [&] { txtFields(1).setText(QStringLiteral("Schedule") + Str(rs.RecordCount())); });
    // The scan fires no record without a next run date: a new one may run from today.
    Skip("cmdAdd_Click: next run", [this] { TBoxNextRun.setText(CDateText(Date())); });
    // The weekday side ("Daily", the day boxes) is what the operator sets; a
    // new record runs on any day of the month until a day is chosen there.
    Skip("cmdAdd_Click: all month", [this] { chkFields(kChkAllMonth).setValue(1); });
    cmdUpdate_Click();
}

void frmStationMgr::cmdUpdate_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("cmdUpdate_Click: entries", [this] { checkEntries(true); });
    Skip("cmdUpdate_Click: stop option", [this] { giveStopOption(true); });
    // A record that cannot be saved stays, as typed: the data control has
    // said why, once.
    Skip("cmdUpdate_Click: save", [&] {
        if (!datPrimaryRS.UpdateRecord() && datPrimaryRS.refusedValues().isEmpty()) Fail(datPrimaryRS.lastError());
    });
    if (!datPrimaryRS.refusedValues().isEmpty()) return;
    Skip("cmdUpdate_Click: last modified", [&] {
        if (!rs.setBookmark(rs.LastModified())) Fail(rs.lastError());
    });
    Skip("cmdUpdate_Click: status", [this] { showScheduleStatus(true); });
}

void frmStationMgr::cmdClose_Click() {
    Screen::SetBusy(false);
    Unload();
}

void frmStationMgr::Check1_Click() {
    const bool on = Check1.Value() == 1;
    state().Web_On = on ? 1 : 0;
    // Stored at once (a station that is switched off by a reboot starts as
    // set); field 3 keeps the switch's second copy.
    storeSetting(transfer_col::Power, Value(on));
    storeSetting(transfer_col::Web_Flag, Value(on));
}

void frmStationMgr::Exit_Click() { exitProgram(QStringLiteral("File > Exit")); }

bool frmStationMgr::exitProgram(const QString& why) {
    if (programEnded()) return true;
    if (!storeStandingEdits(!closingUnattended())) return false;
    noteProgramEnd(why);
    Screen::SetBusy(false);
    EndProgram();
    return true;
}

void frmStationMgr::endFromClose(const QString& why) {
    noteProgramEnd(why);
    Screen::SetBusy(false);
    EndProgram();
}

void frmStationMgr::showRefusedEditor(const DataControl& c) {
    if (&c == &datPrimaryRS && SSTab1.Tab() > kTabBreakOptions) SSTab1.setTab(kTabBreakSched);
    if (&c == &Data2 && SSTab1.Tab() < kTabFtpSetup) SSTab1.setTab(kTabWebSchedule);
    if (!Visible()) return;
    if (WindowState() == vbMinimized) setWindowState(vbNormal);
    Show();
}

bool frmStationMgr::storeStandingEdits(bool attended) {
    // Closing again while the box of this store is up adds nothing: the box
    // says what keeps the program.
    if (attended && storingEdits_) return false;
    std::optional<BusyFlag> storing;
    if (attended) storing.emplace(storingEdits_);
    // Account B's boxes and the station information fields are written when
    // the operator leaves them: what was typed in one since is written now
    // (as the data controls, only on a window on the screen).
    if (Visible())
        Skip("Exit: account boxes", [this] {
            const FtpAccount stored = ReadFtpAccount();
            if (Text1.Text().trimmed() != stored.HostB || Text2.Text() != stored.UserB || Text3.Text() != stored.PassB)
                Text1_LostFocus();
        });
    if (Visible())
        Skip("Exit: station information", [this] {
            const StationInfo& written = state().Stn_Info;
            for (int i = 0; i < StationInfo::kFields; ++i)
                if (TxStInf(i).Text() != written.TxStInf[static_cast<std::size_t>(i)]) {
                    stationInfo_.fieldLeft(i);
                    return;
                }
        });
    // The records of the data controls (the break editor, the web settings,
    // those of any other window on the screen), each as its window's close
    // writes it.
    // Their boxes come with the editor's tab in front (showRefusedEditor).
    const std::vector<DataControl*> kept = DataControl::storeStandingEdits(attended);
    if (attended && !kept.empty()) {
        if (Form* w = kept.front()->window()) {
            if (w->WindowState() == vbMinimized) w->setWindowState(vbNormal);
            w->Show();
        }
        return false;
    }
    for (DataControl* c : kept) {
        const QString editor = c == &datPrimaryRS ? QStringLiteral("the break schedule editor")
                               : c == &Data2      ? QStringLiteral("the web settings")
                               : c->window()      ? QStringLiteral("\"") + c->window()->Caption() + QStringLiteral("\"")
                                                  : c->RecordSource();
        Notice("Exit",
               QStringLiteral("the edit standing in ") + editor + QStringLiteral(" was not stored: ") + c->lastError());
    }
    return true;
}

void frmStationMgr::Command7_Click() {
    if (!EncRep::isLoaded() || !EncRep::instance().Visible()) {
        EncRep& w = EncRep::instance();
        w.Show();
        w.setWidth(EncRep::kOpenWidth);
        w.setHeight(EncRep::kOpenHeight);
        w.placeInWorkArea();
    } else {
        EncRep::instance().setWindowState(vbNormal);
    }
}

void frmStationMgr::Combo7_Click() {
    static const char* const kConfirm[] = {
        "Auto Broadcast Disabled",
        "Auto Broadcast set for 28.8K on next program Start",
        "Auto Broadcast set for 56K on next program Start",
        "Auto Broadcast set for ISDN on next program Start",
        "Auto Broadcast set for 3rd Party on next program Start - You must start your 3rd party streaming software on "
        "your own",
    };
    const int i = Combo7.ListIndex();
    if (i >= 0 && i < static_cast<int>(std::size(kConfirm))) MsgBox(QString::fromLatin1(kConfirm[i]), vbOKOnly);
}

void frmStationMgr::QueryUnload(int& Cancel, int) {
    // Whether the close then ends the program, waits or is refused, what was
    // typed is stored first; the main tick's deferred close has nobody to
    // answer.
    if (!storeStandingEdits(!tickClosing_ && !closingUnattended())) Cancel = 1;
}

void frmStationMgr::Form_Unload(int& Cancel) {
    SnvstState& st = state();
    // 1. Broadcasting: the broadcaster has to be stopped and closed first. A
    // stream that is starting, or that went off the air by itself and waits
    // for its next try, counts as broadcasting: it is on the air by itself
    // moments later, and a close deferred meanwhile would then wait for the
    // operator's stop after promising to close by itself.
    if ((EncRep::isLoaded() && EncRep::instance().Visible()) || st.Enc_On == 1 || st.Stream.starting ||
        st.Stream.retrying) {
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
    // 2. On the air or publishing (a request file swap between its renames
    // counts as a transfer under way; after the wizard, any transfer under
    // way): the main tick closes the window when it is done.
    if (Label21.Visible() || st.Pl_Step > 0 || requests().betweenRenames() || (wizardClose_ && transfer_.busy())) {
        Cancel = 1;
        Screen::SetBusy(false);
        st.Close_Req = true;
        Label19.setCaption(QStringLiteral("STAND BY -- PROGRAM CLOSE IN PROCESS"));
        // The wizard's Done has said that the station manager closes: no question.
        if (wizardClose_) {
            Label19.setVisible(true);
            return;
        }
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
            endFromClose(QStringLiteral("the close's emergency exit"));
            return;
        }
        setWindowState(vbMinimized);
        return;
    }
    // 3.
    endFromClose(tickClosing_ ? QStringLiteral("the close that waited for the updates")
                              : QStringLiteral("the station manager's window closed"));
}

void frmStationMgr::closeAfterWizard() {
    SnvstState& st = state();
    wizardClose_ = true;
    // The player files still due (the wizard's own stop of the broadcast, or
    // its closing of the broadcaster, made them due while it held the tick)
    // would go one web cycle each: the close does not wait for them.
    if (st.Pl_Step != st.kPlIdle) {
        Notice("frmStationMgr", QStringLiteral("closing after the wizard: the player files and the station record "
                                               "still due are not sent"));
        st.Pl_Step = st.kPlIdle;
    }
    Unload();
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
        if (!Label21.Visible() && st.Pl_Step == st.kPlIdle && !requests().betweenRenames() && st.Close_Req &&
            !unloadAsking_ && !(wizardClose_ && transfer_.busy())) {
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
    // (A step that failed waits for the cycle's regular run.)
    if (Met("Timer1: player files due", [&] { return playerChain_.dueAtOnce(); })) {
        Skip("Timer1: Web_Check", [&] { hooks.Web_Check(); });
        st.Web_Tick = st.kWebTicks;
    }
    // 5.
    if (st.Web_Tick < 1) {
        st.Web_Tick = st.kWebTicks;
        Skip("Timer1: Web_Check", [&] { hooks.Web_Check(); });
    }
    // 6. A restart or reboot held the next break back until it ran: the
    // scan comes at once, so that the next order waits for snv1's start.
    if (st.Brk_State == st.kBrkPending) {
        const bool heldBack = st.Pgm_Rst == 1 || st.Sys_Boot == 1;
        Skip("Timer1: break end", [&] { hooks.Brk_EndCheck(); });
        if (heldBack && st.Brk_State != st.kBrkPending) st.Sch_Tick = st.kScanTicks;
    }
    // snv1 has taken the order written last (or its break's end has come
    // with it still waiting): the scan comes at once, so that the next
    // break's order waits before that break is due.
    if (Met("Timer1: break order", [&] { return breakOrderMoved(st, Now(), MapPath(BreakOrderPath())); }))
        st.Sch_Tick = st.kScanTicks;
    // 7.
    Skip("Timer1: editor refresh", [&] { hooks.Edit_Refresh(); });
    // 8, 9. A failing scan ends the tick.
    if (st.Sch_Tick == st.kScanTicks) {
        st.Sch_Tick = 0;
        Skip("Timer1: schedule scan", [&] { hooks.Sch_Scan(); });
    }
    // A warned reboot let go with its break (the break did not run) takes
    // its warning away; one requested leaves it, as the reboot will.
    if (st.Brk_State != st.kBrkPending && st.Sys_Boot != 1 && FrmReboot::isLoaded())
        Skip("Timer1: reboot warning", [] { Forms::unload<FrmReboot>(); });
}

// ---- The schedule editor

namespace {

// The captions of the editor's check boxes and their tool tips, by index.
struct CheckSpec {
    int index;
    const char* caption;
    const char* tip;
    const char* field;
};
const CheckSpec kChecks[] = {
    {0, "Use 1 Time Date Specific", nullptr, "UseStartDate"},
    {1, "Use 1 Time Date Specific End Date", nullptr, "UseEndDate"},
    {2, "Run Now:", "Run Reguardless Of Schedule", "Run Now"},
    {3, "Power:", "Enables This Record", "Power"},
    {4, "Daily", "All Days Of Week Enabled", "DOWALL"},
    {5, "Active All Month:", "Disables Active Day Selection when Checked", "DOMALL"},
    {6, "Fade Out Selection", "Fade Out Selection At Break", "FadeOut"},
    {7, "", "Is This Record Running Now?", "DOWALL"},
    {8, "Mo:", "Active Day", "Mo"},
    {9, "Tu:", "Active Day", "Tu"},
    {10, "We:", "Active Day", "We"},
    {11, "Th:", "Active Day", "Th"},
    {12, "Fr:", "Active Day", "Fr"},
    {13, "Sa:", "Active Day", "Sa"},
    {14, "Su:", "Active Day", "Su"},
    {15, "End Of Selection", "Wait Till End Of Song (Selction) when Break Activated", "EndOfSelection"},
    {16, "End Of Set", "Wait Till End Of Set (Player6) when Break Activated", "EndOfSet"},
    {17, "Block Party On?", "Enable Block Party On Restart", "BlockPty"},
    {18, "CD On?", "Enable CD Mix On Restart", "CDEnable"},
    {19, "Reboot System at Break Win95/98 Only", "Reboot PC During Break", "SystemBoot"},
    {20, "Enable Reboot Warning", "Warn User of Reboot", "WarnBoot"},
    {21, "Close and Local Sonvare Music System", "Close and Restart Sonvare on break", "ProgramRestart"},
    {22, "Fade Out Clip?", "Use Break Start Clip", "UseEndClip"},
    {23, "Restart Clip?", "Use Break End Clip", "UseRestartClip"},
};

// The label of the day-of-month box.
constexpr int kLblActiveDay = 3;

QString tip(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

void frmStationMgr::placeEditor() {
    Container* const tab0 = SSTab1.page(kTabBreakSched);
    auto label = [this](int index, Container* on, const QString& caption, const Spot& at) -> Label& {
        return Place(lblLabels.add(index, on), at, caption);
    };
    auto check = [this](int index, Container* on, const Spot& at) {
        for (const CheckSpec& c : kChecks)
            if (c.index == index) Place(chkFields.add(index, on), at, QString::fromUtf8(c.caption), tip(c.tip));
    };

    // Tab 0.
    Place(lblNote0, {240, 160, 8880, 255},
          QStringLiteral("Options on this tab are used to control a local (On This PC) Sonvare Music System"));
    Place(lblID, {240, 600, 600, kLabelHeight}, QStringLiteral("ID:"));
    Place(txtFields.add(0, tab0), {840, 560, 840, 315});
    txtFields(0).setLocked(true);
    Place(lblName, {1800, 600, 720, kLabelHeight}, QStringLiteral("Name:"));
    Place(txtFields(1), {2520, 560, 4200, 315}, {}, QStringLiteral("Name Or Note About This Record (Required)"));
    check(2, tab0, {6900, 560, 1200, kCheckBoxHeight});
    check(3, tab0, {8100, 560, 1100, kCheckBoxHeight});

    Place(fraWeekDay, {120, 1000, 4560, 1200}, QStringLiteral("WeekDay Programming"));
    check(kChkDaily, &fraWeekDay, {120, 280, 1200, kCheckBoxHeight});
    check(7, &fraWeekDay, {1440, 280, 300, kCheckBoxHeight});
    for (int i = kChkMo; i <= kChkSu; ++i)
        check(i, &fraWeekDay, {30 + 645.0 * (i - kChkMo), 700, 645, kCheckBoxHeight});

    Place(fraMonth, {4740, 1000, 4500, 1200}, QStringLiteral("Day Of Month Programming"));
    check(kChkAllMonth, &fraMonth, {120, 280, 2400, kCheckBoxHeight});
    label(kLblActiveDay, &fraMonth, QStringLiteral("Active Day ="), {120, 730, 1200, kLabelHeight});
    Place(txtFields.add(6, &fraMonth), {1380, 700, 600, 315}, {}, QStringLiteral("Active Day Of Month"));
    Place(UpDown1, {1980, 700, 255, 315});
    UpDown1.setBuddy(&txtFields(6));
    UpDown1.setRange(1, 31);

    Place(fraTiming, {120, 2280, 5480, 2280}, QStringLiteral("Break Timing"));
    label(0, &fraTiming, QStringLiteral("Start Time:"), {120, 310, 1200, kLabelHeight});
    Place(Combo2, {1320, 280, 1600, kComboHeight}, {}, QStringLiteral("Break Starting Time"));
    label(1, &fraTiming, QStringLiteral("End Time:"), {2980, 310, 920, kLabelHeight});
    Place(Combo5, {3900, 280, 1480, kComboHeight}, {}, QStringLiteral("Break Ending (Restart) Time"));
    check(kChkUseStartDate, &fraTiming, {120, 720, 3000, kCheckBoxHeight});
    label(4, &fraTiming, QStringLiteral("Start Date:"), {120, 1110, 1200, kLabelHeight});
    Place(TBoxStartDate, {1320, 1080, 1440, 315}, {}, QStringLiteral("Break Starting Date Start Date"));
    Place(UpDown2, {2760, 1080, 255, 315});
    check(kChkUseEndDate, &fraTiming, {120, 1500, 3600, kCheckBoxHeight});
    label(5, &fraTiming, QStringLiteral("End Date:"), {120, 1890, 1200, kLabelHeight});
    Place(TBoxEndDate, {1320, 1860, 1440, 315}, {}, QStringLiteral("Break Ending (Restart) Date"));
    Place(UpDown3, {2760, 1860, 255, 315});

    Place(fraStatus, {5640, 2280, 3600, 2280}, QStringLiteral("Status"));
    label(2, &fraStatus, QStringLiteral("Next Run Attempt"), {120, 310, 1620, kLabelHeight});
    Place(TBoxNextRun, {1740, 280, 1380, 315}, {},
          QStringLiteral("Next Date Schedule will attempt to activate (Dependent on Active Filters)"));
    Place(UpDown4, {3120, 280, 255, 315});
    Place(lblStatus, {120, 780, 3360, kLabelHeight}, QStringLiteral("This Schedule Is Cued To Run Next"));
    lblStatus.setVisible(false);
    Place(Command3, {120, 1200, 3360, 375}, QStringLiteral("Locate Current Schedule"),
          QStringLiteral("Locate the schedule that is currently active"));
    for (UpDown* u : {&UpDown2, &UpDown3, &UpDown4}) {
        u->setRange(-1, 1);
        u->setValue(0);
    }

    // Tab 1.
    Place(lblNote1, {240, 160, 8880, 255},
          QStringLiteral("Options on this tab are used to control The Sonvare Music System On This PC"));
    Place(fraStop, {120, 560, 4500, 1320}, QStringLiteral("Stop Sonvare When? (At Break Start Time)"));
    check(kChkFade, &fraStop, {120, 280, 4200, kCheckBoxHeight});
    check(kChkSelectionEnd, &fraStop, {120, 600, 4200, kCheckBoxHeight});
    check(kChkSetEnd, &fraStop, {120, 920, 4200, kCheckBoxHeight});

    Place(fraClips, {4740, 560, 4500, 2400}, QStringLiteral("Clip Options"));
    check(kChkEndClip, &fraClips, {120, 280, 1800, kCheckBoxHeight});
    label(6, &fraClips, QStringLiteral("Fade Out Clip Path And File Name"), {120, 600, 4200, kLabelHeight});
    Place(txtFields.add(3, &fraClips), {120, 855, 3240, 315}, {}, QStringLiteral("Break Start Clip Name"));
    Place(cmdFindEndClip, {3480, 855, 840, 315}, QStringLiteral("Find"));
    label(7, &fraClips, QStringLiteral("Clip Length"), {2040, 310, 1260, kLabelHeight});
    Place(txtFields.add(4, &fraClips), {3360, 280, 960, 315}, {},
          QStringLiteral("Break Start Clip Length (Used In Timing Calculations)"));
    check(kChkRestartClip, &fraClips, {120, 1260, 1800, kCheckBoxHeight});
    label(8, &fraClips, QStringLiteral("Restart Clip Path And File Name"), {120, 1575, 4200, kLabelHeight});
    Place(txtFields.add(7, &fraClips), {120, 1830, 3240, 315}, {}, QStringLiteral("Break End Clip Name"));
    Place(cmdFindRestartClip, {3480, 1830, 840, 315}, QStringLiteral("Find"));
    label(9, &fraClips, QStringLiteral("Clip Length"), {2040, 1290, 1260, kLabelHeight});
    Place(txtFields.add(5, &fraClips), {3360, 1260, 960, 315}, {},
          QStringLiteral("Break End Clip Length (Used In Timing Calculations)"));
    for (int i : {3, 7}) txtFields(i).setText(QStringLiteral("Clip Options Currently Not Available"));
    txtFields(5).setText(QStringLiteral("N/A"));

    Place(fraSystem, {120, 2000, 4500, 1560}, QStringLiteral("System Options"));
    check(21, &fraSystem, {120, 280, 4200, kCheckBoxHeight});
    check(20, &fraSystem, {120, 600, 4200, kCheckBoxHeight});
    check(19, &fraSystem, {120, 920, 4200, kCheckBoxHeight});
    Place(Command2, {3480, 1200, 840, 315}, QStringLiteral("Info"));

    Place(fraSpecial, {4740, 3080, 4500, 1320}, QStringLiteral("Sonvare Special Options"));
    check(17, &fraSpecial, {120, 280, 1920, kCheckBoxHeight});
    label(10, &fraSpecial, QStringLiteral("Songs/Block"), {2040, 310, 1260, kLabelHeight});
    Place(Combo6, {3360, 280, 960, kComboHeight}, {},
          QStringLiteral("The amount of Songs by the same artist in each block"));
    check(18, &fraSpecial, {120, 720, 2000, kCheckBoxHeight});

    // The time lists: every quarter of an hour, and one second before midnight.
    for (ComboBox* c : {&Combo2, &Combo5}) {
        for (int q = 0; q < 96; ++q) c->AddItem(CDateText(TimeSerial(q / 4, q % 4 * 15, 0)));
        c->AddItem(CDateText(TimeSerial(23, 59, 59)));
    }
    for (int i = 2; i <= 20; ++i) Combo6.AddItem(NumText(i));
}

void frmStationMgr::bindEditor() {
    auto bind = [this](std::unique_ptr<BoundControl> b) {
        datPrimaryRS.bind(b.get());
        bindings_.push_back(std::move(b));
    };
    const struct {
        int index;
        const char* field;
    } texts[] = {{0, "ID"},   {3, "EndClipName"},    {4, "EndClipTime"}, {5, "RestartClipTime"},
                 {6, "DOM1"}, {7, "RestartClipName"}};
    for (const auto& t : texts) bind(std::make_unique<TextBoxBinding>(txtFields(t.index), QString::fromUtf8(t.field)));
    for (const CheckSpec& c : kChecks)
        bind(std::make_unique<CheckBoxBinding>(chkFields(c.index), QString::fromUtf8(c.field)));
    bind(std::make_unique<TimeComboBinding>(Combo2, QStringLiteral("STime")));
    bind(std::make_unique<TimeComboBinding>(Combo5, QStringLiteral("ETime")));
    bind(std::make_unique<ComboBoxBinding>(Combo6, QStringLiteral("BlockPtyCnt")));
    bind(std::make_unique<TextBoxBinding>(TBoxStartDate, QStringLiteral("Start Date")));
    bind(std::make_unique<TextBoxBinding>(TBoxEndDate, QStringLiteral("End Date")));
    bind(std::make_unique<TextBoxBinding>(TBoxNextRun, QStringLiteral("NextRunDate")));
}

void frmStationMgr::checkEntries(bool ask) {
    Recordset& rs = datPrimaryRS.Recordset();
    if (!rs.hasCurrentRow() && rs.editMode() != Recordset::EditMode::AddNew) return;
    // A schedule has a name.
    if (txtFields(1).Text().trimmed().isEmpty() || txtFields(2).Text().trimmed().isEmpty()) {
        const QString fallback = QStringLiteral("Schedule") + Str(rs.RecordCount());
        QString name = txtFields(1).Text().trimmed().isEmpty() ? txtFields(2).Text() : txtFields(1).Text();
        if (name.trimmed().isEmpty()) {
            name = ask ? InputBox(QStringLiteral("Enter Name For This Schedule"),
                                  QStringLiteral("Break Schedule Name (REQUIRED)"), fallback)
                       : fallback;
            if (name.trimmed().isEmpty()) name = fallback;
        }
        txtFields(1).setText(name);
        txtFields(2).setText(name);
    }
}

bool frmStationMgr::editorTyping() const {
    const QWidget* focus = QApplication::focusWidget();
    const QWidget* editor = SSTab1.page(kTabBreakSched)->containerWidget();
    return focus && editor && editor->isAncestorOf(focus) && qobject_cast<const QLineEdit*>(focus);
}

bool frmStationMgr::commitEditor() {
    checkEntries(false);
    if (datPrimaryRS.UpdateRecord()) return true;
    // A box holding what its field cannot take is logged by the data control, once while it stands.
    if (datPrimaryRS.refusedValues().isEmpty())
        Notice("Sch_Scan",
               QStringLiteral("the schedule shown in the editor cannot be saved: ") + datPrimaryRS.lastError());
    return false;
}

void frmStationMgr::cmdDelete_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("cmdDelete_Click: delete", [&] {
        if (!rs.Delete()) Fail(rs.lastError());
    });
    Skip("cmdDelete_Click: next", [&] {
        if (!rs.MoveNext()) Fail(rs.lastError());
    });
    Skip("cmdDelete_Click: first", [&] {
        if (rs.Eof() && !rs.MoveFirst() && rs.RecordCount() > 0) Fail(rs.lastError());
    });
    if (Met("cmdDelete_Click: empty", [&] { return rs.RecordCount() == 0; })) cmdAdd_Click();
}

void frmStationMgr::cmdRefresh_Click() {
    Skip("cmdRefresh_Click", [this] {
        // A record that cannot be written stays as typed (the data control said why).
        if (!datPrimaryRS.Refresh() && datPrimaryRS.refusedValues().isEmpty()) Fail(datPrimaryRS.lastError());
    });
}

void frmStationMgr::datPrimaryRS_Reposition() {
    Screen::SetBusy(false);
    const Recordset& rs = datPrimaryRS.Recordset();
    Skip("datPrimaryRS_Reposition: spinners", [this] {
        spinnerReset_ = true;
        for (UpDown* u : {&UpDown2, &UpDown3, &UpDown4}) u->setValue(0);
        spinnerReset_ = false;
    });
    Skip("datPrimaryRS_Reposition: status", [this] { showScheduleStatus(true); });
    Skip("datPrimaryRS_Reposition: caption",
         [&] { datPrimaryRS.setCaption(QStringLiteral("Record: ") + NumText(rs.AbsolutePosition() + 1)); });
}

void frmStationMgr::datPrimaryRS_Validate(int* Action, bool* Save) {
    Screen::SetBusy(true);
    // The entries of the record being left.
    if (*Save) checkEntries(true);
}

void frmStationMgr::datPrimaryRS_Error(int DataErr, int* Response) { *Response = 0; }

void frmStationMgr::chkFields_Click(int Index) {
    if (!chkFields.exists(kChkEndClip) || !chkFields.exists(kChkRestartClip)) return;
    if (chkFields(kChkEndClip).Value() == 1 || chkFields(kChkRestartClip).Value() == 1) {
        MsgBox(QStringLiteral("This Option Is not Available yet"), vbOKOnly);
        chkFields(kChkEndClip).setValue(0);
        chkFields(kChkRestartClip).setValue(0);
    }
}

void frmStationMgr::chkFields_MouseDown(int Index, int Button, int Shift, double X, double Y) {
    // The three stop options exclude each other; the pressed one toggles by its own click.
    const int options[] = {kChkFade, kChkSelectionEnd, kChkSetEnd};
    if (std::find(std::begin(options), std::end(options), Index) == std::end(options)) return;
    for (int other : options)
        if (other != Index) chkFields(other).setValue(0);
}

void frmStationMgr::spinDate(UpDown& spinner, TextBox& box) {
    if (spinnerReset_) return;
    const int step = spinner.Value();
    spinnerReset_ = true;
    spinner.setValue(0);
    spinnerReset_ = false;
    bool ok = false;
    const double day = ParseDateText(box.Text(), &ok);
    if (!ok || step == 0) return;
    box.setText(CDateText(DateAddDays(DatePart(day), step)));
}

void frmStationMgr::UpDown2_Change() {
    Skip("UpDown2_Change", [this] { spinDate(UpDown2, TBoxStartDate); });
}

void frmStationMgr::UpDown3_Change() {
    Skip("UpDown3_Change", [this] { spinDate(UpDown3, TBoxEndDate); });
}

void frmStationMgr::UpDown4_Change() {
    Skip("UpDown4_Change", [this] { spinDate(UpDown4, TBoxNextRun); });
}

void frmStationMgr::Command2_Click() {
    MsgBox(QStringLiteral("Note: Copy a shortcut to the (Programs-Startup) folder to load The Sonvare when your system "
                          "Reboots. Ensure that the (Autostart) feature is enabled in the Sonvare Setup Screen"),
           vbInformation, QStringLiteral("Reboot Instructions"));
}

void frmStationMgr::Command3_Click() {
    Recordset& rs = datPrimaryRS.Recordset();
    const long long count = rs.RecordCount();
    for (long long pos = 0; pos < count; ++pos)
        if (rs.valueAt(pos, schedule_col::RunningNow).toBool()) {
            // The editor moves to it (saving the record it leaves).
            rs.setAbsolutePosition(pos);
            return;
        }
    MsgBox(QStringLiteral("No Active Schedule found for this session"), vbOKOnly);
}

void frmStationMgr::showScheduleStatus(bool logFault) {
    const Recordset& rs = datPrimaryRS.Recordset();
    ScheduleSetup setup;
    setup.power = chkFields(kChkPower).Value() == 1;
    setup.nextRun = TBoxNextRun.Text();
    setup.allMonth = chkFields(kChkAllMonth).Value() == 1;
    setup.dayOfMonth = txtFields(6).Text();
    setup.daily = chkFields(kChkDaily).Value() == 1;
    for (int i = kChkMo; i <= kChkSu; ++i) setup.anyWeekday = setup.anyWeekday || chkFields(i).Value() == 1;
    setup.useStartDate = chkFields(kChkUseStartDate).Value() == 1;
    setup.startDate = TBoxStartDate.Text();
    setup.startTime = Combo2.Text();
    setup.useEndDate = chkFields(kChkUseEndDate).Value() == 1;
    setup.endDate = TBoxEndDate.Text();
    setup.endTime = Combo5.Text();
    QString missed;
    if (rs.hasCurrentRow()) {
        const auto why = state().Sch_Missed.find(rs.value(schedule_col::ID).toDouble());
        if (why != state().Sch_Missed.end()) missed = why->second;
    }
    const QString status = scheduleStatus(rs.value(schedule_col::RunningNow).toBool(), setup, missed);
    if (!status.isEmpty()) lblStatus.setCaption(status);
    lblStatus.setVisible(!status.isEmpty());
    // A stored schedule that cannot run is logged, once as the scan does
    // (not the passing states of a record the operator is setting up).
    if (logFault && rs.hasCurrentRow()) sayScheduleStatus(state(), rs, txtFields(1).Text(), setup);
}

bool frmStationMgr::giveStopOption(bool asked) {
    const Recordset& rs = datPrimaryRS.Recordset();
    if (!rs.hasCurrentRow() && rs.editMode() != Recordset::EditMode::AddNew) return false;
    if (chkFields(kChkFade).Value() == 1 || chkFields(kChkSelectionEnd).Value() == 1 ||
        chkFields(kChkSetEnd).Value() == 1)
        return false;
    const QString text = QStringLiteral(
        "You Must Select One Active Break Option, Default will be set to End Of Selection");
    if (asked) MsgBox(text, vbOKOnly);
    chkFields(kChkSelectionEnd).setValue(1);
    if (asked) return true;
    Notice("frmStationMgr: schedule editor", QStringLiteral("the break schedule \"") + txtFields(1).Text() +
                                                 QStringLiteral("\" had no stop option; it stops at the end of "
                                                                "the selection"));
    // Stored at once, the record's other columns as they are in the table
    // (entries the operator has not saved stay in the editor).
    if (rs.editMode() == Recordset::EditMode::None) {
        Recordset& table = datPrimaryRS.Recordset();
        if (!table.Edit() || !table.setValue(schedule_col::EndOfSelection, Value(true)) || !table.Update()) {
            const QString error = table.lastError();
            table.CancelUpdate();
            Fail(QStringLiteral("the stop option cannot be stored: ") + error);
        }
    }
    return true;
}

void frmStationMgr::Edit_Refresh() {
    // 1.
    Skip("Edit_Refresh: status", [this] { showScheduleStatus(); });
    // 2. One stop option is always chosen (in a record there is). The tick
    // runs unattended: the record gets End Of Selection, stored and logged,
    // without a box (the operator's Update says so).
    Skip("Edit_Refresh: stop option", [this] { giveStopOption(false); });
    // 3.
    const bool daily = chkFields(kChkDaily).Value() == 1;
    for (int i = kChkMo; i <= kChkSu; ++i) chkFields(i).setEnabled(!daily);
    // 4.
    const bool useStart = chkFields(kChkUseStartDate).Value() == 1;
    const bool useEnd = chkFields(kChkUseEndDate).Value() == 1;
    if (useStart || useEnd) {
        chkFields(kChkAllMonth).setValue(1);
        chkFields(kChkAllMonth).setEnabled(false);
    } else {
        chkFields(kChkAllMonth).setEnabled(true);
    }
    // 5.
    TBoxStartDate.setVisible(useStart);
    UpDown2.setVisible(useStart);
    TBoxEndDate.setVisible(useEnd);
    UpDown3.setVisible(useEnd);
    // 6.
    const bool allMonth = chkFields(kChkAllMonth).Value() == 1;
    txtFields(6).setVisible(!allMonth);
    lblLabels(kLblActiveDay).setVisible(!allMonth);
    UpDown1.setVisible(!allMonth);
}

// ---- The break scheduler

void frmStationMgr::Sch_Scan() {
    // 2. The editor's record reaches the table first; one it cannot save is
    // logged and the stored records are scanned. A box of the editor the
    // operator is typing in is never written half-typed: the editor is left
    // as it is until a later scan.
    const bool typing = editorTyping();
    const bool committed = !typing && commitEditor();
    // 3 to 6. A failure ends the scan.
    if (!Data1.Refresh()) Fail(QStringLiteral("the schedules cannot be read: ") + Data1.lastError());
    ScheduleScan(Data1.Recordset(), state(), Now(), MapPath(BreakOrderPath()), [this] { Refresh(); });
    // The editor shows what the scan changed (RunningNow, NextRunDate, Run
    // Now); a record it could not save keeps the operator's entries.
    if (committed)
        Skip("Sch_Scan: editor", [this] {
            Recordset& rs = datPrimaryRS.Recordset();
            // Back to the same record by its ID: a renamed record has moved
            // in the editor's order by name.
            const Value id = rs.hasCurrentRow() ? rs.value(schedule_col::ID) : Value();
            if (!datPrimaryRS.Refresh()) Fail(datPrimaryRS.lastError());
            if (id.isNull()) return;
            const long long count = rs.RecordCount();
            for (long long pos = 0; pos < count; ++pos)
                if (rs.valueAt(pos, schedule_col::ID).toDouble() == id.toDouble()) {
                    rs.setAbsolutePosition(pos);
                    break;
                }
        });
}

// ---- The break end actions

void frmStationMgr::Brk_EndCheck() {
    SnvstState& st = state();
    const double now = Now();
    // 1. The warning while a warned reboot is pending.
    if (st.Sys_Boot == 1 && st.Boot_Warn == 1) {
        FrmReboot& warning = FrmReboot::instance();
        if (!warning.Visible()) warning.Show();
        warning.Text1.setText(breakCountdown(st, now));
    }
    // 2. The end.
    if (breakEndDue(st, now)) runBreakEndActions(st, now, MapPath(BreakOrderPath()));
}

}  // namespace snv::station
