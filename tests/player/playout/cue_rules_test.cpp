#include <gtest/gtest.h>

#include "player/playout/cue_rules.h"

namespace snv::cue {

TEST(CueRules, AntiSkipModes) {
    struct Case {
        int mode;
        int wait;
        bool preRoll;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 1, true}, Case{2, 2, true}, Case{3, 0, false}, Case{4, 0, false}}) {
        EXPECT_EQ(antiSkipWaitSeconds(c.mode), c.wait) << "mode " << c.mode;
        EXPECT_EQ(preRolls(c.mode), c.preRoll) << "mode " << c.mode;
    }
}

TEST(CueRules, StartVolume) {
    EXPECT_EQ(startVolume(true, 0), -1500);
    EXPECT_EQ(startVolume(true, -600), -1500);
    EXPECT_EQ(startVolume(false, -600), -600);
    EXPECT_EQ(startVolume(false, 0), 0);
    EXPECT_EQ(startVolume(false, 250), 0);
}

TEST(CueRules, EndOfPlayRange) {
    struct Case {
        double slotEnd, duration, selectionEnd;
        double newSlotEnd;
        std::optional<double> setEnd;
    };
    const Case cases[] = {
        {-1, 200.5, 200.5, 200.5, std::nullopt},  // no end: the measured length, the player's range as it is
        {0, 200.5, 200.5, 200.5, std::nullopt},
        {150, 200.5, 200.5, 150, 150.0},        // an end inside the item
        {250, 200.5, 200.5, 200.5, 200.5},      // an end beyond the item is cut to its length
        {250, 200.5, -1, 200.5, std::nullopt},  // ... the player's end left alone when it has none
        {-1, 0, -1, 0, std::nullopt},           // a stream of unknown length plays on
        {90, 0, -1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const EndCue e = endCue(c.slotEnd, c.duration, c.selectionEnd);
        EXPECT_DOUBLE_EQ(e.slotEnd, c.newSlotEnd) << c.slotEnd << " on " << c.duration;
        EXPECT_EQ(e.selectionEnd, c.setEnd) << c.slotEnd << " on " << c.duration;
    }
}

}  // namespace snv::cue
