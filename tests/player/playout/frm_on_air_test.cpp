// The on-air window's own buttons and its state on opening, and the playout
// tick's on-air step that opens, fills and unloads it.
#include <gtest/gtest.h>

#include "player/playout/frm_on_air.h"
#include "player/playout/on_air_tick.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/request.h"
#include "tests/support/player_fixture.h"

namespace snv {
namespace {

using OnAirTest = testing::PlayerTest;

TEST_F(OnAirTest, OpeningShowsTheButtonForThePendingPause) {
    FrmOnAir& idle = FrmOnAir::instance();
    EXPECT_TRUE(idle.Command1.Visible());
    EXPECT_FALSE(idle.Command2.Visible());
    EXPECT_EQ(idle.Label13.Caption(), " ");
    Forms::unload<FrmOnAir>();
    Forms::flushUnloaded();

    // A pause set elsewhere (the request page's Break) before the window opens.
    state().Ply_Pause = 3;
    FrmOnAir& pending = FrmOnAir::instance();
    EXPECT_FALSE(pending.Command1.Visible());
    EXPECT_TRUE(pending.Command2.Visible());
    EXPECT_EQ(pending.Label13.Caption(), "Plyr 3 will pause, Press");
}

TEST_F(OnAirTest, PauseAtEndMarksThePlayerAfterTheOneOnAir) {
    const struct {
        int plyNow, pauseAt;
        const char* notice;
    } cases[] = {{2, 3, "Plyr 3 will pause, Press"}, {6, 1, "Plyr 1 will pause, Press"}};
    frmViewer::instance().Show();  // the jukebox runs
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plyNow);
        state().Ply_Pause = 0;
        state().Brk_Pressed = kBreakOff;
        state().Ply_Now = c.plyNow;
        FrmOnAir& w = FrmOnAir::instance();
        w.Command1.setValue(true);
        EXPECT_EQ(state().Ply_Pause, c.pauseAt);
        EXPECT_EQ(w.Label13.Caption(), c.notice);
        EXPECT_FALSE(w.Command1.Visible());
        EXPECT_TRUE(w.Command2.Visible());
        Forms::unload<FrmOnAir>();
        Forms::flushUnloaded();
    }
}

// The window's two buttons and the request page's Break / Resume set and
// clear one hold, pressed in any order: each press shows on both windows,
// and a Resume lets go whatever hold stands.
TEST_F(OnAirTest, PauseAtEndAndResumeAreTheSameHoldAsTheRequestPagesBreakAndResume) {
    enum Press { OnAirPause, OnAirResume, PageBreak, PageResume };
    const struct {
        Press press;
        bool held;  // afterwards
    } steps[] = {
        {OnAirPause, true}, {PageResume, false}, {PageBreak, true},  {OnAirResume, false},
        {PageBreak, true},  {PageResume, false}, {OnAirPause, true}, {OnAirResume, false},
    };
    Snv1State& st = state();
    frmViewer::instance().Show();  // the jukebox runs
    st.Ply_Now = 3;
    MediaPlayer& onAir = playerIn(3, media::kPlaying);
    Request& page = Request::instance();
    FrmOnAir& w = FrmOnAir::instance();
    int i = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(i++);
        switch (step.press) {
        case OnAirPause: w.Command1.setValue(true); break;
        case OnAirResume: w.Command2.setValue(true); break;
        case PageBreak:
        case PageResume:
            ASSERT_EQ(page.Command7.Caption(), step.press == PageBreak ? "Break" : "Resume");
            page.Command7.setValue(true);
            break;
        }
        EXPECT_EQ(st.Brk_Pressed, step.held ? kBreakOperator : kBreakOff);
        EXPECT_EQ(st.Ply_Pause, step.held ? 4 : 0);
        EXPECT_EQ(page.Command7.Caption(), step.held ? "Resume" : "Break");
        EXPECT_EQ(w.Command1.Visible(), !step.held);
        EXPECT_EQ(w.Command2.Visible(), step.held);
        EXPECT_EQ(w.Label13.Caption(), step.held ? "Plyr 4 will pause, Press" : " ");
        EXPECT_EQ(onAir.PlayState(), media::kPlaying);
    }
}

TEST_F(OnAirTest, ResumePlaysThePausedPlayerAndSwitchesTheTickOn) {
    Snv1State& st = state();
    frmViewer::instance().Show();  // the jukebox runs
    st.Ply_Now = 3;
    MediaPlayer& paused = playerIn(3, media::kPaused);
    FrmOnAir& w = FrmOnAir::instance();
    w.Command1.setValue(true);
    ASSERT_EQ(st.Ply_Pause, 4);
    frmViewer::instance().TimerViewer.setEnabled(false);

    w.Command2.setValue(true);
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());
    EXPECT_EQ(paused.PlayState(), media::kPlaying);
    EXPECT_EQ(w.Label13.Caption(), " ");
    EXPECT_TRUE(w.Command1.Visible());
    EXPECT_FALSE(w.Command2.Visible());
}

// The tick's on-air step, with the item on air in player 2: a 200 s item
// whose mix point is 5 s before its end (195), with an intro of 10 s; the
// next item starts at 2 with an intro to 12.
class OnAirTickTest : public testing::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Snv1State& st = state();
        st.Air_State = 1;
        st.Ply_Now = 2;
        SlotTable& t = st.Sl_Table;
        t.Sl_End[2] = 200;
        t.Sl_MixOut[2] = 5;
        t.Sl_MixIn[2] = 10;
        t.Sl_Start[3] = 2;
        t.Sl_MixIn[3] = 12;
        for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 14}) t.Sl_Title[s] = QStringLiteral("T%1").arg(s);
        player = &openPlayer(2);
    }
    void at(double seconds) {
        player->setCurrentPosition(seconds);
        OnAirTick();
    }
    static bool shown() { return FrmOnAir::isLoaded() && FrmOnAir::instance().Visible(); }
    MediaPlayer* player = nullptr;
};

TEST_F(OnAirTickTest, TheWindowIsDueNearTheMixPointAndInTheIntro) {
    const struct {
        double position;
        bool due;
        const char* word;
        bool voiceOverIn;
        const char* count;  // Label6 before the mix point, else Label11
        const char* talk;   // Label9 before the mix point
    } cases[] = {
        {3, true, "N O W", false, "7", nullptr},         // in the intro: 7 s of it left
        {10, false, nullptr, false, nullptr, nullptr},   // intro over, 185 s to the mix point
        {175, false, nullptr, false, nullptr, nullptr},  // exactly 20 s ahead: not yet
        {175.5, true, "SOON", true, "20", "15"},         // 19.5 rounds to 20; talk time 5 + 12 - 2
        {194.5, true, "SOON", true, "0", "15"},          // 0.5 rounds to 0
        {195, true, "N O W", false, "15", nullptr},      // at the mix point: the talk time left
        {199, true, "N O W", false, "11", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        at(c.position);
        EXPECT_EQ(state().Air_State, 1) << "back to 1 after every step";
        ASSERT_EQ(shown(), c.due);
        if (!c.due) {
            EXPECT_FALSE(FrmOnAir::isLoaded()) << "a window not due is unloaded";
            continue;
        }
        FrmOnAir& w = FrmOnAir::instance();
        EXPECT_EQ(w.Label1.Caption(), c.word);
        EXPECT_EQ(w.Label6.Visible(), c.voiceOverIn);
        EXPECT_EQ(w.Label11.Visible(), !c.voiceOverIn);
        EXPECT_EQ(w.Label5.Visible(), c.voiceOverIn);
        EXPECT_EQ(w.Label2.Visible(), !c.voiceOverIn);
        if (c.voiceOverIn) {
            EXPECT_EQ(w.Label6.Caption(), c.count);
            EXPECT_EQ(w.Label9.Caption(), c.talk);
        } else {
            EXPECT_EQ(w.Label11.Caption(), c.count);
        }
        for (int k = 0; k <= 3; ++k) EXPECT_EQ(w.LblComing(k).Caption(), QStringLiteral("T%1").arg(2 + k));
    }
}

TEST_F(OnAirTickTest, TheWordChangesColourWhenTheCountChanges) {
    at(3);  // 7 s of intro left
    FrmOnAir& w = FrmOnAir::instance();
    EXPECT_EQ(w.Label1.ForeColor(), FrmOnAir::kBlue) << "the first count differs from the design text";
    at(3.2);  // still 7 (6.8 rounds to 7)
    EXPECT_EQ(w.Label1.ForeColor(), FrmOnAir::kBlue);
    at(4);
    EXPECT_EQ(w.Label1.ForeColor(), FrmOnAir::kLightBlue);
    at(5);
    EXPECT_EQ(w.Label1.ForeColor(), FrmOnAir::kRed);
    at(6);
    EXPECT_EQ(w.Label1.ForeColor(), FrmOnAir::kBlue);
}

TEST_F(OnAirTickTest, TheSeventhItemTakesItsPlaceInTheTitles) {
    const struct {
        int plyNow;
        int done6;
        int titleSlots[4];
    } cases[] = {
        {4, 0, {4, 5, 6, 14}},
        {5, 0, {5, 6, 14, 7}},
        {6, 0, {6, 14, 7, 8}},
        {6, 1, {14, 14, 7, 8}},  // player 6 has finished: the seventh item is on air
    };
    state().Ply7_On = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.plyNow << "/" << c.done6);
        Snv1State& st = state();
        st.Ply_Now = c.plyNow;
        st.Sl_Table.Sl_End[c.plyNow] = 200;
        st.Sl_Table.Sl_MixOut[c.plyNow] = 5;
        openPlayer(c.plyNow).setCurrentPosition(190);
        // After the opening: a player window marks its slot done when its player reports stopped.
        st.Sl_Table.Sl_Done[6] = c.done6;
        OnAirTick();
        ASSERT_TRUE(shown());
        for (int k = 0; k <= 3; ++k)
            EXPECT_EQ(FrmOnAir::instance().LblComing(k).Caption(), QStringLiteral("T%1").arg(c.titleSlots[k])) << k;
    }
}

TEST_F(OnAirTickTest, TheWindowOpensBesideTheRequestPageWhenThatIsShown) {
    Request& page = Request::instance();
    page.Move(300, 600, 9600, 6600);
    page.Show();
    at(190);
    EXPECT_EQ(FrmOnAir::instance().Left(), 9900);
    EXPECT_EQ(FrmOnAir::instance().Top(), 0);

    at(100);
    ASSERT_FALSE(FrmOnAir::isLoaded());
    page.Hide();
    at(190);
    EXPECT_EQ(FrmOnAir::instance().Left(), 0);
}

TEST_F(OnAirTickTest, NothingHappensWhileACdTrackIsOnAirOrThePopUpIsOff) {
    at(190);
    ASSERT_TRUE(shown());
    state().CD_Mix = 2;
    at(100);  // not due, but the window stays
    EXPECT_TRUE(shown());
    EXPECT_EQ(FrmOnAir::instance().Label1.Caption(), "SOON");

    state().CD_Mix = 0;
    state().Air_State = 0;  // the pop-up is off
    at(100);
    EXPECT_TRUE(shown());
    EXPECT_EQ(state().Air_State, 0);
}

}  // namespace
}  // namespace snv
