// The next-up captions and the video window of the player on air: which
// player window shows, at which display size and in which corner of the
// request page.
#include <gtest/gtest.h>

#include <vector>

#include "platform/media_sim.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/video_window.h"
#include "player/startup/dj_main.h"
#include "player/requests/request.h"
#include "tests/support/player_fixture.h"

namespace snv::testing {
namespace {

// ---- Plain rules

TEST(VideoWindowRules, Captions) {
    // Fixed text is joined to the title as it stands, with no trimming and no special case for an
    // empty one. "Next: " and "DJ 7 " therefore keep their closing blank, and the main caption has
    // three blanks before the program name.
    EXPECT_EQ(NextUpCaption("Song B - Band"), "Next: Song B - Band");
    EXPECT_EQ(NextUpCaption(""), "Next: ");
    EXPECT_EQ(OnAirMainCaption("Song A - Band"), "Song A - Band   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(VideoWindowCaption(3, "Song C - Band"), "DJ 3 Song C - Band");
    EXPECT_EQ(VideoWindowCaption(7, ""), "DJ 7 ");
}

// The search runs 2, 0, 1, 6 and then stops. Sizes outside that chain, such as 3 and 8, also lead
// straight to kVidSizeDone, so a stray value ends the search instead of restarting it.
TEST(VideoWindowRules, SizesAreTriedLargestFirstAndTheSearchEndsAfterAQuarterOfTheScreen) {
    const struct {
        int size, next;
    } cases[] = {{2, 0}, {0, 1}, {1, 6}, {6, kVidSizeDone}, {3, kVidSizeDone}, {8, kVidSizeDone}};
    for (const auto& c : cases) EXPECT_EQ(NextVidSize(c.size), c.next) << "size " << c.size;
}

TEST(VideoWindowRules, EachPlayerHasItsCornerOfThePage) {
    // A page 9600 x 8000 at (1200, 600); a window 4800 x 4200.
    const TwipsRect page{1200, 600, 9600, 8000};
    // With these numbers the right column starts at 6000 and the lower row at 4000.
    const double right = 1200 + 9600 - 4800;        // right edges aligned
    const double bottom = 600 + 8000 - 4200 - 400;  // above the page's bottom
    const struct {
        int player;
        double left, top;
    } cases[] = {{1, 1215, 1400}, {2, right, 1400}, {3, 1215, bottom}, {4, right, bottom},
                 {5, 1215, 1400}, {6, right, 1400}, {7, 1215, bottom}};
    for (const auto& c : cases) {
        // The corner calculation moves the window but never resizes it: the width and height
        // passed in come back unchanged in the result.
        const TwipsRect r = VideoCorner(c.player, page, 4800, 4200);
        EXPECT_EQ(r.left, c.left) << "player " << c.player;
        EXPECT_EQ(r.top, c.top) << "player " << c.player;
        EXPECT_EQ(r.width, 4800);
        EXPECT_EQ(r.height, 4200);
    }
}

// A left edge below 5 becomes 15: 4000 - 6000 = -2000 and -11 + 15 = 4 are both replaced, while
// -10 + 15 = 5 stays. A lower window has two separate limits. At height 3500 its corner would be
// 5000 - 3500 - 400 = 1100, above 1400, so it moves down. At height 4700 the corner would be 3900,
// yet 4700 exceeds the page height less the top line, 6000 - 1400 = 4600, so it goes to 1400 as
// well. At exactly 4600 it keeps its corner at 4000.
TEST(VideoWindowRules, AWindowIsPulledBackOntoTheScreenAndBelowTheTopLine) {
    const struct {
        const char* what;
        int player;
        TwipsRect page;
        double width, height;
        double left, top;
    } cases[] = {
        {"wider than the page, right side", 2, {0, 600, 4000, 8000}, 6000, 3000, 15, 1400},
        {"left edge just below 5", 1, {-11, 600, 9600, 8000}, 4800, 3000, 15, 1400},
        {"left edge 5 stays", 1, {-10, 600, 9600, 8000}, 4800, 3000, 5, 1400},
        {"bottom corner above the top line", 3, {0, 0, 9600, 5000}, 4800, 3500, 15, 1400},
        {"taller than the page below the top line", 4, {1200, 3000, 9600, 6000}, 4800, 4700, 6000, 1400},
        {"just fits below the top line", 4, {1200, 3000, 9600, 6000}, 4800, 4600, 6000, 4000},
    };
    for (const auto& c : cases) {
        const TwipsRect r = VideoCorner(c.player, c.page, c.width, c.height);
        EXPECT_EQ(r.left, c.left) << c.what;
        EXPECT_EQ(r.top, c.top) << c.what;
    }
}

// ---- The windows, with simulated players

class VideoWindowTest : public PlayerTest {
protected:
    // Places the two windows whose widths together limit the video, and numbers the titles so that
    // a caption shows which slot it was taken from.
    void SetUp() override {
        PlayerTest::SetUp();
        Snv1State& st = state();
        // Fifteen slots are filled because the next-up caption looks one slot past the player on
        // air.
        for (int slot = 1; slot <= 15; ++slot) st.Sl_Table.Sl_Title[slot] = QStringLiteral("Title %1").arg(slot);
        Request& page = Request::instance();
        page.Move(1200, 600, 9600, 8000);
        page.Show();
        frmViewer::instance().Move(0, 0, 9840, 6720);
    }

    // Player n holds a clip with video of the given size, open and playing.
    MediaPlayer& playClip(int n, QSize video) {
        // The clip is named after the player, so a second call for the same player registers the
        // new picture size under the same name before opening it again.
        const QString name = QStringLiteral("clip%1.mp4").arg(n);
        SimMediaPlayer::catalogue().add(name, SimMediaItem{120.0, 50, 0, false, {}, video});
        MediaPlayer& p = Ply_Objs(n);
        p.Open(name);
        // Opening finishes on the virtual scheduler, so the clip is played only after the player
        // reports that it is complete.
        EXPECT_TRUE(sched->runUntil([&] { return p.ReadyState() == media::kReadyComplete; }, 5000));
        p.play();
        return p;
    }
    // The button's colour alone switches video on for P_view. These tests leave Video_On untouched
    // here, and the window still appears.
    static void videoOn() { frmViewer::instance().VidButt.setBackColor(frmViewer::kLightGreen); }
    // The display sizes player n was set to, in order.
    static std::vector<int> sizesTried(int n) {
        // Reads the player's call log, where "DisplaySize=" is 12 characters long, so
        // "DisplaySize=6" gives 6. The log also holds earlier calls, so clear it just before the
        // call under test.
        std::vector<int> sizes;
        for (const QString& call : callsOf(n))
            if (call.startsWith("DisplaySize=")) sizes.push_back(call.mid(12).toInt());
        return sizes;
    }
};

TEST_F(VideoWindowTest, WithVideoOffOnlyTheCaptionsChange) {
    playClip(3, QSize(160, 90));
    // Drops the calls made by opening and playing the clip, so that an empty log below proves
    // P_view left the player alone.
    SimMediaPlayer::clearCallLog();
    state().Ply_Now = 3;
    frmViewer& viewer = frmViewer::instance();
    viewer.P_view();

    // The next-up title comes from the slot after the one on air, here 3 + 1 = 4.
    EXPECT_EQ(viewer.Caption(), "Next: Title 4");
    EXPECT_EQ(DJMain::instance().Caption(), "Title 3   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(viewer.Label1(3).Caption(), "Title 3");
    EXPECT_FALSE(Ply_Forms(3).Visible());
    EXPECT_TRUE(callsOf(3).isEmpty());
    EXPECT_FALSE(Request::instance().Frame4.Visible());
}

TEST_F(VideoWindowTest, ThePlayerOnAirShowsInItsCornerBesideTheRequestPage) {
    videoOn();
    const Request& page = Request::instance();
    const double pageRight = page.Left() + page.Width();
    const double pageBottom = page.Top() + page.Height();
    // The windows of earlier passes are not hidden by the test, so each pass checks just the
    // player now on air.
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(::testing::Message() << "player " << n);
        MediaPlayer& p = playClip(n, QSize(160, 90));
        state().Ply_Now = n;
        frmViewer::instance().P_view();

        Form& w = Ply_Forms(n);
        EXPECT_TRUE(w.Visible());
        EXPECT_TRUE(p.Visible());
        // Both %1 markers take the same number, giving "DJ 3 Title 3" for player 3. For player 7
        // the title comes from slot 7.
        EXPECT_EQ(w.Caption(), QStringLiteral("DJ %1 Title %1").arg(n));
        EXPECT_EQ(p.DisplaySize(), 2);
        // Only the picture, the display panel and the status bar.
        EXPECT_FALSE(p.ShowControls() || p.ShowPositionControls() || p.ShowTracker() || p.EnablePositionControls() ||
                     p.EnableTracker() || p.ShowGotoBar() || p.ShowAudioControls());
        EXPECT_TRUE(p.ShowStatusBar() && p.ShowDisplay());
        EXPECT_EQ(w.Width(), p.Width());
        // The form is 400 twips taller than the player it holds. The gap of 400 checked below the
        // lower windows is a separate allowance on top of this.
        EXPECT_EQ(w.Height(), p.Height() + 400);

        const bool rightSide = n == 2 || n == 4 || n == 6;
        const bool bottom = n == 3 || n == 4 || n == 7;
        if (rightSide) {
            EXPECT_EQ(w.Left() + w.Width(), pageRight);
        } else {
            EXPECT_EQ(w.Left(), page.Left() + 15);
        }
        if (bottom) {
            EXPECT_EQ(w.Top() + w.Height() + 400, pageBottom);
        } else {
            EXPECT_EQ(w.Top(), 1400);
        }
    }
    EXPECT_TRUE(page.Frame4.Visible());
    EXPECT_TRUE(page.Image1.Visible());
    // The frame's tip begins with a blank and the image's does not; the two texts are compared
    // exactly.
    EXPECT_EQ(page.Frame4.ToolTipText(), " Click Mouse To VIEW Jukebox");
    EXPECT_EQ(page.Image1.ToolTipText(), "Click Mouse To VIEW Jukebox");
}

// The page counts as a neighbour only when it is visible and in its normal state. Otherwise the
// window goes to (15, 15) and the width is not checked: 1600 pixels doubled is 3200, far over the
// limit, yet no smaller size is tried.
TEST_F(VideoWindowTest, WithoutThePageOnTheScreenTheWindowGoesTopLeftAtDoubleSize) {
    videoOn();
    playClip(2, QSize(1600, 900));  // far too wide beside the page
    state().Ply_Now = 2;
    const struct {
        const char* what;
        int state;
        bool shown;
    } cases[] = {{"hidden", vbNormal, false}, {"maximised", vbMaximized, true}, {"minimised", vbMinimized, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Request& page = Request::instance();
        page.setWindowState(c.state);
        page.setVisible(c.shown);
        // Hidden by hand before the call, so that the last check would notice P_view showing it.
        page.Frame4.setVisible(false);
        SimMediaPlayer::clearCallLog();
        frmViewer::instance().P_view();
        EXPECT_TRUE(Ply_Forms(2).Visible());
        EXPECT_EQ(Ply_Forms(2).Left(), 15);
        EXPECT_EQ(Ply_Forms(2).Top(), 15);
        EXPECT_EQ(sizesTried(2), std::vector<int>{2});
        EXPECT_FALSE(page.Frame4.Visible());
    }
}

TEST_F(VideoWindowTest, AVideoTooWideBesideThePageIsTriedAtSmallerSizes) {
    videoOn();
    // The playout window and the page together are 9840 + 9600 twips, 1296 pixels.
    const struct {
        QSize video;
        std::vector<int> sizes;
    } cases[] = {
        {QSize(640, 360), {2}},  // 1280 pixels at double size
        {QSize(1000, 500), {2, 0}},
        {QSize(2000, 1000), {2, 0, 1}},
        {QSize(4000, 1000), {2, 0, 1, 6}},  // a quarter of the screen is at most half its width
    };
    // The picture's width is compared with the limit after every size. A width of 1000 gives 2000,
    // too wide, then 1000, which fits. A width of 2000 gives 4000 and 2000 before half size brings
    // it to 1000. A width of 4000 is still 2000 at half size and goes on to 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.video.width() << " x " << c.video.height());
        playClip(1, c.video);
        state().Ply_Now = 1;
        SimMediaPlayer::clearCallLog();
        frmViewer::instance().P_view();
        EXPECT_EQ(sizesTried(1), c.sizes);
        EXPECT_EQ(Ply_Objs(1).DisplaySize(), c.sizes.back());
        EXPECT_TRUE(Ply_Forms(1).Visible());
        // Vid_Size tracks the search and not the size on show: it ends at kVidSizeDone even when
        // the first size fitted. The size in use is read from the player.
        EXPECT_EQ(state().Vid_Size, kVidSizeDone);
    }
}

TEST_F(VideoWindowTest, StillTooWideAtAQuarterOfTheScreenTheSearchStopsThere) {
    videoOn();
    // Both windows shrink to 1500, so the limit is 3000 twips, or 200 pixels, which even the
    // smallest size exceeds.
    Request::instance().setWidth(1500);
    frmViewer::instance().setWidth(1500);
    playClip(5, QSize(4000, 1000));
    state().Ply_Now = 5;
    SimMediaPlayer::clearCallLog();
    frmViewer::instance().P_view();
    // Guards the premise: if the picture fitted after all, the test would no longer show that the
    // search ends by itself.
    ASSERT_GT(Ply_Objs(5).Width(), Request::instance().Width() + frmViewer::instance().Width());
    EXPECT_EQ(sizesTried(5), (std::vector<int>{2, 0, 1, 6}));
    EXPECT_TRUE(Ply_Forms(5).Visible());
}

// The press does the whole job: it sets Video_On and shows the window through the same rules,
// without videoOn() being called first. The second press must take away the page's frame together
// with the window.
TEST_F(VideoWindowTest, TheVideoButtonShowsThePlayerOnAirAndHidesItWithThePageFrame) {
    playClip(4, QSize(160, 90));
    state().Ply_Now = 4;
    frmViewer& viewer = frmViewer::instance();
    viewer.VidButt_Click();
    EXPECT_TRUE(state().Video_On);
    EXPECT_TRUE(Ply_Forms(4).Visible());
    EXPECT_EQ(Ply_Forms(4).Caption(), "DJ 4 Title 4");
    EXPECT_TRUE(Request::instance().Frame4.Visible());
    for (int n : {1, 2, 3, 5, 6, 7}) EXPECT_FALSE(Ply_Forms(n).Visible()) << "player " << n;

    viewer.VidButt_Click();
    EXPECT_FALSE(state().Video_On);
    EXPECT_FALSE(Ply_Forms(4).Visible());
    EXPECT_FALSE(Request::instance().Frame4.Visible());
}

}  // namespace
}  // namespace snv::testing
