/*
 * Checks case-blind text comparison and LIKE matching from tables of sample strings, accented
 * letters among them. The comparison goes through cmp, which turns Qt strings into UTF-8 bytes
 * with their lengths; likeMatch takes the Qt strings directly.
 */
#include <gtest/gtest.h>

#include "platform/dbfunctions.h"

namespace snv {

namespace {
int cmp(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const int c = compareTextNoCase(x.constData(), int(x.size()), y.constData(), int(y.size()));
    // Reduces the result to its sign, so the cases rest on order alone and the swapped call can
    // expect the negated value.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

TEST(DbFunctions, TextComparesWithoutRegardToCase) {
    struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABC", 0},     {"b", "C", -1},      {"Zed", "apple", 1},  {"ab", "abc", -1}, {"", "a", -1},
        {"Ébène", "ébène", 0}, {"café", "CAFÉ", 0}, {"cafe", "café", -1}, {"Ä", "a", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cmp(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(cmp(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(DbFunctions, LikeIgnoresCaseForAllLetters) {
    struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"%pop%", "Synth POP Hits", true},
        {"djp%", "DJPLRandom", true},
        {"djp%", "xDJPL", false},
        {"a_c", "ABC", true},
        {"a_c", "abbc", false},
        {"%É%", "café", true},
        {"%", "", true},
        {"_", "", false},
        {"%a%b%", "xAyyBz", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.match)
            << c.pattern << " / " << c.text;
    // With the backslash as escape character the percent sign stands for itself, so 100% matches
    // and 1000 does not.
    EXPECT_TRUE(likeMatch("100\\%", "100%", u'\\'));
    EXPECT_FALSE(likeMatch("100\\%", "1000", u'\\'));
}

}  // namespace snv
