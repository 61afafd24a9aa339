/*
 * Compares the name of the daily log file and the text of each kind of log line character by
 * character. The functions take the time as a day number with a fraction and give back text, so
 * fixed dates are enough and no clock or log file is needed.
 */
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "player/settings/log_lines.h"
#include "player/state.h"

namespace snv {

TEST(LogLines, DailyFileNameHasMonthAndDayWithLeadingBlanks) {
    // Month and day get a blank before them and no zero. One second before midnight still belongs
    // to the 5th, and the year is no part of the name.
    EXPECT_EQ(LogFileName(DateSerial(2024, 7, 5) + TimeSerial(23, 59, 59)), QStringLiteral("C:\\ktrvsnv\\djl 7 5.log"));
    EXPECT_EQ(LogFileName(DateSerial(2023, 12, 13)), QStringLiteral("C:\\ktrvsnv\\djl 12 13.log"));
}

TEST(LogLines, LinesAreJoinedExactly) {
    const double at = DateSerial(2024, 7, 5) + TimeSerial(14, 5, 9);
    EXPECT_EQ(CompleteLine(at, 3, QStringLiteral("Blue Song - The Band")),
              QStringLiteral("Complete at:2:05:09 PM- DJ 3 > Blue Song - The Band"));
    // Hour 0 is written as 12 AM, and 14:05:09 above as 2:05:09 PM, with no zero before the hour.
    EXPECT_EQ(CompleteLine(DateSerial(2024, 7, 5) + TimeSerial(0, 0, 1), 7, QStringLiteral("Promo")),
              QStringLiteral("Complete at:12:00:01 AM- DJ 7 > Promo"));
    EXPECT_EQ(MissingFileLine(at, QStringLiteral("C:\\music\\gone.mp3"), QStringLiteral("Gone - Nobody")),
              QStringLiteral("ERROR FILE NOT FOUND >> 2:05:09 PM  C:\\music\\gone.mp3 Gone - Nobody"));
    EXPECT_EQ(UnplayableFileLine(at, QStringLiteral("C:\\music\\bad.mp3"), QStringLiteral("Bad - Band")),
              QStringLiteral("ERROR FILE CANNOT BE PLAYED >> 2:05:09 PM  C:\\music\\bad.mp3 Bad - Band"));
    EXPECT_EQ(StartPastEndLine(at, QStringLiteral("C:\\music\\cut.mp3"), QStringLiteral("Cut - Band")),
              QStringLiteral("ERROR START PAST END >> 2:05:09 PM  C:\\music\\cut.mp3 Cut - Band"));
    EXPECT_EQ(PlayersStoppedLine(at, 10),
              QStringLiteral("ERROR PLAYERS STOPPED >> 2:05:09 PM  10 selections in a row not found"));
    EXPECT_EQ(StartRetryLine(at, 10),
              QStringLiteral("PLAYERS RESTARTED >> 2:05:09 PM  after 10 selections in a row were not found"));
}

}  // namespace snv
