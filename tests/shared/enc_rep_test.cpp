/*
 * Checks the text that describes a running encoder, and what happens when there is none to
 * describe. The fixture writes a profile into a temporary folder, loads it into a simulated
 * encoder and starts it; EncoderReport then turns the encoder's properties into lines joined by
 * CRLF. DoReport puts that text in a text box, or shows a message and runs the caller's action
 * when the encoder is stopped or null. A virtual clock makes the recording figures exact, and
 * scripted dialogs and a test launcher stand in for message boxes and started programs.
 */
#include "shared/enc_rep.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/encoder_sim.h"
#include "platform/form.h"
#include "platform/multiline_textbox.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

class ReportHost : public FormOf<ReportHost> {
public:
    MultiLineTextBox Report{this};
};

class EncoderReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The virtual clock goes in before a test starts an encoder, so recording time passes only
        // through advanceMs.
        setClock(&clock);
    }
    void TearDown() override {
        resetAllForms();
        // The clock is a member of this fixture and dies with it, so the global pointer must not
        // outlast the test.
        setClock(nullptr);
    }
    // A started simulated encoder on a profile of these lines.
    std::unique_ptr<SimEncoder> started(const QString& profileText) {
        // Each call writes the same p.asd again, so a test that calls this twice replaces the
        // first profile's text.
        QFile f(dir.filePath("p.asd"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(profileText.toUtf8());
        // Closing flushes the buffered text; LoadASD opens the file by its path and needs it
        // complete.
        f.close();
        auto enc = std::make_unique<SimEncoder>();
        enc->LoadASD(dir.filePath("p.asd"));
        enc->Start();
        return enc;
    }
    // It names no port and no mount, which is why its report shows IP Port 0 and has no stream
    // lines.
    QString recordingProfile() const {
        return "description=Show\ncontainer=asf\ncodec=wmav2\nbitrate=48000\nrate=22050\nchannels=2\nfile=" +
               dir.filePath("rec.asf") + "\n";
    }
    static QString lines(std::initializer_list<const char*> l) {
        QStringList all;
        for (const char* s : l) all << QString::fromUtf8(s);
        // No CRLF follows the last line, so whatever is appended must bring its own, as withTail
        // does.
        return all.join("\r\n");
    }

    QTemporaryDir dir;
    VirtualClock clock;
};

// Both full reports end with these lines, since the profiles used here carry audio only.
const char* const kTail[] = {"AllowVideo: False",  "ImageWidth: 0",       "ImageHeight: 0",
                             "FramesPerSecond: 0", "SecondsPerIFrame: 0", "BitsPerPixel: 0"};

QString withTail(QString head) {
    for (const char* l : kTail) head += "\r\n" + QString::fromUtf8(l);
    return head;
}

TEST_F(EncoderReportTest, NetworkStreamWithoutRecordingShowsTheStreamLines) {
    auto enc = started(
        "description=Station\ncontainer=mp3\ncodec=libmp3lame\nbitrate=64000\nrate=44100\nchannels=2\n"
        "net_port=8600\nnet_mount=/live\n");
    enc->script.listeners = 3;
    const auto text = EncoderReport(enc.get(), "The Encoder has started.");
    ASSERT_TRUE(text);
    // The whole text is compared, so the order counts too. InputSourceFile stands twice: once
    // among the general lines and once after the stream lines.
    EXPECT_EQ(*text, withTail(lines({"The Encoder has started.", "Description: Station", "IP Port: 8600",
                                     "AllowAudio: True", "DelayBuffer: 0", "AudioFormatTag: 85",
                                     "AudioSource: pulse:@DEFAULT_MONITOR@", "Bandwidth: 64000", "InputSourceFile: ",
                                     "StreamAlias: /live", "NumClients: 3", "InputSourceFile: "})));
}

TEST_F(EncoderReportTest, RecordingWithoutNetworkShowsTheRecordingLines) {
    auto enc = started(recordingProfile());
    clock.advanceMs(2000);
    const auto text = EncoderReport(enc.get(), "The Recorder has started.");
    ASSERT_TRUE(text);
    // Two seconds at 48000 bits per second are 96000 bits, or 12000 bytes, hence RecordDuration 2
    // and RecordSize 12000.
    const QString head = lines({"The Recorder has started.", "Description: Show", "IP Port: 0", "AllowAudio: True",
                                "DelayBuffer: 0", "AudioFormatTag: 353", "AudioSource: pulse:@DEFAULT_MONITOR@",
                                "Bandwidth: 48000", "InputSourceFile: ", "RecordDuration: 2", "RecordMaxSize: 0",
                                "RecordSize: 12000"});
    EXPECT_EQ(*text, withTail(head + "\r\nRecordFileName: " + dir.filePath("rec.asf")));
}

TEST_F(EncoderReportTest, UnreadablePropertyDropsItsLineAndUnreadableConditionCountsAsHolding) {
    auto enc = started(recordingProfile());
    // IsNetEnabled is a condition and Bandwidth a plain value: the first, unreadable, lets its
    // lines be tried, the second loses its line.
    enc->script.unavailable = QStringList{"Bandwidth", "IsNetEnabled", "numclients"};
    const auto text = EncoderReport(enc.get(), "The Recorder has started.");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->contains("Bandwidth"));
    // The net lines are tried: the profile has no mount, so the alias cannot be read, nor the clients.
    EXPECT_FALSE(text->contains("StreamAlias"));
    EXPECT_FALSE(text->contains("NumClients"));
    // A recording alone gives this line once; the second one shows that the stream lines were
    // entered.
    EXPECT_EQ(text->count("InputSourceFile: "), 2);
    EXPECT_TRUE(text->contains("RecordSize: "));
}

TEST_F(EncoderReportTest, NotStartedShowsTheMessageRunsTheActionAndKeepsTheReport) {
    ReportHost& w = ReportHost::instance();
    w.Report.setText("Press Report\r\n");
    auto enc = started(recordingProfile());
    enc->Stop();
    struct Case {
        const char* name;
        Encoder* encoder;
    } cases[] = {{"stopped encoder", enc.get()}, {"no encoder", nullptr}};
    // Each case gets its own dialog script and counter, so a box or action from one cannot make up
    // for the other.
    for (const Case& c : cases) {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Recorder is not Enabled.");
        int actions = 0;
        DoReport(c.encoder, w.Report, "The Recorder has started.", "Recorder is not Enabled.", [&] { ++actions; });
        boxes.verifyDone();
        EXPECT_EQ(actions, 1) << c.name;
        EXPECT_EQ(w.Report.Text(), "Press Report\r\n") << c.name;
    }
    // A started encoder replaces the text and asks nothing.
    auto running = started(recordingProfile());
    DoReport(running.get(), w.Report, "The Recorder has started.", "Recorder is not Enabled.");
    EXPECT_TRUE(w.Report.Text().startsWith("The Recorder has started.\r\nDescription: Show"));
}

TEST(EncoderWindowsTest, WarningAndMixer) {
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "You must stop the encode first");
        snv_Warn();
        boxes.verifyDone();
    }
    {
        // With no mixer named in SNV_MIXER, pavucontrol is started without arguments.
        EnvGuard mixer("SNV_MIXER", QByteArray());
        TestLauncher starts;
        V_see();
        ASSERT_EQ(starts.starts.size(), 1u);
        EXPECT_EQ(starts.starts[0].program, "pavucontrol");
        EXPECT_TRUE(starts.starts[0].arguments.isEmpty());
    }
    {
        EnvGuard mixer("SNV_MIXER", "qpwgraph");
        TestLauncher starts;
        // The launch is made to fail: the box appears after a single attempt, with no fall back to
        // pavucontrol.
        starts.result = false;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Standard Windows Volume control not found");
        V_see();
        boxes.verifyDone();
        ASSERT_EQ(starts.starts.size(), 1u);
        EXPECT_EQ(starts.starts[0].program, "qpwgraph");
    }
}

}  // namespace
}  // namespace snv
