// Items that cannot be opened, through the real playout tick on virtual time:
// the file of one chosen item turns unreadable after the selection engine
// chose it (the simulated players refuse it as mpv refuses a damaged file),
// in each slot and at each moment an item is opened. The item is named once
// in the log, never plays, and the station plays on: no silence longer than
// a set change and the replacement of an item, and never the playout tick
// off while nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/datetime.h"
#include "player/playout/mp_fm.h"
#include "player/playout/seventh_player.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/log_capture.h"

namespace snv::testing {
namespace {

constexpr long long kTickMs = 300;
// A set change: the seventh player's last second, then the load cycle's
// eleven ticks and a few more for the items' opening.
constexpr long long kSetChangeMs = 1'000 + 14 * kTickMs;
// An item that fails to open costs the load cycle a tick for the error and
// a tick for its replacement's opening.
constexpr long long kReplacementMs = 2 * kTickMs;

class UnplayableItemTest : public JukeboxTest {
protected:
    // One item as it played.
    struct Play {
        int player = 0;
        long long startMs = 0, endMs = -1;
        QString title;
    };

    void SetUp() override {
        JukeboxTest::SetUp();
        setAutoRun([this] { engineFillAndBreak(); });
    }
    void TearDown() override {
        setPly7FaderStep({});
        JukeboxTest::TearDown();
    }

    static Timer& tick() { return frmViewer::instance().TimerViewer; }
    static bool seventhHasPlayed() { return MpFm7::isLoaded() && MpFm7::instance().APlayer7.Enabled(); }
    static bool seventhTurnGoesOn() { return state().Ply7_Played == 1 || Ply_Objs(7).PlayState() == media::kPlaying; }

    // A station of its own at `hour`:00 today, with songs of `seconds` each
    // and the seventh player on in the given change-over mode (off when
    // `seventh` is false).
    void station(int hour, double seconds, bool s7, bool seventh = true) {
        resetAllForms();
        resetState();
        clock.set(DatePart(clock.now()) + TimeSerial(hour, 0, 0));
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.Log_Mode = kLogOff;
        st.DB_Path = home.filePath(QStringLiteral("dj%1.mdb").arg(hour));
        st.Ply7_On = seventh ? 1 : 0;
        st.Ply7_Mode = s7;
        SimMediaPlayer::catalogue().clear();
        plays.clear();
        std::fill(std::begin(wasPlaying), std::end(wasPlaying), false);
        sets = 0;
        picks = 0;
        brokenInSet = 0;
        nextSong = 0;
        broken.clear();
        brokenTitle.clear();
        tickDeadSince = -1;
        longestTickDead = 0;
        // Enough songs that none is chosen twice in a run.
        auto list = plainSongs(80);
        for (FixtureSong& s : list) s.duration = seconds;
        makeLibrary(list);
        Request::instance();
    }

    // The stand-in engine; the item it has just chosen turns unreadable when
    // the case says so, once.
    void engineFillAndBreak() {
        engineFill();
        ++picks;
        if (!broken.isEmpty() || !breaks || !breaks()) return;
        const SlotTable& t = state().Sl_Table;
        broken = t.Sl_File[state().Ply_Ld];
        brokenTitle = t.Sl_Title[state().Ply_Ld];
        brokenInSet = sets;
        SimMediaItem damaged;
        if (noSound) {
            damaged.duration = 0;
            damaged.holdsNoSound = true;
        } else {
            damaged.failsToOpen = true;
        }
        SimMediaPlayer::catalogue().add(broken, damaged);
    }

    void startJukebox() {
        startMs = sched.nowMs();
        DJMain::instance().mnu_File_Run_Click();
        observe();
    }
    // Notes which players (1..7) started and stopped at this moment, and
    // how long the playout tick has been off while no player plays.
    void observe() {
        const long long now = sched.nowMs();
        bool anyPlaying = false;
        for (int n = 1; n <= 7; ++n) {
            const bool playing = Ply_Objs(n).PlayState() == media::kPlaying;
            anyPlaying = anyPlaying || playing;
            if (playing && !wasPlaying[n]) {
                if (n == 1) ++sets;
                current[n] = static_cast<int>(plays.size());
                plays.push_back(Play{n, now, -1, state().Sl_Table.Sl_Title[PlayerSlot(n)]});
            }
            if (!playing && wasPlaying[n]) plays[static_cast<std::size_t>(current[n])].endMs = now;
            wasPlaying[n] = playing;
        }
        if (anyPlaying || tick().Enabled()) {
            tickDeadSince = -1;
        } else {
            if (tickDeadSince < 0) tickDeadSince = now;
            longestTickDead = std::max(longestTickDead, now - tickDeadSince);
        }
    }
    bool run(long long ms, const std::function<bool()>& until = {}) {
        return sched.runUntil(
            [&] {
                observe();
                return until && until();
            },
            ms);
    }
    // The longest stretch with no player playing a sound, from the start to now.
    long long longestSilence() const {
        long long heardTo = startMs;
        long long longest = 0;
        for (const Play& p : plays) {
            if (p.title == brokenTitle) continue;
            longest = std::max(longest, p.startMs - heardTo);
            heardTo = std::max(heardTo, p.endMs < 0 ? sched.nowMs() : p.endMs);
        }
        return std::max(longest, sched.nowMs() - heardTo);
    }

    std::function<bool()> breaks;  // whether the item just chosen turns unreadable
    bool noSound = false;          // it turns into one that opens but holds no sound instead
    QString broken, brokenTitle;
    std::vector<Play> plays;
    bool wasPlaying[8] = {};
    int current[8] = {};
    int sets = 0;
    int picks = 0;
    int brokenInSet = 0;  // the set on air when the item was chosen
    long long startMs = 0;
    long long tickDeadSince = -1, longestTickDead = 0;
};

TEST_F(UnplayableItemTest, AnItemThatCannotBeOpenedIsPassedOverInEverySlotAtEveryMoment) {
    const auto slot = [] { return state().Ply_Ld; };
    const auto inBackground = [] { return state().Sl_Table.Sl_Done[6] == 0; };
    struct Case {
        const char* name;
        double seconds;  // every song's length: 70 s leaves time for a fill in the background, 20 s does not
        bool s7;
        std::function<bool()> breaks;
    };
    const Case cases[] = {
        // The seventh item, after a first one has played (its timer runs).
        {"the seventh item chosen in the background, S7", 70, true,
         [&] { return slot() == 14 && inBackground() && seventhHasPlayed(); }},
        {"the seventh item chosen in the background, M7", 70, false,
         [&] { return slot() == 14 && inBackground() && seventhHasPlayed(); }},
        {"the seventh item waiting aside during a turn", 20, true, [&] { return slot() == 14 && seventhTurnGoesOn(); }},
        {"the seventh item chosen at the set change", 20, false,
         [&] { return slot() == 14 && !inBackground() && seventhHasPlayed() && !seventhTurnGoesOn(); }},
        {"the first seventh item", 70, true, [&] { return slot() == 14; }},
        // Players 1 to 6: the first set at the start (as after a restart),
        // and the next set's items opened by the load cycle at the set change.
        {"the first item at the start", 70, true, [&] { return picks == 1; }},
        {"the last song of the first set", 70, true, [&] { return picks == 6; }},
        {"the first song of the next set", 70, true, [&] { return slot() == 7; }},
        {"the last song of the next set", 70, true, [&] { return slot() == 12; }},
        {"the first song of a set chosen at the set change", 20, false, [&] { return slot() == 7 && !inBackground(); }},
    };
    int hour = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station(hour++, c.seconds, c.s7);
        breaks = c.breaks;
        LogCapture log;
        startJukebox();
        // Two sets begin after the one the item was chosen in: the item's
        // turn has come and gone, and the station plays on a minute more.
        EXPECT_TRUE(run(60 * 60'000, [&] { return !broken.isEmpty() && sets >= brokenInSet + 2; }))
            << "item made unreadable: " << !broken.isEmpty() << ", sets " << sets;
        run(60'000);

        ASSERT_FALSE(broken.isEmpty());
        EXPECT_EQ(log.containing(broken).size(), 1) << log.lines().join(u'\n').toStdString();
        for (const Play& p : plays) EXPECT_NE(p.title, brokenTitle) << "player " << p.player;
        EXPECT_LE(longestSilence(), kSetChangeMs + kReplacementMs);
        EXPECT_EQ(longestTickDead, 0);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty());
    }
}

// An item that opens but holds no sound (a WAV of only its header) on the
// player that ends a set, player 6 or the seventh player: it is played
// (the load cycle may already have found it out in its silent start), ends
// at once with its error, and the set change follows; the station plays on.
TEST_F(UnplayableItemTest, AnItemThatHoldsNoSoundEndingASetIsPassedOver) {
    const auto slot = [] { return state().Ply_Ld; };
    const auto inBackground = [] { return state().Sl_Table.Sl_Done[6] == 0; };
    struct Case {
        const char* name;
        double seconds;
        bool s7;
        bool seventh;
        std::function<bool()> breaks;
    };
    const Case cases[] = {
        {"player 6 of the first set, without the seventh player", 70, true, false, [&] { return picks == 6; }},
        {"player 6 of the next set, before the seventh item", 70, true, true, [&] { return slot() == 12; }},
        {"the seventh item chosen in the background, S7", 70, true, true,
         [&] { return slot() == 14 && inBackground() && seventhHasPlayed(); }},
        {"the seventh item chosen at the set change, M7", 20, false, true,
         [&] { return slot() == 14 && !inBackground() && seventhHasPlayed() && !seventhTurnGoesOn(); }},
    };
    int hour = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station(hour++, c.seconds, c.s7, c.seventh);
        breaks = c.breaks;
        noSound = true;
        LogCapture log;
        startJukebox();
        EXPECT_TRUE(run(60 * 60'000, [&] { return !broken.isEmpty() && sets >= brokenInSet + 2; }))
            << "item damaged: " << !broken.isEmpty() << ", sets " << sets;
        run(60'000);

        ASSERT_FALSE(broken.isEmpty());
        EXPECT_EQ(log.containing(broken).size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_LE(longestSilence(), kSetChangeMs + SimMediaItem::kNoSoundEndMs);
        EXPECT_EQ(longestTickDead, 0);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty());
    }
}

// An item the load cycle opened and its player then lost (as mpv reports a
// stream that dropped, or a file no longer read: stopped, nothing open, one
// error) before its turn: it is passed over and the next item plays, whether
// the loss came while the cycle ran (its stop is not marked then) or while
// the item waited unrolled (anti-skip mode 3: it rested stopped, so the loss
// is no change of state at all).
TEST_F(UnplayableItemTest, AnItemLostAfterTheLoadCycleOpenedItIsPassedOver) {
    struct Case {
        const char* name;
        int player;
        int antiSkip;
        std::function<bool()> when;  // the moment its item is lost
    };
    const auto cycleOpened = [](int n) {
        return [n] { return state().Ld_Busy == 1 && state().Ply_Ld > n && state().Ply_Ld < 8; };
    };
    const Case cases[] = {
        {"player 3 while the load cycle opens the set", 3, 0, cycleOpened(3)},
        {"player 6 while the load cycle opens the set", 6, 0,
         [] { return state().Ld_Busy == 1 && state().Ply_Ld == 8; }},
        {"player 1 just before the cycle starts it", 1, 0,
         [] { return state().Ld_Busy == 1 && state().Ply_Ld == 8 && state().Cue_Wait == 5; }},
        {"player 3 waiting unrolled", 3, 3, [&] { return sets == 1 && state().Ld_Busy == 0; }},
    };
    int hour = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station(hour++, 70, true, false);
        state().Anti_Skip = c.antiSkip;
        LogCapture log;
        startJukebox();
        ASSERT_TRUE(run(60'000, c.when));
        const QString lost = state().Sl_Table.Sl_File[c.player];
        const QString lostTitle = state().Sl_Table.Sl_Title[c.player];
        player(c.player).loseItem(QStringLiteral("stream ended"));
        EXPECT_TRUE(run(60 * 60'000, [&] { return sets >= 3; })) << "sets begun " << sets;
        run(60'000);

        for (const Play& p : plays) EXPECT_NE(p.title, lostTitle) << "player " << p.player;
        EXPECT_EQ(log.containing(lost).size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_LE(longestSilence(), kSetChangeMs);
        EXPECT_EQ(longestTickDead, 0);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty());
    }
}

}  // namespace
}  // namespace snv::testing
