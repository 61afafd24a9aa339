/*
 * Checks the text form of an encoder profile in both directions: a profile written to disk and
 * read back, text parsed with a key left out, and unusable text refused with a reason. Parsing
 * yields an optional, so a refusal is an empty result plus the words put in the caller's string.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/encoder_profile.h"

namespace snv {
namespace {

TEST(EncoderProfileTest, WrittenProfileReadsBackTheSame) {
    QTemporaryDir dir;
    EncoderProfile p;
    p.description = "Net test";
    p.container = "mp3";
    p.codec = "libmp3lame";
    p.bitRate = 64000;
    p.sampleRate = 44100;
    p.channels = 2;
    p.recordFile = "c:\\ktrvsnv\\net.asf";
    p.netPort = 9000;
    p.netMount = "/live";
    p.netAddress = "127.0.0.1";
    p.input = "lavfi:sine";
    ASSERT_TRUE(writeProfile(dir.filePath("net.asd"), p));
    const std::optional<EncoderProfile> back = readProfile(dir.filePath("net.asd"));
    ASSERT_TRUE(back);
    // Compares the two as formatted text, so a difference shows only in what formatProfile writes
    // out.
    EXPECT_EQ(formatProfile(*back), formatProfile(p));
    EXPECT_TRUE(back->isNet());
    EXPECT_EQ(back->netPort, 9000);
}

TEST(EncoderProfileTest, MountWithoutPortTakesTheDefaultPortAndCommentsAreIgnored) {
    // The lines end in CRLF and one is blank; with neither net_port nor file given, the port falls
    // back to the default and recordFile stays empty.
    const auto p = parseProfile(
        "# a stream\r\ncontainer=mp3\r\ncodec=libmp3lame\r\nbitrate=32000\r\nrate=22050\r\n"
        "channels=1\r\n\r\nnet_mount=/radio\r\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->netPort, EncoderProfile::kDefaultNetPort);
    EXPECT_TRUE(p->recordFile.isEmpty());
}

TEST(EncoderProfileTest, UnusableProfilesAreRefusedWithAReason) {
    // Lacks a destination, so alone it is refused; cases that append a file or mount to it have
    // one fault left, such as port 70000, above 65535.
    const QString good = "container=asf\ncodec=wmav2\nbitrate=32000\nrate=22050\nchannels=2\n";
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", ""},
        {"no codec", "container=asf\nbitrate=32000\nrate=22050\nchannels=2\nfile=c:\\a.asf\n"},
        {"neither file nor mount", good},
        {"unknown key", good + "file=c:\\a.asf\nvolume=3\n"},
        {"line without =", good + "file=c:\\a.asf\nhello\n"},
        {"bit rate not a number", "container=asf\ncodec=wmav2\nbitrate=fast\nrate=22050\nchannels=2\nfile=c:\\a.asf\n"},
        {"zero channels", "container=asf\ncodec=wmav2\nbitrate=32000\nrate=22050\nchannels=0\nfile=c:\\a.asf\n"},
        {"mount without slash", good + "net_mount=live\n"},
        {"port out of range", good + "net_mount=/live\nnet_port=70000\n"},
        {"binary garbage", QString::fromLatin1("\x01\x02\x03garbage")},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so an earlier reason cannot satisfy the check.
        QString why;
        EXPECT_FALSE(parseProfile(c.text, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
    QString why;
    EXPECT_FALSE(readProfile("/nonexistent/folder/x.asd", &why));
    EXPECT_TRUE(why.contains("cannot read"));
}

}  // namespace
}  // namespace snv
