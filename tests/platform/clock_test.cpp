/*
 * Checks that advancing a virtual clock by 43200000 ms moves its date by 0.5 and its millisecond
 * counter equally.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace snv {

TEST(ClockTest, VirtualClockMovesBothScales) {
    VirtualClock vc(45000.5);
    setClock(&vc);
    vc.advanceMs(43200000);  // half a day
    EXPECT_DOUBLE_EQ(clock().now(), 45001.0);
    EXPECT_EQ(clock().monotonicMs(), 43200000);
    setClock(nullptr);
    EXPECT_GT(clock().now(), 40000.0);
}

}  // namespace snv
