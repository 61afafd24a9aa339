// Filling the next set: when the tick's fill step fires, what a pass fills
// (parked song, seventh player, CD slot), bounded asking-again after playlist
// picks, an empty library, and what the loading window and the request page
// show meanwhile.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <vector>

#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/next_set.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_loding.h"
#include "player/requests/request.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv::testing {
namespace {

// ---- Arithmetic

struct TriggerCase {
    double end, mixOut, mixIn, position;
    int ldPend;
    int shortSel;
    bool loadUp;
};

TEST(FillDecision, CaseTable) {
    const TriggerCase cases[] = {
        // Playable part exactly 55 s: too short, even when due and far in.
        {200, 5, 140, 190, 1, 1, false},
        // 55.5 s: long enough; due once past mix-in + 2 and past 15 s.
        {200, 5, 139.5, 141.5, 1, 0, false},
        {200, 5, 139.5, 141.6, 1, 0, true},
        // Mix-in 20: waits for 22.
        {180, 1, 20, 22, 1, 0, false},
        {180, 1, 20, 22.1, 1, 0, true},
        // Mix-in 5: waits for 15.
        {180, 1, 5, 15, 1, 0, false},
        {180, 1, 5, 15.3, 1, 0, true},
        // Nothing due: no fill; Short_Sel still follows the length.
        {180, 1, 5, 100, 0, 0, false},
        {60, 1, 5, 30, 0, 1, false},
        // No end known (a stream that tells no length): not short; filled as any other.
        {0, 1, 5, 15.3, 1, 0, true},
    };
    for (const TriggerCase& c : cases) {
        const FillDecision d = fillDecision(c.end, c.mixOut, c.mixIn, c.position, c.ldPend);
        EXPECT_EQ(d.shortSel, c.shortSel) << c.end << "/" << c.mixOut << "/" << c.mixIn << " at " << c.position;
        EXPECT_EQ(d.loadUp, c.loadUp) << c.end << "/" << c.mixOut << "/" << c.mixIn << " at " << c.position;
    }
}

TEST(FillPassEnd, TwoSlotsThenTheRestOfTheSet) {
    const std::pair<int, int> cases[] = {{7, 7}, {8, 8}, {9, 12}, {10, 12}, {12, 12}};
    for (const auto& [plyLd, end] : cases) EXPECT_EQ(fillPassEnd(plyLd), end) << plyLd;
}

TEST(FillSearchLine, HotListOrCountdown) {
    EXPECT_EQ(fillSearchLine(1, 0), "Searching Hot List");
    EXPECT_EQ(fillSearchLine(0, 0), "Count =  0");
    EXPECT_EQ(fillSearchLine(1, 3), "Count =  3");
    EXPECT_EQ(fillSearchLine(0, 12), "Count =  12");
}

// ---- Passes with a scripted engine

class NextSetTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        // Every call of the engine is recorded with its slot; `script` may
        // change what a call does.
        setAutoRun([this] {
            asked.push_back(state().Ply_Ld);
            if (script && !script(state().Ply_Ld)) return;
            engineFill();
        });
        // A set is on air: its slots are cued or playing.
        for (int n = 1; n <= 6; ++n) state().Sl_Table.Sl_State[n] = 2;
    }
    void TearDown() override {
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
    }
    std::vector<int> asked;
    // Returns false when the call is not to fill the slot.
    std::function<bool(int)> script;
};

TEST_F(NextSetTest, SecondItemFillsSlots7And8WithTheSeventhPlayerAndTheCdOnTheWay) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    st.Ply_Now = 2;
    st.Ply_Ld = 8;
    st.Ld_Pend = 1;
    st.Ply7_On = 1;
    st.CD_Mix = 1;

    Load_Up();

    EXPECT_EQ(asked, (std::vector<int>{14, 7, 8, 15}));
    frmViewer& viewer = frmViewer::instance();
    EXPECT_EQ(t.Sl_Title[7], slotTitle(songs[1]));
    EXPECT_EQ(t.Sl_Title[8], slotTitle(songs[2]));
    EXPECT_EQ(t.Sl_State[9], 0);  // the pass ends at slot 8
    // The seventh item is opened in player 7 at once.
    EXPECT_EQ(player(7).FileName(), songs[0].file);
    EXPECT_EQ(viewer.Label1(13).Caption(), slotTitle(songs[0]));
    EXPECT_EQ(viewer.Label1(0).Caption(), "CD " + slotTitle(songs[3]));
    EXPECT_EQ(viewer.Label1(7).Caption(), t.Sl_Title[7]);
    EXPECT_EQ(viewer.Label1(8).Caption(), t.Sl_Title[8]);
    EXPECT_EQ(frmLoding::instance().Label(1).Caption(), t.Sl_Title[7]);
    EXPECT_EQ(frmLoding::instance().Label(2).Caption(), t.Sl_Title[8]);
    // Remove buttons for the chosen items while a next player remains.
    EXPECT_TRUE(viewer.ClrCue(1).Visible());
    EXPECT_TRUE(viewer.ClrCue(2).Visible());
    EXPECT_FALSE(viewer.ClrCue(3).Visible());
    // The pass ends with the tick on and nothing due.
    EXPECT_EQ(st.Ld_End, 0);
    EXPECT_EQ(st.Ld_Pend, 0);
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_FALSE(frmLoding::instance().Visible());
    EXPECT_FALSE(Screen::Busy());
}

TEST_F(NextSetTest, ParkedSongTakesTheFirstEmptySlotAndTheEngineTheOthers) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Ply_Now = 3;
    st.Ply_Ld = 9;
    st.Ply7_On = 1;  // slot 7 is not the engine's: no seventh item either
    // Slot 7 is already chosen; slot 8 was emptied by the remove button.
    t.Sl_Title[7] = "Kept - Band";
    t.Sl_State[7] = 2;
    t.Sl_Title[13] = "Charted - Band";
    t.Sl_File[13] = "C:\\music\\charted.mp3";
    t.Sl_RecId[13] = 77;
    t.Sl_MixIn[13] = 12;
    t.Sl_MixOut[13] = 4;
    t.Sl_Len[13] = 0.002;
    t.Sl_End[13] = 190;
    t.Sl_Vol[13] = -300;
    t.Sl_FadeOut[13] = true;
    t.Sl_State[13] = 1;
    t.Sl_Special[8] = 5;

    Load_Up();

    EXPECT_EQ(asked, (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(t.Sl_Title[7], "Kept - Band");
    EXPECT_EQ(t.Sl_Title[8], "Charted - Band");
    EXPECT_EQ(t.Sl_File[8], "C:\\music\\charted.mp3");
    EXPECT_EQ(t.Sl_RecId[8], 77);
    EXPECT_EQ(t.Sl_MixIn[8], 12);
    EXPECT_EQ(t.Sl_MixOut[8], 4);
    EXPECT_EQ(t.Sl_Len[8], 0.002);
    EXPECT_EQ(t.Sl_End[8], 190);
    EXPECT_EQ(t.Sl_Vol[8], -300);
    EXPECT_TRUE(t.Sl_FadeOut[8]);
    EXPECT_EQ(t.Sl_Special[8], 5);  // not the parked song's
    EXPECT_EQ(t.Sl_State[8], 1);
    EXPECT_EQ(t.Sl_Done[8], 0);
    EXPECT_EQ(t.Sl_State[13], 0);
    for (int slot = 9; slot <= 12; ++slot) EXPECT_EQ(t.Sl_Title[slot], slotTitle(songs[slot - 9])) << slot;
    frmViewer& viewer = frmViewer::instance();
    EXPECT_EQ(viewer.Label1(12).Caption(), t.Sl_Title[12]);
    EXPECT_FALSE(viewer.ClrCue(1).Visible());  // slot 7 is cued, not just chosen
    for (int k = 2; k <= 6; ++k) EXPECT_TRUE(viewer.ClrCue(k).Visible()) << k;
    EXPECT_EQ(player(7).FileName(), "");
}

TEST_F(NextSetTest, WithPlayerSixOnAirNoRemoveButtonIsOffered) {
    makeLibrary(plainSongs(20));
    state().Ply_Now = 6;
    state().Ply_Ld = 12;
    Load_Up();
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(frmViewer::instance().ClrCue(k).Visible()) << k;
}

TEST_F(NextSetTest, PlaylistPicksAreAskedForAgainABoundedNumberOfTimes) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    st.Ply_Now = 3;
    st.Ply_Ld = 9;
    // Slot 8: a playlist that queues nothing, every time. Slot 10: a playlist
    // whose songs the next ask finds.
    int slot10Asks = 0;
    script = [&](int slot) {
        if (slot == 8 || (slot == 10 && ++slot10Asks == 1)) {
            state().Sel_Retry = 1;
            return false;
        }
        return true;
    };

    Load_Up();

    const auto count = [&](int slot) { return std::count(asked.begin(), asked.end(), slot); };
    EXPECT_EQ(count(8), 1 + kSelRetries);
    EXPECT_EQ(count(10), 2);
    EXPECT_EQ(count(7), 1);
    const SlotTable& t = st.Sl_Table;
    EXPECT_EQ(t.Sl_State[8], 0);
    EXPECT_EQ(frmViewer::instance().Label1(8).Caption(), "");
    EXPECT_FALSE(frmViewer::instance().ClrCue(2).Visible());
    for (int slot : {7, 9, 10, 11, 12}) EXPECT_EQ(t.Sl_State[slot], 1) << slot;
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Ld_Pend, 0);
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());
}

TEST_F(NextSetTest, CallDuringAPassChangesNothing) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    st.Ply_Now = 2;
    st.Ply_Ld = 8;
    st.Ld_Pend = 1;
    script = [&](int slot) {
        if (slot == 7) {
            // Something inside the pass asks for another one.
            EXPECT_GT(state().Ld_End, 0);
            EXPECT_FALSE(frmViewer::instance().TimerViewer.Enabled());
            state().Ply_Ld = 12;
            Load_Up();
            EXPECT_FALSE(frmViewer::instance().TimerViewer.Enabled());
            EXPECT_EQ(state().Ld_Pend, 1);
            state().Ply_Ld = slot;
        }
        return true;
    };
    frmViewer::instance().TimerViewer.setEnabled(true);

    Load_Up();

    EXPECT_EQ(asked, (std::vector<int>{7, 8}));
    EXPECT_EQ(st.Ld_End, 0);
    EXPECT_EQ(st.Ld_Pend, 0);
}

// What the loading window and the request page show during a pass and after it.
TEST_F(NextSetTest, LoadingWindowAndRequestPageDuringAndAfterAPass) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    st.Ply_Now = 2;
    st.Ply_Ld = 8;
    st.Brk_Phase = 1;  // a break is armed: requests are held
    st.TwoX_On = 1;
    st.Chart_Cnt = 3;
    frmViewer& viewer = frmViewer::instance();
    viewer.Move(1200, 900);
    Request& page = Request::instance();
    page.Show();
    ASSERT_TRUE(page.ReqBrowser1.Visible());
    ASSERT_EQ(page.Label17.Caption(), "The Sonvare Music System");
    int listReads = 0;
    QObject::connect(&page.datPrimaryRS, &DataControl::refreshed, [&] { ++listReads; });

    struct Seen {
        bool browser = true, loadingShown = false;
        QString heading, searchLine;
        double left = 0, top = 0;
    } seen;
    script = [&](int slot) {
        if (slot == 7) {
            frmLoding& loading = frmLoding::instance();
            seen = {page.ReqBrowser1.Visible(), loading.Visible(), page.Label17.Caption(),
                    loading.Label3.Caption(),   loading.Left(),    loading.Top()};
        }
        return true;
    };

    Load_Up();

    EXPECT_FALSE(seen.browser);
    EXPECT_EQ(seen.heading, "Standby, Loading In Process");
    EXPECT_TRUE(seen.loadingShown);
    EXPECT_EQ(seen.searchLine, "Count =  3");
    EXPECT_EQ(seen.left, 1200);
    EXPECT_EQ(seen.top, 900);
    EXPECT_EQ(st.Req_Hold, 1);
    EXPECT_EQ(page.Command8.BackColor(), 65535u);
    // Afterwards the page shows its marquee and title again and re-reads its list.
    EXPECT_TRUE(page.ReqBrowser1.Visible());
    EXPECT_EQ(page.Label17.Caption(), "The Sonvare Music System");
    EXPECT_EQ(listReads, 1);
    EXPECT_FALSE(frmLoding::instance().Visible());
}

TEST_F(NextSetTest, ChartSearchAndRequestPageThatIsNotShownOrBusyElsewhere) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    st.Ply_Now = 2;
    st.Ply_Ld = 8;
    st.TwoX_On = 1;
    st.Chart_Cnt = 0;
    Request& page = Request::instance();  // loaded, not shown
    int listReads = 0;
    QObject::connect(&page.datPrimaryRS, &DataControl::refreshed, [&] { ++listReads; });
    QString searchLine;
    script = [&](int slot) {
        if (slot == 7) searchLine = frmLoding::instance().Label3.Caption();
        return true;
    };

    Load_Up();

    EXPECT_EQ(searchLine, "Searching Hot List");
    EXPECT_EQ(listReads, 0);
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_EQ(page.Label17.Caption(), "The Sonvare Music System");

    // A page whose title line another mode took over during the pass keeps
    // that line and leaves the marquee hidden.
    page.Show();
    st.Ply_Ld = 12;
    script = [&](int slot) {
        if (slot == 9) page.Label17.setCaption("Playlist Mode is On");
        return true;
    };
    Load_Up();
    EXPECT_EQ(page.Label17.Caption(), "Playlist Mode is On");
    EXPECT_FALSE(page.ReqBrowser1.Visible());
    EXPECT_EQ(listReads, 1);
}

// The tick's fill step on the player on air.
TEST_F(NextSetTest, FillStepWaitsForPositionAndSkipsShortItems) {
    makeLibrary(plainSongs(20));
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    st.Ply_Now = 2;
    st.Ply_Ld = 8;
    st.Ld_Pend = 1;
    t.Sl_End[2] = 180;
    t.Sl_MixOut[2] = 1;
    t.Sl_MixIn[2] = 20;
    SimMediaItem item;
    item.duration = 180;
    SimMediaPlayer::catalogue().add("C:\\music\\two.mp3", item);
    Ply_Objs(2).Open("C:\\music\\two.mp3");
    sched.runFor(300);
    Ply_Objs(2).setCurrentPosition(22);
    Fill_Check();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(st.Ld_Pend, 1);
    EXPECT_EQ(st.Short_Sel, 0);
    Ply_Objs(2).setCurrentPosition(22.5);
    Fill_Check();
    EXPECT_EQ(asked, (std::vector<int>{7, 8}));
    EXPECT_EQ(st.Ld_Pend, 0);

    // A short item: Short_Sel, and the fill stays due.
    asked.clear();
    st.Ld_Pend = 1;
    t.Sl_MixIn[2] = 130;
    Ply_Objs(2).setCurrentPosition(170);
    Fill_Check();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(st.Short_Sel, 1);
    EXPECT_EQ(st.Ld_Pend, 1);
}

// ---- The real engine over a fixture library, on virtual time

class NextSetEngineTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        selection::selectionHost().setRandom(&random);
    }
    void TearDown() override {
        selection::selectionHost().setRandom(nullptr);
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
    }
    // A music database with `count` playable songs of `seconds` each.
    void makeEngineLibrary(int count, double seconds) {
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(state().DB_Path, &error)) << error.toStdString();
        Database db = Database::open(state().DB_Path);
        QDir().mkpath(home.filePath("music"));
        for (int i = 1; i <= count; ++i) {
            selection::SongRow row = selection::fixtures::playableSong(clock.now(), QStringLiteral("Tune %1").arg(i),
                                                                       QStringLiteral("Artist %1").arg(i));
            const QString file = home.filePath(QStringLiteral("music/tune%1.mp3").arg(i));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            SimMediaItem item;
            item.duration = seconds;
            SimMediaPlayer::catalogue().add(file, item);
            row[song::LongTitle] = Value(file);
            ASSERT_GT(selection::fixtures::addSong(db, row), 0);
        }
        setAutoRun({});  // the program's engine
    }

    // The tick as far as this test needs it: the load cycle, the fill step,
    // and in place of the mix-out scan the start of the next player at the
    // item's mix point, which makes a fill due up to its slot + 6.
    void installTick() {
        frmViewer& viewer = frmViewer::instance();
        viewer.TimerViewer.setHandler([this, &viewer] {
            Snv1State& st = state();
            const SlotTable& t = st.Sl_Table;
            if (st.Ld_Busy == 1) viewer.Load_It();
            if (st.Ld_Busy > 0) return;
            viewer.TimerViewer.setEnabled(false);
            if (st.Ply_Now > 6) st.Ply_Now = 6;
            Fill_Check();
            const int p = st.Ply_Now;
            if (p < 6 && player(p).PlayState() == media::kPlaying &&
                player(p).CurrentPosition() >= t.Sl_End[p] - t.Sl_MixOut[p]) {
                st.Ply_Now = p + 1;
                Ply_Objs(p + 1).play();
                started[p + 1] = sched.nowMs();
                st.Ply_Ld = p + 7;
                st.Ld_Pend = 1;
            }
            viewer.TimerViewer.setEnabled(true);
        });
    }
    bool nextSetEmpty(int from, int to) const {
        for (int slot = from; slot <= to; ++slot)
            if (state().Sl_Table.Sl_State[slot] != 0) return false;
        return true;
    }
    bool nextSetChosen(int from, int to) const {
        for (int slot = from; slot <= to; ++slot)
            if (state().Sl_Table.Sl_State[slot] != 1 || state().Sl_Table.Sl_Title[slot].isEmpty()) return false;
        return true;
    }

    selection::SeededRandom random{20240615};
    long long started[7] = {};
};

TEST_F(NextSetEngineTest, SecondItemFillsSlots7And8AndTheThirdTheRestOnceFarEnoughIn) {
    makeEngineLibrary(60, 120);
    const SlotTable& t = state().Sl_Table;
    DJMain::instance().mnu_File_Run_Click();
    installTick();
    frmViewer& viewer = frmViewer::instance();

    // The first item was started by the load cycle: nothing is filled during it.
    ASSERT_TRUE(sched.runUntil([&] { return started[2] > 0; }, 200000));
    EXPECT_TRUE(nextSetEmpty(7, 12));

    // Second item (mix-in 5): due once it is past 15 s, on the tick after.
    sched.runUntil(started[2] + 15000);
    EXPECT_TRUE(nextSetEmpty(7, 12));
    sched.runFor(300);
    EXPECT_TRUE(nextSetChosen(7, 8));
    EXPECT_TRUE(nextSetEmpty(9, 12));
    EXPECT_EQ(viewer.Label1(7).Caption(), t.Sl_Title[7]);
    EXPECT_EQ(frmLoding::instance().Label(2).Caption(), t.Sl_Title[8]);
    EXPECT_EQ(state().Ld_Pend, 0);
    EXPECT_EQ(state().Short_Sel, 0);

    // Third item: the rest of the set.
    ASSERT_TRUE(sched.runUntil([&] { return started[3] > 0; }, 200000));
    sched.runUntil(started[3] + 15000);
    EXPECT_TRUE(nextSetEmpty(9, 12));
    sched.runFor(300);
    EXPECT_TRUE(nextSetChosen(7, 12));
    EXPECT_EQ(viewer.Label1(12).Caption(), t.Sl_Title[12]);

    // The play goes on with the tick on, and every item of both sets is another song.
    ASSERT_TRUE(sched.runUntil([&] { return started[4] > 0; }, 200000));
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_FALSE(frmLoding::instance().Visible());
    QSet<QString> titles;
    for (int slot = 1; slot <= 12; ++slot) titles.insert(t.Sl_Title[slot]);
    EXPECT_EQ(titles.size(), 12);
}

TEST_F(NextSetEngineTest, NothingToFindEndsThePassWithEmptySlotsAndThePlayersUntouched) {
    makeEngineLibrary(0, 120);
    Snv1State& st = state();
    st.Ply_Now = 3;
    st.Ply_Ld = 9;
    st.Ld_Pend = 1;
    st.Ply7_On = 1;
    st.CD_Mix = 1;

    Load_Up();

    const SlotTable& t = st.Sl_Table;
    for (int slot : {7, 8, 9, 10, 11, 12, 14}) EXPECT_EQ(t.Sl_State[slot], 0) << slot;
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(frmViewer::instance().ClrCue(k).Visible()) << k;
    // Player 7 is not handed an empty slot (the loader would give up and stop the players).
    EXPECT_EQ(player(7).FileName(), "");
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());
    EXPECT_EQ(st.Ld_Pend, 0);
    EXPECT_EQ(st.Ld_End, 0);
    EXPECT_FALSE(Screen::Busy());
}

}  // namespace
}  // namespace snv::testing
