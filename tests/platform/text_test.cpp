/*
 * Pins down the text functions: numbers to text and back, rounding, substrings, searching,
 * trimming and boolean words. Most tests run a table of inputs and print the failing one. Unusable
 * input yields a plain result such as 0, an empty string or false instead of an exception.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace snv {

TEST(TextTest, StrWritesNumberForm) {
    struct Case {
        double v;
        const char* text;
    };
    // A non-negative number, -0.0 included, gets a space where the minus sign would stand. Enough
    // digits are written to read the same double back, hence the long form of 0.1 + 0.2.
    const Case cases[] = {
        {0, " 0"},
        {7, " 7"},
        {7950, " 7950"},
        {-3, "-3"},
        {2.5, " 2.5"},
        {0.5, " 0.5"},
        {-1.25, "-1.25"},
        {0.1 + 0.2, " 0.30000000000000004"},
        {-0.0, " 0"},
        {1e20, " 1e+20"},
        {123456789012.0, " 123456789012"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.v), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(Str(15LL), QStringLiteral(" 15"));
    EXPECT_EQ(Str(-15), QStringLiteral("-15"));
    // NumText leaves out the space that Str puts before a non-negative number.
    EXPECT_EQ(NumText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(NumText(-4LL), QStringLiteral("-4"));
}

TEST(TextTest, ValReadsLeadingNumber) {
    struct Case {
        const char* text;
        double v;
    };
    // Val skips leading blanks and tabs, reads the longest numeric prefix and ignores the rest.
    // "5e+" gives 5 because the exponent has no digits, "1,5" stops at the comma, "- 3" has no
    // digit right after its sign, and "1e999" is held to the largest double.
    const Case cases[] = {
        {"", 0},       {"abc", 0},       {" 2", 2},   {"  7950  ", 7950}, {"\t-3", -3},
        {"+4", 4},     {"2.5", 2.5},     {".5", 0.5}, {"-.25x", -0.25},   {"12abc", 12},
        {"1e3", 1000}, {"1.5E-1", 0.15}, {"5e", 5},   {"5e+", 5},         {"True", 0},
        {"- 3", 0},    {"3 4", 3},       {"-", 0},    {"1,5", 1},         {"1e999", 1.7976931348623157e308},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.v) << c.text;
    // Every number written in number form reads back as itself.
    for (double v : {0.0, 1.0, -1.0, 2.5, 1.0 / 3.0, -1e-7, 7950.0, 1e20}) EXPECT_EQ(Val(Str(v)), v) << v;
}

TEST(TextTest, RoundingGoesHalfToEven) {
    struct Case {
        double v;
        long long r;
    };
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 2.5001 is no tie and gives 3.
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
                          {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7950.4, 7950}};
    for (const Case& c : cases) EXPECT_EQ(CLng(c.v), c.r) << c.v;
    // Values too large for the result type are held to its maximum, since a plain C++ conversion
    // would be undefined; NaN gives 0.
    EXPECT_EQ(CInt(1e12), 2147483647);
    EXPECT_EQ(CLng(1e30), 9223372036854775807LL);
    EXPECT_EQ(CLng(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(TextTest, SubstringsCountFromOne) {
    const QString s = QStringLiteral("Block Party");
    EXPECT_EQ(Left(s, 5), QStringLiteral("Block"));
    // A length beyond the text gives all of it; a negative length, or a start past the end, gives
    // an empty string.
    EXPECT_EQ(Left(s, 50), s);
    EXPECT_EQ(Left(s, -1), QString());
    EXPECT_EQ(Mid(s, 7), QStringLiteral("Party"));
    EXPECT_EQ(Mid(s, 7, 2), QStringLiteral("Pa"));
    EXPECT_EQ(Mid(s, 20), QString());
    EXPECT_EQ(Right(s, 5), QStringLiteral("Party"));
    EXPECT_EQ(Right(s, 0), QString());

    // The result counts from the start of the text, wherever the search began, and 0 means not
    // found. A fourth argument of true ignores case.
    EXPECT_EQ(InStr(1, s, QStringLiteral("Party")), 7);
    EXPECT_EQ(InStr(1, s, QStringLiteral("party")), 0);
    EXPECT_EQ(InStr(1, s, QStringLiteral("party"), true), 7);
    EXPECT_EQ(InStr(8, s, QStringLiteral("Party")), 0);
    // An empty search text is found at the start position, except in an empty text, which gives 0.
    EXPECT_EQ(InStr(3, s, QString()), 3);
    EXPECT_EQ(InStr(1, QString(), QString()), 0);
    EXPECT_EQ(InStr(QStringLiteral("DJPLRandom"), QStringLiteral("DJPL")), 1);

    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(RTrim(QStringLiteral(" a  ")), QStringLiteral(" a"));
    EXPECT_EQ(UCase(QStringLiteral("c:\\Ab")), QStringLiteral("C:\\AB"));
}

TEST(TextTest, BooleanWords) {
    EXPECT_EQ(BoolText(true), QStringLiteral("True"));
    EXPECT_EQ(BoolText(false), QStringLiteral("False"));
    // Case and surrounding blanks are ignored, but only the word counts: "-1" is refused here
    // though ParseBool takes it as true.
    for (const char* t : {"True", "TRUE", " true "}) EXPECT_TRUE(IsTrueWord(QString::fromLatin1(t))) << t;
    for (const char* t : {"False", "1", "-1", "Truey", ""}) EXPECT_FALSE(IsTrueWord(QString::fromLatin1(t))) << t;

    struct Case {
        const char* text;
        bool value, ok;
    };
    // Numbers count as well as words, with 2 as true as -1. Unreadable text gives false, so only
    // ok tells "yes" from "false".
    const Case cases[] = {{"True", true, true}, {"false", false, true}, {"-1", true, true}, {" 0", false, true},
                          {"2", true, true},    {"yes", false, false},  {"", false, false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected result, so a ParseBool that never writes ok fails
        // the check.
        bool ok = !c.ok;
        EXPECT_EQ(ParseBool(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

}  // namespace snv
