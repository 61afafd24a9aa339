// Items that are slow to open (a stream that buffers, a file on a share that
// stalls), through Run Juke Box and the playout tick on virtual time: the
// load cycle does not wait in silence for them. The set starts with its first
// item that is ready; a slow item that comes before its turn plays in it, one
// still opening at its turn is passed over with a line in the daily log, and
// the next item plays at the mix point. Judged by what is heard.
#include <gtest/gtest.h>

#include <map>

#include "player/playout/item_loader.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"

namespace snv::testing {
namespace {

constexpr long long kTickMs = 300;
// Run Juke Box to the first sound with items that open at once: the load
// cycle's eleven ticks.
constexpr long long kFirstSoundMs = 11 * kTickMs;
constexpr long long kNever = 3'600'000;

class SlowItemTest : public JukeboxTest {
protected:
    // One item as it was heard.
    struct Heard {
        int player = 0;
        QString title;
        long long fromMs = 0, toMs = -1;
    };

    // Songs of 30 s; the song k (0-based) opens after openMs[k] ms.
    void library(const std::map<int, long long>& openMs) {
        auto list = plainSongs(50);
        for (FixtureSong& s : list) s.duration = 30;
        makeLibrary(list);
        for (const auto& [k, ms] : openMs) {
            SimMediaItem item;
            item.duration = 30;
            item.openLatencyMs = static_cast<int>(ms);
            SimMediaPlayer::catalogue().add(songs[static_cast<std::size_t>(k)].file, item);
        }
    }
    // Runs until the first set has ended (the next set's player 1 is heard)
    // and notes what was heard, player by player, and when.
    void playFirstSet() {
        startMs = sched.nowMs();
        DJMain::instance().mnu_File_Run_Click();
        bool audible[8] = {};
        int current[8] = {};
        const auto look = [&] {
            const long long now = sched.nowMs();
            for (int n = 1; n <= 7; ++n) {
                const bool on = player(n).audibleMs(now - 1, now + 1) > 0;
                if (on && !audible[n]) {
                    current[n] = static_cast<int>(heard.size());
                    heard.push_back({n, state().Sl_Table.Sl_Title[PlayerSlot(n)], now});
                }
                if (!on && audible[n]) heard[static_cast<std::size_t>(current[n])].toMs = now;
                audible[n] = on;
            }
        };
        ASSERT_TRUE(sched.runUntil(
            [&] {
                look();
                return heard.size() > 1 && heard.back().title == slotTitle(songs[6]);
            },
            30 * 60'000))
            << "the next set never began";
    }
    QStringList heardTitles() const {
        QStringList out;
        for (const Heard& h : heard) out << h.title;
        return out;
    }
    // The longest stretch of silence between two songs of the first set
    // (the set change after it has its own).
    long long longestGap() const {
        long long longest = 0;
        for (std::size_t i = 1; i + 1 < heard.size(); ++i)
            longest = std::max(longest, heard[i].fromMs - heard[i - 1].toMs);
        return longest;
    }
    QStringList setTitles(std::initializer_list<int> songNumbers) const {
        QStringList out;
        for (int k : songNumbers) out << slotTitle(songs[static_cast<std::size_t>(k)]);
        return out;
    }

    long long startMs = 0;
    std::vector<Heard> heard;
};

TEST_F(SlowItemTest, TheSetStartsWithItsFirstReadyItemAndASlowOneIsPassedOverOrPlayedInItsTurn) {
    struct Case {
        const char* name;
        std::map<int, long long> openMs;    // song (0-based) -> ms it takes to open
        long long firstSoundMs;             // Run Juke Box to the first sound, at most
        std::initializer_list<int> played;  // the songs heard, in order, then the next set's first
        std::initializer_list<int> passedOver;
    };
    const Case cases[] = {
        {"the first item never opens: the set starts with the second",
         {{0, kNever}},
         kFirstSoundMs,
         {1, 2, 3, 4, 5, 6},
         {0}},
        {"the third item opens before its turn: it plays in it",
         {{2, 20'000}},
         kFirstSoundMs,
         {0, 1, 2, 3, 4, 5, 6},
         {}},
        {"the third item is still opening at its turn: the fourth plays at the mix point",
         {{2, kNever}},
         kFirstSoundMs,
         {0, 1, 3, 4, 5, 6},
         {2}},
        {"the last item of the set is still opening at its turn",
         {{5, kNever}},
         kFirstSoundMs,
         {0, 1, 2, 3, 4, 6},
         {5}},
        {"every item opens after 20 s: the set starts with the first that comes",
         {{0, 20'000}, {1, 20'000}, {2, 20'000}, {3, 20'000}, {4, 20'000}, {5, 20'000}},
         20'000 + 2 * kTickMs,
         {0, 1, 2, 3, 4, 5, 6},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        resetState();
        SimMediaPlayer::catalogue().clear();
        heard.clear();
        nextSong = 0;
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = 0;
        st.Log_Path = LogFileName(clock.now());
        st.DB_Path = home.filePath(QStringLiteral("dj%1.mdb").arg(static_cast<int>(&c - cases)));
        QFile::remove(home.filePath(LogFileName(clock.now()).mid(QStringLiteral("C:\\ktrvsnv\\").size())));
        library(c.openMs);

        playFirstSet();
        ASSERT_FALSE(heard.empty());
        EXPECT_LE(heard.front().fromMs - startMs, c.firstSoundMs);
        EXPECT_EQ(heardTitles().join(u'|').toStdString(), setTitles(c.played).join(u'|').toStdString());
        // A passed-over item costs no more than a tick between two songs.
        EXPECT_LE(longestGap(), kTickMs);
        const QByteArray log = logFile();
        EXPECT_EQ(log.count("ERROR FILE TOO SLOW TO OPEN"), static_cast<qsizetype>(c.passedOver.size()))
            << log.toStdString();
        for (int k : c.passedOver)
            EXPECT_TRUE(log.contains(songs[static_cast<std::size_t>(k)].file.toUtf8())) << log.toStdString();
    }
}

// An item that tells no length (a stream whose server gives none, a pipe)
// plays until it ends by itself, with no mix point: the next item starts
// only then, and it is not faded before its end. The other songs mix as
// their leads say.
TEST_F(SlowItemTest, AnItemOfUnknownLengthPlaysToItsEndAndTheNextStartsOnlyThen) {
    constexpr long long kEndsAfterMs = 45'000;
    struct Case {
        const char* name;
        int song;         // 0-based, the item of unknown length (player song + 1)
        long long gapMs;  // the silence after it, at most
    };
    const Case cases[] = {
        {"in the middle of the set", 2, kTickMs},
        {"the last of the set: the set change follows, as after any last item", 5, kFirstSoundMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        resetState();
        SimMediaPlayer::catalogue().clear();
        heard.clear();
        nextSong = 0;
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = 0;
        st.Log_Path = LogFileName(clock.now());
        st.DB_Path = home.filePath(QStringLiteral("unknown%1.mdb").arg(c.song));
        auto list = plainSongs(50);
        for (FixtureSong& s : list) s.duration = 30, s.mixOut = 3;
        makeLibrary(list);
        SimMediaItem stream;
        stream.duration = 0;
        stream.endsAfter = kEndsAfterMs / 1000.0;
        SimMediaPlayer::catalogue().add(songs[static_cast<std::size_t>(c.song)].file, stream);

        playFirstSet();
        ASSERT_EQ(heardTitles().join(u'|').toStdString(), setTitles({0, 1, 2, 3, 4, 5, 6}).join(u'|').toStdString());
        const Heard& item = heard[static_cast<std::size_t>(c.song)];
        const Heard& next = heard[static_cast<std::size_t>(c.song + 1)];
        SimMediaPlayer& itemPlayer = player(c.song + 1);
        // Heard to its end, at its level (no fade before it).
        EXPECT_EQ(itemPlayer.audibleMs(item.fromMs, item.fromMs + 2 * kEndsAfterMs), kEndsAfterMs);
        // Nothing under it: the next starts once it has ended.
        EXPECT_EQ(itemPlayer.audibleMs(next.fromMs, next.fromMs + kEndsAfterMs), 0);
        EXPECT_LE(next.fromMs - (item.fromMs + kEndsAfterMs), c.gapMs);
        // The song before it mixed into it as its lead says.
        EXPECT_LT(item.fromMs, heard[static_cast<std::size_t>(c.song - 1)].toMs);
    }
}

}  // namespace
}  // namespace snv::testing
