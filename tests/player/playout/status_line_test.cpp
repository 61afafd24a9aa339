// The status line texts and progress values of the playout window.

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "player/playout/status_line.h"

namespace snv {
namespace {

struct LineCase {
    int player;
    double position, end;
    int playState;
    const char* line;
};

TEST(StatusLineTest, ProgressLineShowsStateTimesAndTheArrowOfTheLastDigit) {
    const LineCase cases[] = {
        // 125.7 s cut to 125 by the fader; the text ends in 5.
        {3, 125, 230, 2, "DJ 3 >  Playing   (T)0:02:05   (E)0:03:50   (R)0:01:45  > "},
        {1, 121, 230, 2, "DJ 1>   Playing   (T)0:02:01   (E)0:03:50   (R)0:01:49 >  "},
        {2, 123, 230, 1, "DJ 2  > Paused   (T)0:02:03   (E)0:03:50   (R)0:01:47   >"},
        {6, 120, 230, 0, "DJ 6  - Cued   (T)0:02:00   (E)0:03:50   (R)0:01:50   -"},
        // Fewer than 2 s left: stopped, whatever the player says.
        {4, 229, 230.4, 2, "DJ 4  > Stopped   (T)0:03:49   (E)0:03:50   (R)0:00:01   >"},
        {7, 3727, 4000, 2, "DJ 7>   Playing   (T)1:02:07   (E)1:06:40   (R)0:04:33 >  "},
        // No end known (a stream that tells no length): no end, no time left, and playing.
        {2, 125, 0, 2, "DJ 2 >  Playing   (T)0:02:05   (E)   (R)  > "},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(ProgressLine(c.player, c.position, c.end, c.playState), QString::fromLatin1(c.line))
            << c.player << " at " << c.position;
    }
}

TEST(StatusLineTest, StateWordFollowsThePlayStateUntilTheLastTwoSeconds) {
    struct Case {
        int playState;
        double left;
        const char* word;
    } cases[] = {
        {2, 2, "Playing"},    {1, 60, "Paused"}, {0, 60, "Cued"},    {6, 60, "Cued"},
        {2, 1.99, "Stopped"}, {1, 0, "Stopped"}, {2, -3, "Stopped"},
    };
    for (const auto& c : cases) EXPECT_EQ(StateWord(c.playState, c.left), QLatin1String(c.word)) << c.left;
}

TEST(StatusLineTest, SeventhPlayerIdleTexts) {
    EXPECT_EQ(SeventhIdleStatus(1, 1), QLatin1String("Cued"));
    EXPECT_EQ(SeventhIdleStatus(1, 0), QLatin1String("Player 7 Enabled"));
    EXPECT_EQ(SeventhIdleStatus(1, 2), QLatin1String("Player 7 Enabled"));
    EXPECT_EQ(SeventhIdleStatus(0, 1), QLatin1String("The Sonvare Music System"));
    EXPECT_TRUE(SeventhIdleStatus(3, 1).isEmpty());
}

TEST(StatusLineTest, DisplayModeOfAPlayer) {
    struct Case {
        int state, done, ply7On, state14, done14, mode;
    } cases[] = {
        {3, 0, 0, 0, 1, 1},  // playing, not done
        {3, 1, 0, 0, 1, 0},  // done
        {2, 0, 0, 0, 1, 0},  // cued only
        {0, 1, 1, 3, 0, 2},  // the seventh item plays: every player shows progress
        {3, 0, 1, 3, 1, 1},  // the seventh item is done
        {0, 1, 0, 3, 0, 0},  // seventh player disabled
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayMode(c.state, c.done, c.ply7On, c.state14, c.done14), c.mode)
            << c.state << c.done << c.ply7On << c.state14 << c.done14;
    }
}

TEST(StatusLineTest, ProgressValuesAreWholeSixteenBitNumbers) {
    int v = -1;
    EXPECT_TRUE(ProgressValue(230.5, &v));
    EXPECT_EQ(v, 230);
    EXPECT_TRUE(ProgressValue(231.5, &v));
    EXPECT_EQ(v, 232);
    EXPECT_TRUE(ProgressValue(32767, &v));
    EXPECT_EQ(v, 32767);
    v = 7;
    EXPECT_FALSE(ProgressValue(32767.6, &v));
    EXPECT_FALSE(ProgressValue(1e9, &v));
    EXPECT_EQ(v, 7);
}

TEST(StatusLineTest, CompletionStatusNamesTheTimeOfDay) {
    EXPECT_EQ(CompleteStatus(45458.5 + 125.0 / kDaySeconds), QLatin1String("Complete At: 12:02:05 PM"));
}

}  // namespace
}  // namespace snv
