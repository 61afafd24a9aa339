// The status files through the real playout tick and the page tick: the
// simulated players play a library on virtual time, the page's 10 s tick
// writes snvstat.txt and snvsrdy.txt once per newly started song, and the
// test reads them back as the station manager does.
#include "player/requests/status_out.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/media.h"
#include "player/playout/player_set.h"
#include "player/requests/request.h"
#include "player/requests/request_page.h"
#include "player/startup/dj_main.h"
#include "player/startup/make_qrys.h"
#include "tests/player/playout/jukebox_fixture.h"

namespace snv {
namespace {

using namespace requests;

// ---- The rules ----

TEST(StatusRules, LineOneTexts) {
    struct Case {
        int reqPend, reqCnt;
        bool blockParty;
        int blkSongs;
        const char* caption;
        const char* line;
    } cases[] = {
        {0, 0, false, 2, "", ""},
        {0, 0, false, 2, "Wait For Next Request Is: 00:03:00", "Wait For Next Request Is: 00:03:00"},
        {1, 3, true, 2, "Q", "Q ** We have  3 Requests in our cue. We Are Playing Back your request right now!"},
        {0, 3, true, 4, "Q",
         "Q ** We are in the middle of a SNVMS Exclusive Block Party playing  4 in a row by your favorite artist!"},
    };
    for (const Case& c : cases) {
        Snv1State st;
        st.Req_Pend = c.reqPend;
        st.Req_Cnt = c.reqCnt;
        st.TwoFor_On = c.blockParty;
        st.Blk_Songs = c.blkSongs;
        EXPECT_EQ(StatusLineText(QString::fromLatin1(c.caption), st, 45458.5), QString::fromLatin1(c.line));
    }
}

// Requests whose song could not be played are said after the notes, for an
// hour after each, the three newest, a title said once however often it failed.
TEST(StatusRules, RequestsThatCouldNotBePlayedAreSaidForAnHour) {
    const double now = 45458.5;
    const double minute = TimeSerial(0, 1, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> unplayed;  // title, minutes before now
        int reqPend;
        const char* line;
    };
    const Case cases[] = {
        {"none", {}, 0, "Q"},
        {"one a minute ago, after the note on the queue",
         {{"A", 1}},
         1,
         "Q ** We have  2 Requests in our cue. We Are Playing Back your request right now! ** Sorry, we could not play "
         "your request for 'A': its file cannot be played"},
        {"one more than an hour ago", {{"A", 61}}, 0, "Q"},
        {"four, one of them twice: the three newest titles, newest first",
         {{"A", 50}, {"B", 40}, {"C", 30}, {"B", 20}, {"D", 10}},
         0,
         "Q ** Sorry, we could not play your requests for 'D', 'B', 'C': their files cannot be played"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snv1State st;
        st.Req_Pend = c.reqPend;
        st.Req_Cnt = 2;
        for (const auto& [title, ago] : c.unplayed) st.Req_Unplayed.push_back({title, now - ago * minute});
        EXPECT_EQ(StatusLineText(QStringLiteral("Q"), st, now).toStdString(), c.line);
    }
}

TEST(StatusRules, HistoryListsEverySeventhItemOnceAfterItsSetWithTheTimeItEnded) {
    // Each step: the seventh item starting (written or not), or the page
    // writing for a player; then the history's entries 7 to 11.
    struct Step {
        const char* what;
        int player;           // the player written for; 0: none (the seventh item starts unseen)
        const char* seventh;  // the seventh item starting before the write, or nullptr
        const char* entries;  // entries 7 to 11 after the write, joined by "|"
    };
    struct Case {
        const char* name;
        int ply7On;
        std::vector<Step> steps;
    } cases[] = {
        {"the first set after the start: no seventh item before player 1",
         1,
         {{"player 1", 1, nullptr, "None|None|None|None|slot 1"},
          {"player 2", 2, nullptr, "None|None|None|slot 1|slot 2"}}},
        {"the seventh item written while it plays",
         1,
         {{"player 5", 5, nullptr, "None|None|None|None|slot 5"},
          {"player 6", 6, nullptr, "None|None|None|slot 5|slot 6"},
          {"the seventh item", 7, "Seventh - Band", "None|None|slot 5|slot 6|Seventh - Band"},
          {"player 1", 1, nullptr, "None|slot 5|slot 6|Seventh - Band - 1:04:00 PM|slot 1"},
          {"player 2", 2, nullptr, "slot 5|slot 6|Seventh - Band - 1:04:00 PM|slot 1|slot 2"}}},
        {"the seventh item started and ended between two writes",
         1,
         {{"player 6", 6, nullptr, "None|None|None|None|slot 6"},
          {"player 1", 1, "Seventh - Band", "None|None|slot 6|Seventh - Band - 1:04:00 PM|slot 1"}}},
        {"the seventh player off",
         0,
         {{"player 6", 6, nullptr, "None|None|None|None|slot 6"},
          {"player 1", 1, nullptr, "None|None|None|slot 6|slot 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snv1State st;
        st.Ply7_On = c.ply7On;
        SlotTable& t = st.Sl_Table;
        for (int n = 1; n <= 13; ++n) t.Sl_Title[static_cast<size_t>(n)] = QStringLiteral("slot %1").arg(n);
        // Slot 14 already holds the next seventh item once the fill has run.
        t.Sl_Title[14] = QStringLiteral("Next Seventh - Band");
        int previous = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.what);
            if (s.seventh) st.Stat_Seventh = QString::fromLatin1(s.seventh);
            st.Stat_Player = s.player;
            const StatusList list = TakeStartedSong(st, {}, QStringLiteral("1:04:00 PM"), previous);
            previous = s.player;
            QStringList entries;
            for (int i = 7; i <= 11; ++i) entries << st.Hist_Lines[static_cast<size_t>(i)];
            EXPECT_EQ(entries.join('|').toStdString(), s.entries);
            EXPECT_EQ(list.nowPlaying, st.Hist_Lines[11]);
            EXPECT_EQ(list.played[9], st.Hist_Lines[10]);
            EXPECT_TRUE(st.Stat_Seventh.isEmpty()) << "taken once";
        }
    }
}

TEST(StatusRules, TickCaption) {
    const double m3 = TimeSerial(0, 3, 0), m7 = TimeSerial(0, 7, 5);
    EXPECT_EQ(TickStatusCaption(m3, m3, 0).text, "Wait For Next Request Is: 00:03:00");
    EXPECT_EQ(TickStatusCaption(m3, m7, 0).text, "Wait For Next Request Is: 00:03:00 to: 00:07:05");
    EXPECT_EQ(TickStatusCaption(m3, m7, 0).color, kQueueGreen);
    EXPECT_EQ(TickStatusCaption(m3, m7, 1).text, "A L L  R E Q U E S T S  A R E  O N  H O L D");
    EXPECT_EQ(TickStatusCaption(m3, m7, 1).color, kHoldYellow);
}

// ---- Through the ticks ----

class StatusOutTest : public testing::JukeboxTest {
protected:
    static Request& page() { return Request::instance(); }
    QString statPath() const { return MapPath(StatusListPath()); }
    QString readyPath() const { return MapPath(StatusReadyPath()); }

    // One status write seen: the song now playing and the moment.
    struct Write {
        QStringList items;
        int player = 0;           // Ply_Now
        bool afterFill = false;   // a fill was due or ran while this song played
        long long sinceFill = 0;  // ms since that fill ended
    };
    // Runs for `ms`, taking each write as the station manager does: it
    // reads the list once snvsrdy.txt is there and deletes snvsrdy.txt.
    std::vector<Write> watch(long long ms) {
        std::vector<Write> seen;
        const Snv1State& st = state();
        sched.runUntil(
            [&] {
                const bool filling = st.Ld_Pend > 0 || st.Ld_End > 0;
                if (st.Ply_Now != onAir_) onAir_ = st.Ply_Now, fillInSong_ = false;
                if (filling) fillInSong_ = true;
                if (filling) {
                    EXPECT_FALSE(QFile::exists(readyPath())) << "no write while a fill is due or runs";
                }
                if (wasFilling_ && !filling) fillEndMs_ = sched.nowMs();
                wasFilling_ = filling;
                if (QFile::exists(readyPath())) {
                    const auto items = ReadStatusItems();
                    seen.push_back(
                        {items ? *items : QStringList{}, st.Ply_Now, fillInSong_, sched.nowMs() - fillEndMs_});
                    QFile::remove(readyPath());
                }
                return false;
            },
            ms);
        return seen;
    }
    // The next write within `ms`.
    std::optional<Write> nextWrite(long long ms = 70'000) {
        for (long long spent = 0; spent < ms; spent += 1000) {
            std::vector<Write> seen = watch(1000);
            if (!seen.empty()) return seen.front();
        }
        return std::nullopt;
    }
    // 60 songs of a minute each.
    void minuteSongs() {
        auto list = plainSongs(60);
        for (testing::FixtureSong& s : list) s.duration = 60;
        library(list);
    }
    // The library with the stored queries the page lists it by.
    void library(std::vector<testing::FixtureSong> list) {
        makeLibrary(std::move(list));
        Make_Qrys();
    }
    // The title as the status list carries it.
    QString listed(size_t k) const { return slotTitle(songs[k]).replace(QLatin1Char('"'), QLatin1Char('\'')); }
    static std::string str(const QString& s) { return s.toStdString(); }

    // An item as its player started it.
    struct Start {
        int player;
        QString title;
    };
    // Runs for `ms` as watch() does, and notes each item as its player starts
    // (the seventh player's too), in the order they start.
    std::vector<Write> watchWithStarts(long long ms, std::vector<Start>& started) {
        std::vector<Write> seen;
        bool playing[8] = {};
        const long long end = sched.nowMs() + ms;
        while (sched.nowMs() < end) {
            for (int n = 1; n <= 7; ++n) {
                const bool now = Ply_Objs(n).PlayState() == media::kPlaying;
                if (now && !playing[n])
                    started.push_back({n, state().Sl_Table.Sl_Title[static_cast<size_t>(PlayerSlot(n))]});
                playing[n] = now;
            }
            for (Write& w : watch(100)) seen.push_back(std::move(w));
        }
        return seen;
    }
    void seventhItemsListed(bool s7);

    bool wasFilling_ = false, fillInSong_ = false;
    int onAir_ = 0;
    long long fillEndMs_ = 0;
};

TEST_F(StatusOutTest, NothingAtStartUpThenOneWritePerNewlyStartedSongCaughtAfterTheFill) {
    auto list = plainSongs(60);
    for (testing::FixtureSong& s : list) s.duration = 60;
    list[1].title = QStringLiteral("Love, \"Peace\"");
    library(list);
    page();
    // Loaded while nothing plays, and ticking before the jukebox runs: no files.
    EXPECT_TRUE(watch(30'000).empty());
    EXPECT_FALSE(QFile::exists(statPath()));

    DJMain::instance().mnu_File_Run_Click();
    const std::vector<Write> seen = watch(8 * 60'000);
    ASSERT_GE(seen.size(), 7u);
    int afterFill = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        ASSERT_EQ(seen[k].items.size(), kStatusLines) << k;
        EXPECT_EQ(str(seen[k].items[11]), str(listed(k))) << "one write per song, in order: " << k;
        EXPECT_EQ(str(seen[k].items[13]), str(StatusNotice()));
        // A song that starts with a fill due is written on the first page tick after the fill.
        if (seen[k].afterFill) {
            ++afterFill;
            EXPECT_GE(seen[k].sinceFill, 0) << k;
            EXPECT_LE(seen[k].sinceFill, 10'000) << k;
        }
    }
    EXPECT_GE(afterFill, 3);
    // The title with a comma and a quote came back as one item.
    EXPECT_EQ(str(seen[1].items[11]), "Love, 'Peace' - Band");
    EXPECT_EQ(str(seen[2].items[10]), "Love, 'Peace' - Band");
    // History: the first file shows "None" before the song, later ones the songs before, oldest first.
    EXPECT_EQ(seen[0].items.mid(1, 10), QStringList(10, QStringLiteral("None")));
    EXPECT_EQ(str(seen[6].items.mid(1, 10).join('|')),
              str(QStringList({"None", "None", "None", "None", listed(0), listed(1), listed(2), listed(3), listed(4),
                               listed(5)})
                      .join('|')));
    // Line 1 is the status line the previous tick showed.
    EXPECT_TRUE(seen[1].items[0].startsWith(QLatin1String("Wait For Next Request Is: ")))
        << seen[1].items[0].toStdString();
    EXPECT_EQ(page().Label15.ForeColor(), kQueueGreen);
}

TEST_F(StatusOutTest, AFailedWriteLeavesTheStationPlayingAndTheNextSongWritesAgain) {
    minuteSongs();
    page();
    // The list is held: here a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(statPath()));
    SkipLog log;
    DJMain::instance().mnu_File_Run_Click();
    const int idle = state().Pg_Idle;
    EXPECT_TRUE(watch(3 * 60'000).empty());
    EXPECT_FALSE(QFile::exists(readyPath()));
    EXPECT_GE(log.entries().filter(QStringLiteral("Request: status files")).size(), 2);
    // The station played on, and each song still counted towards turning the page.
    EXPECT_GE(state().Ply_Now, 3);
    EXPECT_LE(state().Pg_Idle, idle - 2);

    ASSERT_TRUE(QDir(statPath()).removeRecursively());
    const std::optional<Write> next = nextWrite();
    ASSERT_TRUE(next);
    EXPECT_EQ(str(next->items[11]), str(state().Sl_Table.Sl_Title[static_cast<size_t>(state().Ply_Now)]));
    EXPECT_NE(next->items[10], "None") << "the songs missed while the file was held are in the history";
}

TEST_F(StatusOutTest, AnIdlePageTurnsWithEachSongAndHoldShowsOnTheStatusLine) {
    minuteSongs();
    page();
    Snv1State& st = state();
    st.Pg_Idle = 1;
    DJMain::instance().mnu_File_Run_Click();
    std::vector<long long> starts;
    for (int song = 0; song < 5; ++song) {
        ASSERT_TRUE(nextWrite()) << song;
        starts.push_back(st.Pg_Start);
    }
    // 60 rows: 14 on each time, back to the top past the last row.
    EXPECT_EQ(starts, (std::vector<long long>{14, 28, 42, 56, 0}));
    EXPECT_EQ(page().RB(1).Caption(), "Song 1");

    // Each write colours "C/O" by the category override and shows a hidden marquee again.
    st.Ovr_On = 1;
    st.Ovr_Until = clock.now() + 1;  // the schedule evaluation ends it only when past
    page().ReqBrowser1.setTag(QStringLiteral("1"));
    page().ReqBrowser1.setVisible(false);
    ASSERT_TRUE(nextWrite());
    EXPECT_EQ(page().Command9.BackColor(), kSwitchOnGreen);
    EXPECT_TRUE(page().ReqBrowser1.Visible());
    st.Ovr_On = 0;
    ASSERT_TRUE(nextWrite());
    EXPECT_EQ(page().Command9.BackColor(), vbButtonFace);

    page().Command8_Click();
    watch(10'000);
    EXPECT_EQ(page().Label15.Caption(), "A L L  R E Q U E S T S  A R E  O N  H O L D");
    EXPECT_EQ(page().Label15.ForeColor(), kHoldYellow);
    const std::optional<Write> next = nextWrite();
    ASSERT_TRUE(next);
    EXPECT_EQ(str(next->items[0]), "A L L  R E Q U E S T S  A R E  O N  H O L D");
}

// With the seventh player on, every write lists the items that played
// before the one on air in the order they played, a seventh item among them
// with the time of day after its title; while a seventh item plays it is
// the song now playing. The first set after the start, with no seventh
// item before it, leaves no line without a title.
void StatusOutTest::seventhItemsListed(bool s7) {
    Snv1State& st = state();
    st.Ply7_On = 1;
    st.Ply7_Mode = s7;
    minuteSongs();
    page();
    DJMain::instance().mnu_File_Run_Click();
    std::vector<Start> started;
    const std::vector<Write> seen = watchWithStarts(25 * 60'000, started);
    ASSERT_GE(seen.size(), 20u);

    const QRegularExpression withTime(QStringLiteral("^(.*) - \\d{1,2}:\\d{2}:\\d{2} [AP]M$"));
    int seventhsOnAir = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        const QStringList& items = seen[k].items;
        ASSERT_EQ(items.size(), kStatusLines);
        // The item on air: the one started last when the list was written.
        const auto on = std::find_if(started.rbegin(), started.rend(),
                                     [&](const Start& s) { return s.title == items[11]; });
        ASSERT_NE(on, started.rend()) << str(items[11]);
        if (on->player == 7) ++seventhsOnAir;
        const auto at = std::distance(started.begin(), on.base()) - 1;
        for (int i = 1; i <= 10; ++i) {
            const auto before = at - 11 + i;
            if (before < 0) {
                EXPECT_EQ(str(items[i]), "None") << i;
                continue;
            }
            const Start& s = started[static_cast<size_t>(before)];
            if (s.player != 7) {
                EXPECT_EQ(str(items[i]), str(s.title)) << i;
                continue;
            }
            const QRegularExpressionMatch m = withTime.match(items[i]);
            EXPECT_TRUE(m.hasMatch() && m.captured(1) == s.title) << i << ": " << str(items[i]);
        }
    }
    EXPECT_GE(seventhsOnAir, 2);
}

TEST_F(StatusOutTest, TheSeventhItemsAreListedInTheOrderTheyPlayedS7) { seventhItemsListed(true); }

TEST_F(StatusOutTest, TheSeventhItemsAreListedInTheOrderTheyPlayedM7) { seventhItemsListed(false); }

}  // namespace
}  // namespace snv
