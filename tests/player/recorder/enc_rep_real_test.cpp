// The live recorder window offscreen with the real encoder (the ffmpeg
// program on a generated source) and scripted boxes; every wait on the
// encoder is bounded.
#include <time.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "platform/encoder.h"
#include "platform/encoder_ffmpeg.h"
#include "platform/event_queue.h"
#include "platform/media.h"
#include "player/playout/frm_viewer.h"
#include "player/recorder/enc_rep.h"
#include "player/recorder/recorder_profiles.h"
#include "shared/enc_rep.h"
#include "tests/support/env_guard.h"
#include "tests/support/gated_ffmpeg.h"
#include "tests/support/player_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using testing::GatedFfmpeg;
using testing::mediaDuration;
using testing::processGone;
using testing::waitReal;

// Polls the event loop until done() holds or limitMs of real time passed,
// delivering the queued events meanwhile as the program's event loop does
// (the players' virtual scheduler leaves their delivery to the test): the
// encoder tells a start's outcome through that queue.
bool waitDelivering(const std::function<bool()>& done, int limitMs) {
    return waitReal(
        [&] {
            EventQueue::deliverAll();
            return done();
        },
        limitMs);
}

// The processor time this thread has spent, in ms.
long long threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A Qt timer on real time, counting its firings: it fires only while the
// event loop runs.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++beats_; });
        timer_.start();
    }
    int beats() const { return beats_; }

private:
    QTimer timer_;
    int beats_ = 0;
};

class EncRepRealTest : public testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_TRUE(EnsureRecorderProfiles());
    }
    static EncRep& window() { return EncRep::instance(); }
    QString inHome(const QString& name) const { return QDir(home.path()).filePath(name); }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(EncRepRealTest, RecordsWhileThePlayersPlay) {
    EnvGuard capture("SNV_CAPTURE", testing::toneCapture());
    frmViewer::instance().Show();
    MediaPlayer& player = playerIn(1, media::kPlaying);
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "YOU MUST START RECORDING PRIOR TO RUNNING THE JUKEBOX PLAYERS")
            .answerMsgBox(vbNo, "Adjust the output volume");
        window().Command1_Click();
        // The volume question comes once the encoder gave its first output.
        EXPECT_TRUE(waitDelivering([&] { return boxes.pending() == 0; }, kPatientStartLimitMs + 15000));
        boxes.verifyDone();
    }
    Encoder* enc = window().encoder();
    ASSERT_NE(enc, nullptr);
    EXPECT_TRUE(enc->IsRecording());
    EXPECT_EQ(window().Command1.BackColor(), EncRep::kRecordingColor);
    EXPECT_TRUE(window().Report.Text().startsWith("The Recorder has started."));
    const long long early = enc->RecordSize();
    EXPECT_TRUE(waitReal([&] { return enc->RecordSize() > early + 4000; }, 60000));
    EXPECT_EQ(player.PlayState(), media::kPlaying);
    window().Timer1.fire();
    EXPECT_EQ(window().Label2.Caption(), "Recording LIVE");
    // Closing stops the encoder; the recording stays in its temporary file.
    window().Command3.Click();
    EXPECT_GT(mediaDuration(inHome("dj56kf.asf")), 0.2);
}

TEST_F(EncRepRealTest, AFailedStartWithAnOlderTemporaryFileHandsNothingOver) {
    EnvGuard capture("SNV_CAPTURE", "alsa:snv_no_such_device");
    const QString temp = inHome("dj56kf.asf");
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'o'));
    }
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "There is an existing Temp file!")
            .answerMsgBox(vbOK, "Recorder is not Enabled.")
            .answerMsgBox(vbNo, "Adjust the output volume");
        window().Command1_Click();
        EXPECT_TRUE(waitDelivering([&] { return boxes.pending() == 0; }, kPatientStartLimitMs + 15000));
        boxes.verifyDone();
    }
    ASSERT_NE(window().encoder(), nullptr);
    EXPECT_FALSE(window().encoder()->IsStarted());
    const QString target = inHome("Show - Jo.asf");
    ScriptedDialogs boxes;
    boxes.answerInputBox("Show").answerInputBox("Jo").answerSave(target).answerMsgBox(vbOK, "nothing was recorded");
    window().Stop_Click();
    boxes.verifyDone();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(readFile(temp), QByteArray(20000, 'o'));
}

// The stand-in holds its first output past the encoder's own limit (a busy
// machine's slow start): the press returns before the start's outcome,
// having spent little of the window thread's processor time, with the
// report saying the recorder is starting; the event loop runs while the
// stand-in waits (a timer keeps firing, and the start is still under way
// afterwards); once the stand-in goes on, the recording starts and the
// volume question comes.
TEST_F(EncRepRealTest, APressReturnsAtOnceWhileTheEncoderWaitsForItsFirstOutput) {
    EnvGuard capture("SNV_CAPTURE", testing::toneCapture());
    GatedFfmpeg gated;
    ASSERT_TRUE(gated.ready());
    ScopedEncoderHooks hooks{gated.hooks()};
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbNo, "Adjust the output volume");
    Heartbeat beat;
    QElapsedTimer sincePress;
    sincePress.start();
    const long long cpuBefore = threadCpuMs();
    window().Command1_Click();
    const long long pressCpuMs = threadCpuMs() - cpuBefore;
    EXPECT_LT(pressCpuMs, 1000) << "the press kept the window thread busy";
    EXPECT_EQ(boxes.pending(), 1) << "a box of the start came before its outcome";
    EXPECT_EQ(window().Command1.BackColor(), EncRep::kRecordingColor);
    EXPECT_EQ(window().Report.Text(), "Starting the Recorder... Please Stand By");
    // Past the encoder's own limit, and the event loop ran meanwhile.
    ASSERT_TRUE(waitDelivering(
        [&] { return beat.beats() >= 5 && sincePress.elapsed() > Encoder::kStartLimitMs + 1000; }, 120000))
        << "the event loop was held during the start: " << beat.beats() << " firings";
    EXPECT_EQ(boxes.pending(), 1) << "the start ended before the stand-in's first output";
    EXPECT_EQ(window().Report.Text(), "Starting the Recorder... Please Stand By");
    ASSERT_TRUE(gated.open());
    ASSERT_TRUE(waitDelivering([&] { return boxes.pending() == 0; }, kPatientStartLimitMs + 15000))
        << "no outcome after the stand-in went on";
    boxes.verifyDone();
    Encoder* enc = window().encoder();
    ASSERT_NE(enc, nullptr);
    EXPECT_TRUE(enc->IsRecording());
    EXPECT_TRUE(window().Report.Text().startsWith("The Recorder has started.")) << window().Report.Text().toStdString();
    const long long early = enc->RecordSize();
    EXPECT_TRUE(waitReal([&] { return enc->RecordSize() > early + 4000; }, 60000));
    window().Command3.Click();
    EXPECT_GT(mediaDuration(inHome("dj56kf.asf")), 0.2);
}

// Stop Recording or closing the window while the stand-in waits ends the
// start at once: the stand-in is gone within seconds and no box of the start
// comes afterwards; Stop's hand-over finds nothing recorded.
TEST_F(EncRepRealTest, StopOrCloseDuringTheWaitEndsTheStartAtOnce) {
    EnvGuard capture("SNV_CAPTURE", testing::toneCapture());
    GatedFfmpeg gated;  // never opened
    ASSERT_TRUE(gated.ready());
    ScopedEncoderHooks hooks{gated.hooks()};
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "Close Recorder" : "Stop Recording");
        ScriptedDialogs boxes;
        window().Command1_Click();
        auto* real = dynamic_cast<FfmpegEncoder*>(window().encoder());
        ASSERT_NE(real, nullptr);
        // Backstops of minutes: only a start or an end that never comes reaches them.
        ASSERT_TRUE(waitReal([&] { return real->ffmpegProcessId() > 0; }, 120000));
        const long long standIn = real->ffmpegProcessId();
        waitDelivering([] { return false; }, 1000);
        EXPECT_EQ(boxes.shown().size(), 0u);
        QElapsedTimer stopping;
        stopping.start();
        if (close) {
            window().Command3.Click();
            EXPECT_FALSE(EncRep::isLoaded());
        } else {
            boxes.answerInputBox("Show")
                .answerInputBox("Jo")
                .answerSave(inHome("Show - Jo.asf"))
                .answerMsgBox(vbOK, "nothing was recorded");
            window().Stop_Click();
            EXPECT_EQ(window().encoder(), nullptr);
        }
        // A stop that waited for the start's outcome would return only at the
        // start's limit: well within it is at once, however busy the machine.
        EXPECT_LT(stopping.elapsed(), kPatientStartLimitMs / 2) << "the stop waited for the start's outcome";
        EXPECT_TRUE(waitReal([&] { return processGone(standIn); }, 120000));
        waitDelivering([] { return false; }, 1000);
        boxes.verifyDone();
        EXPECT_FALSE(QFileInfo::exists(inHome("Show - Jo.asf")));
        Forms::unload<EncRep>();
    }
}

}  // namespace
}  // namespace snv
