// The live recorder window offscreen with the simulated encoder and scripted boxes.
#include "player/recorder/enc_rep.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/database.h"
#include "platform/encoder_sim.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/schema.h"
#include "player/playout/frm_viewer.h"
#include "player/recorder/recorder_profiles.h"
#include "shared/enc_rep.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

using Handler = void (EncRep::*)();

// Handler and button are pointers to members, not to one window's members, so the same row works
// on whichever EncRep is current: the loops unload the window after each case and apply the row to
// the next one.
struct PresetCase {
    const char* name;
    Handler handler;
    CommandButton EncRep::*button;
    const char* temp;        // in the install folder
    const char* asfProfile;  // "ASF Format"
    const char* mp3Profile;  // "MP3 Format"
};

// Tests iterate over this table and derive counts from its size, so a new preset needs a row here
// and also an entry in presetButtons(). Custom has no row because its profile comes from a file
// dialog.
const PresetCase kPresets[] = {
    {"56K", &EncRep::Command1_Click, &EncRep::Command1, "dj56kf.asf", "live56kf.asd", "mp356kf.asd"},
    {"28.8K", &EncRep::Start28_Click, &EncRep::Start28, "dj288f.asf", "live288f.asd", "mp3288f.asd"},
    {"ISDN", &EncRep::StartISDN_Click, &EncRep::StartISDN, "djisdf.asf", "liveisdf.asd", "mp3isdf.asd"},
    {"LAN", &EncRep::StartLAN_Click, &EncRep::StartLAN, "djlan.asf", "livelanf.asd", "mp3lanf.asd"},
    {"CD Qual", &EncRep::StartCDQ_Click, &EncRep::StartCDQ, "djcdqf.asf", "livecdqf.asd", "mp3cdqf.asd"},
};

class EncRepTest : public testing::StartupTest {
protected:
    // An ASSERT that fails here ends the set-up and the test body is not run, so each test may
    // count on the profile files being in the install folder and may remove one to provoke a
    // failed load.
    void SetUp() override {
        StartupTest::SetUp();
        ASSERT_TRUE(EnsureRecorderProfiles());
    }

    // Fetches the instance anew on each call. A reference kept from before Forms::unload<EncRep>()
    // must not be used afterwards, which is why tests that unload go back to calling window().
    static EncRep& window() { return EncRep::instance(); }
    // Gives nullptr when the window holds no encoder or one of another type, so tests check it
    // before relying on it. It is not cached, because each successful start of a new recording
    // brings another encoder.
    SimEncoder* sim() { return dynamic_cast<SimEncoder*>(window().encoder()); }
    QString inHome(const QString& name) const { return QDir(home.path()).filePath(name); }

    // Presses a preset and answers the volume question with No.
    void startWith(Handler handler) {
        // The answers are queued before the press because the handler asks its questions while it
        // runs. Only the volume question is expected here, so a leftover temporary file or a
        // visible player window needs its own script instead of this helper.
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "Adjust the output volume");
        (window().*handler)();
        boxes.verifyDone();
    }
    // Six buttons: the five of kPresets plus Start, the Custom button, which lights and goes idle
    // like the others.
    std::vector<CommandButton*> presetButtons() {
        EncRep& w = window();
        return {&w.Command1, &w.Start28, &w.StartISDN, &w.StartLAN, &w.StartCDQ, &w.Start};
    }
    // The ASSERT returns from this helper only. A caller goes on with the test after a failed
    // open, although the failure is recorded.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // expected contents fails readably.
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // The factory below reads this through the captured fixture at each creation, so a test can
    // change it in its body, before the press.
    bool installed = true;
    // Handed to the simulated encoder when it is created. A change is therefore made before the
    // press that should see it.
    SimEncoderScript script;
    // Counts encoders actually made. The factory increments it after the installed check, so a
    // refused press or a missing program leaves it unchanged.
    int created = 0;
    // Declared after installed, script and created because its lambda uses them: members are
    // destroyed in reverse order, so the hooks go before the values they read.
    ScopedEncoderHooks hooks{{[this]() -> std::unique_ptr<Encoder> {
        if (!installed) throw EncoderError("not installed: the program ffmpeg is not on the PATH");
        ++created;
        return std::make_unique<SimEncoder>(script);
    }}};
};

TEST_F(EncRepTest, WindowOpensStandingByWithItsControls) {
    EncRep& w = window();
    EXPECT_EQ(w.Caption(), "Recording Live - Sonvare Music System ");
    EXPECT_TRUE(w.Option1.Value());
    EXPECT_FALSE(w.Option2.Value());
    EXPECT_EQ(w.Label2.Caption(), "Standing By");
    EXPECT_EQ(w.Label3.Caption(), "None");
    EXPECT_EQ(w.Label4.Caption(), "None");
    EXPECT_EQ(w.Text1.Text(), "0");
    EXPECT_EQ(w.Report.Text(), "Press Report\r\n");
    EXPECT_EQ(w.Start.Caption(), "Custom");
    EXPECT_EQ(w.StartCDQ.ToolTipText(), "CD Quality");
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Interval(), 4000);
    for (CommandButton* b : presetButtons()) EXPECT_EQ(b->BackColor(), EncRep::kIdleColor);
    // Clicking either format sets the other to the opposite value.
    w.Option2.setValue(true);
    EXPECT_FALSE(w.Option1.Value());
}

TEST_F(EncRepTest, EveryPresetWarnsWhileThePlayerWindowIsShownAndRecords) {
    // Stays shown for the whole test, so the warning is expected on each of the six presses, ahead
    // of any other box.
    frmViewer::instance().Show();
    const char* const kWarning =
        "WARNING! YOU MUST START RECORDING PRIOR TO RUNNING THE JUKEBOX PLAYERS ON MOST FULL DUPLEX CARDS.";
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kWarning).answerMsgBox(vbNo, "Adjust the output volume");
        (window().*c.handler)();
        boxes.verifyDone();
        ASSERT_NE(sim(), nullptr);
        EXPECT_TRUE(sim()->IsRecording());
        EXPECT_EQ((window().*c.button).BackColor(), EncRep::kRecordingColor);
        EXPECT_EQ(state().Rec_Busy, 0);
        // Without the unload the next preset would be refused as busy. Removing the file leaves no
        // old recording for a later start on the same name, such as the Custom one below, whose
        // profile mp3isdf.asd records to djisdf.asf.
        Forms::unload<EncRep>();
        QFile::remove(inHome(c.temp));
    }
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, kWarning).answerOpen(inHome("mp3isdf.asd")).answerMsgBox(vbNo, "Adjust the output volume");
    window().Start_Click();
    boxes.verifyDone();
    EXPECT_TRUE(sim()->IsRecording());
    // Five presses from the table plus Custom make 6 encoders: each start after an unload builds a
    // new one.
    EXPECT_EQ(created, static_cast<int>(std::size(kPresets)) + 1);
}

TEST_F(EncRepTest, RecordingPresetMakesEveryOtherPresetRefuse) {
    startWith(&EncRep::StartCDQ_Click);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(window().StartCDQ.BackColor(), EncRep::kRecordingColor);
    EXPECT_TRUE(
        window().Report.Text().startsWith("The Recorder has started.\r\nDescription: CD Quality recording (ASF)"));
    // The list includes StartCDQ_Click itself, so pressing the lit preset again is refused too and
    // does not act as a stop. Custom is refused before its file dialog, since no open answer is
    // queued.
    for (Handler h : {&EncRep::Command1_Click, &EncRep::Start28_Click, &EncRep::StartISDN_Click,
                      &EncRep::StartLAN_Click, &EncRep::StartCDQ_Click, &EncRep::Start_Click}) {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "You must stop the encode first");
        (window().*h)();
        boxes.verifyDone();
    }
    // Still one encoder: the refusal comes before a second one is created, and the running
    // recording keeps its own.
    EXPECT_EQ(created, 1);
    for (CommandButton* b : presetButtons())
        EXPECT_EQ(b->BackColor(), b == &window().StartCDQ ? EncRep::kRecordingColor : EncRep::kIdleColor);
}

TEST_F(EncRepTest, FormatChoosesTheProfileFamilyOfEveryPreset) {
    for (const PresetCase& c : kPresets) {
        for (const bool mp3 : {false, true}) {
            // Set inside the loop because every pass ends by unloading the window, and the choice
            // has to be made on the one that is about to start.
            window().Option2.setValue(mp3);
            window().Option1.setValue(!mp3);
            startWith(c.handler);
            ASSERT_NE(sim(), nullptr);
            // Comparing the whole list proves that exactly one profile was loaded, not merely that
            // the right one was among several.
            EXPECT_EQ(sim()->loads, QStringList{inHome(mp3 ? c.mp3Profile : c.asfProfile)}) << c.name;
            EXPECT_TRUE(sim()->IsRecording()) << c.name;
            EXPECT_EQ(sim()->RecordFileName(), inHome(c.temp)) << c.name;
            EXPECT_EQ((window().*c.button).BackColor(), EncRep::kRecordingColor) << c.name;
            Forms::unload<EncRep>();
            QFile::remove(inHome(c.temp));
        }
    }
}

TEST_F(EncRepTest, ExistingTemporaryFileIsDeletedOnYesAndKeptOnNo) {
    const QString temp = inHome("dj288f.asf");
    writeFile(temp, "old recording");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "There is an existing Temp file! It will be deleted. Is this Ok?")
            .answerMsgBox(vbNo, "Adjust the output volume");
        window().Start28_Click();
        boxes.verifyDone();
        // No keeps the old file but does not cancel the start: the preset is lit below and the
        // volume question has still been asked.
        EXPECT_EQ(readFile(temp), "old recording");
        EXPECT_EQ(window().Start28.BackColor(), EncRep::kRecordingColor);
    }
    // No answer is queued, as closing a recording window is expected to ask nothing.
    ScriptedDialogs close;
    Forms::unload<EncRep>();
    writeFile(temp, "old recording");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, "There is an existing Temp file!").answerMsgBox(vbNo, "Adjust the output volume");
        window().Start28_Click();
        boxes.verifyDone();
        // The clock has not moved since the press, and no file of the new recording is expected
        // yet. The absence therefore shows that Yes deleted the old one.
        EXPECT_FALSE(QFileInfo::exists(temp));
    }
}

TEST_F(EncRepTest, TickShowsTheRecordingAndStandingByOtherwise) {
    EncRep& w = window();
    w.Timer1.fire();
    EXPECT_EQ(w.Label2.Caption(), "Standing By");
    EXPECT_EQ(w.Label2.BackColor(), EncRep::kStandByColor);

    startWith(&EncRep::StartLAN_Click);
    // Test time moves only when told to, and the tick is fired by hand. The clock goes first so
    // that the tick reads the size reached after four seconds.
    clock.advanceMs(4000);
    w.Timer1.fire();
    EXPECT_EQ(w.Label2.Caption(), "Recording LIVE");
    EXPECT_EQ(w.Label2.BackColor(), EncRep::kLiveColor);
    EXPECT_EQ(w.Label3.Caption(), inHome("djlan.asf"));
    EXPECT_EQ(w.Label4.Caption(), "48000 Bytes");  // 4 s at 96 kb/s

    // A recording that ends by itself (here its size limit) is logged and shows Standing By.
    SkipLog log;
    // The limit becomes 50000 bytes. The recording stands at 48000 and would reach 96000 after
    // four more seconds, so it hits the limit before the next tick.
    w.UpDown1.setValue(50);
    clock.advanceMs(4000);
    w.Timer1.fire();
    EXPECT_EQ(w.Label2.Caption(), "Standing By");
    EXPECT_TRUE(log.entries().join("\n").contains("ended by itself")) << log.entries().join("\n").toStdString();
    EXPECT_EQ(w.StartLAN.BackColor(), EncRep::kRecordingColor);  // busy until Stop
    EXPECT_TRUE(QFileInfo::exists(inHome("djlan.asf")));

    // An encoder whose state cannot be read shows Standing By too.
    Forms::unload<EncRep>();
    // startWith() answers the volume question only, so the temporary file has to go or the next
    // press would ask about it.
    QFile::remove(inHome("djlan.asf"));
    script.unavailable = QStringList{"IsRecording"};
    startWith(&EncRep::StartLAN_Click);
    // Puts the opposite text in place first, so the check below passes only if the tick really
    // writes the label.
    window().Label2.setCaption("Recording LIVE");
    window().Timer1.fire();
    EXPECT_EQ(window().Label2.Caption(), "Standing By");
}

TEST_F(EncRepTest, SizeBoxSetsTheLimitInThousandsOfBytes) {
    EncRep& w = window();
    w.UpDown1.setValue(3);  // no encoder: skipped silently
    startWith(&EncRep::Command1_Click);
    // The 3 chosen before the start is not carried over to the new encoder, which begins with 0.
    // Only a change made while an encoder exists reaches it.
    EXPECT_EQ(sim()->RecordMaxSize(), 0);
    w.UpDown1.setValue(500);
    EXPECT_EQ(w.Text1.Text(), "500");
    EXPECT_EQ(sim()->RecordMaxSize(), 500000);
    // A number typed into the box is stepped from.
    w.Text1.setText("41");
    // The step starts from the text and not from the last value set: 41 gives 42 and a limit of
    // 42000, where stepping from 500 would give 501.
    w.UpDown1.stepUp();
    EXPECT_EQ(w.Text1.Text(), "42");
    EXPECT_EQ(sim()->RecordMaxSize(), 42000);
    // Values above the range are cut to its top: 20000 becomes 10000 in the box and 10000000 bytes
    // in the encoder.
    w.UpDown1.setValue(20000);
    EXPECT_EQ(w.Text1.Text(), "10000");
    EXPECT_EQ(sim()->RecordMaxSize(), 10000000);
}

TEST_F(EncRepTest, CustomStartsTheChosenProfileOrSaysNoFileLoaded) {
    {
        ScriptedDialogs boxes;
        // An empty answer stands for a cancelled file dialog. The press then ends with this
        // message, without the volume question.
        boxes.answerOpen("", "Sonvare Broadcast File Search").answerMsgBox(vbOK, "No File Loaded");
        window().Start_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].text, "ASD|*.asd");
        EXPECT_EQ(window().Start.BackColor(), EncRep::kIdleColor);
        EXPECT_EQ(window().CommonDialog1.InitDir, home.path());
    }
    {
        ScriptedDialogs boxes;
        boxes.answerOpen(inHome("mp3isdf.asd")).answerMsgBox(vbNo, "Adjust the output volume");
        window().Start_Click();
        boxes.verifyDone();
        EXPECT_EQ(sim()->loads, QStringList{inHome("mp3isdf.asd")});
        EXPECT_TRUE(sim()->IsRecording());
        EXPECT_EQ(window().Start.BackColor(), EncRep::kRecordingColor);
    }
}

TEST_F(EncRepTest, FailedStartStillLightsThePresetAndTheReportSaysSo) {
    script.startFailure = "capture source busy";
    // Two separate failures are set up: the missing profile makes the load fail, and startFailure
    // makes the start fail. The load failure does not end the press, so both boxes come, followed
    // by the volume question.
    QFile::remove(inHome("live56kf.asd"));
    SkipLog log;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "ASD file not loaded.")
        .answerMsgBox(vbOK, "Recorder is not Enabled.")
        .answerMsgBox(vbYes, "Adjust the output volume");
    // In place before the press, so that the program started by answering Yes is recorded here.
    TestLauncher starts;
    window().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(window().Command1.BackColor(), EncRep::kRecordingColor);
    EXPECT_EQ(window().Report.Text(), "Press Report\r\n");
    ASSERT_EQ(starts.starts.size(), 1u);  // Yes starts the mixer
    EXPECT_TRUE(log.entries().join("\n").contains("no profile loaded"));

    // The other presets alone do not report a failed load.
    Forms::unload<EncRep>();
    // The same missing-profile failure as above, but with the 28.8K preset only the start failure
    // is shown: the script below holds no box about the ASD file.
    QFile::remove(inHome("live288f.asd"));
    ScriptedDialogs again;
    again.answerMsgBox(vbOK, "Recorder is not Enabled.").answerMsgBox(vbNo, "Adjust the output volume");
    window().Start28_Click();
    again.verifyDone();
}

TEST_F(EncRepTest, MissingEncoderSaysSoAndUnloadsTheWindow) {
    installed = false;
    SkipLog log;
    ScriptedDialogs boxes;
    // The only box of this press: no volume question follows, because the window is unloaded
    // instead of going on with the start.
    boxes.answerMsgBox(vbOK, "The Windows media encoder is not installed on this machine! Download it and retry");
    window().StartISDN_Click();
    boxes.verifyDone();
    EXPECT_FALSE(EncRep::isLoaded());
    // Must hold before last() is called, which is not valid on an empty list. The log carries the
    // thrown text with the program's name, while the box shows its own wording.
    ASSERT_FALSE(log.entries().isEmpty());
    EXPECT_TRUE(log.entries().last().contains("ffmpeg"));
}

TEST_F(EncRepTest, ClosingStopsTheEncoderAndKeepsTheTemporaryFile) {
    startWith(&EncRep::Command1_Click);
    clock.advanceMs(2000);
    // Closing goes without the title, artist and save questions that Stop asks, so the recording
    // is left under its temporary name.
    window().Command3.Click();
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_TRUE(QFileInfo::exists(inHome("dj56kf.asf")));
    // The next start of that preset asks about it.
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbNo, "There is an existing Temp file!").answerMsgBox(vbNo, "Adjust the output volume");
    window().Command1_Click();
    boxes.verifyDone();
}

// A start that waits for its encoder's first output: the press returns at
// once with the preset lit (another press is refused meanwhile) and the
// report saying it is starting; the encoder may take 30 s, as a start
// nobody waits on; the report and the volume question come with the
// outcome, the failure logged as a start that fails at once, the report as
// it was before the press.
TEST_F(EncRepTest, AStartWaitingForItsFirstOutputTellsItsOutcomeWhenItComes) {
    struct Case {
        const char* name;
        int firstOutputMs;
        const char* reportBox;  // nullptr: the report replaces the text
        bool custom;            // Custom with the ISDN profile, else the LAN preset
    };
    const Case cases[] = {
        {"first output after 3 s", 3000, nullptr, false},
        // A busy machine's slow start: past the encoder's own limit, nobody waiting on it.
        {"first output after 20 s", 20000, nullptr, false},
        {"Custom, first output after 20 s", 20000, nullptr, true},
        {"no output within the limit", kPatientStartLimitMs + 1000, "Recorder is not Enabled.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.firstOutputMs = c.firstOutputMs;
        SkipLog log;
        // Chosen again in each pass, because the unload at the end of a pass ends the life of the
        // window this refers to.
        CommandButton& button = c.custom ? window().Start : window().StartLAN;
        {
            ScriptedDialogs boxes;
            if (c.custom) boxes.answerOpen(inHome("liveisdf.asd"));
            // Only Custom's file dialog may appear during the press. The volume question is not
            // queued here, so asking it before the outcome would break the script.
            button.Click();
            boxes.verifyDone();
        }
        ASSERT_NE(sim(), nullptr);
        ASSERT_TRUE(sim()->firstOutput.Enabled());
        EXPECT_EQ(button.BackColor(), EncRep::kRecordingColor);
        {
            ScriptedDialogs boxes;
            // One answer for two presses: the second preset is refused with this box, while the
            // report button shows none and leaves the starting text in place.
            boxes.answerMsgBox(vbOK, "You must stop the encode first");
            window().Command1_Click();
            window().DoReport_Click();
            boxes.verifyDone();
        }
        EXPECT_EQ(created, 1);
        EXPECT_EQ(window().Report.Text(), "Starting the Recorder... Please Stand By");
        window().Timer1.fire();
        EXPECT_EQ(window().Label2.Caption(), "Standing By");

        ScriptedDialogs boxes;
        if (c.reportBox) boxes.answerMsgBox(vbOK, c.reportBox);
        boxes.answerMsgBox(vbNo, "Adjust the output volume");
        // Moves the clock by the timer's own interval and then fires it, so the handler finds the
        // waiting time really elapsed. In the last case this yields the time-out and not an
        // output.
        clock.advanceMs(sim()->firstOutput.Interval());
        sim()->firstOutput.fire();
        boxes.verifyDone();
        const QString logged = log.entries().join("\n");
        if (c.reportBox) {
            EXPECT_FALSE(sim()->IsStarted());
            EXPECT_TRUE(logged.contains("Recorder: Start")) << logged.toStdString();
            EXPECT_TRUE(logged.contains("no output within 30 s")) << logged.toStdString();
            EXPECT_EQ(window().Report.Text(), "Press Report\r\n");
        } else {
            EXPECT_TRUE(sim()->IsRecording());
            EXPECT_TRUE(window().Report.Text().startsWith("The Recorder has started."))
                << window().Report.Text().toStdString();
            EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
        }
        EXPECT_EQ(button.BackColor(), EncRep::kRecordingColor);
        Forms::unload<EncRep>();
        // Both names are removed because the LAN cases record to djlan.asf and the Custom case,
        // through the ISDN profile, to djisdf.asf. The count is reset as well, since each pass
        // expects exactly one encoder.
        for (const char* temp : {"djlan.asf", "djisdf.asf"}) QFile::remove(inHome(temp));
        created = 0;
    }
}

// Stop Recording or closing the window while the start waits ends the start:
// no box of the start comes, Stop's hand-over finds nothing recorded and the
// older temporary file kept at the start stays as it was.
TEST_F(EncRepTest, StopOrCloseDuringAStartEndsItWithoutItsBoxes) {
    struct Case {
        const char* name;
        bool close;
    };
    for (const Case& c : {Case{"Stop Recording", false}, Case{"Close Recorder", true}}) {
        SCOPED_TRACE(c.name);
        const QString temp = inHome("djisdf.asf");
        writeFile(temp, "older recording");
        script.firstOutputMs = 4000;
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbNo, "There is an existing Temp file!");
            window().StartISDN_Click();
            boxes.verifyDone();
        }
        ASSERT_NE(sim(), nullptr);
        ASSERT_TRUE(sim()->firstOutput.Enabled());
        // Half of the 4000 ms wait, so Stop or Close lands while the start is still pending.
        clock.advanceMs(2000);
        ScriptedDialogs boxes;
        if (c.close) {
            window().Command3.Click();
            EXPECT_FALSE(EncRep::isLoaded());
        } else {
            // Stop asks for title, artist and file name even though nothing has been recorded yet,
            // and only then reports it.
            boxes.answerInputBox("Show")
                .answerInputBox("Jo")
                .answerSave(inHome("Show - Jo.asf"))
                .answerMsgBox(vbOK, "nothing was recorded");
            window().Stop_Click();
            EXPECT_EQ(window().encoder(), nullptr);
            EXPECT_EQ(window().Report.Text(), "Recording has stopped");
            for (CommandButton* b : presetButtons()) EXPECT_EQ(b->BackColor(), EncRep::kIdleColor);
        }
        boxes.verifyDone();
        EXPECT_EQ(readFile(temp), "older recording");
        EXPECT_FALSE(QFileInfo::exists(inHome("Show - Jo.asf")));
        // The next press starts afresh.
        script.firstOutputMs = 0;
        ScriptedDialogs again;
        // The older file survived, so the press asks about it again. With no wait set, the volume
        // question now comes within the same press.
        again.answerMsgBox(vbNo, "There is an existing Temp file!").answerMsgBox(vbNo, "Adjust the output volume");
        window().StartISDN_Click();
        again.verifyDone();
        EXPECT_TRUE(sim()->IsRecording());
        Forms::unload<EncRep>();
    }
}

// The hand-over: Stop Recording, title, artist, save and the library offer.
class HandOverTest : public EncRepTest {
protected:
    // The database is created first, then its path is published, and only then is the library
    // window brought up, so that it finds both ready.
    void SetUp() override {
        EncRepTest::SetUp();
        ASSERT_TRUE(CreateMusicDatabase(inHome("dj1.mdb")));
        state().DB_Path = inHome("dj1.mdb");
        frmSonvareDb::instance();
        shows = QDir(inHome("shows"));
        ASSERT_TRUE(shows.mkpath("."));
    }
    // A 56K recording of two seconds.
    void record() {
        startWith(&EncRep::Command1_Click);
        clock.advanceMs(2000);
    }
    // The rows of Recordings1 as "Long title|Title|Artist".
    QStringList rows() {
        QStringList out;
        Database db = Database::open(inHome("dj1.mdb"));
        Recordset rs;
        // A marker row instead of an empty list, so that a table that cannot be opened is not
        // mistaken for one without rows.
        if (!rs.open(db, "Recordings1")) return {"<no table>"};
        for (; !rs.Eof(); rs.MoveNext()) {
            out << rs.value("Long title").toText() + "|" + rs.value("Title").toText() + "|" +
                       rs.value("Artist").toText();
            EXPECT_FALSE(rs.value("CreationDate").isNull());
        }
        return out;
    }
    QDir shows;
};

TEST_F(HandOverTest, SavedRecordingIsAddedToTheLibrary) {
    record();
    const QString target = shows.filePath("Morning Show - Jo.asf");
    ScriptedDialogs boxes;
    boxes.answerInputBox("Morning Show", "Enter Title for this Recording")
        .answerInputBox("Jo", "Enter Artist for this Recording")
        .answerSave(target, "Sonvare Recorded File Save")
        .answerMsgBox(vbYes, "Would you like to load " + target + " into the program director now?");
    window().Stop_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].title, "New Selection Title");
    EXPECT_EQ(boxes.shown()[1].title, "New Selection Artist");
    EXPECT_EQ(boxes.shown()[2].defaultText, "Morning Show - Jo");
    EXPECT_EQ(boxes.shown()[2].text, "ASF|*.asf");
    EXPECT_EQ(MapPath(boxes.shown()[2].folder), inHome("recordings")) << "not the folder the program started from";
    EXPECT_TRUE(QFileInfo(inHome("recordings")).isDir());
    EXPECT_EQ(boxes.shown()[3].title, "Auto PM Load Wizard");
    EXPECT_EQ(readFile(target), "simulated recording\n");
    // A successful save leaves no copy under the temporary name, so the next 56K start has nothing
    // to ask about.
    EXPECT_FALSE(QFileInfo::exists(inHome("dj56kf.asf")));
    EXPECT_EQ(window().Report.Text(), "Recording has stopped");
    EXPECT_EQ(window().encoder(), nullptr);
    for (CommandButton* b : presetButtons()) EXPECT_EQ(b->BackColor(), EncRep::kIdleColor);
    EXPECT_EQ(state().Auto_Mode, 0);
    EXPECT_TRUE(frmSonvareDb::instance().Visible());
    EXPECT_EQ(rows(), QStringList{ProgramPath(target) + "|Morning Show|Jo"});
    // The encoder is gone by now, and the tick has to cope with that.
    window().Timer1.fire();
    EXPECT_EQ(window().Label2.Caption(), "Standing By");
}

TEST_F(HandOverTest, TheRowKeepsATitleThatHoldsTheNameSeparator) {
    struct Case {
        const char* title;
        const char* artist;
        const char* saveAs;
        const char* row;  // "Title|Artist"
    };
    // Title and artist come from the answers, not from cutting up the file name: splitting the
    // first name at its first " - " would give "Morning Show". The second row shows an empty
    // artist stored as Unknown.
    const Case cases[] = {
        {"Morning Show - Part 2", "Jo", "Morning Show - Part 2 - Jo.asf", "Morning Show - Part 2|Jo"},
        {"Late Show", "", "late.asf", "Late Show|Unknown"},
        {"Evening Mix", "DJ - Sam", "evening.asf", "Evening Mix|DJ - Sam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(inHome("dj56kf.asf"));
        record();
        const QString target = shows.filePath(c.saveAs);
        ScriptedDialogs boxes;
        boxes.answerInputBox(c.title).answerInputBox(c.artist).answerSave(target).answerMsgBox(
            vbYes, "Would you like to load");
        window().Stop_Click();
        boxes.verifyDone();
        ASSERT_FALSE(rows().isEmpty());
        // The cases share one database and their rows add up, so only the newest is compared.
        EXPECT_EQ(rows().last(), ProgramPath(target) + "|" + c.row);
    }
}

TEST_F(HandOverTest, ANameTypedWithoutTheTypesExtensionIsSavedWithIt) {
    struct Case {
        const char* typed;
        const char* saved;
    };
    // The ending counts only if it is the type's own: ".2" in "Show v1.2" is part of the name and
    // .asf is added, while ".ASF" is accepted in capitals and not doubled.
    const Case cases[] = {
        {"Morning Show - Jo", "Morning Show - Jo.asf"},
        {"Show v1.2", "Show v1.2.asf"},
        {"Evening.ASF", "Evening.ASF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(inHome("dj56kf.asf"));
        record();
        const QString saved = shows.filePath(c.saved);
        ScriptedDialogs boxes;
        boxes.answerInputBox("Show")
            .answerInputBox("Jo")
            .answerSave(shows.filePath(c.typed))
            .answerMsgBox(vbYes, "Would you like to load " + saved + " into the program director now?");
        window().Stop_Click();
        boxes.verifyDone();
        EXPECT_EQ(readFile(saved), "simulated recording\n");
        ASSERT_FALSE(rows().isEmpty());
        EXPECT_EQ(rows().last(), ProgramPath(saved) + "|Show|Jo");
    }
    // One file per case, so no second copy was left under a name as typed.
    EXPECT_EQ(shows.entryList(QDir::Files).size(), 3);
}

TEST_F(HandOverTest, OfferedNameFollowsTheEditorsNameFormat) {
    // Changes only the offered file name, to artist first. The stored row below still has title
    // and artist in their own columns.
    frmSonvareDb::instance().Combo6.setText("Artist");
    record();
    const QString target = shows.filePath("Jo - Morning Show.asf");
    ScriptedDialogs boxes;
    boxes.answerInputBox("Morning Show")
        .answerInputBox("Jo")
        .answerSave(target)
        .answerMsgBox(vbYes, "Would you like to load");
    window().Stop_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[2].defaultText, "Jo - Morning Show");
    EXPECT_EQ(rows(), QStringList{ProgramPath(target) + "|Morning Show|Jo"});
}

TEST_F(HandOverTest, NoTitleOrNoSaveNameKeepsTheRecording) {
    // An empty title ends the hand-over at once, without asking for the artist. An empty artist
    // does not: the save dialog still comes, and cancelling it ends the hand-over there.
    struct Case {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
    } cases[] = {
        {"empty title", [](ScriptedDialogs& b) { b.answerInputBox(""); }},
        {"save cancelled", [](ScriptedDialogs& b) { b.answerInputBox("Show").answerInputBox("").answerSave(""); }},
    };
    for (const Case& c : cases) {
        QFile::remove(inHome("dj56kf.asf"));
        record();
        ScriptedDialogs boxes;
        c.script(boxes);
        window().Stop_Click();
        boxes.verifyDone();
        EXPECT_EQ(readFile(inHome("dj56kf.asf")), "simulated recording\n") << c.name;
        EXPECT_EQ(window().Report.Text(), "Recording has stopped") << c.name;
        EXPECT_EQ(window().Command1.BackColor(), EncRep::kIdleColor) << c.name;
    }
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(HandOverTest, FailedCopyTellsWhereTheRecordingStaysAndOffersNothing) {
    record();
    // The folder does not exist, so the copy cannot be written. The recording must then stay where
    // it was and no library question may follow.
    const QString target = inHome("no/such/folder/Show - Jo.asf");
    SkipLog log;
    ScriptedDialogs boxes;
    boxes.answerInputBox("Show").answerInputBox("Jo").answerSave(target).answerMsgBox(
        vbOK, "could not be saved as " + target);
    window().Stop_Click();
    boxes.verifyDone();
    EXPECT_TRUE(boxes.shown().back().text.contains("It stays in " + inHome("dj56kf.asf")));
    EXPECT_EQ(readFile(inHome("dj56kf.asf")), "simulated recording\n");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(state().Auto_Mode, 0);

    // Stop with nothing recorded: the questions come, then the same message.
    ScriptedDialogs again;
    // dj56kf.asf still lies there from the failed copy, yet this Stop has no recording of its own
    // and does not pass the old file off as one.
    again.answerInputBox("Show")
        .answerInputBox("Jo")
        .answerSave(shows.filePath("x.asf"))
        .answerMsgBox(vbOK, "nothing was recorded");
    window().Stop_Click();
    again.verifyDone();
    EXPECT_FALSE(QFileInfo::exists(shows.filePath("x.asf")));
}

TEST_F(HandOverTest, ExistingTargetIsReplacedWhole) {
    const QString target = shows.filePath("Show - Jo.asf");
    // Longer than the new recording, so an overwrite in place that did not shorten the file would
    // leave a visible tail.
    writeFile(target, "an older show that was much longer than the new one");
    record();
    ScriptedDialogs boxes;
    // No declines only the library entry: the file is saved and the temporary one removed, but no
    // row is added.
    boxes.answerInputBox("Show").answerInputBox("Jo").answerSave(target).answerMsgBox(vbNo, "Would you like to load");
    window().Stop_Click();
    boxes.verifyDone();
    EXPECT_EQ(readFile(target), "simulated recording\n");
    // Hidden files are listed too, so a helper file left over from the replacement would show up
    // under any name.
    EXPECT_EQ(shows.entryList(QDir::Files | QDir::Hidden), QStringList{"Show - Jo.asf"});  // no temporary left
    EXPECT_FALSE(QFileInfo::exists(inHome("dj56kf.asf")));
    EXPECT_TRUE(rows().isEmpty());
}

}  // namespace
}  // namespace snv
