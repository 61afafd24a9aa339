/*
 * Checks where PlaceStandard and PlaceBrowser put a window, in twips, with the shared Form2 as the
 * window moved and the shared Request as the page the browser follows.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "player/schedule/form2.h"
#include "player/requests/placement.h"
#include "player/requests/request.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

using PlacementTest = testing::StartupTest;

TEST_F(PlacementTest, StandardPlaceIsFivePercentOfTheScreenFromTheTopLeft) {
    Form2& w = Form2::instance();
    PlaceStandard(w);
    // One pixel of tolerance, so a position rounded to whole pixels still passes.
    EXPECT_NEAR(w.Top(), Screen::Height() * 0.05, Screen::TwipsPerPixelY());
    EXPECT_NEAR(w.Left(), Screen::Width() * 0.05, Screen::TwipsPerPixelX());
}

TEST_F(PlacementTest, BrowserSitsUnderTheRequestPageOnlyWhileThePageIsShownNormally) {
    Form2& browser = Form2::instance();  // any window stands for the browser here
    Request& page = Request::instance();
    // Left and top are non-zero, so following the page can't be mistaken for the fallback at 0, 0.
    page.Move(1500, 900, 9000, 6000);

    PlaceBrowser(browser);  // page loaded but hidden
    EXPECT_EQ(browser.Left(), 0);
    EXPECT_EQ(browser.Top(), 0);
    EXPECT_EQ(browser.Height(), 5700);

    page.Show();
    PlaceBrowser(browser);
    EXPECT_EQ(browser.Left(), 1500);
    EXPECT_EQ(browser.Top(), 900 + 1700);
    EXPECT_EQ(browser.Width(), 9000);

    // Still shown but minimized: being visible alone must not make the browser follow the page.
    page.setWindowState(vbMinimized);
    PlaceBrowser(browser);
    EXPECT_EQ(browser.Left(), 0);
    EXPECT_EQ(browser.Top(), 0);
}

}  // namespace
}  // namespace snv
