// Scenarios of the selection engine on a small library with a seeded random
// source: the stages, the slot rules, bookkeeping, chart intros, playlists.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/text.h"
#include "player/selection/fill_slot.h"
#include "player/selection/selection_engine.h"
#include "tests/player/selection/memory_library.h"
#include "tests/support/song_fixtures.h"

#include <QStringList>

#include <functional>
#include <set>

namespace snv::selection {
namespace {

using fixtures::MemoryLibrary;
using fixtures::playableSong;

// Ties the global clock to a scope: the constructor installs it and the destructor sets null
// again, so no pointer to a destroyed clock is left behind when a test ends, even one that stops
// early on an ASSERT.
class ClockInstall {
public:
    explicit ClockInstall(Clock* c) { setClock(c); }
    ~ClockInstall() { setClock(nullptr); }
};

// Common ground for the scenarios. GoogleTest builds a new fixture object for each test, so state,
// library and random source start afresh there. Within a test the counters carry over from one
// fill to the next, and many cases rely on that.
class EngineScenario : public ::testing::Test {
protected:
    EngineScenario() {
        st.Q_Len = 0;
        st.Q_Ahead = 0;
        st.Q_End = now();
        st.Sched_Time = now();
        st.Snip_Max = 1;
        // Tests that don't lower this stay clear of the least-played and last-played turns over a
        // short run: the six fills of the rotation test only bring LP_Cnt to 6. The test of those
        // turns sets 2 instead.
        st.LP_Every = 15;
        st.Blk_Songs = 2;
        // Block artists and titles are compared by their first five characters, so "Abba Band" is
        // held as "Abba " with the blank, and "Dancing Queen" as "Danci".
        st.Blk_Chars = 5;
        // The panels hold counts as text. The engine writes a number with a leading space, which
        // is why the tests expect " 1" after a first count on top of this "0".
        for (int p = 5; p <= 8; ++p) display.panels[p] = QStringLiteral("0");
    }

    double now() const { return clock.now(); }

    // The edit runs after the playable defaults are set and before the row is added, so it can
    // override any of them. The returned id is the row's key; ids follow the order of adding,
    // starting at 1.
    long long song(const QString& title, const QString& artist = QStringLiteral("Band"),
                   const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = playableSong(now(), title, artist);
        if (edit) edit(r);
        return lib.add(r);
    }
    // A row that no stage takes: not active, not requested.
    long long inactive(const QString& title, const std::function<void(SongRow&)>& edit = {}) {
        // The row is switched off before the caller's edit runs, so the edit can still make it a
        // request by setting Sel. The random pick at the end of a fill ignores the switch and may
        // take the row too.
        return song(title, QStringLiteral("Band"), [&](SongRow& r) {
            r[song::ScheduleSelect] = Value(0);
            if (edit) edit(r);
        });
    }

    // Runs the engine once, without the retry loop of FillSlot, so a test can see the state right
    // after a playlist header was met. The sources are cleared first, which limits trail() to this
    // fill. Tests that expect no song look at Sl_State rather than at the returned id.
    long long fill(int slot) {
        st.Ply_Ld = slot;
        lib.sources.clear();
        engine.auto_run();
        return st.Sl_Table.Sl_RecId[slot];
    }
    QString panel(int p) const { return display.panels[p]; }
    // The record sources the last fill ran, joined with "|".
    std::string trail() const {
        QStringList l(lib.sources.begin(), lib.sources.end());
        return l.join('|').toStdString();
    }
    // Dates are counted in days, so TimeSerial(2, 0, 0) moves the clock by 2/24 of a day. Fills
    // don't move it themselves.
    void later(double days) { clock.set(clock.now() + days); }

    // The order of these members matters. The clock precedes its installer, so it is still alive
    // when the installer's destructor runs, and the engine comes last because it is built from the
    // state and services above it.
    VirtualClock clock{fixtures::baseNow()};
    ClockInstall install{&clock};
    Snv1State st;
    MemoryLibrary lib;
    MemorySelectionDisplay display;
    // The fixed seed gives the same draws on each run, so a failing pick can be reproduced.
    SeededRandom random{7};
    std::vector<int> seeks;
    // The one library object serves as song store, weights and playlists. The callback notes
    // CD_Track at the moment of the seek, so the tests also prove that the track was set before
    // the call.
    SelectionEngine engine{
        st, SelectionServices{&lib, &lib, &lib, &display, &random, [this] { seeks.push_back(st.CD_Track); }}};
};

// ---- stage order ----

TEST_F(EngineScenario, StagesOfAnOrdinarySlotEndInTheRandomPick) {
    // A filler row: the random pick leaves out the first row of the table, so the row it should
    // find has to be the second.
    inactive("Only");
    lib.add(playableSong(now(), "Table song"));  // taken by the random pick only
    lib.row(2)[song::ScheduleSelect] = Value(0);
    fill(8);
    EXPECT_EQ(trail(), "Timed Promo|SRequest|NormSel|recordings1");
    EXPECT_EQ(st.Sl_Table.Sl_RecId[8], 2);  // the first table row is never drawn
    EXPECT_TRUE(st.Wt_Reset);
    // Panel 7 goes up when the ordinary stages find nothing, whether or not the random pick then
    // succeeds. The tests with a failing database and with CD tracks only expect the same " 1".
    EXPECT_EQ(panel(7), " 1");
    EXPECT_EQ(st.Sl_Table.Sl_State[8], 1);
}

TEST_F(EngineScenario, SeventhPlayerSlotGoesFromRotationStraightToRandom) {
    inactive("A");
    inactive("B");
    st.Ply7_On = 1;
    // Slot 14 with Ply7_On set belongs to the seventh player. Promos and requests are left out for
    // it, so the trail begins at NormSel.
    fill(14);
    EXPECT_EQ(trail(), "NormSel|recordings1");
}

TEST_F(EngineScenario, DueChartPassRunsTheBlockSearchInstead) {
    inactive("A");
    inactive("B");
    st.TwoFor_On = true;
    st.TwoX_On = 1;
    // A count of 0 makes the chart pass due. With TwoFor_On also set, the trail shows BPSort where
    // HotList would be, and rotation follows once the block searches find nothing.
    st.Chart_Cnt = 0;
    fill(8);
    EXPECT_EQ(trail(), "Timed Promo|SRequest|BPSort|BPSort|NormSel|recordings1");
}

TEST_F(EngineScenario, FailingDatabaseLeavesTheSlotEmpty) {
    song("A");
    // The slot is loaded with old values on purpose: only then do the checks below prove that it
    // was cleared, and not just left untouched.
    st.Sl_Table.Sl_File[8] = "old.mp3";
    st.Sl_Table.Sl_State[8] = 1;
    st.Sel_File = "previous.mp3";
    lib.failing = true;
    fill(8);
    EXPECT_EQ(st.Sl_Table.Sl_State[8], 0);
    EXPECT_EQ(st.Sl_Table.Sl_File[8], "");
    EXPECT_EQ(panel(7), " 1");
}

TEST_F(EngineScenario, TableOfCdTracksOnlyGivesNoPickAndNoHang) {
    // The random pick refuses CD tracks, so no row of this table qualifies. The search has to end
    // by itself, and Wt_Reset stays false because nothing was committed.
    for (const char* t : {"T1", "T2", "T3"})
        inactive(t, [](SongRow& r) { r[song::LongTitle] = Value("CD Media - Disc"); });
    fill(9);
    EXPECT_EQ(st.Sl_Table.Sl_State[9], 0);
    EXPECT_EQ(panel(7), " 1");
    EXPECT_FALSE(st.Wt_Reset);
}

TEST_F(EngineScenario, RandomPickSkipsCdTracksAndTheFirstRow) {
    inactive("First");
    for (int i = 0; i < 6; ++i) inactive("Cd", [](SongRow& r) { r[song::LongTitle] = Value("CD Media - Disc"); });
    const long long wanted = inactive("Plain");
    // Of the seven rows that can be drawn only one qualifies, so a single draw would hardly pass
    // five times. The clock stands still, which also shows that the random pick may repeat a song
    // just played.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fill(8), wanted);
}

// ---- timed promos ----

TEST_F(EngineScenario, TimedPromoComesFirstAndCountsAsSpecial) {
    song("Normal");
    const long long promo = song("Promo", "Station", [](SongRow& r) { r[song::Source] = Value("Timed Promo"); });
    EXPECT_EQ(fill(8), promo);
    EXPECT_EQ(st.Sl_Table.Sl_Special[8], 1);
    EXPECT_EQ(st.Snip_Cnt, 1);
    // Just played: the promo waits for its gap; a normal song follows.
    EXPECT_NE(fill(9), promo);
    // A normal song sets the count of specials back to 0, after the promo had raised it to 1, the
    // Snip_Max of this fixture.
    EXPECT_EQ(st.Snip_Cnt, 0);
}

// ---- requests ----

TEST_F(EngineScenario, MostRequestedSongFirst) {
    song("Normal");
    auto requested = [&](const char* t, int sel) {
        return inactive(t, [&](SongRow& r) {
            r[song::Sel] = Value(sel);
            r[song::AccessDate] = Value::date(now() - 1);
        });
    };
    requested("Once", 1);
    const long long twice = requested("Twice", 2);
    EXPECT_EQ(fill(8), twice);
    // One play uses up one request: Sel goes from 2 to 1, so the song stays on the request list.
    EXPECT_EQ(lib.row(twice)[song::Sel].toInt(), 1);
    EXPECT_EQ(st.Req_Cnt, 2);
    EXPECT_EQ(st.Req_Pend, 1);
    EXPECT_EQ(panel(8), " 1");
    EXPECT_EQ(panel(5), " 1");
}

TEST_F(EngineScenario, HeldRequestsArePassedOver) {
    const long long normal = song("Normal");
    const long long req = inactive("Req", [&](SongRow& r) {
        r[song::Sel] = Value(1);
        r[song::AccessDate] = Value::date(now() - 1);
    });
    st.Req_Hold = 1;
    // Twenty requests are enough to start the one-in-three skipping tested below. The hold comes
    // before that: the request source isn't read, and Req_Skip stays at 0.
    st.Req_Cnt = 20;
    EXPECT_EQ(fill(8), normal);
    EXPECT_EQ(lib.row(req)[song::Sel].toInt(), 1);
    EXPECT_EQ(st.Req_Skip, 0);
    EXPECT_EQ(trail(), "Timed Promo|NormSel");
}

TEST_F(EngineScenario, ManyRequestsLeaveTheRequestStageOutOnceInThree) {
    for (int i = 0; i < 20; ++i) {
        inactive(QStringLiteral("Req%1").arg(i), [&](SongRow& r) {
            r[song::Sel] = Value(1);
            r[song::AccessDate] = Value::date(now() - 1);
        });
    }
    const long long normal = song("Normal");
    // Set by hand, as the count that an earlier fill would have left. Slots 7 and 8 then take
    // requests, slot 9 leaves them out and restarts Req_Skip, and slot 10 takes a request again.
    st.Req_Cnt = 20;
    EXPECT_NE(fill(7), normal);
    EXPECT_NE(fill(8), normal);
    EXPECT_EQ(fill(9), normal);
    EXPECT_EQ(st.Req_Skip, 0);
    EXPECT_NE(fill(10), normal);
}

// ---- chart pass and countdown ----

TEST_F(EngineScenario, ChartPassAndCountdown) {
    const long long hot = song("Hot", "Band", [](SongRow& r) { r[song::T40] = Value(5); });
    for (const char* t : {"N1", "N2", "N3", "N4"}) song(t);
    st.TwoX_On = 1;
    st.Chart_Every = 3;
    // Zero means that the chart pass is due now. Taking Hot reloads the counter with Chart_Every,
    // 3; slots 8, 9 and 10 count it down to 0, so slot 11 is the next chart turn.
    st.Chart_Cnt = 0;

    EXPECT_EQ(fill(7), hot);
    EXPECT_EQ(st.Chart_Cnt, 3);
    EXPECT_EQ(panel(6), " 1");
    EXPECT_EQ(trail(), "Timed Promo|SRequest|HotList|Special Sort");

    for (int slot = 8; slot <= 10; ++slot) EXPECT_NE(fill(slot), hot);
    EXPECT_EQ(st.Chart_Cnt, 0);
    // The two spaces are right: one belongs to the text, the other is the leading space of the
    // number.
    EXPECT_EQ(display.searchLine, "Count =  0");

    // Without this jump Hot would count as played at this very moment, and its gap would keep it
    // from the chart turn that is due.
    later(TimeSerial(2, 0, 0));
    EXPECT_EQ(fill(11), hot);
    EXPECT_EQ(panel(6), " 2");
}

TEST_F(EngineScenario, PowerPlayOffNeverSearchesTheChartList) {
    inactive("Hot", [](SongRow& r) { r[song::T40] = Value(5); });
    song("N1");
    st.TwoX_On = 0;
    // The countdown stands at 0, so the pass would be due. Only TwoX_On being 0 keeps HotList out
    // of the trail.
    st.Chart_Cnt = 0;
    fill(8);
    EXPECT_EQ(trail().find("HotList"), std::string::npos);
}

// ---- block party ----

TEST_F(EngineScenario, BlockContinuesWithTheSameArtistUntilFull) {
    for (const char* t : {"Waterloo", "Fernando", "Chiquitita"}) song(t, "Abba Band");
    for (const char* t : {"Radio", "Bicycle", "Innuendo"}) song(t, "Queen");
    st.TwoFor_On = true;

    // Either artist may open the block, so the checks below compare with the row actually taken
    // instead of a fixed name.
    const long long first = fill(7);
    EXPECT_EQ(st.Blk_Cnt, 1);
    EXPECT_EQ(st.Blk_Artist, Left(lib.row(first)[song::Artist].toText(), 5));
    // "a" is the filler of an unused place. The current artist enters the list of previous ones
    // when the next block starts, as the Tuesday test shows.
    EXPECT_EQ(st.Blk_Prev[4], "a");

    const long long second = fill(8);
    EXPECT_EQ(lib.row(second)[song::Artist].toText(), lib.row(first)[song::Artist].toText());
    EXPECT_EQ(st.Blk_Cnt, 2);
    EXPECT_EQ(engine.data3Source(), "BPSort");
    // Titles move down one place as a new one arrives at index 4, so the older of the two is now
    // at 3.
    EXPECT_EQ(st.Blk_Titles[3], Left(lib.row(first)[song::Title].toText(), 5));
    EXPECT_EQ(st.Blk_Titles[4], Left(lib.row(second)[song::Title].toText(), 5));

    fill(9);  // the block is full: rotation starts a new one
    EXPECT_EQ(st.Blk_Cnt, 1);
    EXPECT_NE(engine.data3Source(), "BPSort");
}

TEST_F(EngineScenario, TuesdayBlockIsFullFromTwoSongs) {
    clock.set(DateSerial(2024, 6, 11) + TimeSerial(10, 0, 0));  // a Tuesday
    // The fixture took Sched_Time from the base time, so it has to follow the clock to the
    // Tuesday.
    st.Sched_Time = now();
    for (const char* t : {"Waterloo", "Fernando", "Chiquitita", "Mamma Mia"}) song(t, "Abba Band");
    st.TwoFor_On = true;
    st.TwoFor_Tue = true;
    // By this limit a count of 3 would leave room for one more song. TwoFor_Tue makes the block
    // full from two, so a new one starts at 1 and the old artist moves into Blk_Prev.
    st.Blk_Songs = 4;
    st.Blk_Artist = "Abba ";
    st.Blk_Cnt = 3;  // carried over: more than two is full too
    fill(8);
    EXPECT_EQ(st.Blk_Cnt, 1);
    EXPECT_EQ(st.Blk_Prev[4], "Abba ");
}

TEST_F(EngineScenario, BlockSearchPassesOverRecentTitlesAndPreviousArtists) {
    // BPSort offers Dancing Queen first (longest unplayed); its title is one
    // of the last five, so Waterloo is taken.
    song("Dancing Queen", "Abba Band", [&](SongRow& r) { r[song::LastPlayed] = Value::date(now() - 3); });
    const long long waterloo = song("Waterloo", "Abba Band");
    inactive("Other");
    st.TwoFor_On = true;
    st.Blk_Artist = "Abba ";
    st.Blk_Cnt = 1;
    st.Blk_Titles[4] = "Danci";
    EXPECT_EQ(fill(8), waterloo);
    EXPECT_EQ(st.Blk_Cnt, 2);

    // The artist already had one of the previous five blocks: no block row.
    st.Blk_Prev[1] = "Abba ";
    st.Blk_Cnt = 1;
    // With the titles cleared and two hours gone by, neither a recent title nor the play gap can
    // refuse Waterloo. What remains is the entry in Blk_Prev. Had the block gone on, Blk_Cnt would
    // be 2.
    st.Blk_Titles.fill("a");
    later(TimeSerial(2, 0, 0));
    fill(9);
    EXPECT_EQ(st.Blk_Cnt, 1);  // a new block, found by rotation
}

// ---- least-played and last-played turns ----

TEST_F(EngineScenario, LeastPlayedAndLastPlayedTakeTurns) {
    song("Fresh", "A", [&](SongRow& r) {
        r[song::TotalRequest] = Value(1);
        r[song::LastPlayed] = Value::date(now() - 1);
    });
    // The two orders are made to disagree: Oldest has waited longest but has the most plays, while
    // Rarest has no plays but was on two days ago. The pick therefore tells which order was used.
    const long long oldest = song("Oldest", "B", [&](SongRow& r) {
        r[song::TotalRequest] = Value(50);
        r[song::LastPlayed] = Value::date(now() - 30);
    });
    const long long rarest = song("Rarest", "C", [&](SongRow& r) {
        r[song::TotalRequest] = Value(0);
        r[song::LastPlayed] = Value::date(now() - 2);
    });
    st.LP_Every = 2;
    st.LP_Cnt = 3;
    // 0 gives the turn to LastPlay and 1 to LeastPlayed; each turn flips the value. It comes due
    // here because LP_Cnt, 3, has passed LP_Every, 2.
    st.LP_Alt = 0;
    EXPECT_EQ(fill(8), oldest);
    EXPECT_EQ(trail(), "Timed Promo|SRequest|LastPlay");
    EXPECT_EQ(st.LP_Alt, 1);
    EXPECT_EQ(st.LP_Cnt, 1);  // restarted, then counts this selection
    // This wording goes with the LastPlay source, although it reads like the other turn.
    EXPECT_EQ(display.searchLines.front(), "Search Least Frequent Play");

    st.LP_Cnt = 3;
    EXPECT_EQ(fill(9), rarest);
    EXPECT_EQ(trail(), "Timed Promo|SRequest|LeastPlayed");
    EXPECT_EQ(st.LP_Alt, 0);
}

// ---- normal rotation ----

TEST_F(EngineScenario, RotationTakesOnlyActiveSongsAndRecordsThePlay) {
    std::set<long long> active;
    for (int i = 0; i < 6; ++i) active.insert(song(QStringLiteral("S%1").arg(i)));
    inactive("Off");
    std::set<long long> taken;
    for (int slot = 7; slot <= 12; ++slot) {
        const long long id = fill(slot);
        EXPECT_TRUE(active.count(id)) << id;
        taken.insert(id);
        const SongRow& r = lib.row(id);
        EXPECT_DOUBLE_EQ(r[song::LastPlayed].toDouble(), now());
        EXPECT_EQ(r[song::HowManyToday].toInt(), 1);
        EXPECT_EQ(r[song::TotalRequest].toInt(), 1);
    }
    // Six fills for six active songs with the clock standing still: a song taken twice would make
    // the set smaller than 6.
    EXPECT_EQ(taken.size(), 6u);  // each was played and then kept its gap
    EXPECT_EQ(panel(5), " 6");
    EXPECT_EQ(st.LP_Cnt, 6);
}

TEST_F(EngineScenario, SlotGetsTheRowsCueValues) {
    const long long id = song("Cue", "Artist", [](SongRow& r) {
        r[song::Size] = Value(12);
        r[song::MixOut] = Value(2.5);
        r[song::StartVol] = Value(-300);
        r[song::StartPos] = Value(4);
        r[song::EndPos] = Value(200);
        r[song::FadeIn] = Value(true);
        r[song::FadeOut] = Value(true);
    });
    st.Q_Ahead = 0;
    EXPECT_EQ(fill(8), id);
    const SlotTable& t = st.Sl_Table;
    EXPECT_EQ(t.Sl_File[8], "C:\\music\\Cue.mp3");
    EXPECT_EQ(st.Sel_File, t.Sl_File[8]);
    EXPECT_EQ(t.Sl_Title[8], "Cue - Artist");
    // The slot's MixIn comes from the row's Size field, not from a field of a similar name.
    EXPECT_EQ(t.Sl_MixIn[8], 12);
    EXPECT_EQ(t.Sl_MixOut[8], 2.5);
    EXPECT_EQ(t.Sl_Vol[8], -300);
    EXPECT_EQ(t.Sl_Start[8], 4);
    EXPECT_EQ(t.Sl_End[8], 200);
    EXPECT_TRUE(t.Sl_FadeIn[8]);
    EXPECT_TRUE(t.Sl_FadeOut[8]);
    EXPECT_DOUBLE_EQ(t.Sl_Len[8], TimeSerial(0, 3, 30));
    // The length of the chosen song is added to Q_Ahead, here 0 plus 3:30, or 210/86400 of a day.
    EXPECT_DOUBLE_EQ(st.Q_Ahead, TimeSerial(0, 3, 30));
    EXPECT_EQ(t.Sl_State[8], 1);
    EXPECT_EQ(t.Sl_Done[8], 0);
}

TEST_F(EngineScenario, EmptyFieldsNeverKeepThePreviousItemsValues) {
    song("", "", [](SongRow& r) {
        r[song::Title] = Value();
        r[song::Artist] = Value();
        r[song::FadeOut] = Value();
        r[song::FadeIn] = Value();
        r[song::EndPos] = Value();
        r[song::Size] = Value();
        r[song::Length] = Value();
        // The file path is given separately, since the row has no title and must still be playable
        // to be taken.
        r[song::LongTitle] = Value("C:\\music\\x.mp3");
    });
    SlotTable& t = st.Sl_Table;
    t.Sl_Title[8] = "Previous - Item";
    t.Sl_FadeOut[8] = true;
    t.Sl_FadeIn[8] = true;
    t.Sl_End[8] = 99;
    t.Sl_MixIn[8] = 7;
    t.Sl_Len[8] = 0.5;
    st.Q_Ahead = 0;
    fill(8);
    EXPECT_EQ(t.Sl_Title[8], " - ");
    EXPECT_FALSE(t.Sl_FadeOut[8]);
    EXPECT_FALSE(t.Sl_FadeIn[8]);
    // An empty EndPos becomes -1, whereas empty MixIn and length become 0. The zero length also
    // leaves Q_Ahead unchanged.
    EXPECT_EQ(t.Sl_End[8], -1);
    EXPECT_EQ(t.Sl_MixIn[8], 0);
    EXPECT_EQ(t.Sl_Len[8], 0);
    EXPECT_EQ(st.Q_Ahead, 0);
}

// ---- slot rules ----

TEST_F(EngineScenario, LastSlotOfASetTakesOnlyNormalSongs) {
    // The room for specials is raised well above the four fills, so the limit on them can't be
    // what keeps the Snipit out; slot 12 itself must be the reason.
    st.Snip_Max = 5;
    song("Snip", "Station", [](SongRow& r) { r[song::Source] = Value("Snipit"); });
    const long long normal = song("Normal");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fill(12), normal);
        // The play is dated back a day, because the clock doesn't move and the only normal song
        // has to be free for the next round.
        lib.row(normal)[song::LastPlayed] = Value::date(now() - 1);
    }
}

TEST_F(EngineScenario, SeventhPlayerTakesLongSongsWithoutFades) {
    st.Ply7_On = 1;
    auto lengthOf = [](int seconds) { return Value::date(TimeSerial(0, 0, seconds)); };
    // The limit lies between this row and the last one: 30 seconds is refused, 31 is taken.
    song("Short", "A", [&](SongRow& r) { r[song::Length] = lengthOf(30); });
    song("Faded", "B", [&](SongRow& r) { r[song::FadeOut] = Value(true); });
    // An empty fade or length value refuses the song just as a set fade does; it isn't read as "no
    // fade".
    song("NoFadeValue", "C", [&](SongRow& r) { r[song::FadeIn] = Value(); });
    song("NoLength", "D", [&](SongRow& r) { r[song::Length] = Value(); });
    const long long fits = song("Long", "E", [&](SongRow& r) { r[song::Length] = lengthOf(31); });
    EXPECT_EQ(fill(14), fits);
    EXPECT_EQ(st.Hot_Dbl, 0);
}

// ---- CD slot ----

TEST_F(EngineScenario, CdSlotTakesATrackOfTheWaitingDiscAndSeeksIt) {
    auto track = [&](const char* key, const char* drive) {
        return song("Track", "Disc artist", [&](SongRow& r) {
            r[song::LongTitle] = Value("CD Media - Disc");
            // Format holds the disc key that is matched against CD_Key, and Drive holds the track
            // number as text, so " 2" leads to a seek to track 2.
            r[song::Format] = Value(key);
            r[song::Drive] = Value(drive);
        });
    };
    track("CD12", " 1");
    const long long t2 = track("CD77", " 2");
    const long long t5 = track("CD77", " 5");
    song("Normal");
    st.CD_Mix = 1;
    st.CD_Key = "CD77";
    const long long id = fill(15);
    EXPECT_TRUE(id == t2 || id == t5);
    // The CD slot reads its own source only. The normal song in the library is no candidate, even
    // when the disc has no track to offer.
    EXPECT_EQ(trail(), "CDNow");
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0], id == t2 ? 2 : 5);
    EXPECT_FALSE(st.Wt_Reset);
}

TEST_F(EngineScenario, CdFallbackTakesTheLastTrackTheScanMet) {
    auto track = [&](const char* key, const char* drive) {
        return inactive("Track", [&](SongRow& r) {
            r[song::LongTitle] = Value("CD Media - Disc");
            r[song::Format] = Value(key);
            r[song::Drive] = Value(drive);
        });
    };
    track("CD12", " 1");
    const long long t3 = track("CD77", " 3");
    track("CD77", " 4");
    st.CD_Mix = 1;
    st.CD_Key = "CD77";
    // Every track refused (not active): the downward pass ends on the first
    // track of the disc, which the fallback commits without the filter.
    EXPECT_EQ(fill(15), t3);
    EXPECT_TRUE(st.Wt_Reset);
    EXPECT_EQ(panel(7), " 1");
    // Track 4 was met on the way but not committed: there is a single seek, for the track that
    // took the slot.
    EXPECT_EQ(seeks, std::vector<int>{3});
}

TEST_F(EngineScenario, CdSlotWithoutTracksStaysEmpty) {
    song("Normal");
    st.CD_Mix = 1;
    st.CD_Key = "CD77";
    fill(15);
    EXPECT_EQ(st.Sl_Table.Sl_State[15], 0);
    EXPECT_TRUE(seeks.empty());
}

// ---- category counts ----

TEST_F(EngineScenario, CategoryCountsInTheWeights) {
    lib.weights = {
        {Value("Rock"), Value("5")},                                // placeholder row: never counted
        {Value("Rock"), Value(" 4")}, {Value("Pop"), Value("99")},  // no limit
        {Value("Jazz"), Value("x")},                                // not a number: counts as 0
        {Value("rock"), Value(" 0")},                               // case differs: no match
        {Value("Blues"), Value()},                                  // empty count stays empty
    };
    // Category and Type both name Rock, yet its count goes up only once, from 4 to 5. Speed
    // matches Jazz, whose unreadable count is taken as 0 and becomes 1.
    song("S", "A", [](SongRow& r) {
        r[song::Category] = Value("Rock");
        r[song::Type] = Value("Rock");
        r[song::Speed] = Value("Jazz");
    });
    fill(8);
    EXPECT_EQ(lib.weights[0].count.toText(), "5");
    EXPECT_EQ(lib.weights[1].count.toText(), " 5");
    EXPECT_EQ(lib.weights[2].count.toText(), "99");
    EXPECT_EQ(lib.weights[3].count.toText(), " 1");
    EXPECT_EQ(lib.weights[4].count.toText(), " 0");
    EXPECT_TRUE(lib.weights[5].count.isNull());
}

// ---- chart intros ----

class ChartIntro : public EngineScenario {
protected:
    // An intro belongs to a song when its Source names the chart and it has the same position
    // there. The intros are inactive so that rotation can't pick them as songs, and the one at
    // position 4 must be passed over.
    ChartIntro() {
        charted = song("Hit", "Star", [](SongRow& r) {
            r[song::D40] = Value(3);
            r[song::StartVol] = Value(150);
        });
        intro = inactive("Intro 3", [](SongRow& r) {
            r[song::Source] = Value("TopDance");
            r[song::D40] = Value(3);
            r[song::LongTitle] = Value("C:\\intros\\dance3.mp3");
            r[song::LastPlayed] = Value::date(fixtures::baseNow() - 5);
        });
        inactive("Wrong position", [](SongRow& r) {
            r[song::Source] = Value("TopDance");
            r[song::D40] = Value(4);
        });
    }
    long long charted = 0, intro = 0;
};

TEST_F(ChartIntro, IntroTakesTheSlotAndTheSongWaitsInSlot13) {
    // Read before the fill, which overwrites LastPlayed with the current time and keeps the old
    // value in AccessDate.
    const double introLastPlayed = lib.row(intro)[song::LastPlayed].toDouble();
    fill(8);
    const SlotTable& t = st.Sl_Table;
    EXPECT_EQ(t.Sl_RecId[8], intro);
    EXPECT_EQ(t.Sl_Special[8], 1);
    EXPECT_EQ(t.Sl_File[8], "C:\\intros\\dance3.mp3");
    EXPECT_EQ(st.Sel_File, t.Sl_File[8]);
    EXPECT_EQ(t.Sl_RecId[13], charted);
    EXPECT_EQ(t.Sl_State[13], 1);
    // The row's StartVol of 150 is not carried over; the slot gets 0. A negative value such as the
    // -300 of the cue test goes through unchanged.
    EXPECT_EQ(t.Sl_Vol[13], 0);
    EXPECT_EQ(t.Sl_Title[13], "Hit - Star");
    EXPECT_EQ(st.Lead_Chart, "TopDance");
    EXPECT_EQ(st.Lead_Fld, song::D40);
    EXPECT_EQ(st.Lead_Pos, 3);
    EXPECT_DOUBLE_EQ(lib.row(intro)[song::AccessDate].toDouble(), introLastPlayed);
    EXPECT_DOUBLE_EQ(lib.row(intro)[song::LastPlayed].toDouble(), now());
    // Playing the intro sets its dates but doesn't raise its count for today, unlike a song taken
    // by rotation.
    EXPECT_EQ(lib.row(intro)[song::HowManyToday].toInt(), 0);
}

TEST_F(ChartIntro, NoIntroForTheLastSlotOfASet) {
    EXPECT_EQ(fill(12), charted);
    EXPECT_EQ(st.Sl_Table.Sl_State[13], 0);
}

TEST_F(ChartIntro, ParkedSongIsNeverOverwritten) {
    SlotTable& t = st.Sl_Table;
    // Slot 13 holds one waiting song. While it is occupied the charted song goes straight into
    // slot 8 without its intro, so the parked one isn't lost.
    t.Sl_State[13] = 1;
    t.Sl_RecId[13] = 999;
    t.Sl_File[13] = "parked.mp3";
    EXPECT_EQ(fill(8), charted);
    EXPECT_EQ(t.Sl_RecId[13], 999);
    EXPECT_EQ(t.Sl_File[13], "parked.mp3");
}

TEST_F(ChartIntro, IntroOfAnotherFileTypeIsNotUsed) {
    lib.row(intro)[song::LongTitle] = Value("C:\\intros\\dance3.wav");
    st.MFilter_On = 1;
    EXPECT_EQ(fill(7), charted);  // slot 7 sets the set's type to mp3
    EXPECT_EQ(st.Sl_Table.Sl_State[13], 0);
}

TEST_F(EngineScenario, BestChartPositionChoosesTheIntro) {
    song("Hit", "Star", [](SongRow& r) {
        // The lowest number is the best position, so 5 loses to 3. D40 and T40 tie at 3, and D40
        // wins. The Lead fields are filled although this library has no intro.
        r[song::C40] = Value(5);
        r[song::D40] = Value(3);
        r[song::T40] = Value(3);
    });
    fill(8);
    EXPECT_EQ(st.Lead_Chart, "TopDance");
    EXPECT_EQ(st.Lead_Fld, song::D40);
    EXPECT_EQ(st.Lead_Pos, 3);
}

// ---- playlists ----

class Playlists : public EngineScenario {
protected:
    long long header(const char* path) {
        // A playlist header is a row of the song table like any other, active and open to
        // rotation. Its LongTitle holds a code, such as DJPL or DJPLRandom, instead of a file
        // path.
        return song("My list", "SNVMS PlayList", [&](SongRow& r) { r[song::LongTitle] = Value(path); });
    }
    void entry(long long list, long long songId, int order) {
        // The stored fields run song, list, order, while the parameters start with the list.
        lib.playlist.push_back({Value(songId), Value(list), Value(order)});
    }
};

TEST_F(Playlists, HandMadePlaylistPlaysInTheOperatorsOrder) {
    const long long p1 = inactive("First");
    const long long p2 = inactive("Second");
    const long long p3 = inactive("Third");
    const long long list = header("DJPL");
    // The entries are added out of order on purpose, so that only their order numbers can give the
    // sequence First, Second, Third.
    entry(list, p1, 1);
    entry(list, list, 4);  // names the header itself: passed over
    entry(list, 555, 5);   // song no longer exists
    entry(list, p2, 2);
    entry(list, p3, 3);
    entry(99, p3, 7);  // another playlist

    st.Sel_File = "previous.mp3";
    fill(8);  // the header: its songs become requests
    EXPECT_EQ(st.Sel_Retry, 1);
    EXPECT_EQ(st.Sl_Table.Sl_State[8], 0);
    EXPECT_EQ(st.Sel_File, "previous.mp3");
    EXPECT_EQ(st.Pl_Rand, 0);
    // Requests are served from the highest Sel down, so the first entry gets the highest value.
    // Staying above 1000 puts the whole list ahead of songs with a few ordinary requests.
    EXPECT_GT(lib.row(p1)[song::Sel].toInt(), lib.row(p2)[song::Sel].toInt());
    EXPECT_GT(lib.row(p2)[song::Sel].toInt(), lib.row(p3)[song::Sel].toInt());
    EXPECT_GT(lib.row(p3)[song::Sel].toInt(), 1000);
    EXPECT_EQ(lib.row(list)[song::HowManyToday].toInt(), 1);  // the header's play is recorded

    // fill() makes a single attempt, so the test does here what FillSlot does for its callers:
    // clear the flag and ask again for the same slot.
    st.Sel_Retry = 0;
    EXPECT_EQ(fill(8), p1);
    EXPECT_EQ(fill(9), p2);
    EXPECT_EQ(fill(10), p3);
    // For a playlist song Sel carries its place in the list, not a number of requests, so one play
    // clears it instead of lowering it by 1.
    EXPECT_EQ(lib.row(p1)[song::Sel].toInt(), 0);
}

TEST_F(Playlists, ChartPlaylistKeepsItsCountdown) {
    const long long n1 = inactive("Number one");
    const long long n5 = inactive("Number five");
    const long long n10 = inactive("Number ten");
    const long long list = header("DJPL");
    // Order numbers above 1000 mark chart positions and keep their direction: 1005 becomes a Sel
    // of 2005, so the larger position is served first and the list counts down 10, 5, 1.
    entry(list, n1, 1001);
    entry(list, n5, 1005);
    entry(list, n10, 1010);
    st.Ply_Ld = 8;
    // FillSlot repeats the fill after the header, so one call both queues the songs and puts the
    // first of them into the slot.
    FillSlot(st, engine);
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Sl_Table.Sl_RecId[8], n10);
    EXPECT_EQ(lib.row(n5)[song::Sel].toInt(), 2005);
    EXPECT_EQ(fill(9), n5);
    EXPECT_EQ(fill(10), n1);
}

TEST_F(Playlists, RandomPlaylistMarksTheRandomStart) {
    const long long a = inactive("A");
    const long long list = header("DJPLRandom");
    entry(list, a, 1);
    st.Ply_Ld = 8;
    FillSlot(st, engine);
    EXPECT_EQ(st.Sl_Table.Sl_RecId[8], a);
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Pl_Rand, 1);
    // The request list is empty again: the random start is over.
    const long long b = song("B");
    EXPECT_EQ(fill(9), b);
    EXPECT_EQ(st.Pl_Rand, 0);
}

TEST_F(Playlists, RetriesAreBounded) {
    // An empty playlist queues nothing; the header is picked again and again
    // by the random pick, but the caller asks only a bounded number of times.
    inactive("First row");
    const long long list = header("DJPL");
    // An inactive header is out of reach for rotation, and as the second row it is the only one
    // that the random pick can draw.
    lib.row(list)[song::ScheduleSelect] = Value(0);
    st.Ply_Ld = 8;
    FillSlot(st, engine);
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Sl_Table.Sl_State[8], 0);
    // Each attempt records a play on the header, so its total counts the attempts: the first one
    // plus kSelRetries repeats.
    EXPECT_EQ(lib.row(list)[song::TotalRequest].toInt(), kSelRetries + 1);
}

}  // namespace
}  // namespace snv::selection
