#include <gtest/gtest.h>

#include "player/playout/measured_length.h"

namespace snv {

TEST(MeasuredLength, RangeInWholeSecondsAndNothingForUnknownLengths) {
    struct Case {
        double duration, start, end;
        std::optional<long long> seconds;
    };
    const Case cases[] = {
        {200.6, 12.4, -1, 189},                                 // to the end of the item: 201 - 12
        {200, 10, 150, 140},                                    // an end of its own
        {200, 10, 0, 190},                                      // end 0: the item's end
        {200, 150, 100, 50},                                    // an end before the start counts as none
        {0, 0, -1, std::nullopt},                               // a stream: its length is unknown
        {0, 30, -1, std::nullopt}, {0.4, 0, -1, std::nullopt},  // rounds to nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasuredLengthSeconds(c.duration, c.start, c.end), c.seconds)
            << c.duration << " " << c.start << " " << c.end;
}

}  // namespace snv
