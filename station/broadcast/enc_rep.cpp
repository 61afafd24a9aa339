#include "station/broadcast/enc_rep.h"

#include <memory>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/layout.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "shared/broadcast_profiles.h"
#include "shared/enc_rep.h"
#include "shared/network_pages.h"
#include "station/broadcast/enc_rep_link.h"
#include "station/manager/text_check.h"
#include "station/state.h"

namespace snv::station {

namespace {

const QString kStandingBy = QStringLiteral("Standing By");
const QString kOnTheAir = QStringLiteral("On The Air");
const QString kWindowCaption = QStringLiteral("Orbalink Network Broadcasting");
const QString kOffTheAir = QStringLiteral(" StandBy Orbalink Broadcaster Off The Air!");
const QString kNotInstalled = QStringLiteral(
    "The Windows media encoder is not installed on this machine! Download it and retry");
const QString kNotStarted = QStringLiteral(
    "Encoder was not started! Make sure you do not have The Sonvare Jukebox running or any other recording device "
    "running. "
    "Exit this program and try again");
const QString kShoutcastHelp = QStringLiteral("/power/shoutcast_help.htm");
const QString kLive365Help = QStringLiteral("/power/live_365_help.htm");

// What each preset is: its Enc_Speed code, its Combo7 value ("" none), its label.
struct PresetInfo {
    double code;
    const char* combo;
    const char* name;
};

constexpr PresetInfo kPresetInfo[EncRep::kPresetCount] = {
    {SnvstState::kSpeed28, "1", "28K"},       {SnvstState::kSpeed56, "2", "56K"},
    {SnvstState::kSpeedIsdn, "3", "ISDN"},    {SnvstState::kSpeedCustom, "", "Custom"},
    {SnvstState::kSpeed3rdParty, "4", "Rmt"},
};

QString nowText() { return CDateText(Now()); }

// The Report while the 3rd Party mode is on the air.
const QString k3rdPartyReport = QStringLiteral(
    "3rd Party BCast - You must start your 3rd party streaming software on your own");

}  // namespace

EncRep::EncRep() {
    setCaption(kWindowCaption);
    Move(0, 0, kOpenWidth, kOpenHeight);

    Place(Frame1, {15, 60, 3240, 1140}, QStringLiteral("Windows Media Broadcast  Selction"));
    Place(Start28, {90, 270, 1500, 375}, QStringLiteral("28.8K Stereo"),
          QStringLiteral("This is the LISTENER Bandwidth Use this for talk radio and to reach a larger audience"));
    Place(Start56, {1650, 270, 1500, 375}, QStringLiteral("56K Stereo"),
          QStringLiteral("USE This rate for most broadcasting This rate gives the best quality and will allow for a "
                         "large audience"));
    Place(StartISDN, {90, 690, 1500, 375}, QStringLiteral("ISDN Stereo"),
          QStringLiteral(
              "You must have a cable modem or better on your system to use this effectivly - HI Quality Stereo"));
    Place(Start, {1650, 690, 1500, 375}, QStringLiteral("Custom"),
          QStringLiteral(
              "ADVANCED USE and remote station use ONLY! Use the windows media encoder to create an ASD file for "
              "custom bandwidths"));
    Place(Frame2, {3270, 60, 3660, 1140}, QStringLiteral("3rd Party Broadcasting / Orbalink Listing"));
    Place(StartLAN, {90, 270, 1500, 375}, QStringLiteral("3rd Party"),
          QStringLiteral("This is designed for use on INTRANETS or Broadband only - best Quality Stereo"));
    Place(Command1, {1740, 270, 1800, 375}, QStringLiteral("SHOUTcast Help"));
    Place(Command6, {1740, 690, 1800, 375}, QStringLiteral("LIVE365 Help"));
    for (CommandButton* b : presetButtons()) b->setBackColor(kIdleColor);

    Place(Frame3, {60, 1260, 4200, 1440}, QStringLiteral("Broadcast Status"));
    Place(Label2, {120, 270, 1900, kLabelHeight}, kStandingBy);
    Label2.setBackColor(kStandByColor);
    Place(Label5, {120, 570, 800, kLabelHeight}, QStringLiteral("Local"));
    Place(Label3, {960, 570, 3180, kLabelHeight}, QStringLiteral("None"));
    Place(Label6, {120, 850, 800, kLabelHeight}, QStringLiteral("Internet"));
    Place(Label4, {960, 850, 3180, kLabelHeight}, QStringLiteral("None"));
    Place(Label7, {120, 1130, 900, kLabelHeight}, QStringLiteral("Listeners:"));
    Place(Listeners, {1020, 1130, 900, kLabelHeight}, QStringLiteral("0"));
    Place(Label8, {2100, 1130, 900, kLabelHeight}, QStringLiteral("Max:"));
    Place(Listenmax, {3000, 1130, 900, kLabelHeight}, QStringLiteral("0"));

    Place(Frame4, {60, 2760, 4170, 1800}, QStringLiteral("Orbalink Web Player Setup"));
    struct FieldLook {
        Label* label;
        TextBox* box;
        const char* caption;
        const char* tip;
    };
    const FieldLook fields[] = {
        {&Label9, &orblstname, "Station Name:", "Enter your station Call Letters or name here"},
        {&Label10, &orbltitle, "Title:", "Enter your show informations here"},
        {&Label11, &orblauthor, "DJName:", "Enter your company name here or DJ Name"},
        {&Label12, &orblcpyrt, "Email:", "Enter You Request / contact Email Address here"},
        {&Label13, &orblhome, "Home:", "Enter your home page address here"},
    };
    const StationFields defaults = defaultStationFields();
    double y = 270;
    for (int i = 0; i < StationFields::kChecked; ++i) {
        const FieldLook& f = fields[i];
        Place(*f.label, {90, y + 15, 1400, kLabelHeight}, QString::fromLatin1(f.caption));
        Place(*f.box, {1500, y, 2220, kCheckBoxHeight}, {}, QString::fromLatin1(f.tip));
        f.box->setText(defaults.items[static_cast<std::size_t>(i)]);
        TextBox* box = f.box;
        box->LostFocus = [this, box] { field_LostFocus(*box); };
        y += 300;
    }
    // "U" beside the last field.
    Place(Command5, {3780, y - 300, 360, kCheckBoxHeight}, QStringLiteral("U"),
          QStringLiteral("Update the Orbalink Web site Now"));

    Place(Frame5, {4260, 3240, 2670, 1320}, QStringLiteral("3rd Party Broadcasting Setup"));
    Place(Label22, {90, 285, 1500, kLabelHeight}, QStringLiteral("Listing Override"));
    Place(ListOver1, {1620, 255, 800, kComboHeight}, {},
          QStringLiteral("Set YES to keep listing  on Orbalink while using 3rd Party Streaming"));
    ListOver1.AddItem(QStringLiteral("No"));
    ListOver1.AddItem(QStringLiteral("Yes"));
    ListOver1.setText(QStringLiteral("Yes"));
    Place(Label23, {90, 585, 2490, 420}, QStringLiteral("Enter EXACT IP and PORT for 3rd Party Listen Link"));
    Place(Text6, {90, 1020, 2490, kCheckBoxHeight});
    Text6.setText(defaultListenLink());
    Frame5.setVisible(false);

    Place(StopB, {4320, 1260, 2520, kButtonHeight}, QStringLiteral("Stop Broadcasting"),
          QStringLiteral("Stop the current broadcast stream"));
    Place(Command3, {4320, 1590, 1230, kButtonHeight}, QStringLiteral("Hide"),
          QStringLiteral("Use this to HIDE the broadcasting screen."));
    Place(Command2, {5610, 1590, 1230, kButtonHeight}, QStringLiteral("VOL"));
    Place(DoReport, {4320, 1920, 2520, kButtonHeight}, QStringLiteral("Refresh Report"));
    Place(Command4, {4320, 2250, 2520, kButtonHeight}, QStringLiteral("Refresh Status"));
    Place(Command7, {4320, 2580, 2520, kButtonHeight}, QStringLiteral("Install Encoder"),
          QStringLiteral("Install the Windows Media 4.1 tools. Enables broadcasting."));
    Place(Command19, {4320, 2910, 2520, kButtonHeight}, QStringLiteral("Return To Wizard"),
          QStringLiteral("Click ME to return to the BROADCAST WIZARD"));
    Command19.setVisible(false);
    Place(Report, {60, 4620, 3400, 1500});
    Report.setText(QStringLiteral("Encoder Details\r\n"));
    Place(CHist, {3540, 4620, 3300, 1500});
    CHist.setText(QStringLiteral("Connection Stats\r\n"));

    // The frames' captions show whole and apart in the font in use: a frame
    // too narrow for its caption widens, the frame to its right moves along,
    // and the window keeps room for them whatever width it is given.
    const double grow = std::max(0.0, CaptionFrameWidth(Frame1) - Frame1.Width());
    Frame1.setWidth(Frame1.Width() + grow);
    Frame2.setLeft(Frame2.Left() + grow);
    for (Frame* f : {&Frame2, &Frame5}) f->setWidth(std::max(f->Width(), CaptionFrameWidth(*f)));
    const double right = std::max(Frame2.Left() + Frame2.Width(), Frame5.Left() + Frame5.Width()) + 20;
    widget()->setMinimumWidth(twipsToPixelsX(right));

    Start28.Click = [this] { Start28_Click(); };
    Start56.Click = [this] { Start56_Click(); };
    StartISDN.Click = [this] { StartISDN_Click(); };
    Start.Click = [this] { Start_Click(); };
    StartLAN.Click = [this] { StartLAN_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Command6.Click = [this] { Command6_Click(); };
    Command5.Click = [this] { Command5_Click(); };
    StopB.Click = [this] { StopB_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    DoReport.Click = [this] { DoReport_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command7.Click = [this] { Command7_Click(); };
    Command19.Click = [this] { Command19_Click(); };
    ListOver1.Click = [this] {
        if (!readingFields_) ListOver1_Click();
    };
    ListOver1.LostFocus = [this] { Orbl_out(); };
    Text6.LostFocus = [this] { Text6_LostFocus(); };
    // The 3rd Party listen link is part of the stream's state.
    Text6.Change = [this] { state().Stream.outsideLink = Text6.Text(); };

    CommonDialog1.Flags = cdlOFNHideReadOnly;
    Timer1.setInterval(kTickMs);
    Timer1.setHandler([this] { Timer1_Timer(); });
    Timer1.setEnabled(true);
    restartTimer.setHandler([this] { tryRestart(); });
}

void EncRep::Form_Load() {
    SnvstState& st = state();
    st.Enc_On = 0;
    st.Stream = {};
    Orbl_in();
    st.Stream.outsideLink = Text6.Text();
    streamChanged();
}

std::array<CommandButton*, EncRep::kPresetCount> EncRep::presetButtons() {
    return {&Start28, &Start56, &StartISDN, &Start, &StartLAN};
}

void EncRep::lightPreset(int on) {
    const std::array<CommandButton*, kPresetCount> buttons = presetButtons();
    for (int i = 0; i < kPresetCount; ++i) {
        onAir_[i] = i == on;
        buttons[i]->setBackColor(onAir_[i] ? kOnAirColor : kIdleColor);
    }
}

void EncRep::snv_Warn() { ::snv::snv_Warn(); }

void EncRep::V_see() { ::snv::V_see(); }

void EncRep::min_Now() { showListeners(QStringLiteral("0")); }

void EncRep::SNV_Live() {
    SnvstState& st = state();
    if (st.Enc_Speed != st.kSpeed3rdParty) Frame5.setVisible(false);
    st.Enc_On = 0;
    for (CommandButton* b : presetButtons())
        if (b->BackColor() == kOnAirColor) st.Enc_On = 1;
}

bool EncRep::refused() {
    SNV_Live();
    // A start under way is as busy as a preset on the air.
    if (state().Enc_On != 1 && starting_ < 0) return false;
    // A start nobody pressed opens no box.
    if (unattended_) tell(QStringLiteral("You must stop the encode first"));
    else snv_Warn();
    return true;
}

void EncRep::goOnAir(Preset p) {
    SnvstState& st = state();
    lightPreset(p);
    st.Enc_Name = QString::fromLatin1(kPresetInfo[p].name);
    st.Enc_On = 1;
    // The stream is on the server once the encoder started: it is shown on
    // the air now, not at the monitor's next tick.
    if (Enc_Obj) Skip("EncRep: on the air", [this] { monitorTick(); });
    showStreamState();
}

void EncRep::showStreamState() {
    SnvstState& st = state();
    const bool encoding = onAir_[k28] || onAir_[k56] || onAir_[kIsdn] || onAir_[kCustom];
    if (onAir_[k3rdParty]) {
        Label2.setCaption(QStringLiteral("3rd Party BCast"));
        Listeners.setVisible(true);  // "Remote"
        setCaption(kWindowCaption);
    } else if (encoding && seenOnAir_) {
        Label2.setBackColor(kLiveColor);
        Label2.setCaption(kOnTheAir);
        Listeners.setVisible(true);
        setCaption(broadcasterOnAirCaption(CInt(Val(st.Stream.listeners))));
    } else {
        Label2.setBackColor(kStandByColor);
        Label2.setCaption(kStandingBy);
        Listeners.setVisible(false);
        setCaption(kOffTheAir);
    }
    st.Stream.outside = onAir_[k3rdParty];
    st.Stream.retrying = restartTimer.Enabled();
    st.Stream.starting = starting_ >= 0;
    streamChanged();
}

void EncRep::askAutostart(const QString& value, const QString& question) {
    const EncRepLinkHooks links = encRepLinkHooks();
    const std::optional<QString> choice = links.autoBroadcast();
    if (!choice || *choice == value) return;
    if (MsgBox(question, vbYesNo) == vbYes) links.setAutoBroadcast(value);
}

bool EncRep::createEncoder(Preset p) {
    try {
        Enc_Obj = CreateEncoder();
        Enc_Obj->setEndedHandler([this](const QString& why) { encoderEnded(why); });
        Enc_Obj->setSilenceLimit(kSilenceLimitMs);
        return true;
    } catch (const std::exception& e) {
        Notice("EncRep", QString::fromUtf8(e.what()));
    }
    notInstalled(p);
    return false;
}

void EncRep::tell(const QString& text) {
    if (!unattended_) {
        MsgBox(text);
        return;
    }
    Report.setText(text);
    if (text != lastTold_) Notice("EncRep", text);
    lastTold_ = text;
}

void EncRep::notInstalled(Preset p) {
    tell(kNotInstalled);
    // The programs come as system packages; nothing is downloaded or run from here.
    if (p == k56) tell(encoderPackagesNotice());
    Unload();
}

void EncRep::loadAndStart(Preset p, const QString& profile) {
    startFailure_.clear();
    // A start nobody pressed says its failure through tell() alone (once
    // for each reason), so a stream tried again and again does not fill the log.
    const bool loaded = unattended_ ? [&] {
        try {
            Enc_Obj->LoadASD(profile);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }()
                                    : Skip("EncRep: LoadASD", [&] { Enc_Obj->LoadASD(profile); });
    if (!loaded && p == k56) tell(QStringLiteral("ASD file not loaded."));
    // The start goes on while the window and the station manager's tick
    // run; Stop Broadcasting ends it.
    starting_ = p;
    StopB.setVisible(true);
    showStreamState();
    Encoder* encoder = Enc_Obj.get();
    encoder->beginStart([this, encoder, p, unattended = unattended_](const StartOutcome& outcome) {
        startDone(encoder, p, unattended, outcome);
    });
}

void EncRep::startDone(Encoder* encoder, Preset p, bool unattended, const StartOutcome& outcome) {
    // A start the window let go of (stopped, replaced) tells nothing.
    if (Enc_Obj.get() != encoder || starting_ != p) return;
    starting_ = -1;
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{unattended_, unattended_};
    unattended_ = unattended;
    if (!outcome.missingProgram.isEmpty()) {
        notInstalled(p);
    } else {
        if (!outcome.started) {
            startFailure_ = outcome.failure;
            if (!unattended_) Skip("EncRep: Start", [&] { throw EncoderError(outcome.failure); });
        }
        DoReport_Click();
        if (Enc_Obj && Met("EncRep: IsStarted", [&] { return Enc_Obj->IsStarted(); })) goOnAir(p);
    }
    if (restarting_) settleRestart();
    tellAutoStart();
}

void EncRep::startPreset(Preset p, bool pressed) {
    SnvstState& st = state();
    struct Restore {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{unattended_, unattended_};
    unattended_ = !pressed;
    // A refused press leaves Enc_Speed describing the running stream.
    if (refused()) return;
    // The operator's press ends the tries to bring a lost stream back.
    if (pressed) endRestarts();
    st.Enc_Speed = kPresetInfo[p].code;
    Frame5.setVisible(false);
    if (pressed)
        askAutostart(
            QString::fromLatin1(kPresetInfo[p].combo),
            QStringLiteral(
                "Do You want to Autostart with this encoding speed the next time the Station Manager is run?"));
    if (!createEncoder(p)) return;
    if (!pressed) Enc_Obj->setStartLimit(kUnattendedStartLimitMs);
    const BroadcastPreset& preset = broadcastPresets()[p];
    loadAndStart(p, MapPath(QString::fromLatin1(preset.profile)));
}

void EncRep::Start28_Click() { startPreset(k28, true); }
void EncRep::Start56_Click() { startPreset(k56, true); }
void EncRep::StartISDN_Click() { startPreset(kIsdn, true); }

void EncRep::startAutomatically(Preset p) { startPreset(p, false); }

void EncRep::startAutomatically(const QString& choice, std::function<void(bool onAir)> told) {
    const auto toldOnce = std::make_shared<bool>(false);
    autoTold_ = [told, toldOnce](bool onAir) {
        *toldOnce = true;
        if (told) told(onAir);
    };
    if (choice == QLatin1String("1")) startAutomatically(k28);
    if (choice == QLatin1String("2")) startAutomatically(k56);
    if (choice == QLatin1String("3")) startAutomatically(kIsdn);
    if (choice == QLatin1String("4")) StartLAN_Click();
    if (starting_ >= 0) return;  // told when its outcome comes
    // Its outcome came at once, or nothing started (refused, not installed:
    // the window closed as it began).
    autoTold_ = nullptr;
    if (!*toldOnce && told) told(state().Enc_On == 1);
}

void EncRep::tellAutoStart() {
    if (!autoTold_) return;
    const std::function<void(bool)> told = std::move(autoTold_);
    autoTold_ = nullptr;
    told(state().Enc_On == 1);
}

void EncRep::Start_Click() {
    SnvstState& st = state();
    if (refused()) return;
    endRestarts();
    st.Enc_Speed = st.kSpeedCustom;
    if (!createEncoder(kCustom)) return;
    CommonDialog1.DialogTitle = QStringLiteral("Sonvare Broadcast File Search");
    CommonDialog1.Filter = QStringLiteral("ASD|*.asd");
    CommonDialog1.FileName = QString();
    CommonDialog1.Flags = cdlOFNHideReadOnly;
    CommonDialog1.InitDir = QStringLiteral("c:\\ktrvsnv");
    const QString file = ShowOpen(CommonDialog1);
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("No File Loaded"));
        Enc_Obj.reset();
        return;
    }
    loadAndStart(kCustom, file);
}

void EncRep::StartLAN_Click() {
    SnvstState& st = state();
    if (refused()) return;
    endRestarts();
    st.Enc_Speed = st.kSpeed3rdParty;
    Frame5.setVisible(true);
    askAutostart(
        QStringLiteral("4"),
        QStringLiteral(
            "Do You want to Autostart with this encoding selection the next time the Station Manager is run?"));
    st.Pl_Step = st.kPlDue;
    StopB.setVisible(true);
    Report.setText(k3rdPartyReport);
    showListeners(QStringLiteral("Remote"));
    const EncRepLinkHooks links = encRepLinkHooks();
    showLinks(QStringLiteral("Host Name: ") + links.localHostName(), QStringLiteral("Machine IP: ") + links.localIP());
    goOnAir(k3rdParty);
}

void EncRep::StopB_Click() {
    endRestarts();
    stopStream();
}

void EncRep::stopStream(const QString& report, bool history) {
    SnvstState& st = state();
    // Never waits: a start under way ends at once, a hung encoder is killed in the background.
    if (Enc_Obj) Skip("EncRep: Stop", [&] { Enc_Obj->stopAside(); });
    Enc_Obj.reset();
    starting_ = -1;
    Report.setText(report);
    if (history) {
        CHist.setText(CHist.Text() + QStringLiteral("\r\nStopped: ") + nowText());
        st.Hist_Cnt = st.Hist_Cnt + 1;
    }
    lightPreset(-1);
    seenOnAir_ = false;
    st.Enc_On = 0;
    st.Pl_Step = st.kPlDue;
    showStreamState();
    tellAutoStart();
}

void EncRep::DoReport_Click() {
    // The encoder of a start under way has no report yet, and is no failure.
    if (starting_ >= 0) {
        Report.setText(QStringLiteral("The Encoder is starting."));
        return;
    }
    QString notStarted = kNotStarted;
    if (!startFailure_.isEmpty()) notStarted += QStringLiteral("\r\n") + startFailure_;
    startFailure_.clear();
    std::function<void()> stop;
    // In 3rd Party mode there is no encoder to report on; the mode goes on.
    // A start nobody pressed leaves its reason in the report, and no
    // "Stopped: " line for a stream that was not on the air.
    if (!onAir_[k3rdParty])
        stop = [this] {
            if (unattended_) stopStream(Report.Text(), false);
            else stopStream();
            standingBy();
        };
    std::function<void(const QString&)> told;
    if (unattended_) told = [this](const QString& text) { tell(text); };
    ::snv::DoReport(Enc_Obj.get(), Report, QStringLiteral("The Encoder has started."), notStarted, stop, told);
}

void EncRep::placeInWorkArea() {
    QWidget* w = widget();
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The window with the frame the window manager gives it; move() places the frame.
    const QSize size = w->frameGeometry().size().boundedTo(area.size());
    w->move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void EncRep::showListeners(const QString& count) {
    state().Stream.listeners = count;
    Listeners.setCaption(count);
    streamChanged();
}

void EncRep::showLinks(const QString& local, const QString& internet) {
    StreamShown& stream = state().Stream;
    stream.localLink = local;
    stream.internetLink = internet;
    Label3.setCaption(local);
    Label4.setCaption(internet);
}

void EncRep::standingBy() {
    // While a lost stream is to be tried again, Stop Broadcasting ends the tries.
    StopB.setVisible(restartTimer.Enabled());
    seenOnAir_ = false;
    showStreamState();
}

void EncRep::addHistory(const QString& line) {
    SnvstState& st = state();
    CHist.setText(CHist.Text() + QStringLiteral("\r\n") + line);
    st.Hist_Cnt = st.Hist_Cnt + 1;
    if (st.Hist_Cnt > kHistoryLines) {
        CHist.setText(QStringLiteral("BufferReset: ") + nowText());
        st.Hist_Cnt = 0;
    }
}

void EncRep::Timer1_Timer() {
    // A box opened by this tick's restart is still open: later ticks wait.
    if (tickBusy_) return;
    const BusyFlag busy(tickBusy_);
    // A failed read (no encoder, a stop in this tick that could not start
    // again) takes the failure path. A stream gone is started again in the
    // tick that finds it gone (monitorTick).
    bool ok = false;
    if (Enc_Obj) Skip("EncRep: monitor", [&] { ok = monitorTick(); });
    if (!ok && !onAir_[k3rdParty]) standingBy();
}

void EncRep::restartPreset() {
    SnvstState& st = state();
    // The preset that was running, without the question a press asks.
    if (st.Enc_Speed == st.kSpeed28) startPreset(k28, false);
    else if (st.Enc_Speed == st.kSpeed56) startPreset(k56, false);
    else if (st.Enc_Speed == st.kSpeedIsdn) startPreset(kIsdn, false);
}

void EncRep::encoderEnded(const QString& why) {
    // The encoder that ended is this window's (a replaced one tells nothing).
    const bool running = onAir_[k28] || onAir_[k56] || onAir_[kIsdn] || onAir_[kCustom];
    if (!Enc_Obj || !running) return;
    streamLost(why);
}

void EncRep::streamLost(const QString& why) {
    SnvstState& st = state();
    Notice("EncRep", QStringLiteral("the stream went off the air by itself: ") + why);
    st.Stn_Upd = 1;
    stopStream();
    if (st.Enc_Speed == st.kSpeedCustom) {
        standingBy();
        return;
    }
    // Lost again soon after it came back: the next pause, not a try at once,
    // so a stream that cannot stay on the air is not started without end.
    const bool steady = restartedAtMs_ < 0 || clock().monotonicMs() - restartedAtMs_ >= kSteadyMs;
    if (steady) {
        restartStep_ = 0;
        restartTries_ = 0;
        tryRestart();
        return;
    }
    armRestart();
    standingBy();
}

void EncRep::armRestart() {
    const int last = static_cast<int>(std::size(kRestartPausesMs)) - 1;
    restartTimer.setEnabled(false);
    restartTimer.setInterval(kRestartPausesMs[std::min(restartStep_, last)]);
    restartStep_ = std::min(restartStep_ + 1, last);
    restartTimer.setEnabled(true);
}

void EncRep::tryRestart() {
    restartTimer.setEnabled(false);
    ++restartTries_;
    restarting_ = true;
    restartPreset();
    // A try that could not begin its start settles now; one under way settles when its outcome is known.
    if (restarting_ && starting_ < 0) settleRestart();
}

void EncRep::settleRestart() {
    restarting_ = false;
    if (!Loaded()) return;  // the encoder's programs are gone: the window closed
    if (state().Enc_On == 1) {
        restartedAtMs_ = clock().monotonicMs();
        if (restartTries_ > 1)
            Notice("EncRep", QStringLiteral("the stream is on the air again after ") + QString::number(restartTries_) +
                                 QStringLiteral(" tries"));
        // A later failure is said again.
        lastTold_.clear();
        return;
    }
    armRestart();
    standingBy();
}

void EncRep::endRestarts() {
    restartTimer.setEnabled(false);
    restarting_ = false;
    state().Stream.retrying = false;
    restartStep_ = 0;
    restartTries_ = 0;
    restartedAtMs_ = -1;
}

bool EncRep::monitorTick() {
    SnvstState& st = state();
    if (!Enc_Obj->IsNetEnabled()) {
        // A stream seen on the air whose mount is gone under a green preset
        // is lost (streamLost). The status is read afresh first: a slow
        // status answer is no reason to take a stream off the air.
        const bool running = onAir_[k28] || onAir_[k56] || onAir_[kIsdn] || onAir_[kCustom];
        if (!running || !seenOnAir_) return true;
        Enc_Obj->refreshStatus();
        if (Enc_Obj->IsNetEnabled()) return monitorTick();
        // An encoder this tick's own read found ended (hung, its program or
        // server gone) says why, as its ended handler would have.
        const QString ended = Enc_Obj->endReason();
        streamLost(Enc_Obj->IsStarted() ? QStringLiteral("its mount is gone from the server")
                   : ended.isEmpty()    ? QStringLiteral("the encoder ended")
                                        : ended);
        return Enc_Obj != nullptr;
    }
    // First sight on the air.
    if (!seenOnAir_) {
        seenOnAir_ = true;
        CHist.setText(CHist.Text() + QStringLiteral("\r\nStarted at: ") + nowText());
        st.Pl_Step = st.kPlDue;
        const ListenLinks links = listenLinks(encRepLinkHooks().localIP(), Enc_Obj->IPPort(), linkPortSetting());
        showLinks(links.local, links.internet);
        st.Enc_Ref = links.ref;
        min_Now();
        StopB.setVisible(true);
        showStreamState();
    }
    // The listeners: the stream stays on the air when the last one leaves,
    // so whoever tunes in next is heard at once.
    const long long n = Enc_Obj->numclients();
    if (static_cast<double>(n) != Val(st.Stream.listeners)) {
        st.Stn_Upd = 1;
        addHistory(QString::number(n) + QStringLiteral(" - ") + nowText());
    }
    const QString count = QString::number(n);
    showListeners(count);
    if (static_cast<double>(n) > Val(Listenmax.Caption())) Listenmax.setCaption(count);
    showStreamState();
    return true;
}

void EncRep::Form_Unload(int& Cancel) {
    SnvstState& st = state();
    Timer1.setEnabled(false);
    endRestarts();
    if (Enc_Obj) Skip("EncRep: Stop", [&] { Enc_Obj->stopAside(); });
    Enc_Obj.reset();
    starting_ = -1;
    autoTold_ = nullptr;
    st.Enc_On = 0;
    st.Pl_Step = st.kPlDue;
    // The window's labels go with it; the 3rd Party link stays as last set.
    const QString outsideLink = st.Stream.outsideLink;
    st.Stream = {};
    st.Stream.outsideLink = outsideLink;
    streamChanged();
}

void EncRep::Command1_Click() {
    const QString url = networkPageUrl(kShoutcastHelp);
    if (url.isEmpty()) MsgBox(networkServerMissingMessage());
    else encRepLinkHooks().showHelp(url);
}

void EncRep::Command6_Click() {
    const QString url = networkPageUrl(kLive365Help);
    if (url.isEmpty()) MsgBox(networkServerMissingMessage());
    else encRepLinkHooks().showHelp(url);
}

void EncRep::Command2_Click() {
    MsgBox(QStringLiteral(
        "This will pop up your system mixer - select options, then properties, then recording to adjust your output "
        "volume. "
        "NOTE: This system will record any mixer option that you have turned on! make sure you have the proper options "
        "enabled or muted. The Sonvare uses the WAVE input. come back and adjust after you have started the Sonvare "
        "Players."));
    V_see();
}

void EncRep::Command3_Click() { Hide(); }

void EncRep::Command4_Click() { CHist.setText(QStringLiteral("Cleared: ") + nowText()); }

void EncRep::Command5_Click() { state().Pl_Step = SnvstState::kPlDue; }

void EncRep::Command7_Click() { MsgBox(encoderPackagesNotice()); }

void EncRep::Command19_Click() {
    Command19.setVisible(false);
    Unload();
    const EncRepLinkHooks links = encRepLinkHooks();
    if (links.wizardOpen()) links.restoreWizard();
}

StationFields EncRep::fieldsFromControls() const {
    StationFields f;
    f.items = {orblstname.Text(), orbltitle.Text(), orblauthor.Text(), orblcpyrt.Text(),
               orblhome.Text(),   ListOver1.Text(), Text6.Text()};
    return f;
}

void EncRep::Orbl_in() {
    loadStationFields();
    const StationFields& f = state().Stn_Fields;
    TextBox* boxes[] = {&orblstname, &orbltitle, &orblauthor, &orblcpyrt, &orblhome};
    for (int i = 0; i < StationFields::kChecked; ++i) boxes[i]->setText(f.items[i]);
    readingFields_ = true;
    ListOver1.setText(f.items[StationFields::kListing]);
    readingFields_ = false;
    Text6.setText(f.items[StationFields::kOutsideLink]);
    const bool yes = ListOver1.Text() == QLatin1String("Yes");
    Text6.setVisible(yes);
    Label23.setVisible(yes);
}

void EncRep::Orbl_out() {
    const StationFields f = fieldsFromControls();
    for (int i = 0; i < StationFields::kChecked; ++i) {
        QString Chk_Txt = f.items[i];
        Tex_Check(Chk_Txt);
        if (state().Chk_Bad) return;
    }
    state().Stn_Fields = f;
    saveStationFields();
}

void EncRep::field_LostFocus(TextBox& box) {
    if (box.Text().isEmpty()) box.setText(QStringLiteral("none"));
    Orbl_out();
}

void EncRep::Text6_LostFocus() {
    if (Text6.Text().isEmpty()) {
        MsgBox(
            QStringLiteral("You must put your station link in here! The Orbalink Default will be inserted if blank"));
        Text6.setText(defaultListenLink());
    }
    Orbl_out();
}

void EncRep::ListOver1_Click() {
    const bool yes = ListOver1.Text() == QLatin1String("Yes");
    Text6.setVisible(yes);
    Label23.setVisible(yes);
    if (yes)
        MsgBox(QStringLiteral(
            "Enter your IP address and port number in the box provided. This is the link that listeners will "
            "tune in to your station with"));
}

}  // namespace snv::station
