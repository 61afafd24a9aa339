// The ten profiles of a new install folder, recorded with the real encoder
// from a generated tone for about a second each.
#include "player/recorder/recorder_profiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "platform/encoder.h"
#include "platform/encoder_profile.h"
#include "platform/paths.h"
#include "tests/support/env_guard.h"
#include "tests/support/patient_encoder.h"
#include "tests/support/real_time.h"
#include "tests/support/temp_home.h"

namespace snv {
namespace {

TEST(RecorderProfilesTest, NewInstallGetsTenProfilesAndKeepsTheOperatorsOwn) {
    TempHome home;
    QFile own(home.filePath("live56kf.asd"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("container=asf\ncodec=wmav2\nbitrate=32000\nrate=22050\nchannels=1\nfile=c:\\ktrvsnv\\mine.asf\n");
    own.close();
    ASSERT_TRUE(EnsureRecorderProfiles());
    int found = 0;
    for (const RecorderPreset& preset : recorderPresets()) {
        for (const char* name : {preset.asfProfile, preset.mp3Profile}) {
            const std::optional<EncoderProfile> p = readProfile(MapPath(QString::fromLatin1(name)));
            ASSERT_TRUE(p) << name;
            ++found;
            EXPECT_EQ(p->container, "asf");
            EXPECT_FALSE(p->isNet());
            if (QLatin1String(name) != QLatin1String(recorderPresets()[0].asfProfile)) {
                EXPECT_EQ(p->recordFile, QString::fromLatin1(preset.tempFile)) << name;
            }
        }
    }
    EXPECT_EQ(found, 10);
    EXPECT_EQ(readProfile(home.filePath("live56kf.asd"))->recordFile, "c:\\ktrvsnv\\mine.asf");
}

TEST(RecorderProfilesTest, EveryInstalledProfileRecordsAFileOfItsLength) {
    TempHome home;
    EnvGuard capture("SNV_CAPTURE", testing::toneCapture());
    ASSERT_TRUE(EnsureRecorderProfiles());
    for (const RecorderPreset& preset : recorderPresets()) {
        for (const char* name : {preset.asfProfile, preset.mp3Profile}) {
            const std::optional<EncoderProfile> profile = readProfile(MapPath(QString::fromLatin1(name)));
            ASSERT_TRUE(profile) << name;
            std::unique_ptr<Encoder> enc = testing::patient(CreateEncoder());
            enc->LoadASD(MapPath(QString::fromLatin1(name)));
            QElapsedTimer sinceStart;
            sinceStart.start();
            ASSERT_NO_THROW(enc->Start()) << name;
            const long long first = enc->RecordSize();
            // A second of sound at the profile's rate, however long the machine takes to encode it.
            EXPECT_TRUE(testing::waitReal([&] { return enc->RecordSize() > first + profile->bitRate / 8; },
                                          testing::kPatientStartMs))
                << name;
            enc->Stop();
            const double wallSeconds = sinceStart.elapsed() / 1000.0;
            const QString file = MapPath(QString::fromLatin1(preset.tempFile));
            EXPECT_EQ(enc->RecordFileName(), file);
            // The whole recording, and no more sound than time passed (the
            // tone comes in real time). How much of it came before the start
            // saw its first output, and so how far it differs from the
            // encoder's RecordDuration, depends on the machine's speed.
            const double length = testing::mediaDuration(file);
            EXPECT_GT(length, 0.6) << name;
            EXPECT_LT(length, wallSeconds + 0.5) << name << ": recorded " << enc->RecordDuration() << " s";
            QFile::remove(file);
        }
    }
}

}  // namespace
}  // namespace snv
