// The playout tick: the mix-point and lead arithmetic, and whole sets played
// on virtual time by the simulated players with the real selection engine
// over a fixture library: each next player at its mix point, the next set
// filled in the background, the set change, the log, skipping, and a day of
// unattended play.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <random>
#include <vector>

#include "platform/event_queue.h"
#include "platform/form.h"
#include "platform/media_sim.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/playout_tick.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/heap_bytes.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

constexpr long long kTickMs = 300;

// ---- Arithmetic

TEST(PlayRangeEnd, SelectionEndOrDuration) {
    EXPECT_EQ(PlayRangeEnd(100, 180), 100);
    EXPECT_EQ(PlayRangeEnd(0, 180), 180);
    EXPECT_EQ(PlayRangeEnd(-1, 180), 180);
}

TEST(MixPointReached, AtMostTheLeadLeft) {
    struct Case {
        double end, position, lead;
        bool reached;
    };
    const Case cases[] = {
        {200, 194.5, 5, false},
        {200, 195, 5, true},
        {200, 195.5, 5, true},
        {200, 199, 5, true},
        {200, 200, 0, true},
        {200, 199.9, 0, false},
        {180, 179.5, 0.5, true},
        // An end not known (a stream that tells no length): no mix point.
        {0, 0, 0, false},
        {0, 30, 5, false},
        {-1, 30, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixPointReached(c.end, c.position, c.lead), c.reached)
            << c.end << " at " << c.position << " lead " << c.lead;
}

TEST(BoundedLead, ALeadLongerThanTheItemIsNoLead) {
    struct Case {
        double lead, length, bounded;
    };
    const Case cases[] = {{3, 180, 3}, {180, 180, 180}, {181, 180, 0}, {600, 6, 0}, {5, 0, 5}, {5, -1, 5}, {0, 6, 0}};
    for (const Case& c : cases) EXPECT_EQ(BoundedLead(c.lead, c.length), c.bounded) << c.lead << " for " << c.length;
}

TEST(MinimalLead, HalfASecondForLowerCaseWavOnly) {
    EXPECT_EQ(MinimalLead("C:\\jingles\\id.wav"), 0.5);
    EXPECT_EQ(MinimalLead("C:\\jingles\\ID.WAV"), 1);
    EXPECT_EQ(MinimalLead("C:\\music\\song.mp3"), 1);
    EXPECT_EQ(MinimalLead(""), 1);
}

// One new slot of the set change as the lead rules see it.
struct NewSlot {
    int special = 0;
    QString file = "song.mp3";
    double start = 0, end = -1, mixIn = 0, mixOut = 3;
};

struct LeadCase {
    const char* name;
    std::vector<NewSlot> items;  // new slots 1..6
    int antiSkip;
    bool seventhMixed;
    std::vector<double> leads;  // Sl_MixOut 1..6 afterwards
    std::vector<double> ends;   // Sl_End 1..6 afterwards (empty: unchanged)
};

TEST(SetChangeLeads, CaseTable) {
    const NewSlot song{};
    const NewSlot wavSpecial{1, "id.wav", 0, 8, 0, 3};
    const NewSlot upperWavSpecial{1, "ID.WAV", 0, 8, 0, 3};
    const NewSlot shortSpecial{1, "promo.mp3", 0, 5, 0, 3};
    const NewSlot intro12{0, "song.mp3", 0, -1, 12, 3};
    const NewSlot intro8{0, "song.mp3", 0, -1, 8, 3};
    const NewSlot openSpecial{1, "promo.mp3", 0, -1, 0, 3};
    const LeadCase cases[] = {
        {"plain songs", {song, song, song, song, song, song}, 0, false, {3, 3, 3, 3, 3, 3}, {}},
        {"mode 4 adds 2 s", {song, song, song, song, song, song}, 4, false, {5, 5, 5, 5, 5, 5}, {}},
        // (The second special is followed by a song without intro: lead 0, in mode 4 2 s.)
        {"two specials, wav", {song, wavSpecial, wavSpecial, song, song, song}, 0, false, {3, 0.5, 0, 3, 3, 3}, {}},
        {"two specials, WAV",
         {song, upperWavSpecial, upperWavSpecial, song, song, song},
         0,
         false,
         {3, 1, 0, 3, 3, 3},
         {}},
        {"two specials, wav, mode 4",
         {song, wavSpecial, wavSpecial, song, song, song},
         4,
         false,
         {5, 2.5, 2, 5, 5, 5},
         {}},
        {"two specials, WAV, mode 4",
         {song, upperWavSpecial, upperWavSpecial, song, song, song},
         4,
         false,
         {5, 3, 2, 5, 5, 5},
         {}},
        // A 5 s special before a song with a 12 s intro: 12 s, cut to 5 s.
        {"short special first", {shortSpecial, intro12, song, song, song, song}, 0, false, {5, 3, 3, 3, 3, 3}, {}},
        {"short special first, mode 4",
         {shortSpecial, intro12, song, song, song, song},
         4,
         false,
         {5, 5, 5, 5, 5, 5},
         {}},
        // Not overlapped by the item before it: the intro of the song.
        {"short special third, short lead before",
         {song, NewSlot{0, "song.mp3", 0, -1, 0, 2}, NewSlot{1, "p.mp3", 0, 30, 0, 3}, intro8, song, song},
         0,
         false,
         {3, 2, 8, 3, 3, 3},
         {}},
        // A special without an end in slots 2..5: its end becomes 0 and the
        // item before it overlaps it all, so it keeps the minimal lead.
        {"open special third",
         {song, song, openSpecial, intro8, song, song},
         0,
         false,
         {3, 3, 1, 3, 3, 3},
         {-1, -1, 0, -1, -1, -1}},
        // In slot 1 it keeps the song's intro.
        {"open special first",
         {openSpecial, intro8, song, song, song, song},
         0,
         false,
         {8, 3, 3, 3, 3, 3},
         {-1, -1, -1, -1, -1, -1}},
        {"seventh player mixed", {song, song, song, song, song, song}, 0, true, {3, 3, 3, 3, 3, 0.5}, {}},
        {"seventh player mixed, mode 4", {song, song, song, song, song, song}, 4, true, {5, 5, 5, 5, 5, 0.5}, {}},
    };
    for (const LeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SlotTable t;
        t.clearAll();
        for (int n = 1; n <= 6; ++n) {
            const NewSlot& s = c.items[static_cast<std::size_t>(n - 1)];
            t.Sl_Special[n] = s.special;
            t.Sl_File[n] = s.file;
            t.Sl_Start[n] = s.start;
            t.Sl_End[n] = s.end;
            t.Sl_MixIn[n] = s.mixIn;
            t.Sl_MixOut[n] = s.mixOut;
            ApplySetChangeLeads(t, n, c.antiSkip, c.seventhMixed);
        }
        for (int n = 1; n <= 6; ++n) {
            EXPECT_EQ(t.Sl_MixOut[n], c.leads[static_cast<std::size_t>(n - 1)]) << "lead of slot " << n;
            if (!c.ends.empty()) {
                EXPECT_EQ(t.Sl_End[n], c.ends[static_cast<std::size_t>(n - 1)]) << "end of slot " << n;
            }
        }
    }
}

// ---- Whole sets on virtual time

class PlayoutTickTest : public JukeboxTest {
protected:
    struct Song {
        double seconds = 120, mixIn = 5, mixOut = 3, start = 0;
    };
    // One item as it played: which player, what, when it started and ended,
    // and when its mix point came (from the range it started with).
    struct Play {
        int player = 0;
        int set = 0;
        QString title;
        long long startMs = 0, endMs = -1, mixMs = 0;
        double startPos = 0;  // the player's position when it started
    };

    void SetUp() override {
        JukeboxTest::SetUp();
        selection::selectionHost().setRandom(&random);
    }
    void TearDown() override {
        setBreakStepHooks({});
        selection::selectionHost().setRandom(nullptr);
        SimMediaPlayer::setRecording(true);
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
    }

    // A music database of playable songs for the program's engine.
    void makeEngineLibrary(const std::vector<Song>& list) {
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(state().DB_Path, &error)) << error.toStdString();
        Database db = Database::open(state().DB_Path);
        QDir().mkpath(home.filePath("music"));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            selection::SongRow row = selection::fixtures::playableSong(clock.now(), QStringLiteral("Tune %1").arg(k),
                                                                       QStringLiteral("Artist %1").arg(k));
            const QString file = home.filePath(QStringLiteral("music/tune%1.mp3").arg(k));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            SimMediaItem item;
            item.duration = list[i].seconds;
            SimMediaPlayer::catalogue().add(file, item);
            row[song::LongTitle] = Value(file);
            row[song::Size] = Value(list[i].mixIn);
            row[song::MixOut] = Value(list[i].mixOut);
            row[song::StartPos] = Value(list[i].start);
            ASSERT_GT(selection::fixtures::addSong(db, row), 0);
        }
        setAutoRun({});  // the program's engine
    }
    static std::vector<Song> sameSongs(int count, Song s) {
        return std::vector<Song>(static_cast<std::size_t>(count), s);
    }

    void startJukebox() {
        DJMain::instance().mnu_File_Run_Click();
        observe();
    }

    // Notes which players started and stopped at this moment.
    void observe() {
        const SlotTable& t = state().Sl_Table;
        const long long now = sched.nowMs();
        for (int n = 1; n <= 6; ++n) {
            MediaPlayer& p = Ply_Objs(n);
            const bool playing = p.PlayState() == media::kPlaying;
            if (playing && !wasPlaying[n]) {
                if (n == 1) ++sets;
                Play play;
                play.player = n;
                play.set = sets;
                play.title = t.Sl_Title[n];
                play.startMs = now;
                play.startPos = p.CurrentPosition();
                const double left = PlayRangeEnd(p.SelectionEnd(), p.Duration()) - t.Sl_MixOut[n] - p.CurrentPosition();
                play.mixMs = now + static_cast<long long>(std::ceil(left * 1000));
                current[n] = static_cast<int>(plays.size());
                plays.push_back(play);
            }
            if (!playing && wasPlaying[n]) plays[static_cast<std::size_t>(current[n])].endMs = now;
            wasPlaying[n] = playing;
        }
        if (moment) moment();
    }
    // Runs for ms, observing every moment; stops early when `until` holds.
    bool run(long long ms, const std::function<bool()>& until = {}) {
        return sched.runUntil(
            [&] {
                observe();
                return until && until();
            },
            ms);
    }

    // The lines of the daily log.
    QStringList logLines() const {
        QFile f(home.filePath(state().Log_Path.mid(QStringLiteral("C:\\ktrvsnv\\").size())));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }

    // Every next player of a set started within one tick of the mix point of the item before it.
    void expectStartsAtMixPoints() {
        for (std::size_t i = 1; i < plays.size(); ++i) {
            const Play& prev = plays[i - 1];
            const Play& next = plays[i];
            if (next.player != prev.player + 1 || next.set != prev.set) continue;
            EXPECT_GE(next.startMs, prev.mixMs) << "player " << next.player << " of set " << next.set;
            EXPECT_LE(next.startMs, prev.mixMs + kTickMs) << "player " << next.player << " of set " << next.set;
        }
    }

    // Whole sets of 6 s items with a mix-out lead of 0 (the song table's
    // default; the first set has the default lead of 1 s), whose ends fall
    // between two ticks: each item plays once, to its end, the next player
    // starting within a tick, and is logged once.
    void playSetsWithoutLead(VirtualScheduler::Order order, double mixOut = 0) {
        sched.setOrder(order);
        makeEngineLibrary(sameSongs(60, {6, 0, mixOut}));
        startJukebox();
        ASSERT_TRUE(run(600'000, [&] { return sets == 5; }));
        run(kTickMs * 3);
        QStringList titles;
        for (const Play& p : plays) {
            if (p.set < 2 || p.set > 4) continue;
            titles << p.title;
            EXPECT_EQ(p.endMs - p.startMs, 6'000) << p.title.toStdString() << " in set " << p.set;
            const Play& prev = plays[&p - plays.data() - 1];
            if (p.player > 1) {
                EXPECT_LE(p.startMs - prev.endMs, kTickMs) << p.title.toStdString();
            }
        }
        ASSERT_EQ(titles.size(), 18);
        for (int k = 0; k < 18; ++k) EXPECT_EQ(plays[static_cast<std::size_t>(6 + k)].player, k % 6 + 1) << k;
        const QStringList lines = logLines();
        for (const QString& title : titles) {
            const auto logged = std::count_if(lines.begin(), lines.end(), [&](const QString& line) {
                return line.startsWith(QLatin1String("Complete at:")) && line.endsWith(QStringLiteral(" > ") + title);
            });
            EXPECT_EQ(logged, titles.count(title)) << title.toStdString();
        }
    }

    selection::SeededRandom random{20240615};
    std::vector<Play> plays;
    int sets = 0;
    bool wasPlaying[7] = {};
    int current[7] = {};
    std::function<void()> moment;
};

TEST_F(PlayoutTickTest, ThreeWholeSetsPlayEachNextPlayerAtItsMixPoint) {
    makeEngineLibrary(sameSongs(60, {90, 5, 3}));
    startJukebox();
    ASSERT_TRUE(run(3'600'000, [&] { return sets == 4; }));

    // Three whole sets, each player once per set, every item a different song.
    ASSERT_GE(plays.size(), 19u);
    QSet<QString> titles;
    for (int set = 1; set <= 3; ++set) {
        std::vector<int> order;
        for (const Play& p : plays)
            if (p.set == set) order.push_back(p.player);
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6})) << "set " << set;
    }
    for (std::size_t i = 0; i < 18; ++i) titles.insert(plays[i].title);
    EXPECT_EQ(titles.size(), 18);
    expectStartsAtMixPoints();
    // Each item played to the end of its range (mix-out lead 3 s under the next one).
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(plays[i].endMs - plays[i].startMs, 90'000) << plays[i].title.toStdString();
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());
}

TEST_F(PlayoutTickTest, ItemsWithoutLeadPlayOnceWhenThePlayersStopEventComesBeforeTheTick) {
    playSetsWithoutLead(VirtualScheduler::Order::EventsFirst);
}

TEST_F(PlayoutTickTest, ItemsWithoutLeadPlayOnceWhenTheTickComesBeforeThePlayersStopEvent) {
    playSetsWithoutLead(VirtualScheduler::Order::TimersFirst);
}

// A Mix Out far beyond the item (a typing slip) counts as no lead: the items
// still finish in order, one at a time.
TEST_F(PlayoutTickTest, ItemsWithALeadLongerThanThemselvesPlayOneAtATime) {
    playSetsWithoutLead(VirtualScheduler::Order::EventsFirst, 600);
}

TEST_F(PlayoutTickTest, NextSetFillsDuringTheSecondAndThirdItemsAndMovesInAtTheSetChange) {
    makeEngineLibrary(sameSongs(60, {90, 20, 3}));
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    // When the engine filled slots 7 and 12.
    long long filled7 = -1, filled12 = -1;
    moment = [&] {
        if (filled7 < 0 && t.Sl_State[7] == 1) filled7 = sched.nowMs();
        if (filled12 < 0 && t.Sl_State[12] == 1) filled12 = sched.nowMs();
    };
    startJukebox();
    // The first item (started by the load cycle) fills nothing.
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 2; }));
    EXPECT_EQ(filled7, -1);
    // The second: slots 7 and 8 once it is past its intro + 2 s (22 s), on the next tick.
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 3; }));
    const Play& second = plays[1];
    EXPECT_GT(filled7, second.startMs + 22'000);
    EXPECT_LE(filled7, second.startMs + 22'000 + kTickMs);
    EXPECT_EQ(filled12, -1);
    // The third: slots 9 to 12.
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 4; }));
    EXPECT_GT(filled12, plays[2].startMs + 22'000);
    EXPECT_LE(filled12, plays[2].startMs + 22'000 + kTickMs);

    // While player 6 plays the next set waits in 7..12; at the first tick
    // after it has finished the set changes.
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 6; }));
    QStringList next;
    for (int slot = 7; slot <= 12; ++slot) next << t.Sl_Title[slot];
    EXPECT_EQ(QSet<QString>(next.begin(), next.end()).size(), 6);
    EXPECT_FALSE(next.contains(QString()));
    ASSERT_TRUE(run(600'000, [&] { return plays[5].endMs >= 0; }));
    const long long sixEnded = plays[5].endMs;
    ASSERT_TRUE(run(kTickMs, [&] { return st.Ld_Busy == 1; }) || st.Ld_Busy == 1);
    EXPECT_LE(sched.nowMs(), sixEnded + kTickMs);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(t.Sl_Title[n], next[n - 1]) << n;
        EXPECT_EQ(t.Sl_Title[n + 6], "") << n + 6;
        EXPECT_EQ(t.Sl_State[n + 6], 0) << n + 6;
        EXPECT_EQ(t.Sl_Done[n + 6], 1) << n + 6;
    }
    // Slot 1 is opened by the set change; the load cycle opens 2..6 and cues the set.
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(t.Sl_State[n], 1) << n;
    EXPECT_EQ(t.Sl_Done[1], 0);
    EXPECT_EQ(player(1).FileName(), t.Sl_File[1]);
    for (int k = 7; k <= 12; ++k) EXPECT_EQ(frmViewer::instance().Label1(k).Caption(), "") << k;
    // The new load cycle starts the new set's player 1.
    ASSERT_TRUE(run(60'000, [&] { return sets == 2; }));
    EXPECT_EQ(plays.back().title, next[0]);
    EXPECT_LE(plays.back().startMs - sixEnded, 14 * kTickMs);
}

TEST_F(PlayoutTickTest, FinishedItemIsLoggedOneTickAfterTheFaderReportsIt) {
    makeEngineLibrary(sameSongs(60, {60, 5, 3}));
    Snv1State& st = state();
    startJukebox();
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 2 && plays[0].endMs >= 0; }));
    const QString title = plays[0].title;
    const QString line = QStringLiteral("- DJ 1 > ") + title;
    // The next tick composes the line; the one after writes it.
    ASSERT_TRUE(run(kTickMs, [&] { return st.Log_Mode == 1; }));
    EXPECT_EQ(st.Log_Line, CompleteLine(clock.now(), 1, title));
    EXPECT_FALSE(logLines().join("\n").contains(line));
    const long long composed = sched.nowMs();
    ASSERT_TRUE(run(kTickMs, [&] { return st.Log_Mode == 0; }));
    EXPECT_EQ(sched.nowMs(), composed + kTickMs);
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith("Complete at:"));
    EXPECT_TRUE(lines.last().endsWith(line)) << lines.last().toStdString();
}

TEST_F(PlayoutTickTest, SkipFadesTheItemOutWithinTenSecondsAndStartsTheNextOnTheNextTick) {
    makeEngineLibrary(sameSongs(60, {120, 5, 3}));
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    startJukebox();
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 2; }));
    ASSERT_TRUE(run(60'000, [&] { return player(2).CurrentPosition() >= 60; }));
    frmViewer& viewer = frmViewer::instance();

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "SKIP");
    const long long skippedAt = sched.nowMs();
    const double position = player(2).CurrentPosition();
    viewer.Skip_One();
    boxes.verifyDone();
    EXPECT_EQ(t.Sl_End[2], position + 10);
    EXPECT_EQ(t.Sl_MixOut[2], position);
    EXPECT_TRUE(t.Sl_FadeOut[2]);
    EXPECT_TRUE(viewer.Label1(15).Caption().startsWith("Skipped")) << viewer.Label1(15).Caption().toStdString();

    // The next player starts at the next tick; the skipped one fades and is gone within 10 s.
    ASSERT_TRUE(run(kTickMs, [&] { return plays.size() == 3; }));
    EXPECT_LE(plays[2].startMs - skippedAt, kTickMs);
    ASSERT_TRUE(run(11'000, [&] { return plays[1].endMs >= 0; }));
    EXPECT_LE(plays[1].endMs - skippedAt, 10'000);
    EXPECT_LT(player(2).audibleMs(skippedAt + 9'000, skippedAt + 10'000, -1900), 1000);
    // The chain goes on: player 4 at player 3's mix point.
    ASSERT_TRUE(run(200'000, [&] { return plays.size() == 4; }));
    EXPECT_GE(plays[3].startMs, plays[2].mixMs);
    EXPECT_LE(plays[3].startMs, plays[2].mixMs + kTickMs);

    // With 10 s or less left a skip keeps the item's end and its mix point
    // and fades it over what is left: the next starts once it is gone, by
    // its mix point at the latest.
    ASSERT_TRUE(
        run(200'000, [&] { return player(4).PlayState() == media::kPlaying && player(4).CurrentPosition() >= 112; }));
    const double end4 = t.Sl_End[4], mix4 = t.Sl_MixOut[4];
    boxes.answerMsgBox(vbYes, "SKIP");
    viewer.Skip_One();
    EXPECT_EQ(t.Sl_End[4], end4);
    EXPECT_EQ(t.Sl_MixOut[4], mix4);
    EXPECT_TRUE(t.Sl_FadeOut[4]);
    run(1'000);
    EXPECT_LE(player(4).Volume(), -300) << "still loud a second after the skip";
    ASSERT_TRUE(run(20'000, [&] { return plays.size() == 5; }));
    EXPECT_LE(plays[4].startMs, plays[3].mixMs + kTickMs);
    EXPECT_GE(plays[3].endMs, 0);
    EXPECT_LE(plays[3].endMs, plays[4].startMs);
}

TEST_F(PlayoutTickTest, ATickInsideATickDoesNothingAndTheBreakStepsCanEndIt) {
    makeEngineLibrary(sameSongs(60, {90, 5, 3}));
    int timeSteps = 0;
    bool endNow = false;
    // A break step that (like a message box's own event loop) lets the tick fire inside itself.
    setBreakStepHooks({[&] {
                           ++timeSteps;
                           frmViewer::instance().TimerViewer_Timer();
                           return endNow;
                       },
                       {}});
    startJukebox();
    frmViewer& viewer = frmViewer::instance();
    run(kTickMs * 20);
    EXPECT_EQ(timeSteps, 20);
    ASSERT_TRUE(run(600'000, [&] { return plays.size() == 2; }));
    expectStartsAtMixPoints();

    // A step that ends the tick leaves the timer as it is and runs nothing after it.
    endNow = true;
    const int composed = state().Log_Mode;
    const double before = player(2).CurrentPosition();
    run(kTickMs * 3);
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_EQ(state().Log_Mode, composed);
    EXPECT_GT(player(2).CurrentPosition(), before);
    const std::size_t count = plays.size();
    run(200'000);
    EXPECT_EQ(plays.size(), count);  // no mix-out scan runs
}

// ---- Anti-skip modes through the set change

struct AntiSkipCase {
    int mode;
    bool preRolled;    // each cued player is played and paused at once, silently
    long long waitMs;  // the busy wait after each cued player
    double extraLead;  // added to every mix-out lead of the new set
};

class AntiSkipSetChangeTest : public PlayoutTickTest, public ::testing::WithParamInterface<AntiSkipCase> {};

// The second set, cued by the load cycle that the set change starts: below
// mode 3 its players are pre-rolled and wait paused, in modes 3 and 4 they
// wait stopped; modes 1 and 2 hold the tick 1 or 2 virtual seconds after each
// cued player, so its player 1 starts six waits after the first cue; in mode
// 4 each next player of the new set starts 2 s earlier. In every mode each
// item starts at its start point.
TEST_P(AntiSkipSetChangeTest, NewSetIsCuedAndMixedAsTheModeSays) {
    const AntiSkipCase c = GetParam();
    std::vector<Song> list = sameSongs(60, {60, 5, 3});
    for (Song& s : list) s.start = 10;  // 50 s from start to end
    makeEngineLibrary(list);
    state().Anti_Skip = c.mode;
    // How players 2 to 6 wait when player 1 of the second set starts.
    std::vector<int> waiting;
    moment = [&] {
        if (plays.size() == 7 && waiting.empty())
            for (int n = 2; n <= 6; ++n) waiting.push_back(player(n).PlayState());
    };
    startJukebox();
    ASSERT_TRUE(run(3'600'000, [&] { return plays.size() == 8; }));
    ASSERT_EQ(plays[6].set, 2);

    for (const Play& p : plays) EXPECT_EQ(p.startPos, 10) << "player " << p.player << " of set " << p.set;
    // The first set mixes 1 s before each end whatever the mode (the start
    // of the jukebox sets that); the second has the songs' 3 s lead plus the
    // mode's.
    EXPECT_GE(plays[1].startMs - plays[0].startMs, 49'000);
    EXPECT_LE(plays[1].startMs - plays[0].startMs, 49'000 + kTickMs);
    const long long second = static_cast<long long>((47 - c.extraLead) * 1000);
    EXPECT_GE(plays[7].startMs - plays[6].startMs, second);
    EXPECT_LE(plays[7].startMs - plays[6].startMs, second + kTickMs);

    // The cueing pass of the second set: its calls from the set change's
    // opening of player 1 on.
    const std::vector<SimMediaCall>& log = SimMediaPlayer::callLog();
    std::size_t from = 0;
    while (from < log.size() &&
           !(log[from].atMs >= plays[5].endMs && log[from].player == &player(1) && log[from].call.startsWith("Open ")))
        ++from;
    ASSERT_LT(from, log.size());
    long long startVolumeAt[7] = {};
    for (int n = 1; n <= 6; ++n) {
        bool preRolled = false;
        startVolumeAt[n] = -1;
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].player != &player(n)) continue;
            if (log[i].call == "Volume=-2000") preRolled = true;
            if (log[i].call == "Volume=0" && startVolumeAt[n] < 0) startVolumeAt[n] = log[i].atMs;
        }
        EXPECT_EQ(preRolled, c.preRolled) << "player " << n;
        EXPECT_EQ(startVolumeAt[n] - startVolumeAt[1], c.waitMs * (n - 1)) << "player " << n;
    }
    EXPECT_EQ(plays[6].startMs, startVolumeAt[1] + 6 * c.waitMs);
    const int cued = c.preRolled ? media::kPaused : media::kStopped;
    EXPECT_EQ(waiting, std::vector<int>(5, cued));
}

INSTANTIATE_TEST_SUITE_P(Modes, AntiSkipSetChangeTest,
                         ::testing::Values(AntiSkipCase{0, true, 0, 0}, AntiSkipCase{1, true, 1000, 0},
                                           AntiSkipCase{2, true, 2000, 0}, AntiSkipCase{3, false, 0, 0},
                                           AntiSkipCase{4, false, 0, 2}),
                         [](const ::testing::TestParamInfo<AntiSkipCase>& info) {
                             return "Mode" + std::to_string(info.param.mode);
                         });

// A day of unattended play over 200 songs of 30 to 240 s.
constexpr int kSoakHours = 24;
constexpr long long kHourMs = 3600LL * 1000;

// What the program holds at one moment: live heap bytes, its widgets and
// loaded windows, the simulated players and the events waiting.
struct Footprint {
    std::size_t heap = 0, widgets = 0, forms = 0, players = 0, events = 0;
};

Footprint footprintNow() {
    Footprint f;
    f.heap = liveHeapBytes();
    f.widgets = static_cast<std::size_t>(QApplication::allWidgets().size());
    f.forms = Forms::loaded().size();
    f.players = SimMediaPlayer::all().size();
    f.events = EventQueue::pending();
    return f;
}

// The day in a suite of its own: ctest runs it as a group of its own, so
// its time limit is not shared with the shorter tests beside it.
class PlayoutSoakTest : public PlayoutTickTest {};

TEST_F(PlayoutSoakTest, ADayWithoutStallRepeatLostLogLineOrGrowingMemory) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> seconds(30, 240), intro(0, 10), lead(1, 5);
    std::vector<Song> list;
    for (int i = 0; i < 200; ++i) list.push_back({double(seconds(gen)), double(intro(gen)), double(lead(gen))});
    makeEngineLibrary(list);
    // The players' call log and audibility record grow with every call; a
    // day's worth is not kept.
    SimMediaPlayer::setRecording(false);
    startJukebox();
    const long long t0 = sched.nowMs();
    std::vector<Footprint> hourly;  // after hour 1, 2, ...
    for (int hour = 1; hour <= kSoakHours; ++hour) {
        run(kHourMs);
        // The virtual scheduler never runs Qt's own event loop, so Qt's
        // posted events (repaint requests of the captions and bars) would
        // pile up here as they never do in the program: deliver them.
        QCoreApplication::sendPostedEvents();
        hourly.push_back(footprintNow());
    }
    EXPECT_EQ(sched.nowMs() - t0, kSoakHours * kHourMs);

    // Memory flat: the first six hours reach every state the program goes
    // through (sets, fills, log lines, hundreds of items); after them nothing
    // holds more than it did then. Live heap bytes, not the resident size:
    // see heap_bytes.h. Live heap still rises slowly (about 300 KB from
    // hour 6 to hour 24 under the sanitizers): this test's own record of the
    // items played (about 480 more) and caches that fill slowly (the
    // database's pages, Qt's text caches). The margin covers that; a leak of
    // a few bytes per 300 ms tick (216,000 ticks) or of a couple of
    // kilobytes per item played exceeds it.
    Footprint early;
    for (int h = 0; h < 6; ++h) {
        const Footprint& f = hourly[static_cast<std::size_t>(h)];
        early.heap = std::max(early.heap, f.heap);
        early.widgets = std::max(early.widgets, f.widgets);
        early.forms = std::max(early.forms, f.forms);
        early.players = std::max(early.players, f.players);
    }
    constexpr std::size_t kHeapMargin = 1u << 20;
    for (int h = 6; h < kSoakHours; ++h) {
        const Footprint& f = hourly[static_cast<std::size_t>(h)];
        SCOPED_TRACE(::testing::Message() << "after hour " << h + 1);
        EXPECT_LE(f.heap, early.heap + kHeapMargin) << "early peak " << early.heap;
        EXPECT_LE(f.widgets, early.widgets);
        EXPECT_LE(f.forms, early.forms);
        EXPECT_LE(f.players, early.players);
    }
    for (const Footprint& f : hourly) EXPECT_EQ(f.events, 0u);

    ASSERT_GT(plays.size(), 560u);
    expectStartsAtMixPoints();
    // No stall: within a set each item started under one tick after the mix
    // point (above); across a set change the next set started within the set
    // change's tick and the load cycle after player 6 ended.
    for (std::size_t i = 1; i < plays.size(); ++i) {
        const Play& prev = plays[i - 1];
        const Play& next = plays[i];
        if (next.player == 1) {
            ASSERT_EQ(prev.player, 6) << "set " << next.set;
            ASSERT_GE(prev.endMs, 0);
            EXPECT_LE(next.startMs - prev.endMs, 14 * kTickMs) << "set " << next.set;
        } else {
            EXPECT_EQ(next.player, prev.player + 1);
        }
    }
    // No item twice in a set.
    for (int set = 1; set <= sets; ++set) {
        QSet<QString> titles;
        int count = 0;
        for (const Play& p : plays)
            if (p.set == set) titles.insert(p.title), ++count;
        EXPECT_EQ(titles.size(), count) << "set " << set;
    }
    // One "Complete at:" line per finished item, in the order they finished.
    std::vector<const Play*> byEnd;
    for (const Play& p : plays)
        if (p.endMs >= 0 && p.endMs < sched.nowMs() - 2 * kTickMs) byEnd.push_back(&p);
    std::stable_sort(byEnd.begin(), byEnd.end(), [](const Play* a, const Play* b) { return a->endMs < b->endMs; });
    QStringList expected;
    for (const Play* p : byEnd) expected << QStringLiteral("- DJ") + Str(p->player) + QStringLiteral(" > ") + p->title;
    QStringList logged;
    for (const QString& l : logLines())
        if (l.startsWith("Complete at:")) logged << l.mid(l.indexOf("- DJ"));
    EXPECT_EQ(logged.mid(0, expected.size()), expected);
    EXPECT_LE(logged.size() - expected.size(), 1);
}

}  // namespace
}  // namespace snv::testing
