/*
 * Tests the size arithmetic of the media control: the video is scaled by the display size setting,
 * then the height of each shown panel is added to it.
 */
#include <gtest/gtest.h>

#include "platform/media_display.h"

namespace snv {

TEST(MediaDisplay, VideoScaleByDisplaySize) {
    const QSize screen(1600, 1200);
    const QSize video(400, 200);
    struct Case {
        int size;
        QSize expected;
    };
    // Size 7 gives 1600 / 1.41421 = 1131.37, rounded to 1131, and half of that, 565.69, rounded to
    // 566.
    const Case cases[] = {
        {0, {400, 200}},  {1, {200, 100}}, {2, {800, 400}}, {3, {1600, 800}},  // fitted to the screen's width
        {4, {400, 200}},  {5, {400, 200}},                                     // a quarter of the width is 400
        {6, {800, 400}},                                                       // half the width and height
        {7, {1131, 566}},                                                      // 1600 / sqrt(2)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(scaledVideoSize(video, c.size, screen), c.expected);
    }
    EXPECT_EQ(scaledVideoSize(QSize(), 2, screen), QSize(0, 0));
}

TEST(MediaDisplay, PanelsStackUnderTheVideo) {
    const QSize screen(1600, 1200);
    MediaPanels all{true, true, true, true, true};
    EXPECT_EQ(mediaControlSize(QSize(320, 240), 0, screen, all), QSize(320, 240 + 26 + 18 + 26 + 52 + 22));
    // The video is narrower than the panels, so the width becomes 240; the height is 80 + 22 =
    // 102.
    MediaPanels statusOnly{false, true, false, false, true};
    EXPECT_EQ(mediaControlSize(QSize(100, 80), 0, screen, statusOnly), QSize(240, 80 + 22));
    EXPECT_EQ(mediaControlSize(QSize(), 2, screen, MediaPanels{}), QSize(0, 0));
}

}  // namespace snv
