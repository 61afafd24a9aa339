/*
 * Checks the conversion between twips and pixels, the screen size in twips, a value that remembers
 * its twips, and the busy cursor. The DPI override and the busy flag are static state that
 * outlives a test, so the fixture resets both afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/screen.h"

namespace snv {
namespace {

class ScreenTest : public ::testing::Test {
protected:
    void TearDown() override {
        setScreenDpiForTests(0);
        Screen::SetBusy(false);
    }
};

TEST_F(ScreenTest, TwipsFollowTheLogicalDpi) {
    struct Case {
        double dpi, perPixel;
        double twips;
        int px;
    };
    const Case cases[] = {
        {96, 15, 11565, 771},
        {96, 15, 100, 7},    // 6.67 px rounds to 7
        {120, 12, 525, 44},  // 43.75 px
        {144, 10, 1440, 144},
    };
    // Twips per pixel is 1440 / dpi: 120 dpi gives 12, so 525 twips are 43.75 px and round to 44.
    for (const Case& c : cases) {
        setScreenDpiForTests(c.dpi);
        EXPECT_DOUBLE_EQ(Screen::TwipsPerPixelX(), c.perPixel);
        EXPECT_EQ(twipsToPixelsX(c.twips), c.px);
        EXPECT_EQ(twipsToPixelsY(c.twips), c.px);
        // The way back starts from the rounded pixels, so it can miss the original twips: 44 px at
        // 120 dpi gives 528, not 525.
        EXPECT_DOUBLE_EQ(pixelsToTwipsX(c.px), c.px * c.perPixel);
    }
}

TEST_F(ScreenTest, ScreenSizeInTwips) {
    setScreenDpiForTests(96);
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_DOUBLE_EQ(Screen::Width(), g.width() * 15.0);
    EXPECT_DOUBLE_EQ(Screen::Height(), g.height() * 15.0);
}

TEST_F(ScreenTest, TwipsValueKeepsTheSetValueWhileThePixelsStay) {
    setScreenDpiForTests(120);
    TwipsValue v;
    const int px = v.write(525, true);
    EXPECT_EQ(px, 44);
    // 44 is the pixel count write returned, so read gives the exact 525 back. 45 differs, so it is
    // converted afresh: 45 * 12 = 540.
    EXPECT_DOUBLE_EQ(v.read(44, true), 525);
    EXPECT_DOUBLE_EQ(v.read(45, true), 540);
}

TEST_F(ScreenTest, HourglassIsOneStateNotAStack) {
    Screen::SetBusy(true);
    Screen::SetBusy(true);
    EXPECT_TRUE(Screen::Busy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt's own override cursors stack, so this single reset clears the cursor only if the second
    // SetBusy(true) pushed nothing.
    Screen::SetBusy(false);
    EXPECT_FALSE(Screen::Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Screen::SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace snv
