/*
 * Pins down how Value converts, compares and adds across null, number, text, boolean and date
 * kinds, and how isYes reads them. Null converts to zero, empty text or false, yet stays unknown
 * in comparisons and null in arithmetic. Results are checked with same, which also tells kinds
 * apart.
 */
#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/value.h"

namespace snv {

TEST(ValueTest, ConversionsOfEachKind) {
    EXPECT_EQ(Value().toInt(), 0);
    EXPECT_EQ(Value().toText(), QString());
    EXPECT_FALSE(Value().toBool());
    // Halves round to the even neighbour: 2.5 gives 2, while 3.5 gives 4.
    EXPECT_EQ(Value(2.5).toInt(), 2);
    EXPECT_EQ(Value(3.5).toInt(), 4);
    // Leading spaces are skipped and reading stops at the first non-numeric part; text with no
    // number gives 0.
    EXPECT_EQ(Value(" 12 songs").toInt(), 12);
    EXPECT_EQ(Value("abc").toDouble(), 0);
    EXPECT_EQ(Value(true).toInt(), -1);
    EXPECT_EQ(Value(false).toText(), QStringLiteral("False"));
    EXPECT_EQ(Value(2.5).toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Value(-7LL).toText(), QStringLiteral("-7"));
    // The fraction is the part of the day, so 0.5 is noon.
    EXPECT_EQ(Value::date(DateSerial(2024, 6, 15) + 0.5).toText(), QStringLiteral("6/15/2024 12:00:00 PM"));
    EXPECT_TRUE(Value("TRUE").toBool());
    EXPECT_TRUE(Value("1").toBool());
    EXPECT_FALSE(Value("no").toBool());
    EXPECT_TRUE(Value(0.1).toBool());
}

TEST(ValueTest, ComparisonsWithNullAreUnknown) {
    EXPECT_FALSE(compare(Value(), Value(1)).has_value());
    EXPECT_FALSE(equals(Value(), Value()).has_value());
    // An unknown result counts as not met, even for null against null.
    EXPECT_FALSE(met(equals(Value(), Value())));
    EXPECT_EQ(compare(Value("abc"), Value("ABC")), 0);
    EXPECT_EQ(compare(Value("abc"), Value("abd")), -1);
    // Text against a number compares by numeric value, while two texts compare without regard to
    // case.
    EXPECT_EQ(compare(Value(" 5"), Value(5)), 0);
    EXPECT_EQ(compare(Value(2), Value(2.5)), -1);
    EXPECT_EQ(compare(Value(true), Value(-1)), 0);
    EXPECT_EQ(compare(Value::date(2.0), Value(1)), 1);
    EXPECT_TRUE(met(equals(Value(3LL), Value(3.0))));
}

TEST(ValueTest, ArithmeticPropagatesNull) {
    EXPECT_TRUE(add(Value(), Value(1)).isNull());
    EXPECT_TRUE(sub(Value(1), Value()).isNull());
    EXPECT_TRUE(concat(Value("a"), Value()).isNull());
    EXPECT_TRUE(add(Value(2), Value(3)).same(Value(5)));
    EXPECT_TRUE(add(Value(2), Value(0.5)).same(Value(2.5)));
    EXPECT_TRUE(add(Value("a"), Value("b")).same(Value("ab")));
    // Two texts join, but text with a number adds, and the sum is a double even when whole.
    EXPECT_TRUE(add(Value(" 2"), Value(3)).same(Value(5.0)));
    // The largest 64-bit integer plus 1 moves to double instead of wrapping.
    EXPECT_TRUE(add(Value(9223372036854775807LL), Value(1)).kind() == Value::Kind::Double);
    EXPECT_TRUE(add(Value::date(10.0), Value(1)).same(Value::date(11.0)));
    // A date plus a number stays a date, but the difference of two dates is a plain number of
    // days.
    EXPECT_TRUE(sub(Value::date(10.5), Value::date(10.0)).same(Value(0.5)));
    EXPECT_TRUE(concat(Value("x"), Value(2)).same(Value("x2")));
    EXPECT_FALSE(Value(1).same(Value(1.0)));
}

// A stored value read as a yes/no column reads it, whatever kind it came in as.
TEST(ValueTest, IsYesReadsAsAYesNoColumn) {
    // Numeric text counts only when the whole text is a number: "2.5" is yes, but "1 song" is no,
    // although toInt accepts trailing words.
    const struct {
        Value v;
        bool yes;
    } cases[] = {
        {Value(), false},      {Value(true), true},     {Value(false), false},   {Value(1), true},
        {Value(-1), true},     {Value(0), false},       {Value(0.25), true},     {Value::date(0.0), false},
        {Value("True"), true}, {Value(" yes "), true},  {Value("ON"), true},     {Value("-1"), true},
        {Value("2.5"), true},  {Value("False"), false}, {Value("no"), false},    {Value("off"), false},
        {Value("0"), false},   {Value(""), false},      {Value("maybe"), false}, {Value("1 song"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isYes(c.v), c.yes) << c.v.toText().toStdString();
}

}  // namespace snv
