// The broadcaster's three profiles of a new install folder.
#include "shared/broadcast_profiles.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/paths.h"
#include "tests/support/temp_home.h"

namespace snv {
namespace {

TEST(BroadcastProfilesTest, ANewInstallGetsThreeStereoStreamsOnTheLinkPort) {
    TempHome home;
    ASSERT_TRUE(EnsureBroadcastProfiles());
    struct Case {
        const char* file;
        int bitRate;
    };
    // Each file goes with its own bit rate, while the channels, port and missing recording file
    // are the same for the three, so the loop body checks those as constants.
    for (const Case& c : {Case{"live288.asd", 24000}, Case{"live56k.asd", 32000}, Case{"liveisdn.asd", 64000}}) {
        QString why;
        const std::optional<EncoderProfile> p = readProfile(home.filePath(c.file), &why);
        ASSERT_TRUE(p) << c.file << ": " << why.toStdString();
        EXPECT_EQ(p->bitRate, c.bitRate);
        EXPECT_EQ(p->channels, 2);
        EXPECT_EQ(p->netPort, 8501);
        EXPECT_TRUE(p->isNet());
        EXPECT_TRUE(p->recordFile.isEmpty());
    }
    // The operator's own profile stays.
    QFile own(home.filePath("live56k.asd"));
    // WriteOnly truncates the installed profile, so nothing of it remains beside the lines written
    // here.
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("container=mp3\ncodec=libmp3lame\nbitrate=48000\nrate=44100\nchannels=2\nnet_mount=/mine\n");
    own.close();
    ASSERT_TRUE(EnsureBroadcastProfiles());
    // Reading /mine back shows that the second call found the file present and did not write it
    // anew.
    EXPECT_EQ(readProfile(home.filePath("live56k.asd"))->netMount, "/mine");
}

}  // namespace
}  // namespace snv
