// A fixed run of the engine on a small fixed library: several whole sets with
// the timed promo, a request, a chart song and its intro, the least-played
// and last-played turns and, in the later sets, Block Party. The songs taken
// are compared with the ones this run has always taken, so a change in how
// the engine reads the song table (stage rows kept, rows read by key) shows
// as soon as it changes a single pick.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "player/selection/fill_slot.h"
#include "player/selection/selection_data.h"
#include "player/selection/selection_engine.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace snv::selection {
namespace {

using fixtures::addSong;
using fixtures::playableSong;

// Per set: the RecID in slots 1 to 6 after the set was filled.
const std::vector<std::vector<long long>> kPicks = {
    {31, 32, 34, 12, 4, 19}, {1, 23, 16, 29, 5, 26}, {14, 24, 7, 11, 8, 20},  {31, 32, 34, 27, 15, 10},
    {22, 25, 21, 1, 23, 26}, {9, 29, 3, 14, 4, 2},   {31, 13, 5, 15, 34, 19}, {1, 20, 27, 12, 21, 30},
};

class EngineReplay : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&clock);
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("dj1.mdb"));
        QString error;
        ASSERT_TRUE(fixtures::makeMusicDatabase(path, &error)) << error.toStdString();
        db = Database::open(path, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        for (DataControl* c : {&data3, &dsearch, &dataPL}) c->setDatabaseName(path);
        dsearch.setRecordSource(QStringLiteral("DSearch"));
        dataPL.setRecordSource(QStringLiteral("Playlist"));
        for (int p = 5; p <= 8; ++p) display.panels[p] = QStringLiteral("0");
        makeLibrary();
    }
    void TearDown() override {
        db.close();
        setClock(nullptr);
    }

    void add(const QString& title, const QString& artist, const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = playableSong(clock.now(), title, artist);
        if (edit) edit(r);
        ASSERT_GT(addSong(db, r), 0) << db.lastError().toStdString();
    }

    // Six artists with five songs each, of varied plays and last plays; a few
    // inactive songs; a timed promo open now; a request; a chart song and its
    // intro.
    void makeLibrary() {
        const double now = clock.now();
        const char* const artists[] = {"Alder", "Birch", "Cedar", "Dogwood", "Elm", "Fir"};
        for (int i = 0; i < 30; ++i) {
            add(QStringLiteral("Song %1").arg(i, 2, 10, QLatin1Char('0')), QLatin1String(artists[(i * 7) % 6]),
                [&](SongRow& r) {
                    r[song::TotalRequest] = Value((i * 7) % 13);
                    r[song::LastPlayed] = Value::date(now - 1 - ((i * 37) % 17) / 24.0);
                    if (i % 11 == 5) r[song::ScheduleSelect] = Value(0);
                    if (i % 9 == 4) r[song::Category] = Value(QStringLiteral("Rock"));
                });
        }
        add(QStringLiteral("Station promo"), QStringLiteral("Station"), [&](SongRow& r) {
            r[song::Source] = Value(QStringLiteral("Timed Promo"));
            r[song::ValidStartTime] = Value::date(TimeSerial(9, 55, 0));
            r[song::ValidEndTime] = Value::date(TimeSerial(10, 30, 0));
            r[song::ScheduleSelect] = Value(0);
        });
        add(QStringLiteral("Asked for"), QStringLiteral("Birch"), [&](SongRow& r) {
            r[song::Sel] = Value(2);
            r[song::AccessDate] = Value::date(now - 1);
            r[song::ScheduleSelect] = Value(0);
        });
        add(QStringLiteral("Number one"), QStringLiteral("Cedar"), [&](SongRow& r) { r[song::T40] = Value(1); });
        add(QStringLiteral("Top 40 at 1"), QStringLiteral("Station"), [&](SongRow& r) {
            r[song::Source] = Value(QStringLiteral("Top40"));
            r[song::T40] = Value(1);
            r[song::ScheduleSelect] = Value(0);
        });
    }

    // Slots 1 to 6 as Run Juke Box fills them; the song behind a chart intro
    // plays in a later set, so slot 13 is emptied first.
    std::vector<long long> fillSet() {
        st.Q_Len = 0;
        st.Q_End = clock.now();
        st.Sched_Time = clock.now();
        std::vector<long long> picks;
        for (int slot = 1; slot <= 6; ++slot) {
            st.Sl_Table.clear(13);
            st.Ply_Ld = slot;
            FillSlot(st, engine);
            picks.push_back(st.Sl_Table.Sl_RecId[slot]);
        }
        clock.set(clock.now() + TimeSerial(0, 23, 17));
        return picks;
    }

    VirtualClock clock{fixtures::baseNow()};
    QTemporaryDir dir;
    Database db;
    Snv1State st;
    DataControl data3, dsearch, dataPL;
    RecordsetSongStore songs{data3};
    DataControlWeights weights{dsearch};
    DataControlPlaylist playlists{dataPL};
    MemorySelectionDisplay display;
    SeededRandom random{20240612};
    SelectionEngine engine{st, SelectionServices{&songs, &weights, &playlists, &display, &random, {}}};
};

std::string listed(const std::vector<std::vector<long long>>& sets) {
    std::string out;
    for (const auto& set : sets) {
        out += "    {";
        for (size_t i = 0; i < set.size(); ++i) out += (i ? ", " : "") + std::to_string(set[i]);
        out += "},\n";
    }
    return out;
}

TEST_F(EngineReplay, AFixedRunTakesTheSameSongs) {
    st.TwoX_On = 1;
    st.Chart_Every = 3;
    st.LP_Every = 2;
    std::vector<std::vector<long long>> sets;
    for (int set = 0; set < 8; ++set) {
        st.TwoFor_On = set >= 4;  // Block Party from the fifth set on
        sets.push_back(fillSet());
    }
    EXPECT_EQ(sets, kPicks) << "taken:\n" << listed(sets);
    // The run went through the turns whose rows are kept or read in order.
    const auto& lines = display.searchLines;
    for (const char* line : {"Searching Least Played", "Search Least Frequent Play", "Searching Hot List"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), QString::fromLatin1(line)), lines.end()) << line;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("Block Party Search")); }));
}

}  // namespace
}  // namespace snv::selection
