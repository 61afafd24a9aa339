/*
 * Checks that Skip and Met turn an exception into a false result and an entry, prefixed with the
 * step's name, in the innermost living SkipLog.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"

namespace snv {

TEST(ErrorsTest, SkipRunsTheStatementAndRecordsFailures) {
    SkipLog log;
    int ran = 0;
    EXPECT_TRUE(Skip("step 5", [&] { ++ran; }));
    EXPECT_FALSE(Skip("step 7", [&] { Fail("djbp.ini unreadable"); }));
    // An int carries no message, so the entry gets a fixed text.
    EXPECT_FALSE(Skip("step 8", [] { throw 42; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(log.entries(), (QStringList{"step 7: djbp.ini unreadable", "step 8: unknown failure"}));
}

TEST(ErrorsTest, ConditionThatFailsCountsAsNotMet) {
    SkipLog outer;
    {
        SkipLog inner;
        EXPECT_TRUE(Met("t1", [] { return true; }));
        EXPECT_FALSE(Met("t2", [] { return false; }));
        EXPECT_FALSE(Met("t3", []() -> bool { throw std::out_of_range("field"); }));
        // t2 is absent: a plain false is an answer, not a failure.
        EXPECT_EQ(inner.entries(), QStringList{"t3: field"});
    }
    Skip("after", [] { Fail("x"); });
    EXPECT_EQ(outer.entries(), QStringList{"after: x"});
}

}  // namespace snv
