// The FTP Setup and Web Schedule tabs (3 and 4) of the station manager's
// window: the transfer labels and lamps, the songs between status pages, the
// delay after transfer steps, the listener limit, the server path, the status
// page header, "Reload Request Page", "Upload Music Listing", "Send Now",
// "Abort", "Select Host Drive" with its drive list, "Publish", and account
// B's boxes; and the views through which the engines show on the window.

#include <QLineEdit>

#include "platform/databinding.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/layout.h"
#include "platform/text.h"
#include "station/broadcast/enc_rep.h"
#include "station/broadcast/station_fields.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/ftp_account.h"
#include "station/manager/text_check.h"
#include "shared/station_files.h"
#include "station/state.h"

namespace snv::station {

void frmStationMgr::setupWebControls() {
    Label9.setCaption(QStringLiteral("Standby For Send"));
    Label10.setCaption(QStringLiteral("None"));
    Label15.setCaption(QStringLiteral("0"));
    Datcom.setup([](int i, CommandButton& lamp) {
        lamp.setBackColor(0);
        lamp.Move(240 + i * 480, 4260, 420, 300);
    });
    Command4.setCaption(QStringLiteral("Wizard"));
    lblRequests.setCaption(QStringLiteral("Listeners cannot post: the host refuses newreq.txt"));
    lblRequests.setToolTipText(
        QStringLiteral("The web host refuses the uploads, appends and renames that put the request file there (a "
                       "full quota?). It is tried again at each web update and every ten minutes; see the log."));
    lblRequests.setForeColor(0x0000FF);
    lblRequests.setVisible(false);
    Label36.setCaption(QStringLiteral("Listeners:"));
    Label36.setVisible(false);
    Listeners.setVisible(false);
    Combo3.setToolTipText(QStringLiteral("Increase Delay When Transfer Errors Occur"));
    for (const char* d : {"120", "180", "240", "360"}) Combo3.AddItem(QString::fromLatin1(d));
    Combo3.setText(QStringLiteral("240"));
    Text5.setToolTipText(QStringLiteral("Appears on your web pages"));
    Command8.setCaption(QStringLiteral("Send Now"));
    Command8.setToolTipText(QStringLiteral("Send Data To Web Server Now (Just incase you're impatient"));
    Command9.setCaption(QStringLiteral("Abort"));
    Command9.setToolTipText(QStringLiteral("I don't advise you press this"));
    Command9.setVisible(false);
    Label22.setVisible(false);
    Label23.setVisible(false);
    bindings_.push_back(std::make_unique<TextBoxBinding>(Text5, QStringLiteral("Type1")));
    Data2.bind(bindings_.back().get());

    // Under the broadcast button, left of account B's boxes.
    lblRequests.Move(240, 2280, 5400, 255);
    // Below account B's boxes, as wide as the tab: "last Request Transfer
    // RESET at: " and its date fill most of it. The station record's label
    // has two lines, for its longest text (the station record's error).
    Label9.Move(240, 2640, 8800, 255);
    Label10.Move(240, 3000, 8800, 255);
    Label18.Move(240, 3360, 8800, 510);
    Label15.Move(240, 3900, 600, 255);
    WPlyrLabel.Move(4560, 3900, 4800, 255);
    Command4.Move(4560, 4260, 1200, 375);
    Text5.Move(240, 600, 6000, 315);
    Combo3.Move(240, 1080, 900, 315);
    Label12.Move(240, 1560, 6000, 255);
    Label22.Move(1920, 1100, 900, 255);
    Label23.Move(2940, 1100, 900, 255);
    Command8.Move(240, 2040, 1200, 375);
    Command9.Move(1560, 2040, 1200, 375);
    Label36.Move(5580, 120, 900, 255);
    // Wide enough for "Remote" (an outside streaming program).
    Listeners.Move(6540, 120, 840, 255);
    setupWebSettings();
}

void frmStationMgr::setupWebSettings() {
    Place(lblCombo1, {6480, 600, 3000, 255}, QStringLiteral("Send Updates After (n) Songs"));
    Combo1.setToolTipText(QStringLiteral("The amount of Songs played between Network Status Update"));
    for (int i = 1; i <= 15; ++i) Combo1.AddItem(NumText(i));
    Combo1.Move(6480, 900, 900, 315);
    Place(lblCombo3, {1200, 1100, 600, 255}, QStringLiteral("Delay"));
    Place(lblCombo4, {6480, 1320, 2400, 255}, QStringLiteral("Max Listeners"));
    Combo4.setToolTipText(
        QStringLiteral("The Max amount of Listeners Allowed (This Turns Your Link Off on The Web Directory)"));
    for (int i = 1; i <= 15; ++i) Combo4.AddItem(NumText(i));
    for (int i = 20; i <= 100; i += 10) Combo4.AddItem(NumText(i));
    Combo4.Move(6480, 1620, 900, 315);
    Place(lblText4, {240, 2520, 1200, 255}, QStringLiteral("Server Path"));
    Text4.Move(1440, 2520, 3000, 315);
    Place(lblText5, {240, 300, 3000, 255}, QStringLiteral("Status Page Info Header"));
    Place(Command5, {2880, 2040, 2280, 375}, QStringLiteral("Reload Request Page"),
          QStringLiteral("Reload ASP Data To Web Server Now (Just incase you're impatient"));
    Place(Command6, {5280, 2040, 3600, 375}, QStringLiteral("Upload Music Listing to Orbalink"),
          QStringLiteral("Use this function whenever you Web page wizard in the Sonvare to update the internet "
                         "request pages."));
    const QString hostTip = QStringLiteral(
        "The FTP server of your web space (a port may follow after a colon: ftp.example.net:2121)");
    const QString userTip = QStringLiteral("The user name of your FTP account");
    const QString passTip = QStringLiteral(
        "The password of your FTP account (kept only in the station folder, readable by you alone)");
    Place(lblText1, {5700, 1410, 1320, 255}, QStringLiteral("FTP Server"), hostTip);
    Place(Text1, {7080, 1380, 2280, 315}, {}, hostTip);
    Place(lblText2, {5700, 1830, 1320, 255}, QStringLiteral("User Name"), userTip);
    Place(Text2, {7080, 1800, 2280, 315}, {}, userTip);
    Place(lblText3, {5700, 2250, 1320, 255}, QStringLiteral("Password"), passTip);
    Place(Text3, {7080, 2220, 2280, 315}, {}, passTip);
    Text3.setMasked(true);
    const FtpAccount account = ReadFtpAccount();
    Text1.setText(account.HostB);
    Text2.setText(account.UserB);
    Text3.setText(account.PassB);

    for (auto& [combo, field] : {std::pair<ComboBox*, const char*>{&Combo1, "DOM1"}, {&Combo4, "BlockPtyCnt"}}) {
        bindings_.push_back(std::make_unique<ComboBoxBinding>(*combo, QString::fromLatin1(field)));
        Data2.bind(bindings_.back().get());
    }
    bindings_.push_back(std::make_unique<TextBoxBinding>(Text4, QStringLiteral("EndClipName")));
    Data2.bind(bindings_.back().get());

    Combo1.Change = [this] { Combo1_Change(); };
    Combo3.Click = [this] { Combo3_Click(); };
    Combo3.Scroll = [this] { Combo3_Click(); };
    Combo4.Click = [this] { Combo4_Click(); };
    Text4.Change = [this] { Text4_Change(); };
    Text4.LostFocus = [this] { Text4_LostFocus(); };
    // Only the operator's typing is checked, when the box is left and before
    // the settings row is written: the header read from the settings row (at
    // the start, at every later read) is used as it is.
    QObject::connect(static_cast<QLineEdit*>(Text5.widget()), &QLineEdit::textEdited, Text5.widget(),
                     [this] { runEvent([this] { Text5_Change(); }); });
    Text5.LostFocus = [this] { Text5_LostFocus(); };
    QObject::connect(&Data2, &DataControl::Validate, this, [this](int*, bool*) { checkHeader(); });
    QObject::connect(&Data2, &DataControl::aboutToSayRefusal, this, [this] { showRefusedEditor(Data2); });
    Command5.Click = [this] { Command5_Click(); };
    Command6.Click = [this] { Command6_Click(); };
    Command8.Click = [this] { Command8_Click(); };
    Command9.Click = [this] { Command9_Click(); };
    for (TextBox* box : {&Text1, &Text2, &Text3}) box->LostFocus = [this] { Text1_LostFocus(); };

    Place(Command10, {6120, 560, 1800, 375}, QStringLiteral("Select Host Drive"),
          QStringLiteral("Leave this ALONE! Unless your Sonvare is operating on a remote PC within your network."));
    Drive1.setToolTipText(
        QStringLiteral("(Leave as C: for stand alone systems) Use this to select the drive where you Sonvare resides"));
    Drive1.Move(6120, 960, 1800, 315);
    Drive1.setVisible(false);
    Command10.Click = [this] { Command10_Click(); };
    Drive1.Click = [this] { Drive1_Change(); };
}

bool frmStationMgr::storeSetting(int column, const Value& value) {
    Recordset& rs = Data2.Recordset();
    if (!rs.isOpen() || rs.Eof() || rs.Bof()) return false;
    const Value stored = rs.value(column);
    if (!stored.isNull() && stored.toText() == value.toText()) return true;
    if (!rs.Edit() || !rs.setValue(column, value) || !rs.Update()) {
        Notice("frmStationMgr", QStringLiteral("the settings row cannot be written: ") + rs.lastError());
        rs.CancelUpdate();
        return false;
    }
    return true;
}

void frmStationMgr::Combo1_Change() {
    Skip("Combo1_Change", [&] { state().Songs_Left = Val(Combo1.Text()); });
    // The field takes the choice at once, so leaving by File > Exit keeps it;
    // an empty box (a row without the field) or a text that is no whole
    // number is not stored.
    if (Combo1.Text().trimmed().isEmpty()) return;
    Skip("Combo1_Change: settings row", [&] {
        bool number = false;
        const long long songs = Combo1.Text().trimmed().toLongLong(&number);
        if (!number) Fail(QStringLiteral("not a number of songs: ") + Combo1.Text());
        storeSetting(transfer_col::DOM1, Value(songs));
    });
}

void frmStationMgr::Combo3_Click() {
    Skip("Combo3_Click", [&] { state().Xfer_Delay = CInt(Val(Combo3.Text())); });
}

void frmStationMgr::Combo4_Click() {
    QString warning;
    Skip("Combo4_Click", [&] {
        const double n = Val(Combo4.Text());
        if (n > 1)
            warning = QStringLiteral(
                " WARNING! You should have a Cable Modem or better to allow more than 1 Listener. Sorry, Just "
                "ain't enough bandwidth");
        if (n > 15)
            warning = QStringLiteral(
                " WARNING! You should have an ISDN connection or better to allow more than 15 Listeners. Sorry, "
                "Just ain't enough bandwidth");
    });
    if (MsgBox(warning + QStringLiteral(" - - Do You want to Update the web now?"), vbYesNo) == vbYes)
        Skip("Combo4_Click: station record", [&] { playerChain_.Make_Station(true); });
}

void frmStationMgr::Text4_Change() {
    // The folder always ends in "/"; the box gets its "/" only when the
    // operator leaves it, so typing is never broken up.
    SnvstState& st = state();
    st.Rmt_Dir = Text4.Text();
    if (!st.Rmt_Dir.endsWith(QLatin1Char('/'))) st.Rmt_Dir += QLatin1Char('/');
}

void frmStationMgr::Text4_LostFocus() {
    if (!Text4.Text().endsWith(QLatin1Char('/'))) Text4.setText(Text4.Text() + QLatin1Char('/'));
}

void frmStationMgr::Text5_Change() {
    // A box here would take the keys that follow: the header is checked when
    // the operator leaves the box.
    headerTyped_ = true;
}

void frmStationMgr::Text5_LostFocus() {
    // The box keeps its focus in the window while another window or a popup
    // (its own menu, a list) has the keys: the operator has not left it. A
    // tick that moves the focus (a tab shown) leaves the check to the
    // operator's next leave or the save; a window on its way out shows none.
    if (!isLoaded() || !operatorEvent()) return;
    if (Text5.widget()->window()->focusWidget() == Text5.widget()) return;
    checkHeader();
}

void frmStationMgr::checkHeader() {
    if (!headerTyped_) return;
    headerTyped_ = false;
    // The box keeps what was typed; the check only warns (the page escapes
    // the header, so a comma or a quote does it no harm there).
    QString chkTxt = Text5.Text();
    if (operatorEvent()) {
        Tex_Check(chkTxt);
        return;
    }
    const TextCheck c = CheckStationText(chkTxt);
    state().Chk_Bad = c.bad ? 1 : 0;
    if (c.bad) Notice("frmStationMgr", QStringLiteral("the status page header holds commas or quotes: ") + chkTxt);
}

void frmStationMgr::Command5_Click() {
    state().Full_Upd = true;
    Command5.setVisible(false);
}

void frmStationMgr::Command6_Click() { fullUpdate(true); }

void frmStationMgr::fullUpdate(bool pressed) {
    SnvstState& st = state();
    // The notices are for the operator who pressed; the web cycle's start logs them.
    auto notice = [pressed](const QString& text) {
        if (pressed) MsgBox(text, vbOKOnly);
        else Notice("Web_Check", text);
    };
    if (st.Mk_Dir > 0) {
        notice(QStringLiteral("We Are Identifying you station first - Updating Orbalink"));
        transfer_.Snd_Stat();
        if (st.Mk_Dir > 0) {
            notice(QStringLiteral("We Are Identifying you station first - Updating Halvorn"));
            transfer_.Snd_Stat();
        }
        return;
    }
    SSTab1.setTab(kTabFtpSetup);
    webUpdate_.Start_WebUpdate(0, true);
}

int frmStationMgr::webConnectAnswer() {
    Recordset& rs = Data2.Recordset();
    if (!rs.isOpen() || rs.Eof() || rs.Bof()) return -1;
    const Value v = rs.value(transfer_col::WebConnect);
    return v.isNull() ? -1 : v.toBool() ? 1 : 0;
}

void frmStationMgr::setWebConnect(bool yes) { storeSetting(transfer_col::WebConnect, Value(yes)); }

void frmStationMgr::Check1_Switched() {
    SnvstState& st = state();
    if (Check1.Value() != 1 || webConnectAnswer() == 1) return;
    // Nothing is sent while the question stands (the tick goes on under it).
    st.Web_On = 0;
    const QString crlf = QStringLiteral("\r\n");
    const MsgBoxResult connect = MsgBox(
        QStringLiteral("Internet Connection NOTICE.") + crlf +
            QStringLiteral("WARNING: Some PC's will require you to have the Sonvare Music system unloaded until you "
                           "start the broadcaster when running on the same machine. ") +
            crlf +
            QStringLiteral("Also, an error may appear if you have not yet run the web request wizard on the Sonvare "
                           "(Press the (H) button on the Sonvare REQUEST LIST screen.)") +
            crlf +
            QStringLiteral("Do you want to allow the station manager to communicate with Orbalink to send station "
                           "info?"),
        vbYesNo, QStringLiteral("Station Manager NOTICE. Connect to the Internet?"));
    // The answer holds for every later start: a start never asks.
    setWebConnect(connect == vbYes);
    if (connect != vbYes) {
        // Refused: the switch goes back off (Web_On with it) until it is switched on again.
        Check1.setValue(0);
        return;
    }
    st.Web_On = Check1.Value() == 1 ? 1 : 0;
    if (MsgBox(QStringLiteral("Do you want help from the Orbalink BROADCAST WIZARD?"), vbYesNo,
               QStringLiteral("Station Manager Question. Use The Wizard?")) == vbYes) {
        if (stopStreamForWizard()) MsgBox(QStringLiteral("Encoding has been stopped"), vbOKOnly);
        st.Wiz_On = 1;
        setWindowState(vbMinimized);
        Command4.setVisible(false);
        Show_STMHelp();
    }
}

void frmStationMgr::Command8_Click() {
    SnvstState& st = state();
    st.Ftp_Acct = 1;  // the status page lives on account A
    st.Snd_File = QStringLiteral("web\\cstats.htm");
    st.Rmt_Name = QStringLiteral("cstats.htm");
    transfer_.Snd_Stat();
    if (st.Req_Mode != 3) st.Req_Mode = 1;
}

void frmStationMgr::Command9_Click() {
    Command8.setVisible(true);
    Command9.setVisible(false);
    Timer2.setEnabled(false);
    Label22.setVisible(false);
    MsgBox(QStringLiteral("Transfer aborted"), vbOKOnly);
    Timer1.setEnabled(true);
}

void frmStationMgr::Command10_Click() { Drive1.setVisible(true); }

void frmStationMgr::Drive1_Change() {
    SnvstState& st = state();
    // The install folder's drive; the break order and the station id stay on c:.
    const QString path = Drive1.Drive().left(2) + QStringLiteral("\\ktrvsnv\\");
    Label6.setCaption(path);
    st.Host_Path = path;
    storeSetting(transfer_col::HostPath, Value(path));
    Drive1.setVisible(false);
}

void frmStationMgr::Command16_Click() {
    SSTab1.setTab(kTabFtpSetup);
    webUpdate_.Start_WebUpdate(31, true);
}

void frmStationMgr::Text1_LostFocus() {
    FtpAccount account = ReadFtpAccount();
    // Account A keeps what was set on purpose; while it has nothing of its
    // own it stays empty in the file and sends with B's values, whichever
    // box the operator fills first.
    if (AccountAFollowsB(account)) account.HostA = account.UserA = account.PassA = QString();
    account.HostB = Text1.Text().trimmed();
    account.UserB = Text2.Text();
    account.PassB = Text3.Text();
    if (!WriteFtpAccount(account)) {
        Notice("Text1_LostFocus", QStringLiteral("the account file cannot be written"));
        return;
    }
    UseFtpAccount(account);
}

void frmStationMgr::showOnAir() {
    const SnvstState& st = state();
    const bool onAir = st.Enc_On == 1;
    if (onAir) {
        Command7.setBackColor(RGB(0, 255, 0));
        Command7.setCaption(QStringLiteral("Broadcasting"));
    } else {
        Command7.setBackColor(EncRep::kBroadcastIdleColor);
        Command7.setCaption(QStringLiteral("Broadcast"));
    }
    setCaption(stationCaption(st));
    Listeners.setCaption(st.Stream.listeners);
    Label21.setVisible(onAir);
    Label36.setVisible(onAir);
    Listeners.setVisible(onAir);
}

// ---- The engines' views

TransferView frmStationMgr::transferView() {
    TransferView v;
    v.sendLabel = [this](const QString& text) { Label9.setCaption(text); };
    v.serverLabel = [this](const QString& text) { Label10.setCaption(text); };
    v.stateLabel = [this](const QString& text) { Label15.setCaption(text); };
    v.lamp = [this](int lamp, Color colour) { Datcom(lamp).setBackColor(colour); };
    v.statusLabel = [this](const QString& text) { Label12.setCaption(text); };
    v.cannotSend = [this] { webUpdate_.cannotSend(); };
    v.folderEnded = [this](const TransferOutcome& o) { webUpdate_.folderEnded(o); };
    return v;
}

WebUpdateView frmStationMgr::webUpdateView() {
    WebUpdateView v;
    v.running = [this] { return Timer2.Enabled(); };
    v.setRunning = [this](bool on) {
        Command8.setVisible(!on);
        Command9.setVisible(on);
        Timer2.setEnabled(on);
        if (!on) Label22.setVisible(false);
        Timer1.setEnabled(!on);
    };
    v.statusLabel = [this](const QString& text) { Label12.setCaption(text); };
    v.delayLabel = [this](const QString& text) {
        Label22.setCaption(text);
        Label22.setVisible(true);
    };
    v.delaySetting = [this] { return static_cast<double>(CInt(Val(Combo3.Text()))); };
    v.resetCountdown = [this] { Timer2.setTag(QStringLiteral("15")); };
    // The operator's answer closes (a step of Timer2 asked): a record that
    // cannot be stored is said in its box, as on File > Exit.
    v.closeProgram = [this](const QString& why) { runEvent([this, &why] { exitProgram(why); }); };
    return v;
}

PlayerChainView frmStationMgr::playerChainView() {
    PlayerChainView v;
    v.serverLabel = [this](const QString& text) { Label10.setCaption(text); };
    v.playerLabel = [this](const QString& text) { WPlyrLabel.setCaption(text); };
    v.stationLabel = [this](const QString& text) { Label18.setCaption(text); };
    v.webUpdateRunning = [this] { return Timer2.Enabled(); };
    v.holdTick = [this](bool held) { Timer1.setEnabled(!held); };
    v.maxListeners = [this] { return Val(Combo4.Text()); };
    return v;
}

WebCycleView frmStationMgr::webCycleView() {
    WebCycleView v;
    v.webSwitchOn = [this] { return Check1.Value() != 0; };
    v.sendLabel = [this](const QString& text) { Label9.setCaption(text); };
    v.statusLabel = [this](const QString& text) { Label12.setCaption(text); };
    v.countdown = [this] { return Timer2.Tag(); };
    v.setCountdown = [this](const QString& text) { Timer2.setTag(text); };
    v.countdownLabel = [this](bool shown, const QString& text) {
        Label23.setVisible(shown);
        if (shown) Label23.setCaption(text);
    };
    v.pageHeader = [this] { return Text5.Text(); };
    v.songsBetweenUpdates = [this] {
        Data2.Recordset().MoveFirst();
        return Data2.Recordset().value(transfer_col::DOM1).toDouble();
    };
    v.autoBroadcast = [this] { return Combo7.Text(); };
    v.startBroadcast = [](const QString& choice, std::function<void(bool onAir)> told) {
        EncRep::instance().startAutomatically(choice, std::move(told));
    };
    v.showFtpSetup = [this] { SSTab1.setTab(kTabFtpSetup); };
    v.publishInfoPage = [this] { stationInfo_.PubInfPage(false); };
    v.startFullUpdate = [this] { fullUpdate(false); };
    v.autoStartLabel = [this](const QString& text) {
        Label19.setVisible(true);
        Label19.setCaption(text);
    };
    v.holdTick = [this](bool held) { Timer1.setEnabled(!held); };
    v.refresh = [this] { Refresh(); };
    v.showOnAir = [this](bool) { showOnAir(); };
    v.listenersCannotPost = [this](bool shown) { lblRequests.setVisible(shown); };
    return v;
}

StationInfoView frmStationMgr::stationInfoView() {
    StationInfoView v;
    v.field = [this](int i) { return TxStInf(i).Text(); };
    v.showField = [this](int i, const QString& text) { showText(TxStInf(i), text); };
    v.showSummary = [this](const StationSummary& s) { showSummary(s); };
    v.outsideStreamChosen = [this] { return Combo7.Text() == QLatin1String("4"); };
    return v;
}

}  // namespace snv::station
