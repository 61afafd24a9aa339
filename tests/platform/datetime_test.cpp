/*
 * Pins down date values held in one double: the whole part counts days from 30 December 1899 and
 * the fraction is the time of day. Expected values are built with DateSerial and TimeSerial, so
 * the first test checks those against plain numbers, and the tests of parts, arithmetic, clock and
 * text lean on them. Below zero the fraction still runs forward through the day while the number
 * grows more negative, which is why such values appear as literals.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/dbfield.h"

#include <cmath>

namespace snv {

namespace {
// A plain sum is right only from day 0 on. For 29 December 1899 at 6:00 it would give -1 + 0.25 =
// -0.75, which reads as 18:00 on 30 December; the value meant is -1.25.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return DateSerial(y, mo, d) + TimeSerial(h, mi, s);
}

void expectParts(double v, int y, int mo, int d, int h, int mi, int s) {
    const DateParts p = SplitDate(v);
    EXPECT_EQ(p.year, y);
    EXPECT_EQ(p.month, mo);
    EXPECT_EQ(p.day, d);
    EXPECT_EQ(p.hour, h);
    EXPECT_EQ(p.minute, mi);
    EXPECT_EQ(p.second, s);
}
}  // namespace

TEST(DateTimeTest, SerialNumbersMatchTheScale) {
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1900, 1, 1), 2);
    EXPECT_EQ(DateSerial(1970, 1, 1), 25569);
    EXPECT_EQ(DateSerial(2024, 6, 15), 45458);
    EXPECT_EQ(DateSerial(1899, 12, 29), -1);
    // Months and days out of range roll over.
    EXPECT_EQ(DateSerial(2023, 13, 1), DateSerial(2024, 1, 1));
    // Day 0 is the day before the first, so March 0 is the last of February, leap year or not.
    EXPECT_EQ(DateSerial(2024, 3, 0), DateSerial(2024, 2, 29));
    EXPECT_EQ(DateSerial(2024, 0, 1), DateSerial(2023, 12, 1));
    EXPECT_DOUBLE_EQ(TimeSerial(0, 30, 0), 1.0 / 48);
    // Hours past 23 are not wrapped: 25 hours make one whole day and 1/24.
    EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0), 1.0 + 1.0 / 24);
    EXPECT_EQ(Weekday(DateSerial(2024, 6, 16)), 1);  // a Sunday
    EXPECT_EQ(Weekday(DateSerial(2024, 6, 15)), 7);
    // Day 0 was a Saturday, and the week has to run on backwards below it without a zero or
    // negative remainder.
    EXPECT_EQ(Weekday(0), 7);
    EXPECT_EQ(Weekday(-1), 6);
}

TEST(DateTimeTest, PartsRoundToTheNearestSecond) {
    // Doubled again below, so the factor in front counts seconds: 0.6 gives 23:59:59.6, which
    // rounds up to midnight and must carry into the day, the month and, on 31 December, the year.
    // With 0.4 it stays at 23:59:59.
    const double halfSecond = 0.5 / kDaySeconds;
    expectParts(at(2024, 1, 31, 23, 59, 59) + 0.6 * halfSecond * 2, 2024, 2, 1, 0, 0, 0);
    expectParts(at(2024, 1, 31, 23, 59, 59) + 0.4 * halfSecond * 2, 2024, 1, 31, 23, 59, 59);
    expectParts(at(2023, 12, 31, 23, 59, 59) + 0.7 * halfSecond * 2, 2024, 1, 1, 0, 0, 0);
    expectParts(at(2024, 2, 28, 23, 59, 59) + 0.9 * halfSecond * 2, 2024, 2, 29, 0, 0, 0);
    expectParts(at(2023, 2, 28, 23, 59, 59) + 0.9 * halfSecond * 2, 2023, 3, 1, 0, 0, 0);
    expectParts(at(2000, 2, 29, 12, 0, 0), 2000, 2, 29, 12, 0, 0);
    expectParts(at(2024, 6, 15, 14, 5, 9), 2024, 6, 15, 14, 5, 9);
    // Before 1899 the fraction is the positive time of the day.
    expectParts(-1.25, 1899, 12, 29, 6, 0, 0);
    expectParts(-0.25, 1899, 12, 30, 6, 0, 0);
}

TEST(DateTimeTest, ArithmeticAcrossMonthEndsAndMidnight) {
    struct Case {
        double got, want;
    };
    // A month step keeps the day where it exists and otherwise takes the month's last: 31 January
    // plus one month is 29 February in 2024 and 28 February in 2023. In the negative cases the
    // number can fall while time moves on: -1.25 is 6:00 on 29 December 1899, and twelve hours
    // later, 18:00, is -1.75.
    const Case cases[] = {
        {DateAddDays(at(2024, 2, 28, 10), 1), at(2024, 2, 29, 10)},
        {DateAddDays(at(2023, 2, 28, 10), 1), at(2023, 3, 1, 10)},
        {DateAddHours(at(2024, 12, 31, 23, 30), 1), at(2025, 1, 1, 0, 30)},
        {DateAddMinutes(at(2024, 6, 30, 23, 59), 2), at(2024, 7, 1, 0, 1)},
        {DateAddSeconds(at(2024, 6, 1), -1), at(2024, 5, 31, 23, 59, 59)},
        {DateAddMonths(at(2024, 1, 31, 8, 15), 1), at(2024, 2, 29, 8, 15)},
        {DateAddMonths(at(2023, 1, 31, 8, 15), 1), at(2023, 2, 28, 8, 15)},
        {DateAddMonths(at(2024, 3, 31), -1), at(2024, 2, 29)},
        {DateAddMonths(at(2024, 11, 15, 12), 3), at(2025, 2, 15, 12)},
        {DateAddMonths(at(2024, 5, 31), -17), at(2022, 12, 31)},
        // Classic values before 1899 work on the linear scale.
        {DateAddHours(-1.25, 12), -1.75},
        {DateAddHours(-1.75, 12), 0.25},
        {DateAddDays(-1.25, 2), 1.25},
        {DateAddMonths(-1.25, 1), at(1900, 1, 29, 6)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-9) << CDateText(c.got).toStdString();
    // The time of day wraps past midnight.
    EXPECT_NEAR(TimePart(TimeSerial(23, 30, 0) + TimeSerial(1, 0, 0)), TimeSerial(0, 30, 0), 1e-12);
    EXPECT_EQ(DatePart(at(2024, 6, 15, 18)), DateSerial(2024, 6, 15));
    EXPECT_NEAR(TimePart(-1.25), 0.25, 1e-12);
    EXPECT_EQ(DatePart(-1.25), -1);
    // Joining has to subtract the time on a negative day: -1 and 0.25 make -1.25, where adding
    // would make -0.75.
    EXPECT_DOUBLE_EQ(MakeDateTime(DatePart(-1.25), TimePart(-1.25)), -1.25);
}

TEST(DateTimeTest, NowDateAndTimeComeFromTheClock) {
    VirtualClock vc(at(2024, 6, 15, 14, 30));
    setClock(&vc);
    EXPECT_DOUBLE_EQ(Now(), at(2024, 6, 15, 14, 30));
    EXPECT_EQ(Date(), DateSerial(2024, 6, 15));
    // Near 45458 a double steps by about 7e-12, so the fraction cut from it cannot match
    // TimeSerial to the last digit.
    EXPECT_NEAR(Time(), TimeSerial(14, 30, 0), 1e-9);
    // vc is a local, so the clock must not point to it after the test. The checks above are
    // EXPECT, which carry on after a failure, so this line is still reached.
    setClock(nullptr);
}

TEST(DateTimeTest, DefaultTextForm) {
    struct Case {
        double v;
        const char* text;
    };
    // Midnight drops the time and day 0 drops the date; 0.0 is both and shows as a time. Rounding
    // comes before that choice: 23:59:59.7 on 31 January becomes plain "2/1/2024".
    const Case cases[] = {
        {at(2024, 6, 15, 14, 5, 9), "6/15/2024 2:05:09 PM"},
        {at(2024, 6, 15, 0, 0, 1), "6/15/2024 12:00:01 AM"},
        {at(2024, 12, 1, 12, 0, 0), "12/1/2024 12:00:00 PM"},
        {at(2024, 6, 15), "6/15/2024"},
        {TimeSerial(9, 30, 0), "9:30:00 AM"},
        {TimeSerial(23, 59, 59), "11:59:59 PM"},
        {0.0, "12:00:00 AM"},
        {-1.25, "12/29/1899 6:00:00 AM"},
        {at(2024, 1, 31, 23, 59, 59) + 0.7 / kDaySeconds, "2/1/2024"},
    };
    for (const Case& c : cases) EXPECT_EQ(CDateText(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(DateTimeTest, ParserReadsTheTextFormAndTwentyFourHourTimes) {
    struct Case {
        const char* text;
        double v;
    };
    const Case cases[] = {
        {"6/15/2024 2:05:09 PM", at(2024, 6, 15, 14, 5, 9)},
        {" 6/15/2024 12:00:01 am ", at(2024, 6, 15, 0, 0, 1)},
        {"6/15/2024", at(2024, 6, 15)},
        {"12:00:00 PM", TimeSerial(12, 0, 0)},
        {"14:30", TimeSerial(14, 30, 0)},
        {"0:05:07", TimeSerial(0, 5, 7)},
        {"2/29/2024 23:59", at(2024, 2, 29, 23, 59)},
        {"9:30 PM", TimeSerial(21, 30, 0)},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a parser that never sets it fails.
        bool ok = false;
        EXPECT_NEAR(ParseDateText(QString::fromLatin1(c.text), &ok), c.v, 1e-9) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    // Unlike DateSerial, the parser does not roll over: 2/30 is refused. With AM or PM the hour
    // runs from 1 to 12, without it from 0 to 23.
    for (const char* bad :
         {"", "hello", "2/30/2024", "13/1/2024", "24:00", "13:00 PM", "0:00 AM", "10:60", "6/15/202414:00", "6/15"}) {
        bool ok = true;
        // 0 is also a real value, midnight of day 0, so only ok tells a failure apart.
        EXPECT_EQ(ParseDateText(QString::fromLatin1(bad), &ok), 0) << bad;
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(DateTimeTest, TwoDigitYearsFallIntoTheWindowTypedAndRead) {
    struct Case {
        const char* text;
        double v;
    };
    // Years up to 29 fall in the 2000s and those from 30 in the 1900s. The number of digits
    // decides, not the value: "26" is 2026, but "026" stays the year 26.
    const Case cases[] = {
        {"12/24/26", at(2026, 12, 24)},   {"1/1/00", at(2000, 1, 1)},
        {"2/29/28", at(2028, 2, 29)},     {"12/31/29 11:59:59 PM", at(2029, 12, 31, 23, 59, 59)},
        {"1/1/30", at(1930, 1, 1)},       {"6/15/99 9:30 PM", at(1999, 6, 15, 21, 30)},
        {"3/1/5", at(2005, 3, 1)},        {"12/24/2026", at(2026, 12, 24)},
        {"12/24/1926", at(1926, 12, 24)}, {"12/24/026", at(26, 12, 24)},  // three digits: the year as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        // Typed into a date box, and read from a stored or exchanged text.
        EXPECT_NEAR(ParseDateText(QString::fromLatin1(c.text), &ok), c.v, 1e-9);
        EXPECT_TRUE(ok);
        const std::optional<double> read = parseDateTimeText(QString::fromLatin1(c.text));
        ASSERT_TRUE(read.has_value());
        EXPECT_NEAR(*read, c.v, 1e-9);
    }
    bool ok = true;
    EXPECT_EQ(ParseDateText(QStringLiteral("2/29/27"), &ok), 0);  // 2027 has no 29 February
    EXPECT_FALSE(ok);
}

TEST(DateTimeTest, TextRoundTripsToTheSecond) {
    // A spread of values over two centuries, before 1899 included, with odd fractions.
    for (double v = -800.123456; v < 80000; v += 997.3718) {
        bool ok = false;
        const double back = ParseDateText(CDateText(v), &ok);
        ASSERT_TRUE(ok) << CDateText(v).toStdString();
        // The text holds whole seconds, so half a second may be lost. The difference is taken on
        // the linear scale because raw values jump: 23:59:59 on 29 December 1899 is about
        // -1.99999, and the midnight after it is 0.
        EXPECT_NEAR(DateToLinear(back), DateToLinear(v), 0.5 / kDaySeconds + 1e-9) << CDateText(v).toStdString();
        EXPECT_EQ(CDateText(back), CDateText(v));
    }
}

TEST(DateTimeTest, ClockTexts) {
    EXPECT_EQ(ClockHMS(0), QStringLiteral("0:00:00"));
    // ClockHMS takes seconds, not days, and rounds before splitting, so 59.6 carries into the
    // minute instead of showing 60 seconds.
    EXPECT_EQ(ClockHMS(59.6), QStringLiteral("0:01:00"));
    EXPECT_EQ(ClockHMS(3725), QStringLiteral("1:02:05"));
    EXPECT_EQ(ClockHMS(36000), QStringLiteral("10:00:00"));
    EXPECT_EQ(ClockHMS(-5), QStringLiteral("-0:00:05"));
    EXPECT_EQ(ClockHM(TimeSerial(1, 0, 0)), QStringLiteral("01:00"));
    // Takes a date value; the date is ignored and the 40 seconds are cut off, not rounded up to
    // 21:08.
    EXPECT_EQ(ClockHM(at(2024, 6, 15, 21, 7, 40)), QStringLiteral("21:07"));
    EXPECT_EQ(ClockHHMMSS(TimeSerial(0, 3, 25)), QStringLiteral("00:03:25"));
}

}  // namespace snv
