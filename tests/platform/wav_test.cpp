/*
 * Writes tone files into a temporary folder and reads their length back, then checks that a file
 * of another kind and a missing one both give a negative length.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/wav.h"

namespace snv {

TEST(Wav, WrittenToneReadsBackItsLength) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mono = dir.filePath("mono.wav");
    const QString stereo = dir.filePath("stereo.wav");
    ASSERT_TRUE(writeToneWav(mono, 3.0));
    ASSERT_TRUE(writeToneWav(stereo, 1.5, 880.0, 22050, 2));
    EXPECT_DOUBLE_EQ(wavLengthSeconds(mono), 3.0);
    EXPECT_DOUBLE_EQ(wavLengthSeconds(stereo), 1.5);
    // A 44-byte header, then 3 s of 44100 samples at two bytes each: 264644 bytes.
    EXPECT_EQ(QFile(mono).size(), 44 + 3 * 44100 * 2);
}

TEST(Wav, NotAWavFileHasNoLength) {
    QTemporaryDir dir;
    const QString path = dir.filePath("x.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF1234AVI LIST");
    f.close();
    EXPECT_LT(wavLengthSeconds(path), 0);
    EXPECT_LT(wavLengthSeconds(dir.filePath("missing.wav")), 0);
}

}  // namespace snv
