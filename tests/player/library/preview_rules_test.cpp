// The preview's arithmetic: fade steps with their rounding and guards, the
// trial stretches and the rate caption.
#include "player/library/preview_rules.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace snv::preview {
namespace {

TEST(PreviewRulesTest, FadeOutLowersByTwoThousandOverMixOutRounded) {
    // Mix Out 3: each tick takes 2000/9 off, rounded.
    int v = -1;
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) {
        // The optional is dereferenced unchecked, which needs a Mix Out other than 0, since 0
        // yields no value.
        v = *FadeOutStep(v, 3);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<int>{-223, -445, -667, -889}));
    EXPECT_EQ(FadeOutStep(-1, 0), std::nullopt) << "Mix Out 0 ends the tick, never a step without end";
}

// The amount a tick is (1500 - startVol) / (3 * (size - startPos)). A start volume of -300 gives
// 1800 / 15 = 120, and a stretch from 10 to 12.5 gives 1500 / 7.5 = 200.
TEST(PreviewRulesTest, FadeInStepsRoundHalvesToTheEvenNeighbour) {
    struct Case {
        int volume;
        double startVol, size, startPos;
        std::optional<int> expected;
    } cases[] = {
        {-1500, 0, 5, 0, -1400},         // 1500 over 5 s: 100 a tick
        {-1500, -300, 5, 0, -1380},      // 1800 over 5 s
        {-1500, 0, 1000, 0, -1500},      // -1499.5 goes to the even -1500
        {-1499, 0, 1000, 0, -1498},      // -1498.5 goes to the even -1498
        {-1500, 0, 200, 0, -1498},       // -1497.5
        {-1499, 0, 200, 0, -1496},       // -1496.5
        {-1500, 0, 12.5, 10, -1300},     // the stretch counts from the start cue
        {-1500, 0, 7, 7, std::nullopt},  // Mix In at the start cue ends the tick
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadeInStep(c.volume, c.startVol, c.size, c.startPos), c.expected)
            << c.volume << " " << c.size << " " << c.startPos;
    // The start volume rounds the same way: -250.5 lies between -251 and -250 and goes to the even
    // one.
    EXPECT_EQ(StartVolume(-250.5), -250);
}

// With the end cue at 180 and Mix Out 3, the mix-out holds while less than 3 s remain: 2.5 s at
// 177.5 counts, exactly 3 s at 177 does not. An end cue of -1 makes the remainder negative, so
// InMixOut holds, while FadeInOver, which wants more than Mix Out left, does not.
TEST(PreviewRulesTest, FadeRegionsAreStrict) {
    EXPECT_TRUE(InMixOut(180, 177.5, 3));
    EXPECT_FALSE(InMixOut(180, 177, 3));
    EXPECT_TRUE(InMixOut(-1, 0, 3)) << "no end cue: every position counts as inside the mix-out";
    EXPECT_FALSE(InFadeIn(5, 5));
    EXPECT_FALSE(FadeInOver(5, 5, 180, 3)) << "exactly at Mix In takes neither branch";
    EXPECT_TRUE(FadeInOver(5.1, 5, 180, 3));
    EXPECT_FALSE(FadeInOver(177, 5, 180, 3));
    EXPECT_FALSE(FadeInOver(100, 5, -1, 3));
}

// MixOutTestStart reverses MixOutFrom, 180 - 170.5 = 9.5 and back, but stops at 0. EndTestStart
// checks the file's length, its second argument, yet takes 20 off the end cue, its first, hence 10
// - 20 = -10.
TEST(PreviewRulesTest, TrialStretchesAndStoredCues) {
    EXPECT_DOUBLE_EQ(MixInForStart(10.25), 13.25);
    EXPECT_DOUBLE_EQ(MixOutFrom(180, 170.5), 9.5);
    EXPECT_DOUBLE_EQ(MixOutTestStart(180, 9.5), 170.5);
    EXPECT_DOUBLE_EQ(MixOutTestStart(20, 30), 0) << "Mix Out longer than the stretch plays from the beginning";
    EXPECT_TRUE(EndCueNeedsLength(-1, 200));
    EXPECT_TRUE(EndCueNeedsLength(200.5, 200));
    EXPECT_FALSE(EndCueNeedsLength(200, 200));
    EXPECT_EQ(EndTestStart(200, 200), 180.0);
    EXPECT_EQ(EndTestStart(20, 20), std::nullopt) << "a file of 20 s or less is not sought";
    EXPECT_EQ(EndTestStart(10, 20.5), -10.0) << "the player refuses it; playing starts where it stands";
}

// A stored cue shows in its box as an operator would type it.
TEST(PreviewRulesTest, StoredCuesAreKeptToTheThousandthAndShowAsTyped) {
    struct Case {
        const char* what;
        double value;
        const char* shown;
    };
    // In doubles 200.0 - 187.3 falls a little short of 12.7, so the cue is rounded before NumText
    // writes it.
    const Case cases[] = {
        {"mix out from a position", MixOutFrom(200.0, 187.3), "12.7"},
        {"mix out from a stream position", MixOutFrom(231.48, 219.09), "12.39"},
        {"mix in after a start", MixInForStart(0.1 + 0.2), "3.3"},
        {"a position between thousandths", CuePoint(12.3456789), "12.346"},
        {"a whole position", CuePoint(42.0000000001), "42"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumText(c.value), c.shown) << c.what;
}

// The slider counts tenths above 0.5, so 7 gives 1.2. EXPECT_EQ compares the doubles exactly,
// without a tolerance. The caption drops the zero before the point.
TEST(PreviewRulesTest, RateAndItsCaptionAtBothEndsAndTheMiddle) {
    EXPECT_EQ(RateForSlider(0), 0.5);
    EXPECT_EQ(RateForSlider(5), 1.0);
    EXPECT_EQ(RateForSlider(7), 1.2);
    EXPECT_EQ(RateForSlider(10), 1.5);
    EXPECT_EQ(RateCaption(0.5), "Change Playback Rate =  .5");
    EXPECT_EQ(RateCaption(1.0), "Change Playback Rate =  1");
    EXPECT_EQ(RateCaption(1.5), "Change Playback Rate =  1.5");
}

}  // namespace
}  // namespace snv::preview
