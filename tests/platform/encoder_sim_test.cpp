/*
 * Runs the simulated encoder on a virtual clock, so the size and length of a recording follow from
 * simulated time and no test has to wait. The fixture writes a profile file before each test; a
 * test sets the encoder's script first, then loads the profile and starts, since those calls are
 * where the scripted failures come out as EncoderError.
 */
#include "platform/encoder_sim.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/encoder_profile.h"

namespace snv {
namespace {

class SimEncoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setClock(&clock);
        EncoderProfile p;
        p.container = "mp3";
        p.codec = "libmp3lame";
        p.bitRate = 32000;
        p.sampleRate = 22050;
        p.channels = 1;
        p.recordFile = dir.filePath("rec.asf");
        p.netMount = "/live";
        ASSERT_TRUE(writeProfile(dir.filePath("p.asd"), p));
    }
    // The clock is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { setClock(nullptr); }

    QTemporaryDir dir;
    VirtualClock clock;
};

TEST_F(SimEncoderTest, RecordingGrowsOnTheClockUntilItsLimitAndStopLeavesAFile) {
    SimEncoder enc;
    enc.script.listeners = 2;
    enc.LoadASD(dir.filePath("p.asd"));
    enc.Start();
    EXPECT_TRUE(enc.IsStarted());
    EXPECT_TRUE(enc.IsNetEnabled());
    EXPECT_EQ(enc.numclients(), 2);
    EXPECT_EQ(enc.IPPort(), EncoderProfile::kDefaultNetPort);
    clock.advanceMs(1000);
    // The profile's 32000 bits per second are 4000 bytes per second.
    EXPECT_EQ(enc.RecordSize(), 4000);
    EXPECT_DOUBLE_EQ(enc.RecordDuration(), 1.0);
    // The limit falls half a second into the next step; without it the size would read 8000.
    // Reaching it ends the whole run, not only the recording.
    enc.setRecordMaxSize(6000);
    clock.advanceMs(1000);
    EXPECT_FALSE(enc.IsRecording());
    EXPECT_FALSE(enc.IsStarted());
    EXPECT_EQ(enc.RecordSize(), 6000);
    EXPECT_TRUE(QFile::exists(dir.filePath("rec.asf")));
}

TEST_F(SimEncoderTest, ScriptedFailures) {
    SimEncoder refusing;
    refusing.script.loadFails = true;
    EXPECT_THROW(refusing.LoadASD(dir.filePath("p.asd")), EncoderError);

    SimEncoder busy;
    busy.script.startFailure = "capture source busy";
    busy.LoadASD(dir.filePath("p.asd"));
    EXPECT_THROW(busy.Start(), EncoderError);
    EXPECT_FALSE(busy.IsStarted());

    SimEncoder offNet;
    offNet.script.netEnabled = false;
    offNet.script.unavailable = QStringList{"Description"};
    offNet.LoadASD(dir.filePath("p.asd"));
    offNet.Start();
    EXPECT_FALSE(offNet.IsNetEnabled());
    EXPECT_EQ(offNet.numclients(), 0);
    // A known property scripted as unavailable fails in the same way as an unknown one.
    EXPECT_THROW(offNet.Property("Description"), EncoderError);
    EXPECT_THROW(offNet.Property("NoSuchProperty"), EncoderError);
}

}  // namespace
}  // namespace snv
