// The broadcaster window on virtual time with the simulated encoder and scripted boxes.
#include "station/broadcast/enc_rep.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>
#include <algorithm>

#include "platform/encoder_sim.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "shared/enc_rep.h"
#include "shared/network_pages.h"
#include "station/manager/main_tick.h"
#include "station/manager/stm_help.h"
#include "tests/station/broadcast/broadcast_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::EncRep;

const char* const kBusy = "You must stop the encode first";
const char* const kSpeedQuestion =
    "Do You want to Autostart with this encoding speed the next time the Station Manager is run?";
const char* const kNotStarted = "Encoder was not started!";
const char* const kNotInstalled = "The Windows media encoder is not installed on this machine! Download it and retry";

using Handler = void (EncRep::*)();

struct PresetCase {
    const char* name;
    Handler handler;
    CommandButton EncRep::*button;
    double code;
    const char* combo;
    const char* profile;
};

const PresetCase kPresets[] = {
    {"28K", &EncRep::Start28_Click, &EncRep::Start28, 1, "1", "live288.asd"},
    {"56K", &EncRep::Start56_Click, &EncRep::Start56, 2, "2", "live56k.asd"},
    {"ISDN", &EncRep::StartISDN_Click, &EncRep::StartISDN, 3, "3", "liveisdn.asd"},
};

class BroadcasterTest : public testing::BroadcastTest {
protected:
    std::vector<CommandButton*> presetButtons() {
        EncRep& w = window();
        return {&w.Start28, &w.Start56, &w.StartISDN, &w.Start, &w.StartLAN};
    }
    // The buttons that are green.
    QStringList green() {
        QStringList out;
        for (CommandButton* b : presetButtons())
            if (b->BackColor() == EncRep::kOnAirColor) out << b->Caption();
        return out;
    }
    SimEncoder* sim() { return dynamic_cast<SimEncoder*>(window().encoder()); }
    void tick() { window().Timer1.fire(); }
    // Starts a preset whose value is the automatic broadcast choice (no question).
    void startQuietly(Handler h) {
        ScriptedDialogs boxes;
        (window().*h)();
        boxes.verifyDone();
    }

    // A simulated encoder that counts the stops of all of them.
    class CountingSim : public SimEncoder {
    public:
        CountingSim(SimEncoderScript s, int& stops) : SimEncoder(std::move(s)), stops_(stops) {}
        void Stop() override {
            ++stops_;
            SimEncoder::Stop();
        }

    private:
        int& stops_;
    };

    bool installed = true;
    SimEncoderScript script;
    int created = 0;
    int stopped = 0;
    ScopedEncoderHooks hooks{{[this]() -> std::unique_ptr<Encoder> {
        if (!installed) throw EncoderMissing("ffmpeg");
        ++created;
        return std::make_unique<CountingSim>(script, stopped);
    }}};
};

TEST_F(BroadcasterTest, WindowOpensStandingByWithItsControls) {
    loadStationManager("0");
    EncRep& w = window();
    EXPECT_EQ(w.Caption(), "Orbalink Network Broadcasting");
    EXPECT_EQ(w.Frame1.Caption(), "Windows Media Broadcast  Selction");
    EXPECT_EQ(w.Frame2.Caption(), "3rd Party Broadcasting / Orbalink Listing");
    EXPECT_EQ(w.Frame4.Caption(), "Orbalink Web Player Setup");
    EXPECT_EQ(w.Frame5.Caption(), "3rd Party Broadcasting Setup");
    EXPECT_FALSE(w.Frame5.Visible());
    EXPECT_FALSE(w.Command19.Visible());
    EXPECT_EQ(w.Label2.Caption(), "Standing By");
    EXPECT_EQ(w.Label3.Caption(), "None");
    EXPECT_EQ(w.Label4.Caption(), "None");
    EXPECT_EQ(w.Report.Text(), "Encoder Details\r\n");
    EXPECT_EQ(w.CHist.Text(), "Connection Stats\r\n");
    EXPECT_EQ(
        w.Start56.ToolTipText(),
        "USE This rate for most broadcasting This rate gives the best quality and will allow for a large audience");
    EXPECT_EQ(w.Command5.ToolTipText(), "Update the Orbalink Web site Now");
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Interval(), 10000);
    EXPECT_TRUE(green().isEmpty());
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(manager().Command7.Caption(), "Broadcast");
    EXPECT_EQ(manager().Command7.ToolTipText(), "Open the broadcasting window");
}

TEST_F(BroadcasterTest, EveryPresetGoesOnTheAirAndStopsAsOne) {
    loadStationManager("0");
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        const int before = created;
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbNo, kSpeedQuestion);
            (window().*c.handler)();
            boxes.verifyDone();
        }
        EncRep& w = window();
        EXPECT_EQ(created, before + 1);
        EXPECT_EQ(green(), QStringList{(w.*c.button).Caption()});
        EXPECT_EQ(st().Enc_On, 1);
        EXPECT_EQ(st().Enc_Name, c.name);
        EXPECT_EQ(st().Enc_Speed, c.code);
        EXPECT_EQ(manager().Combo7.Text(), "0");
        ASSERT_NE(sim(), nullptr);
        EXPECT_EQ(sim()->loads, QStringList{MapPath(QStringLiteral("c:\\ktrvsnv\\") + c.profile)});
        EXPECT_TRUE(w.Report.Text().startsWith("The Encoder has started.\r\nDescription: "));
        st().Pl_Step = 0;

        const int stops = stopped;
        w.StopB_Click();
        EXPECT_EQ(stopped, stops + 1);
        EXPECT_EQ(w.encoder(), nullptr);
        EXPECT_TRUE(green().isEmpty());
        EXPECT_EQ(st().Enc_On, 0);
        EXPECT_EQ(st().Pl_Step, 1);
        EXPECT_EQ(st().Enc_Speed, c.code);  // the last preset stays for the restart
        EXPECT_EQ(w.Report.Text(), "Broadcasting has stopped");
        EXPECT_EQ(w.Caption(), " StandBy Orbalink Broadcaster Off The Air!");
        EXPECT_TRUE(w.CHist.Text().endsWith("\r\nStopped: 6/15/2024 12:00:00 PM"));
        EXPECT_EQ(manager().Command7.BackColor(), EncRep::kBroadcastIdleColor);
    }
    EXPECT_EQ(st().Hist_Cnt, 3);
}

TEST_F(BroadcasterTest, APressWhileAnotherRunsIsRefusedAndKeepsTheRunningPreset) {
    loadStationManager("2");
    startQuietly(&EncRep::Start56_Click);
    ASSERT_EQ(st().Enc_On, 1);
    for (Handler h :
         {&EncRep::Start28_Click, &EncRep::StartISDN_Click, &EncRep::Start_Click, &EncRep::StartLAN_Click}) {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kBusy);
        (window().*h)();
        boxes.verifyDone();
        EXPECT_EQ(green(), QStringList{"56K Stereo"});
        EXPECT_EQ(st().Enc_Speed, 2);
        EXPECT_EQ(st().Enc_Name, "56K");
        EXPECT_EQ(created, 1);
    }
}

TEST_F(BroadcasterTest, TheAutostartQuestionSetsTheChoiceWithoutItsConfirmation) {
    loadStationManager("0");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, kSpeedQuestion);
        window().StartISDN_Click();
        boxes.verifyDone();  // no "Auto Broadcast set for ..." box
    }
    EXPECT_EQ(manager().Combo7.Text(), "3");
    window().StopB_Click();
    startQuietly(&EncRep::StartISDN_Click);  // now the stored choice: no question
    EXPECT_EQ(st().Enc_On, 1);
}

TEST_F(BroadcasterTest, CustomAsksForAProfileAndNeverForAutostart) {
    loadStationManager("0");
    {
        ScriptedDialogs boxes;
        boxes.answerOpen("", "ASD").answerMsgBox(vbOK, "No File Loaded");
        window().Start_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].title, "Sonvare Broadcast File Search");
    }
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(window().encoder(), nullptr);
    EXPECT_TRUE(green().isEmpty());

    const QString profile = MapPath("c:\\ktrvsnv\\live56k.asd");
    {
        ScriptedDialogs boxes;
        boxes.answerOpen(profile, "ASD");
        window().Start_Click();
        boxes.verifyDone();
    }
    EXPECT_EQ(green(), QStringList{"Custom"});
    EXPECT_EQ(st().Enc_Name, "Custom");
    EXPECT_EQ(st().Enc_Speed, 5);
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(sim()->loads, QStringList{profile});
    EXPECT_EQ(manager().Combo7.Text(), "0");
}

TEST_F(BroadcasterTest, ThirdPartyPublishesWithoutAnEncoderAndStopsLikeABroadcast) {
    loadStationManager("0");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(
            vbNo, "Do You want to Autostart with this encoding selection the next time the Station Manager is run?");
        window().StartLAN_Click();
        boxes.verifyDone();
    }
    EncRep& w = window();
    EXPECT_EQ(created, 0);
    EXPECT_EQ(green(), QStringList{"3rd Party"});
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(st().Enc_Name, "Rmt");
    EXPECT_EQ(st().Pl_Step, 1);
    EXPECT_TRUE(w.Frame5.Visible());
    EXPECT_TRUE(w.StopB.Visible());
    EXPECT_EQ(w.Label2.Caption(), "3rd Party BCast");
    EXPECT_EQ(w.Listeners.Caption(), "Remote");
    EXPECT_EQ(manager().Listeners.Caption(), "Remote");
    EXPECT_EQ(w.Label3.Caption(), "Host Name: studio");
    EXPECT_EQ(w.Label4.Caption(), "Machine IP: 192.168.1.20");

    // The monitor shows nothing new and restarts nothing.
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(w.Label2.Caption(), "3rd Party BCast");
    EXPECT_EQ(w.Listeners.Caption(), "Remote");
    EXPECT_EQ(created, 0);

    // Refresh Report: the report's message; the mode goes on.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kNotStarted);
        w.DoReport_Click();
        boxes.verifyDone();
    }
    EXPECT_EQ(st().Enc_On, 1);

    w.StopB_Click();
    EXPECT_TRUE(green().isEmpty());
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(st().Enc_Speed, 4);
}

// 3rd Party after a stream of our own was stopped: neither window shows a
// count, and the broadcaster's report no longer says the broadcast stopped.
TEST_F(BroadcasterTest, AThirdPartyStreamShowsNoCountAndNoStop) {
    loadStationManager("4");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, kSpeedQuestion);
        window().Start28_Click();
        boxes.verifyDone();
    }
    tick();
    window().StopB_Click();
    ASSERT_EQ(window().Report.Text(), "Broadcasting has stopped");
    startQuietly(&EncRep::StartLAN_Click);
    for (int i = 0; i < 3; ++i) {
        EncRep& w = window();
        EXPECT_EQ(w.Report.Text(), "3rd Party BCast - You must start your 3rd party streaming software on your own");
        EXPECT_EQ(w.Caption(), "Orbalink Network Broadcasting");
        EXPECT_TRUE(w.Listeners.Visible());
        EXPECT_EQ(w.Listeners.Caption(), "Remote");
        EXPECT_EQ(manager().Caption(), "Orbalink On The Air! Station Manager");
        EXPECT_EQ(manager().Listeners.Caption(), "Remote");
        EXPECT_TRUE(manager().Label21.Visible());
        EXPECT_EQ(manager().Command7.Caption(), "Broadcasting");
        tick();
    }
    window().StopB_Click();
    EXPECT_EQ(manager().Caption(), "Station Manager Sonvare Music System");
}

TEST_F(BroadcasterTest, WithoutTheEncoderProgramsThePresetSaysSoAndClosesTheWindow) {
    loadStationManager("1");
    installed = false;
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kNotInstalled);
        window().Start28_Click();
        boxes.verifyDone();
    }
    EXPECT_FALSE(EncRep::isLoaded());
    Forms::flushUnloaded();
    // 56K names the packages instead of downloading anything.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, kSpeedQuestion)
            .answerMsgBox(vbOK, kNotInstalled)
            .answerMsgBox(vbOK, "Debian package icecast2");
        window().Start56_Click();
        boxes.verifyDone();
    }
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_EQ(st().Enc_On, 0);
    Forms::flushUnloaded();
    // The stream's server program is found missing only when the encoder starts.
    installed = true;
    script.missingProgram = "icecast2";
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kNotInstalled);
        window().Start28_Click();
        boxes.verifyDone();
    }
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_EQ(st().Enc_On, 0);
}

TEST_F(BroadcasterTest, AMissingProfileFailsThroughTheReport) {
    loadStationManager("2");
    ASSERT_TRUE(QFile::remove(MapPath("c:\\ktrvsnv\\live56k.asd")));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "ASD file not loaded.").answerMsgBox(vbOK, kNotStarted);
        window().Start56_Click();
        boxes.verifyDone();
        EXPECT_TRUE(boxes.shown()[1].text.contains("\r\nno profile loaded")) << boxes.shown()[1].text.toStdString();
    }
    EXPECT_TRUE(green().isEmpty());
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(window().Report.Text(), "Broadcasting has stopped");
    EXPECT_EQ(window().Label2.Caption(), "Standing By");
}

TEST_F(BroadcasterTest, AFailedStartSaysWhyOnceAndIsNeverRestarted) {
    loadStationManager("1");
    script.startFailure = "the server refused the stream: HTTP/1.0 401 Authentication Required";
    SkipLog log;
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kNotStarted);
        window().Start28_Click();
        boxes.verifyDone();
        EXPECT_TRUE(
            boxes.shown()[0].text.endsWith("\r\nthe server refused the stream: HTTP/1.0 401 Authentication Required"));
    }
    EXPECT_FALSE(log.entries().filter("401 Authentication Required").isEmpty());
    EXPECT_EQ(window().Label2.Caption(), "Standing By");
    ScriptedDialogs none;
    for (int i = 0; i < 10; ++i) tick();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(st().Enc_Retry, 0);
    EXPECT_EQ(st().Enc_On, 0);
}

TEST_F(BroadcasterTest, ClosingStopsTheBroadcast) {
    loadStationManager("3");
    startQuietly(&EncRep::StartISDN_Click);
    manager().Command7.setBackColor(0x00FF00);
    st().Pl_Step = 0;
    ASSERT_TRUE(window().Unload());
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(st().Pl_Step, 1);
    EXPECT_EQ(manager().Command7.BackColor(), EncRep::kBroadcastIdleColor);
    EXPECT_EQ(manager().Command7.Caption(), "Broadcast");
}

TEST_F(BroadcasterTest, TheAutomaticBroadcastChoiceIsConfirmedWhenTheOperatorPicksIt) {
    loadStationManager("0");
    const char* const expected[] = {
        "Auto Broadcast Disabled",
        "Auto Broadcast set for 28.8K on next program Start",
        "Auto Broadcast set for 56K on next program Start",
        "Auto Broadcast set for ISDN on next program Start",
        "Auto Broadcast set for 3rd Party on next program Start - You must start your 3rd party streaming software on "
        "your own",
    };
    for (int i = 4; i >= 0; --i) {
        ScriptedDialogs boxes;
        manager().Combo7.setListIndex(i);  // set by code: no box
        boxes.answerMsgBox(vbOK, expected[i]);
        manager().Combo7_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, expected[i]);
    }
}

TEST_F(BroadcasterTest, TheBroadcastButtonOpensOrRestoresTheWindow) {
    loadStationManager("0");
    manager().Command7_Click();
    EncRep& w = window();
    EXPECT_TRUE(w.Visible());
    // As wide as opened, or as the room its frames' captions need in the font in use.
    EXPECT_EQ(w.Width(), std::max(6950.0, pixelsToTwipsX(w.widget()->minimumWidth())));
    EXPECT_EQ(w.Height(), 6200);
    w.setWindowState(vbMinimized);
    manager().Command7_Click();
    EXPECT_EQ(w.WindowState(), vbNormal);
    // Hide: the window and its monitor go on.
    w.Command3_Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(EncRep::isLoaded());
    EXPECT_TRUE(w.Timer1.Enabled());
}

// The monitor.

class BroadcastMonitorTest : public BroadcasterTest {
protected:
    void SetUp() override {
        BroadcasterTest::SetUp();
        loadStationManager("1");
    }
    void listeners(int n) {
        ASSERT_NE(sim(), nullptr);
        sim()->script.listeners = n;
    }
    int lines(const QString& part) { return window().CHist.Text().count(part); }
};

// The last listener leaving keeps the stream on the air: whoever tunes in
// next hears it at once.
TEST_F(BroadcastMonitorTest, TheLastListenerLeavingKeepsTheStreamOnTheAir) {
    script.listeners = 2;
    startQuietly(&EncRep::Start28_Click);
    st().Pl_Step = 0;
    tick();
    EncRep& w = window();
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_EQ(w.Label2.BackColor(), EncRep::kLiveColor);
    EXPECT_TRUE(w.Listeners.Visible());
    EXPECT_TRUE(w.StopB.Visible());
    EXPECT_EQ(w.Label3.Caption(), "http://192.168.1.20:8501");
    EXPECT_EQ(w.Label4.Caption(), "http://192.168.1.20:8501");
    EXPECT_EQ(st().Enc_Ref, "<Ref href = \"http://192.168.1.20:8501\"/>");
    EXPECT_EQ(lines("Started at: 6/15/2024 12:00:00 PM"), 1);
    EXPECT_EQ(lines("\r\n2 - 6/15/2024 12:00:00 PM"), 1);
    EXPECT_EQ(w.Listeners.Caption(), "2");
    EXPECT_EQ(manager().Listeners.Caption(), "2");
    EXPECT_EQ(w.Caption(), "( 2 ) Orbalink Broadcaster On The Air!");
    EXPECT_EQ(manager().Caption(), "( 2 ) Orbalink On The Air! Station Manager");
    EXPECT_EQ(st().Stn_Upd, 1);

    listeners(0);
    for (int i = 0; i < 6; ++i) tick();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_EQ(lines("Stopped: "), 0);
    EXPECT_EQ(lines("\r\n0 - "), 1);
    EXPECT_EQ(w.Listeners.Caption(), "0");
    EXPECT_EQ(w.Caption(), "( 0 ) Orbalink Broadcaster On The Air!");
    EXPECT_EQ(manager().Caption(), "( 0 ) Orbalink On The Air! Station Manager");
    EXPECT_TRUE(manager().Label21.Visible());
    listeners(1);
    tick();
    EXPECT_EQ(w.Caption(), "( 1 ) Orbalink Broadcaster On The Air!");
    EXPECT_EQ(created, 1);
}

TEST_F(BroadcastMonitorTest, StopPressedTakesTheStationManagerOffTheAir) {
    script.listeners = 1;
    startQuietly(&EncRep::Start28_Click);
    tick();
    ASSERT_EQ(manager().Caption(), "( 1 ) Orbalink On The Air! Station Manager");
    window().StopB.Click();
    EXPECT_EQ(manager().Caption(), "Station Manager Sonvare Music System");
    EXPECT_EQ(st().Enc_On, 0);
}

// Every path that starts or stops the stream leaves the three on-air
// captions (the broadcaster's caption and status, the station manager's
// caption with its "ON THE AIR!" label) telling the stream's state, before
// any tick of the monitor.
TEST_F(BroadcastMonitorTest, EveryStartAndStopSetsTheCaptionsAtOnce) {
    enum Shown { kOn, kOff, kOutside, kClosed };
    const struct Case {
        const char* name;
        std::function<void()> before;  // the state the path starts from
        std::function<void()> path;
        Shown shown;
    } cases[] = {
        {"a preset pressed", [] {}, [this] { window().Start28_Click(); }, kOn},
        {"the automatic start", [] {}, [this] { window().startAutomatically(EncRep::k28); }, kOn},
        {"3rd Party", [] {}, [this] { window().StartLAN_Click(); }, kOutside},
        {"the restart of a stream that died",
         [this] {
             window().Start28_Click();
             tick();
             sim()->Stop();
         },
         [this] { tick(); }, kOn},
        {"a stream that died and could not start again",
         [this] {
             window().Start28_Click();
             tick();
             sim()->Stop();
             script.startFailure = QStringLiteral("no capture device");
         },
         [this] { tick(); }, kOff},
        {"Stop Broadcasting", [this] { window().Start28_Click(); }, [this] { window().StopB.Click(); }, kOff},
        {"3rd Party stopped", [this] { window().StartLAN_Click(); }, [this] { window().StopB.Click(); }, kOff},
        {"the window closed", [this] { window().Start28_Click(); }, [this] { window().Unload(); }, kClosed},
        {"the wizard", [this] { window().Start28_Click(); },
         [this] {
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbOK, "Encoding has been stopped");
             manager().Command4_Click();
             boxes.verifyDone();
         },
         kClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        // Each start is of the stored automatic choice: no question.
        manager().Combo7.setText(QString::fromLatin1(c.name).contains("3rd Party") ? "4" : "1");
        window().Show();
        {
            ScriptedDialogs none;
            c.before();
            c.path();
            none.verifyDone();
        }
        const bool onAir = c.shown == kOn || c.shown == kOutside;
        if (c.shown == kClosed) {
            EXPECT_FALSE(EncRep::isLoaded());
        } else {
            const char* caption = c.shown == kOn    ? "( 0 ) Orbalink Broadcaster On The Air!"
                                  : c.shown == kOff ? " StandBy Orbalink Broadcaster Off The Air!"
                                                    : "Orbalink Network Broadcasting";
            const char* status = c.shown == kOn ? "On The Air" : c.shown == kOff ? "Standing By" : "3rd Party BCast";
            EXPECT_EQ(window().Caption(), caption);
            EXPECT_EQ(window().Label2.Caption(), status);
        }
        // The 3rd Party mode's listeners are nobody's count here: no number.
        const char* managerCaption = c.shown == kOn        ? "( 0 ) Orbalink On The Air! Station Manager"
                                     : c.shown == kOutside ? "Orbalink On The Air! Station Manager"
                                                           : "Station Manager Sonvare Music System";
        EXPECT_EQ(manager().Caption(), managerCaption);
        EXPECT_EQ(manager().Label21.Visible(), onAir);
        EXPECT_EQ(manager().Command7.Caption(), onAir ? "Broadcasting" : "Broadcast");
        st().Wiz_On = 0;
        if (EncRep::isLoaded()) window().Unload();
        if (station::STMHelp::isLoaded()) station::STMHelp::instance().Unload();
    }
}

TEST_F(BroadcastMonitorTest, NoListenersFromTheStartAndCustomAreNeverRestarted) {
    startQuietly(&EncRep::Start28_Click);
    for (int i = 0; i < 6; ++i) tick();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window().Listeners.Caption(), "0");
    window().StopB_Click();

    script.listeners = 2;
    {
        ScriptedDialogs boxes;
        boxes.answerOpen(MapPath("c:\\ktrvsnv\\live288.asd"));
        window().Start_Click();
        boxes.verifyDone();
    }
    tick();
    listeners(0);
    for (int i = 0; i < 6; ++i) tick();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(window().Listeners.Caption(), "0");
    EXPECT_EQ(window().Caption(), "( 0 ) Orbalink Broadcaster On The Air!");
}

TEST_F(BroadcastMonitorTest, TheHighestCountStays) {
    script.listeners = 4;
    startQuietly(&EncRep::Start28_Click);
    tick();
    EXPECT_EQ(window().Listenmax.Caption(), "4");
    listeners(7);
    tick();
    EXPECT_EQ(window().Listenmax.Caption(), "7");
    listeners(4);
    tick();
    EXPECT_EQ(window().Listeners.Caption(), "4");
    EXPECT_EQ(window().Listenmax.Caption(), "7");
    EXPECT_EQ(window().Caption(), "( 4 ) Orbalink Broadcaster On The Air!");
}

TEST_F(BroadcastMonitorTest, TheHistoryIsResetAfterAHundredAndOneCountLines) {
    script.listeners = 1;
    startQuietly(&EncRep::Start28_Click);
    tick();  // first sight and count line 1
    for (int i = 2; i <= 100; ++i) {
        listeners(i % 2 == 0 ? 2 : 1);
        tick();
    }
    EXPECT_EQ(st().Hist_Cnt, 100);
    EXPECT_TRUE(window().CHist.Text().startsWith("Connection Stats"));
    listeners(3);
    tick();
    EXPECT_EQ(window().CHist.Text(), "BufferReset: 6/15/2024 12:00:00 PM");
    EXPECT_EQ(st().Hist_Cnt, 0);
    window().Command4_Click();
    EXPECT_EQ(window().CHist.Text(), "Cleared: 6/15/2024 12:00:00 PM");
}

// The stored autostart choice differs from the running preset: the operator's
// press asks about it, the monitor's restart of a stream that died does
// not, so the stream comes back with nobody at the desk.
TEST_F(BroadcastMonitorTest, TheRestartOfAStreamThatDiedNeverAsksAndStartsOneEncoder) {
    manager().Combo7.setText("0");
    script.listeners = 1;
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, kSpeedQuestion);
        window().Start28_Click();
        boxes.verifyDone();
    }
    tick();
    sim()->Stop();
    {
        ScriptedDialogs none;
        tick();
        none.verifyDone();
    }
    EXPECT_EQ(created, 2);
    EXPECT_EQ(manager().Combo7.Text(), "0");
    EXPECT_EQ(st().Enc_On, 1);
    ScriptedDialogs none;
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(created, 2);
}

// The tick that finds the stream gone stops it and starts it again at once.
TEST_F(BroadcastMonitorTest, AStreamThatDiesComesBackInTheSameTick) {
    manager().Combo7.setText("2");
    for (bool endedByItself : {true, false}) {
        SCOPED_TRACE(endedByItself ? "the encoder ended" : "the mount is gone");
        script.listeners = 1;
        startQuietly(&EncRep::Start56_Click);
        tick();
        ASSERT_EQ(window().Label2.Caption(), "On The Air");
        const int before = created;
        if (endedByItself) sim()->Stop();
        else sim()->script.netEnabled = false;
        tick();
        EXPECT_EQ(created, before + 1);
        EXPECT_EQ(st().Enc_On, 1);
        EXPECT_EQ(green(), QStringList{"56K Stereo"});
        EXPECT_EQ(window().Label2.Caption(), "On The Air");
        EXPECT_TRUE(window().CHist.Text().contains("Stopped: 6/15/2024 12:00:00 PM\r\nStarted at: "));
        window().StopB_Click();
    }
}

// The encoder's end (ffmpeg or the stream's server killed) is seen when it
// happens: the stream is started again from the event queue, not at the
// monitor's next tick, and without a box.
TEST_F(BroadcastMonitorTest, AnEncoderThatEndsIsStartedAgainAtOnceWithoutATick) {
    script.listeners = 1;
    startQuietly(&EncRep::Start28_Click);
    tick();
    ASSERT_EQ(window().Label2.Caption(), "On The Air");
    SkipLog log;
    ScriptedDialogs none;
    sim()->endByItself("ffmpeg ended by a signal");
    // Told from the event queue, never inside the encoder's own call.
    EXPECT_EQ(created, 1);
    EventQueue::deliverAll();
    none.verifyDone();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(green(), QStringList{"28.8K Stereo"});
    EXPECT_EQ(window().Label2.Caption(), "On The Air");
    EXPECT_TRUE(window().CHist.Text().contains("Stopped: 6/15/2024 12:00:00 PM\r\nStarted at: "));
    EXPECT_EQ(manager().Caption(), "( 1 ) Orbalink On The Air! Station Manager");
    EXPECT_FALSE(window().restartTimer.Enabled());
    EXPECT_EQ(log.entries().filter("the stream went off the air by itself: ffmpeg ended by a signal").size(), 1);
    // An encoder the window already let go of tells nothing.
    window().StopB_Click();
    EventQueue::deliverAll();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(st().Enc_On, 0);
}

// An encoder the monitor's own read finds ended (the real encoder's every
// read looks for a hung ffmpeg), before its ended handler's turn: the
// stream is lost with the encoder's reason, once, as when the handler tells it.
TEST_F(BroadcastMonitorTest, AnEncoderFoundEndedByTheTickIsLoggedWithItsReason) {
    script.listeners = 1;
    startQuietly(&EncRep::Start28_Click);
    tick();
    ASSERT_EQ(window().Label2.Caption(), "On The Air");
    SkipLog log;
    ScriptedDialogs none;
    sim()->endByItself("ffmpeg handed on no output for 5 s");
    tick();
    EventQueue::deliverAll();
    none.verifyDone();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(log.entries().filter("the stream went off the air by itself").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("the stream went off the air by itself: ffmpeg handed on no output for 5 s").size(),
              1)
        << log.entries().join('\n').toStdString();
    window().StopB_Click();
}

// A stream that went off the air by itself and cannot start again (its port
// held by another program) is tried again at once, then after 10 s, 20 s,
// 40 s and every 2 minutes, until it is on the air: no box, each reason in
// the log once, Stop Broadcasting shown all the while.
TEST_F(BroadcastMonitorTest, ALostStreamIsTriedAgainAfterGrowingPausesUntilItIsOnTheAir) {
    script.listeners = 1;
    startQuietly(&EncRep::Start28_Click);
    tick();
    SkipLog log;
    ScriptedDialogs none;
    const QString held = "icecast2 did not start on port 8501: Could not create listener socket on port 8501";
    script.startFailure = held;
    sim()->endByItself("the stream's server ended");
    EventQueue::deliverAll();
    EXPECT_EQ(created, 2);  // the try at once
    EncRep& w = window();
    int tries = 1;
    for (int pause : {10000, 20000, 40000, 120000, 120000, 120000}) {
        SCOPED_TRACE(tries);
        ASSERT_TRUE(w.restartTimer.Enabled());
        EXPECT_EQ(w.restartTimer.Interval(), pause);
        EXPECT_EQ(st().Enc_On, 0);
        EXPECT_TRUE(w.StopB.Visible());
        EXPECT_EQ(w.Label2.Caption(), "Standing By");
        EXPECT_EQ(manager().Caption(), "Station Manager Sonvare Music System");
        // The monitor's ticks meanwhile start nothing of their own.
        tick();
        EXPECT_EQ(created, 1 + tries);
        EXPECT_TRUE(w.StopB.Visible());
        if (tries == 3) script.startFailure = "ffmpeg did not start: no capture device";
        clock.advanceMs(pause);
        w.restartTimer.fire();
        ++tries;
    }
    // One "Stopped: " line, for the stream that went off the air; none for the failed tries.
    EXPECT_EQ(w.CHist.Text().count("Stopped: "), 1);
    EXPECT_EQ(created, 1 + tries);
    EXPECT_EQ(log.entries().filter("Could not create listener socket").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("no capture device").size(), 1);
    EXPECT_TRUE(w.Report.Text().contains("no capture device")) << w.Report.Text().toStdString();

    script.startFailure.clear();  // the port is free again
    w.restartTimer.fire();
    none.verifyDone();
    EXPECT_EQ(created, 2 + tries);
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_EQ(manager().Caption(), "( 1 ) Orbalink On The Air! Station Manager");
    EXPECT_FALSE(w.restartTimer.Enabled());
    EXPECT_EQ(log.entries().filter("on the air again after 8 tries").size(), 1)
        << log.entries().join('\n').toStdString();
}

// On a busy machine a working encoder may give its first output long after
// its start. A restart nobody waits for keeps such an encoder while it runs
// and is on the air with it, with no pause; only a real failure (its program
// ended, or no output by the longer limit) takes the pauses.
TEST_F(BroadcastMonitorTest, ARestartKeepsASlowButWorkingEncoderAndPausesOnlyAfterARealFailure) {
    const struct Case {
        const char* name;
        int firstOutputMs;
        const char* failure;  // "" when the encoder works
        const char* reason;   // what the log says of a failed try ("" none)
    } cases[] = {
        {"first output after 12 s", 12000, "", ""},
        {"first output just inside the limit", EncRep::kUnattendedStartLimitMs - 500, "", ""},
        {"no output by the limit", EncRep::kUnattendedStartLimitMs + 5000, "", "no output within 30 s"},
        {"the program ended", 0, "ffmpeg did not start: Conversion failed", "Conversion failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        script.listeners = 1;
        startQuietly(&EncRep::Start28_Click);
        tick();
        ASSERT_EQ(window().Label2.Caption(), "On The Air");
        const int before = created;
        SkipLog log;
        ScriptedDialogs none;
        script.firstOutputMs = c.firstOutputMs;
        script.startFailure = QString::fromLatin1(c.failure);
        const long long lostAt = clock.monotonicMs();
        sim()->endByItself("ffmpeg ended by a signal");
        EventQueue::deliverAll();
        EncRep& w = window();
        EXPECT_EQ(created, before + 1);  // the try at once
        // The try waits for its first output without holding the window.
        if (sim() && sim()->firstOutput.Enabled()) {
            EXPECT_EQ(st().Enc_On, 0);
            EXPECT_FALSE(w.restartTimer.Enabled());
            clock.advanceMs(sim()->firstOutput.Interval());
            sim()->firstOutput.fire();
        }
        none.verifyDone();
        const bool works = QString::fromLatin1(c.reason).isEmpty();
        if (works) {
            EXPECT_EQ(clock.monotonicMs() - lostAt, c.firstOutputMs);
            EXPECT_EQ(st().Enc_On, 1);
            EXPECT_EQ(w.Label2.Caption(), "On The Air");
            EXPECT_FALSE(w.restartTimer.Enabled());
            EXPECT_TRUE(log.entries().filter("did not start").isEmpty()) << log.entries().join('\n').toStdString();
        } else {
            EXPECT_EQ(st().Enc_On, 0);
            ASSERT_TRUE(w.restartTimer.Enabled());
            EXPECT_EQ(w.restartTimer.Interval(), EncRep::kRestartPausesMs[0]);
            EXPECT_EQ(log.entries().filter(c.reason).size(), 1) << log.entries().join('\n').toStdString();
        }
        w.StopB_Click();
    }
}

// The automatic start at the station manager's start-up waits for a slow
// encoder as a restart does; the operator's own press keeps the encoder's
// limit and says why it failed.
TEST_F(BroadcastMonitorTest, TheAutomaticStartWaitsForASlowEncoderAndAPressKeepsItsMessage) {
    script.firstOutputMs = 12000;
    {
        ScriptedDialogs none;
        window().startAutomatically(QStringLiteral("1"));
        ASSERT_TRUE(sim()->firstOutput.Enabled());
        EXPECT_EQ(sim()->firstOutput.Interval(), 12000);
        sim()->firstOutput.fire();
        none.verifyDone();
    }
    EXPECT_EQ(st().Enc_On, 1);
    window().StopB_Click();
    {
        ScriptedDialogs boxes;
        window().Start28_Click();
        // The box comes when the start's outcome is known.
        ASSERT_TRUE(sim()->firstOutput.Enabled());
        EXPECT_EQ(sim()->firstOutput.Interval(), Encoder::kStartLimitMs);
        boxes.answerMsgBox(vbOK, kNotStarted);
        sim()->firstOutput.fire();
        boxes.verifyDone();
        EXPECT_TRUE(boxes.shown()[0].text.endsWith("\r\nffmpeg did not start: no output within 6 s"))
            << boxes.shown()[0].text.toStdString();
    }
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_FALSE(window().restartTimer.Enabled());
}

// A start waits for the encoder's first output without holding the window:
// the station manager's tick and the monitor run meanwhile, a preset pressed
// is refused as while on the air, Refresh Report says the start goes on, and
// Stop Broadcasting, the wizard or the close end the start at once: its
// encoder stopped, nothing on the air when its output would have come.
TEST_F(BroadcastMonitorTest, AStartUnderWayHoldsNothingAndStopWizardOrCloseEndIt) {
    const struct Case {
        const char* name;
        std::function<void()> end;
        const char* box;  // the box the way out shows ("" none)
    } cases[] = {
        {"Stop Broadcasting", [this] { window().StopB.Click(); }, ""},
        {"the wizard", [this] { manager().Command4_Click(); }, "Encoding has been stopped"},
        {"the close", [this] { window().Unload(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        script.firstOutputMs = 25000;
        stopped = 0;
        int ticks = 0;
        station::ScopedMainTickHooks counted{{[] {}, [] {}, [&] { ++ticks; }, [] {}}};
        {
            ScriptedDialogs none;
            window().startAutomatically(QStringLiteral("1"));
            none.verifyDone();
        }
        SimEncoder* starting = sim();
        ASSERT_NE(starting, nullptr);
        ASSERT_TRUE(starting->firstOutput.Enabled());
        EncRep& w = window();
        EXPECT_TRUE(w.StopB.Visible());
        EXPECT_EQ(st().Enc_On, 0);
        for (int i = 0; i < 5; ++i) {
            clock.advanceMs(900);
            manager().Timer1.fire();
        }
        EXPECT_EQ(ticks, 5);
        tick();
        w.DoReport_Click();
        EXPECT_EQ(w.Report.Text(), "The Encoder is starting.");
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbOK, kBusy);
            w.Start56_Click();
            boxes.verifyDone();
        }
        EXPECT_EQ(created, 1);
        {
            ScriptedDialogs boxes;
            if (*c.box) boxes.answerMsgBox(vbOK, c.box);
            c.end();
            boxes.verifyDone();
        }
        EXPECT_EQ(stopped, 1);
        clock.advanceMs(30000);
        EventQueue::deliverAll();
        EXPECT_EQ(st().Enc_On, 0);
        if (EncRep::isLoaded()) {
            EXPECT_EQ(w.encoder(), nullptr);
            EXPECT_EQ(w.Label2.Caption(), "Standing By");
            w.Unload();
        }
        Forms::flushUnloaded();
        st().Wiz_On = 0;
        created = 0;
    }
}

// The station manager closed while its stream starts (the automatic start,
// the operator's press with the broadcaster hidden) or while a lost stream
// waits for its next try is refused as while broadcasting: that stream is on
// the air by itself moments later. The broadcaster comes forward with its
// Stop Broadcasting, no close is promised or left pending, and the stream
// goes on the air as it would have.
TEST_F(BroadcastMonitorTest, ClosingTheStationManagerWhileItsStreamStartsIsRefusedAsWhileBroadcasting) {
    const char* const kStopFirst = "You must close the Stop Broadcasting and close the encoder window first";
    const struct Case {
        const char* name;
        std::function<void()> begin;  // leaves a start under way, or a try waiting
        double Pl_Step;               // player files due when the close comes
    } cases[] = {
        {"the automatic start", [this] { window().startAutomatically(QStringLiteral("1")); },
         station::SnvstState::kPlIdle},
        {"the automatic start, player files due", [this] { window().startAutomatically(QStringLiteral("1")); },
         station::SnvstState::kPlDue},
        {"the operator's press, the broadcaster hidden",
         [this] {
             script.firstOutputMs = 4000;  // within the limit of a press
             window().Start28_Click();
             window().Command3_Click();
         },
         station::SnvstState::kPlIdle},
        {"a lost stream waiting for its next try",
         [this] {
             script.firstOutputMs = 0;
             startQuietly(&EncRep::Start28_Click);
             tick();
             window().Command3_Click();
             script.startFailure = "ffmpeg did not start: no capture device";
             sim()->endByItself("ffmpeg ended by a signal");
             EventQueue::deliverAll();
             script.startFailure.clear();
         },
         station::SnvstState::kPlDue},
    };
    station::ScopedMainTickHooks quiet{{[] {}, [] {}, [] {}, [] {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        script.firstOutputMs = 12000;
        ScriptedDialogs boxes;
        c.begin();
        EncRep& w = window();
        ASSERT_FALSE(w.Visible());
        ASSERT_EQ(st().Enc_On, 0);
        const bool retrying = w.restartTimer.Enabled();
        ASSERT_TRUE(retrying || (sim() && sim()->firstOutput.Enabled()));
        st().Pl_Step = c.Pl_Step;

        boxes.answerMsgBox(vbOK, kStopFirst);
        manager().cmdClose_Click();
        boxes.verifyDone();
        EXPECT_EQ(end.calls, 0);
        ASSERT_TRUE(station::frmStationMgr::isLoaded());
        EXPECT_NE(manager().WindowState(), vbMinimized);
        EXPECT_FALSE(st().Close_Req);
        EXPECT_TRUE(w.Visible());
        EXPECT_TRUE(w.StopB.Visible());

        // The stream goes on the air as it would have, and nothing closes.
        if (retrying) {
            clock.advanceMs(w.restartTimer.Interval());
            w.restartTimer.fire();
        } else {
            clock.advanceMs(sim()->firstOutput.Interval());
            sim()->firstOutput.fire();
        }
        EXPECT_EQ(st().Enc_On, 1);
        for (int i = 0; i < 3; ++i) manager().Timer1.fire();
        EXPECT_EQ(end.calls, 0);
        EXPECT_TRUE(station::frmStationMgr::isLoaded());
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), 1u);

        w.StopB_Click();
        w.Unload();
        Forms::flushUnloaded();
    }
}

// The wizard owns the stream while it is open: opened while a lost stream
// waits for its next try, it ends the tries and closes the broadcaster, so
// nothing comes back on the air under it.
TEST_F(BroadcastMonitorTest, TheWizardOpenedWhileALostStreamWaitsEndsTheTries) {
    startQuietly(&EncRep::Start28_Click);
    tick();
    script.startFailure = "icecast2 did not start on port 8501: Could not create listener socket on port 8501";
    sim()->endByItself("the stream's server ended");
    EventQueue::deliverAll();
    ASSERT_TRUE(window().restartTimer.Enabled());
    ASSERT_EQ(st().Enc_On, 0);
    EXPECT_TRUE(st().Stream.retrying);
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Encoding has been stopped");
        manager().Command4_Click();
        boxes.verifyDone();
    }
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_FALSE(st().Stream.retrying);
    EXPECT_EQ(st().Wiz_On, 1);
    EventQueue::deliverAll();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(st().Enc_On, 0);
}

// The operator takes over: Stop Broadcasting, another preset or the close
// ends the tries.
TEST_F(BroadcastMonitorTest, TheOperatorsStopPresetOrCloseEndsTheTries) {
    const struct Case {
        const char* name;
        std::function<void()> takeOver;
        int created;  // encoders made by the end
    } cases[] = {
        {"Stop Broadcasting", [this] { window().StopB.Click(); }, 2},
        {"another preset",
         [this] {
             script.startFailure.clear();
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbNo, kSpeedQuestion);
             window().StartISDN_Click();
             boxes.verifyDone();
         },
         3},
        {"the close", [this] { window().Unload(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        created = 0;
        startQuietly(&EncRep::Start28_Click);
        tick();
        script.startFailure = "ffmpeg did not start: no capture device";
        sim()->endByItself("ffmpeg ended by a signal");
        EventQueue::deliverAll();
        ASSERT_EQ(created, 2);
        ASSERT_TRUE(window().restartTimer.Enabled());
        c.takeOver();
        if (EncRep::isLoaded()) {
            EXPECT_FALSE(window().restartTimer.Enabled());
            tick();
        }
        EXPECT_EQ(created, c.created);
        if (EncRep::isLoaded()) window().Unload();
        Forms::flushUnloaded();
    }
}

// A stream lost again within a monitor tick of coming back waits for the
// next pause rather than starting at once; one that stayed longer is started at once.
TEST_F(BroadcastMonitorTest, AStreamLostAgainSoonAfterComingBackWaitsForThePause) {
    startQuietly(&EncRep::Start28_Click);
    tick();
    EncRep& w = window();
    const auto lose = [&] {
        sim()->endByItself("ffmpeg ended by a signal");
        EventQueue::deliverAll();
    };
    lose();
    ASSERT_EQ(created, 2);
    ASSERT_EQ(st().Enc_On, 1);
    clock.advanceMs(EncRep::kSteadyMs - 1000);
    lose();
    EXPECT_EQ(created, 2);
    EXPECT_EQ(st().Enc_On, 0);
    ASSERT_TRUE(w.restartTimer.Enabled());
    EXPECT_EQ(w.restartTimer.Interval(), 10000);
    w.restartTimer.fire();
    EXPECT_EQ(created, 3);
    EXPECT_EQ(st().Enc_On, 1);
    lose();  // at once again: the next pause
    EXPECT_EQ(w.restartTimer.Interval(), 20000);
    w.restartTimer.fire();
    EXPECT_EQ(created, 4);
    clock.advanceMs(EncRep::kSteadyMs);
    lose();
    EXPECT_EQ(created, 5);
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_FALSE(w.restartTimer.Enabled());
}

TEST_F(BroadcastMonitorTest, ACustomStreamThatDiesIsStoppedButNotRestarted) {
    script.listeners = 1;
    {
        ScriptedDialogs boxes;
        boxes.answerOpen(MapPath("c:\\ktrvsnv\\live288.asd"));
        window().Start_Click();
        boxes.verifyDone();
    }
    tick();
    sim()->Stop();
    for (int i = 0; i < 6; ++i) tick();
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(created, 1);
}

// The other buttons.

TEST_F(BroadcasterTest, HelpButtonsOpenTheNetworksPagesOrSayThatNoneIsSet) {
    loadStationManager("0");
    {
        EnvGuard none("SNV_NETWORK_URL", QByteArray());
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "SNV_NETWORK_URL").answerMsgBox(vbOK, "SNV_NETWORK_URL");
        window().Command1_Click();
        window().Command6_Click();
        boxes.verifyDone();
        EXPECT_TRUE(helpPages.isEmpty());
    }
    EnvGuard site("SNV_NETWORK_URL", "www.example.net");
    window().Command1_Click();
    window().Command6_Click();
    EXPECT_EQ(helpPages, QStringList({"http://www.example.net/power/shoutcast_help.htm",
                                      "http://www.example.net/power/live_365_help.htm"}));
}

TEST_F(BroadcasterTest, VolumeInstallUpdateAndReturnToWizard) {
    loadStationManager("0");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "This will pop up your system mixer");
        window().Command2_Click();
        boxes.verifyDone();
        ASSERT_EQ(launcher.starts.size(), 1u);
    }
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, encoderPackagesNotice());
        window().Command7_Click();
        boxes.verifyDone();
        EXPECT_EQ(launcher.starts.size(), 1u);  // nothing downloaded or run
    }
    st().Pl_Step = 0;
    window().Command5_Click();
    EXPECT_EQ(st().Pl_Step, 1);

    // The wizard open: it is restored; gone: the window only closes.
    wizardOpen = true;
    window().Command19.setVisible(true);
    window().Command19_Click();
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_EQ(wizardRestored, 1);
    Forms::flushUnloaded();
    wizardOpen = false;
    window().Command19_Click();
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_EQ(wizardRestored, 1);
}

}  // namespace
}  // namespace snv
