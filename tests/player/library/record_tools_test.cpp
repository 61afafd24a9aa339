// The record tools' rules apart from the window: the Chart Helper's counter,
// the drive repair's letters and paths, the validation's row choice.
#include "player/library/record_tools.h"

#include <gtest/gtest.h>

namespace snv::recordtools {
namespace {

// Reset gives 1 even from 0, although kDown may go down to 0. Up stops at kMaxChartPos, and kTop40
// and kCalc leave the counter as it was.
TEST(RecordTools, ChartCounterStaysBetweenZeroAndItsLargestValue) {
    struct Case {
        int pos, index, want;
    };
    const Case cases[] = {
        {5, kRst, 1},  {0, kRst, 1},   {5, kUp, 6},   {kMaxChartPos, kUp, kMaxChartPos}, {5, kDown, 4}, {0, kDown, 0},
        {1, kDown, 0}, {9, kTop40, 9}, {9, kCalc, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(stepChartPos(c.pos, c.index), c.want) << c.pos << " " << c.index;
}

// The answer keeps the case typed and is not trimmed, so " d" is refused. The accented e is
// refused too: being a letter in Unicode is not enough.
TEST(RecordTools, DriveLetterAnswersTakeTheFirstCharacterWhenItIsALetter) {
    EXPECT_EQ(driveLetterAnswer(QStringLiteral("dd")), QChar(u'd'));
    EXPECT_EQ(driveLetterAnswer(QStringLiteral("E:\\")), QChar(u'E'));
    for (const char* refused : {"", " d", "1", ":", "\\", "\u00e9"})
        EXPECT_FALSE(driveLetterAnswer(QString::fromUtf8(refused))) << refused;
}

// A path qualifies only with the old letter, a colon and a slash of either kind, so "d:music"
// stays as it is. No value means leave the row alone.
TEST(RecordTools, RepairTouchesOnlyDrivePathsOnTheOldDrive) {
    struct Case {
        Value before;
        std::optional<QString> after;
    };
    const Case cases[] = {
        {Value("d:\\music\\a.mp3"), QStringLiteral("e:\\music\\a.mp3")},
        {Value("D:/music/a.mp3"), QStringLiteral("e:/music/a.mp3")},
        {Value("c:\\music\\a.mp3"), std::nullopt},
        {Value("DJPL"), std::nullopt},
        {Value("CD Media - d"), std::nullopt},
        {Value("d:music"), std::nullopt},
        {Value("\\\\d\\share"), std::nullopt},
        {Value("http://d.example"), std::nullopt},
        {Value("/d/x.mp3"), std::nullopt},
        {Value(""), std::nullopt},
        {Value(), std::nullopt},
    };
    // Both letters are passed in upper case: the old one matches d and D alike, and the new one is
    // written in lower case. The rest of the path, slashes included, is kept.
    for (const Case& c : cases)
        EXPECT_EQ(repairedDrivePath(c.before, u'D', u'E'), c.after) << c.before.toText().toStdString();
}

// An empty letter puts no limit on the rows, so even a web address is selected. With a letter
// given, case is ignored and an empty path does not match.
TEST(RecordTools, ValidationChoosesRowsByTheirStoredLetter) {
    EXPECT_TRUE(validationSelects(QStringLiteral("http://x"), QString()));
    EXPECT_TRUE(validationSelects(QStringLiteral("D:\\a"), QStringLiteral("d")));
    EXPECT_FALSE(validationSelects(QStringLiteral("c:\\a"), QStringLiteral("d")));
    EXPECT_FALSE(validationSelects(QString(), QStringLiteral("d")));
    // Addresses and other non-paths are never missing.
    for (const char* p : {"http://d.example/x.mp3", "\\\\host\\share\\x.mp3", "DJPL", "CD Media - 1", ""})
        EXPECT_FALSE(fileMissing(QString::fromLatin1(p))) << p;
}

}  // namespace
}  // namespace snv::recordtools
