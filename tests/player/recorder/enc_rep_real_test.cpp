// The live recorder window offscreen with the real encoder (the ffmpeg
// program on a generated source) and scripted boxes; every wait on the
// encoder is bounded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/encoder.h"
#include "platform/media.h"
#include "player/playout/frm_viewer.h"
#include "player/recorder/enc_rep.h"
#include "player/recorder/recorder_profiles.h"
#include "tests/support/env_guard.h"
#include "tests/support/player_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using testing::mediaDuration;
using testing::waitReal;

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
        boxes.verifyDone();
    }
    Encoder* enc = window().encoder();
    ASSERT_NE(enc, nullptr);
    EXPECT_TRUE(enc->IsRecording());
    EXPECT_EQ(window().Command1.BackColor(), EncRep::kRecordingColor);
    EXPECT_TRUE(window().Report.Text().startsWith("The Recorder has started."));
    const long long early = enc->RecordSize();
    EXPECT_TRUE(waitReal([&] { return enc->RecordSize() > early + 4000; }, 5000));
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

}  // namespace
}  // namespace snv
