// The engine on a real music database file: stage queries as stored
// queries, rows read and written through recordsets, the category weights
// through DSearch and playlists through the Playlist table.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "player/selection/fill_slot.h"
#include "player/selection/selection_host.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace snv::selection {
namespace {

using fixtures::addSong;
using fixtures::playableSong;

// Gives each test a fresh database file in its own temporary directory and an engine wired to the
// real stores over it. The engine keeps references and pointers to the other members, so it is
// declared last and destroyed first; keep that order when adding members.
class EngineOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before anything asks for the time, so rows, state and engine agree on now.
        setClock(&clock);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("dj1.mdb"));
        QString error;
        ASSERT_TRUE(fixtures::makeMusicDatabase(path, &error)) << error.toStdString();
        db = Database::open(path, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        // The weights and playlist controls get fixed tables below. data3 gets none, because each
        // stage query passes its source name to the store.
        for (DataControl* c : {&data3, &dsearch, &dataPL}) c->setDatabaseName(path);
        dsearch.setRecordSource(QStringLiteral("DSearch"));
        dataPL.setRecordSource(QStringLiteral("Playlist"));
        st.Q_Len = 0;
        st.Q_End = clock.now();
        st.Sched_Time = clock.now();
        for (int p = 5; p <= 8; ++p) display.panels[p] = QStringLiteral("0");
    }
    void TearDown() override {
        // The file is closed before its directory is deleted with the fixture, and the clock is
        // uninstalled because it is a member that is about to be destroyed.
        db.close();
        setClock(nullptr);
    }

    // The edit runs after the playable defaults, so a test states only what differs from a song
    // the engine would accept. A failed insert is reported with the database error but does not
    // stop the test.
    long long add(const QString& title, const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = playableSong(clock.now(), title);
        if (edit) edit(r);
        const long long id = addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // Reads the row with its own query instead of through the song store, so it shows what is in
    // the table and not what the store may have kept.
    Value field(long long id, int ordinal) {
        Recordset rs;
        if (!rs.open(db, QStringLiteral("SELECT * FROM [Recordings1] WHERE [RecID] = ?"), {Value(id)})) return {};
        return rs.value(ordinal);
    }
    // Makes one engine pass, without the repeat that FillSlot adds for playlist headers. The
    // result is whatever RecID the slot holds afterwards.
    long long fill(int slot) {
        st.Ply_Ld = slot;
        engine.auto_run();
        return st.Sl_Table.Sl_RecId[slot];
    }

    VirtualClock clock{fixtures::baseNow()};
    QTemporaryDir dir;
    QString path;
    Database db;
    Snv1State st;
    DataControl data3, dsearch, dataPL;
    RecordsetSongStore songs{data3};
    DataControlWeights weights{dsearch};
    DataControlPlaylist playlists{dataPL};
    MemorySelectionDisplay display;
    // A fixed seed makes the random choices repeat from run to run.
    SeededRandom random{11};
    SelectionEngine engine{st, SelectionServices{&songs, &weights, &playlists, &display, &random, {}}};
};

TEST_F(EngineOnDatabase, RotationCommitsActiveSongsAndRecordsTheirPlays) {
    std::set<long long> active{add("A"), add("B"), add("C")};
    add("Off", [](SongRow& r) { r[song::ScheduleSelect] = Value(0); });
    // A set drops duplicates, so matching the three active ids takes three different picks, and
    // the inactive song must not be among them.
    std::set<long long> taken;
    for (int slot = 7; slot <= 9; ++slot) taken.insert(fill(slot));
    EXPECT_EQ(taken, active);
    for (long long id : active) {
        EXPECT_DOUBLE_EQ(field(id, song::LastPlayed).toDouble(), clock.now());
        EXPECT_EQ(field(id, song::HowManyToday).toInt(), 1);
        EXPECT_EQ(field(id, song::TotalRequest).toInt(), 1);
    }
    // The leading space is part of the expected text, as in the category count " 4" below.
    EXPECT_EQ(display.panels[5], " 3");
    EXPECT_EQ(engine.data3Source(), "NormSel");
}

TEST_F(EngineOnDatabase, MostRequestedSongIsTakenAndItsRequestUsedUp) {
    add("Normal");
    // Requested songs are kept out of rotation, so only the request stage can supply them.
    auto request = [&](const char* t, int sel) {
        return add(t, [&](SongRow& r) {
            r[song::Sel] = Value(sel);
            r[song::ScheduleSelect] = Value(0);
            r[song::AccessDate] = Value::date(clock.now() - 1);
        });
    };
    request("Once", 1);
    const long long twice = request("Twice", 2);
    // Two requests beat one. Taking the song uses up a single request, so its Sel goes from 2 to 1
    // and it stays requested.
    EXPECT_EQ(fill(8), twice);
    EXPECT_EQ(field(twice, song::Sel).toInt(), 1);
    EXPECT_EQ(st.Req_Cnt, 2);
}

TEST_F(EngineOnDatabase, PlayLimitRestartIsWrittenToTheRow) {
    const long long id = add("Limited", [&](SongRow& r) {
        r[song::MaxPlayDay] = Value(1);
        r[song::HowManyToday] = Value(1);
        r[song::DailyReset] = Value::date(clock.now() - 0.5);
    });
    EXPECT_EQ(fill(8), id);
    EXPECT_EQ(field(id, song::HowManyToday).toInt(), 1);  // restarted, then this play
    // The count is 1 both before and after the fill, so the moved date is what proves the restart
    // was written.
    EXPECT_DOUBLE_EQ(field(id, song::DailyReset).toDouble(), clock.now() + 1);
}

TEST_F(EngineOnDatabase, CategoryCountsGoToTheWeights) {
    const QString category = builtInCategories().at(0);
    // Starting at 3 with a single song in the library tells adding from counting: only adding one
    // to the stored value gives 4.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE \"Category Weights\" SET ExcludeFiles = ' 3' WHERE Type = ?1"),
                                 {Value(category)}));
    add("Song", [&](SongRow& r) { r[song::Category] = Value(category); });
    fill(8);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = ?1"), {Value(category)})
            ->toText(),
        " 4");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = ?1"),
                        {Value(weightsPlaceholderType())})
                  ->toText(),
              "99");
}

TEST_F(EngineOnDatabase, PlaylistHeaderQueuesItsSongsAndTheSlotIsAskedAgain) {
    // With both songs out of rotation the header is the only one rotation can pick, and the songs
    // can play only after the header has queued them as requests.
    auto inactive = [](SongRow& r) { r[song::ScheduleSelect] = Value(0); };
    const long long first = add("First", inactive);
    const long long second = add("Second", inactive);
    const long long header = add("List", [](SongRow& r) { r[song::LongTitle] = Value("DJPL"); });
    for (auto [song, order] : {std::pair{first, 1}, std::pair{second, 2}})
        ASSERT_TRUE(db.executeNative(
            QStringLiteral(
                "INSERT INTO Playlist (\"Song RecID\", \"Playlist RecID\", \"Play Order\") VALUES (?1, ?2, ?3)"),
            {Value(song), Value(header), Value(order)}));
    st.Ply_Ld = 8;
    // FillSlot is needed here instead of fill: the first pass meets the header, which puts no song
    // in the slot, and the repeated pass takes the first queued song.
    FillSlot(st, engine);
    EXPECT_EQ(st.Sel_Retry, 0);
    EXPECT_EQ(st.Sl_Table.Sl_RecId[8], first);
    // The first song's request is used up by its play, while the second still waits with a Sel
    // above 1000 and is what the next slot takes.
    EXPECT_EQ(field(first, song::Sel).toInt(), 0);
    EXPECT_GT(field(second, song::Sel).toInt(), 1000);
    EXPECT_EQ(fill(9), second);
}

TEST_F(EngineOnDatabase, ChartIntroFromTheSpecialRecords) {
    const long long hit = add("Hit", [](SongRow& r) { r[song::T40] = Value(7); });
    // The intro matches the hit by source and position, both Top40 and 7. It is out of rotation,
    // so it can reach the slot only as the intro of a charted song.
    const long long intro = add("Top 40 at 7", [](SongRow& r) {
        r[song::Source] = Value("Top40");
        r[song::T40] = Value(7);
        r[song::ScheduleSelect] = Value(0);
    });
    fill(8);
    // The intro takes the slot that was asked for and the song itself goes to slot 13, which is
    // why the result of fill is not used here.
    EXPECT_EQ(st.Sl_Table.Sl_RecId[8], intro);
    EXPECT_EQ(st.Sl_Table.Sl_RecId[13], hit);
    EXPECT_DOUBLE_EQ(field(intro, song::LastPlayed).toDouble(), clock.now());
}

// Counts the rows the engine reads of its stage queries.
class CountingStore : public SongStore {
public:
    // Wraps the real store without owning it. The rows it hands out count into this object, so it
    // must outlive them as well.
    explicit CountingStore(SongStore& inner) : inner_(inner) {}
    std::unique_ptr<StageRows> run(const QString& source) override {
        auto rows = inner_.run(source);
        // A failed query stays null, so the engine sees the same failure as without the counter.
        return rows ? std::make_unique<Counted>(std::move(rows), reads) : nullptr;
    }
    // Reads by RecID are not counted; the tally covers only rows visited in a stage query.
    std::optional<SongRow> readRow(long long recId) override { return inner_.readRow(recId); }
    bool writeFields(long long recId, const std::vector<FieldEdit>& edits) override {
        return inner_.writeFields(recId, edits);
    }
    int reads = 0;

private:
    struct Counted : StageRows {
        Counted(std::unique_ptr<StageRows> rows, int& reads) : rows(std::move(rows)), reads(reads) {}
        // Size and key lookups are passed on uncounted, as they return no row fields.
        int count() override { return rows->count(); }
        std::optional<long long> keyAt(int pos) override { return rows->keyAt(pos); }
        std::optional<SongRow> readAt(int pos) override {
            ++reads;
            return rows->readAt(pos);
        }
        std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) override {
            // A comparison needs the row's sort field, so each probe of a search costs one read.
            ++reads;
            return rows->sortsBefore(pos, ordinal, key);
        }
        std::unique_ptr<StageRows> rows;
        int& reads;
    };
    SongStore& inner_;
};

TEST_F(EngineOnDatabase, BlockSearchReadsTheBlockArtistsRowsNotTheLibrary) {
    std::set<long long> block;
    for (int i = 0; i < 300; ++i) {
        // Padding to three digits makes text order match number order, from "000 Band" to "299
        // Band", which puts the wanted artist far from the start.
        const QString artist = QStringLiteral("%1 Band").arg(i, 3, 10, QLatin1Char('0'));
        const long long id = add(QStringLiteral("Song %1").arg(i),
                                 [&](SongRow& r) { r[song::Artist] = Value(artist); });
        if (i == 250) block.insert(id);
    }
    for (const char* title : {"Second", "Third"})
        block.insert(add(QLatin1String(title), [](SongRow& r) { r[song::Artist] = Value("250 Band"); }));
    // Local to this test although the engine lives longer, so the engine must not run again once
    // the test body has ended.
    CountingStore counting(songs);
    engine.setServices(SelectionServices{&counting, &weights, &playlists, &display, &random, {}});
    st.TwoFor_On = true;
    // The first five characters of "250 Band", the artist of three songs.
    st.Blk_Artist = "250 B";
    st.Blk_Cnt = 1;

    // Any of the three songs is a right answer, so the test checks membership and not one id.
    EXPECT_EQ(block.count(fill(8)), 1u);
    EXPECT_EQ(st.Blk_Cnt, 2);
    // Halving 303 rows takes about nine probes, so 40 leaves room for reading the block's own
    // rows.
    EXPECT_LT(counting.reads, 40);  // a walk from the first artist reads about 250 rows
}

// The artist order ignores case, the block compares it exactly: the walk
// stops at another spelling of the artist after the first of the block's
// rows, as it always did, and passes over one before it.
TEST_F(EngineOnDatabase, BlockSearchKeepsItsExactArtistsInTheCaselessOrder) {
    struct Case {
        bool otherSpellingBetween;
        int blockCount;  // 2: the block search took a song; 1: rotation started a new block
    };
    // Both cases share one database and one state, so the rows and the block fields are set anew
    // on each pass.
    for (const Case c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.otherSpellingBetween);
        db.executeNative(QStringLiteral("DELETE FROM Recordings1"));
        // Ignoring case, these three sort after all the Abba spellings, so they do not disturb the
        // block, yet they give rotation other songs to choose from.
        for (const char* a : {"AC/DC", "Queen", "Abbey Road"})
            add(QLatin1String(a), [&](SongRow& r) { r[song::Artist] = Value(a); });
        // In Last Played order: another spelling, a block row the limits
        // refuse, maybe another spelling, a playable block row.
        auto byAbba = [&](const char* artist, double daysAgo, bool refused = false) {
            return add(QStringLiteral("%1 %2").arg(QLatin1String(artist)).arg(daysAgo), [&](SongRow& r) {
                r[song::Artist] = Value(artist);
                r[song::LastPlayed] = Value::date(clock.now() - daysAgo);
                if (refused) {
                    r[song::MaxPlayDay] = Value(1);
                    r[song::HowManyToday] = Value(1);
                }
            });
        };
        // The oldest play comes first, so the order is ABBA Band, the refused Abba Band, perhaps
        // abba band, then the playable Abba Band. The first is passed over because no block row
        // has been met yet; the third ends the walk before the playable song is reached.
        byAbba("ABBA Band", 5);
        byAbba("Abba Band", 4, true);
        if (c.otherSpellingBetween) byAbba("abba band", 3);
        const long long playable = byAbba("Abba Band", 2);
        st.TwoFor_On = true;
        st.Blk_Artist = "Abba ";
        st.Blk_Cnt = 1;
        st.Blk_Prev.fill("a");
        st.Blk_Titles.fill("a");
        const long long picked = fill(8);
        EXPECT_EQ(st.Blk_Cnt, c.blockCount);
        // In the other case rotation may pick any playable song, so only the count can be checked.
        if (c.blockCount == 2) {
            EXPECT_EQ(picked, playable);
        }
    }
}

// A query run again at once gives the rows of its last run only while
// nothing was written: a write through the store, through the program's
// connection, by another connection, or a new query text shows at once.
TEST_F(EngineOnDatabase, QueryRunAgainSeesEveryWrite) {
    const long long first = add("First");
    add("Second");
    auto normSel = [&] {
        auto rows = songs.run(QStringLiteral("NormSel"));
        // A failed run gives -1, which cannot be mistaken for an empty result.
        return rows ? rows->count() : -1;
    };
    struct Case {
        const char* write;
        std::function<void()> change;
        int rows;
    };
    // The cases build on each other. Of two songs one is switched off, leaving 1; a third is
    // added, giving 2; the other connection switches all on, giving 3; the new text selects a
    // single RecID, giving 1.
    const Case cases[] = {
        {"through the store",
         [&] {
             songs.writeFields(first, {{song::ScheduleSelect, Value(0)}});
         },
         1},
        {"through the program's connection", [&] { add("Third"); }, 2},
        {"by another connection",
         [&] {
             // A separate connection is the point of this case: the write must be noticed although
             // it did not pass through the connection the test holds.
             Database other = Database::open(path, nullptr, Database::Sharing::Separate);
             other.executeNative(QStringLiteral("UPDATE Recordings1 SET [Schedule Select] = 1"));
         },
         3},
        {"a new query text",
         [&] {
             db.queryDef(QStringLiteral("NormSel")).setSQL(QStringLiteral("SELECT * FROM Recordings1 WHERE RecID = 1"));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // Makes sure there is a finished run to be kept, so that a stale answer could show after
        // the change.
        normSel();
        c.change();
        EXPECT_EQ(normSel(), c.rows);
    }
}

// A run kept across writes to the columns its query orders or filters by
// gives the rows a new run of the query gives, in the same order; rows
// handed out before a write keep the order they were run in.
TEST_F(EngineOnDatabase, KeptRunGivesTheRowsOfANewRunAfterWritesToItsColumns) {
    // The two spellings of Birch are equal in the caseless artist order, so some rows tie on the
    // artist and fall to the next key.
    const char* const artists[] = {"Alder", "birch", "Birch", "Cedar"};
    std::vector<long long> ids;
    for (int i = 0; i < 16; ++i)
        ids.push_back(add(QStringLiteral("Song %1").arg(i), [&](SongRow& r) {
            r[song::Artist] = Value(QString::fromLatin1(artists[i % 4]));
            // Only five different dates for sixteen songs, so ties are common. Songs 1 and 6 share
            // both the caseless artist and the date, which tests that a kept run breaks ties as a
            // new one does.
            r[song::LastPlayed] = Value::date(clock.now() - 1 - (i % 5) / 24.0);
            r[song::TotalRequest] = Value(i % 3);
            // Songs 0, 6 and 12 start with requests; songs 3 and 10 start out of rotation.
            r[song::Sel] = Value(i % 6 == 0 ? 2 : 0);
            if (i % 7 == 3) r[song::ScheduleSelect] = Value(0);
        }));
    auto keysOf = [](StageRows& rows) {
        std::vector<long long> keys;
        // A missing key becomes -1 instead of being left out, so the lists still differ where a
        // row is lost.
        for (int i = 0; i < rows.count(); ++i) keys.push_back(rows.keyAt(i).value_or(-1));
        return keys;
    };
    // The reference answer: it runs the stored query directly and takes the bookmarks as RecIDs,
    // bypassing any rows the store has kept.
    auto newRun = [&](const QString& source) {
        Recordset rs;
        std::vector<long long> keys;
        if (!rs.open(db, source)) return keys;
        for (long long i = 0; i < rs.RecordCount(); ++i) keys.push_back(rs.bookmarkAt(i));
        return keys;
    };
    const QString sources[] = {QStringLiteral("BPSort"), QStringLiteral("LastPlay"), QStringLiteral("LeastPlayed"),
                               QStringLiteral("SRequest"), QStringLiteral("NormSel")};
    struct Case {
        const char* write;
        std::vector<std::pair<long long, std::vector<FieldEdit>>> writes;
    };
    const double now = clock.now();
    // Writes add up from case to case. In the third, songs 6 and 2 get the date songs 1 and 4
    // already have, a tie of four. Later song 8 leaves rotation and song 3 enters it, and the last
    // case moves song 7 to the newest date and then to the oldest, where only the second write may
    // count.
    const Case cases[] = {
        {"a play: the newest play", {{ids[1], {{song::LastPlayed, Value::date(now)}, {song::TotalRequest, Value(9)}}}}},
        {"two plays and the oldest play",
         {{ids[4], {{song::LastPlayed, Value::date(now)}}},
          {ids[9], {{song::LastPlayed, Value::date(now - 5)}}},
          {ids[14], {{song::LastPlayed, Value::date(now + 1)}, {song::TotalRequest, Value(0)}}}}},
        {"a tie, then an empty play date",
         {{ids[6], {{song::LastPlayed, Value::date(now)}}},
          {ids[2], {{song::LastPlayed, Value::date(now)}}},
          {ids[10], {{song::LastPlayed, Value()}}}}},
        {"requests used up and made", {{ids[0], {{song::Sel, Value(0)}}}, {ids[5], {{song::Sel, Value(7)}}}}},
        {"out of rotation and back",
         {{ids[8], {{song::ScheduleSelect, Value(0)}}}, {ids[3], {{song::ScheduleSelect, Value(1)}}}}},
        {"another artist", {{ids[12], {{song::Artist, Value(QStringLiteral("alder"))}}}}},
        {"the same row twice",
         {{ids[7], {{song::LastPlayed, Value::date(now + 2)}}}, {ids[7], {{song::LastPlayed, Value::date(now - 9)}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        // These results stay alive across the writes, so the store cannot reorder rows in place
        // without the check below noticing.
        std::vector<std::unique_ptr<StageRows>> before;
        std::vector<std::vector<long long>> beforeKeys;
        for (const QString& source : sources) {
            before.push_back(songs.run(source));
            ASSERT_TRUE(before.back());
            beforeKeys.push_back(keysOf(*before.back()));
        }
        // All writes of a case go in before any query is run again, so a kept run must take in
        // several changes at once.
        for (const auto& [id, edits] : c.writes) ASSERT_TRUE(songs.writeFields(id, edits));
        for (size_t i = 0; i < std::size(sources); ++i) {
            SCOPED_TRACE(sources[i].toStdString());
            EXPECT_EQ(keysOf(*before[i]), beforeKeys[i]);
            const auto rows = songs.run(sources[i]);
            ASSERT_TRUE(rows);
            // Order matters as well as content: the two lists must match position by position.
            EXPECT_EQ(keysOf(*rows), newRun(sources[i]));
        }
    }
}

// A commit of another connection that lands while the store writes a row
// (after it noted what the table looked like, before its own write) is not
// taken for part of that write: the kept rows no longer hold the song the
// other connection took out of rotation.
TEST_F(EngineOnDatabase, KeptRunSeesACommitThatLandsDuringItsOwnWrite) {
    const long long played = add("Played");
    const long long taken = add("Taken out");
    add("Stays");
    auto keysOfRun = [&] {
        std::vector<long long> keys;
        const auto rows = songs.run(QStringLiteral("NormSel"));
        for (int i = 0; rows && i < rows->count(); ++i) keys.push_back(rows->keyAt(i).value_or(-1));
        return keys;
    };
    // This first run gives the store rows to keep; without it the later run would be new and prove
    // nothing.
    ASSERT_EQ(keysOfRun().size(), 3u);

    // The other connection commits as the store's update starts to run.
    struct Injection {
        QString path;
        long long recId = 0;
        bool armed = true;
    } injection{path, taken};
    // SQLite calls this as a statement starts to run, passing the statement as the third argument.
    // It takes a plain function pointer, so the lambda captures nothing and gets its data through
    // the context pointer.
    auto inject = [](unsigned, void* ctx, void* stmt, void*) -> int {
        auto* in = static_cast<Injection*>(ctx);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        // The first 20 characters are the whole of the quoted UPDATE and table name, so other
        // statements on the connection, such as reads, are let through without effect.
        if (!in->armed || !sql || qstrncmp(sql, "UPDATE \"Recordings1\"", 20) != 0) return 0;
        // Disarmed before the other write, so the commit happens once however many updates follow.
        in->armed = false;
        Database other = Database::open(in->path, nullptr, Database::Sharing::Separate);
        other.executeNative(QStringLiteral("UPDATE Recordings1 SET [Schedule Select] = 0 WHERE RecID = ?"),
                            {Value(in->recId)});
        return 0;
    };
    // The hook sees only this connection, so the test depends on the store writing through it; the
    // check that the injection went off confirms that.
    sqlite3* h = db.handle();
    ASSERT_TRUE(h);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, inject, &injection);
    const bool written = songs.writeFields(played, {{song::LastPlayed, Value::date(clock.now())}});
    // Removed before any check can leave the test, because the hook holds a pointer to a local
    // variable.
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    ASSERT_TRUE(written);
    ASSERT_FALSE(injection.armed);
    // Confirms the other commit really reached the table, so a kept row below could only come from
    // stale data.
    ASSERT_EQ(field(taken, song::ScheduleSelect).toInt(), 0);

    const auto keys = keysOfRun();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), taken), 0);
    // Played and Stays remain; the first run had three.
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(EngineOnDatabase, HostRunsTheEngineOnTheProgramState) {
    // This test uses the program's own state instead of the fixture's st, so it is reset here and
    // again at the end to keep songs and slots from reaching other tests.
    resetState();
    state().Q_Len = 0;
    state().Sched_Time = clock.now();
    const long long id = add("Only");
    SelectionHost& host = selectionHost();
    host.setDatabase(path);
    state().Ply_Ld = 9;
    host.engine().auto_run();
    EXPECT_EQ(state().Sl_Table.Sl_RecId[9], id);
    EXPECT_EQ(host.engine().data3Source(), "NormSel");
    // Takes the host off this test's file before the fixture deletes the directory that holds it.
    host.setDatabase(QString());
    resetState();
}

}  // namespace
}  // namespace snv::selection
