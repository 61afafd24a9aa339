/*
 * Checks the music database as CreateMusicDatabase leaves it: tables, column order, defaults,
 * first rows and indexes. Each test gets a new file in a temporary directory, opened through
 * Database, and reads it mostly through a Recordset, whose ordinals are the song constants used
 * elsewhere. The later tests ask SQLite for its query plans and look for the expected index and
 * for the absence of a sort. They do so twice on one database, first as created, then after
 * indexes were dropped and EnsureSongIndexes put them back, so the order of the two rounds
 * matters.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sqlite3.h>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/jetsql.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/library/query_catalogue.h"

namespace snv {

// The virtual clock is installed before the database is created and withdrawn in TearDown, while
// the member it points to still exists. The path is kept as a member so that a test can try to
// create the same file again.
class MusicSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&vc);
        path = dir.filePath("dj1.mdb");
        QString error;
        ASSERT_TRUE(CreateMusicDatabase(path, &error)) << error.toStdString();
        db = Database::open(path, &error, Database::Sharing::Separate);
        // ASSERT rather than EXPECT: a fatal failure in SetUp keeps the test body from running on
        // a closed database.
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
    }
    void TearDown() override { setClock(nullptr); }

    QTemporaryDir dir;
    VirtualClock vc{45123.5};
    QString path;
    Database db;
};

// The lists are compared in order, so a table added or moved in the schema shows up here. A second
// creation on the same path must fail rather than replace the library.
TEST_F(MusicSchemaTest, HasItsTablesAndTheWeightsQuery) {
    EXPECT_EQ(db.tableNames(), QStringList({"Recordings1", "Type Lookup", "Category Weights", "Schedule", "Playlist"}));
    EXPECT_EQ(db.queryDefNames(), QStringList({"DSearch"}));
    EXPECT_FALSE(CreateMusicDatabase(path));  // exists
}

// Fields are addressed by number, so a column put in or taken out shifts those behind it. The
// sample covers both ends and points between, which reveals a shift even when the total is still
// 63.
TEST_F(MusicSchemaTest, SongTableHasSixtyThreeColumnsInOrder) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Recordings1"));
    ASSERT_EQ(rs.fieldCount(), 63);
    const struct {
        int ordinal;
        const char* name;
    } named[] = {{0, "RecID"},
                 {7, "Long title"},
                 {8, "Sel"},
                 {10, "Reserved 10"},
                 {11, "Min Time Between Plays"},
                 {19, "Valid Start time"},
                 {23, "Valid Monday"},
                 {29, "Valid Sunday"},
                 {33, "AccessDate"},
                 {37, "Size"},
                 {39, "Source"},
                 {44, "AM40"},
                 {50, "End Pos"},
                 {54, "Schedule Select"},
                 {57, "Monthly Reset"},
                 {58, "Length"},
                 {62, "Request Week4"}};
    for (const auto& n : named) EXPECT_EQ(rs.fieldName(n.ordinal).toStdString(), n.name);
}

// Only the title is set, so every other value read back is a default. End Pos starts at -1, which
// the preview rules treat as no end cue, and the weekdays start as allowed. The restart dates are
// compared with SystemClock, not with the fixture's clock standing at 45123.5, and may differ by
// 2/1440 of a day, which is two minutes.
TEST_F(MusicSchemaTest, ANewSongRowIsPlayableInRotation) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Recordings1"));
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.setValue(song::Title, "New"));
    ASSERT_TRUE(rs.Update());
    // The recordset is moved to the new row explicitly before its values are read.
    ASSERT_TRUE(rs.setBookmark(rs.LastModified()));
    const struct {
        int ordinal;
        Value expected;
    } defaults[] = {
        {song::RecID, Value(1)},
        {song::Artist, Value("")},
        {song::Sel, Value(0)},
        {song::TotalRequest, Value(0)},
        {10, Value()},
        {song::MinTimeBetweenPlays, Value::date(0)},
        {song::LastPlayed, Value::date(0)},
        {song::MaxPlayDay, Value(0)},
        {song::HowManyThisMonth, Value(0)},
        {song::ValidStartTime, Value::date(0)},
        {song::ValidEndTime2, Value::date(0)},
        {song::ValidMonday, Value(true)},
        {song::ValidSunday, Value(true)},
        {song::AccessDate, Value()},
        {song::CreationDate, Value()},
        {song::Size, Value(0.0)},
        {song::Source, Value("")},
        {song::AM40, Value(0)},
        {song::EndPos, Value(-1.0)},
        {song::FadeOut, Value(false)},
        {song::ScheduleSelect, Value(0)},
        {song::Length, Value::date(0)},
        {song::RequestWeek4, Value(0)},
    };
    for (const auto& d : defaults)
        EXPECT_TRUE(rs.value(d.ordinal).same(d.expected))
            << rs.fieldName(d.ordinal).toStdString() << " = " << rs.value(d.ordinal).toText().toStdString();
    // Restart dates are due now by the local time, as any SQLite client writes them.
    for (int o : {song::DailyReset, song::WeeklyReset, song::MonthlyReset})
        EXPECT_NEAR(rs.value(o).toDouble(), SystemClock().now(), 2.0 / 1440) << o;
    // Cue points keep fractions of a second.
    ASSERT_TRUE(rs.Edit());
    // A whole-number column would lose the quarter second.
    ASSERT_TRUE(rs.setValue(song::StartPos, 1.25));
    ASSERT_TRUE(rs.Update());
    EXPECT_DOUBLE_EQ(rs.value(song::StartPos).toDouble(), 1.25);
}

// Keys below 20 are kept for the built-in categories, so the first one an operator adds gets 20
// however few of them exist. Code may therefore tell the two kinds apart by key.
TEST_F(MusicSchemaTest, BuiltInCategoriesHaveKeysBelowTwentyAndNewOnesStartAtTwenty) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "select * from [Type Lookup] Order by [Type]"));
    EXPECT_EQ(rs.RecordCount(), builtInCategories().size());
    while (!rs.Eof()) {
        EXPECT_LT(rs.value("TypeID").toInt(), 20);
        rs.MoveNext();
    }
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.setValue("Type", "Jazz"));
    ASSERT_TRUE(rs.Update());
    // LastModified gives the key of the row just written, here the first free one from 20 on.
    EXPECT_EQ(rs.LastModified(), 20);
    // The table refuses the same name twice; a name in other letter case is another category.
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.setValue("Type", "Jazz"));
    EXPECT_FALSE(rs.Update());
    // The refused row is still pending after the failed Update and is dropped before the next
    // AddNew.
    rs.CancelUpdate();
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.setValue("Type", "JAZZ"));
    EXPECT_TRUE(rs.Update());
}

// The query is opened in lower case although it is stored as DSearch, so its name is found without
// regard to case. The weights hold one row for each built-in category plus the placeholder, which
// comes first.
TEST_F(MusicSchemaTest, DSearchStartsWithAPlaceholderAndWritesThrough) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "dsearch"));
    ASSERT_EQ(rs.fieldCount(), 4);
    EXPECT_EQ(rs.fieldName(1), "Type");
    EXPECT_EQ(rs.fieldName(2), "ValidFiles");
    EXPECT_EQ(rs.fieldName(3), "ExcludeFiles");
    EXPECT_EQ(rs.RecordCount(), builtInCategories().size() + 1);
    EXPECT_EQ(rs.value(1).toText(), weightsPlaceholderType());
    EXPECT_EQ(rs.value(3).toText(), "99");
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(rs.value(1).toText(), builtInCategories().first());
    EXPECT_EQ(rs.value(2).toText(), "15");

    ASSERT_TRUE(rs.Edit());
    // The leading space is part of the value: the weights are text, and the last check expects it
    // back unchanged.
    ASSERT_TRUE(rs.setValue(3, " 3"));
    ASSERT_TRUE(rs.Update());
    ASSERT_TRUE(rs.AddNew());
    // Column 0 is left unset; the new row gets its other three values here.
    ASSERT_TRUE(rs.setValue(1, "Jazz"));
    ASSERT_TRUE(rs.setValue(2, "15"));
    ASSERT_TRUE(rs.setValue(3, "99"));
    ASSERT_TRUE(rs.Update());
    // The rows are read again, so Jazz is found as stored data and not as a leftover of the edit.
    ASSERT_TRUE(rs.Requery());
    ASSERT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.value(1).toText(), "Jazz");
    // Reading the table itself with native SQL proves that an edit made through the query reached
    // Category Weights.
    EXPECT_EQ(db.scalar("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = 'Always'")->toText(), " 3");
}

// A new library starts with one schedule row that is switched on, covers Sunday and plays the
// category Always, which is also a built-in one.
TEST_F(MusicSchemaTest, ScheduleHoldsTheAlwaysRowAndPlaylistItsColumns) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Schedule"));
    ASSERT_EQ(rs.fieldCount(), 19);
    EXPECT_EQ(rs.fieldName(18), "Run Now");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value("Name").toText(), "Always");
    EXPECT_TRUE(rs.value("Power").toBool());
    EXPECT_EQ(rs.value("Type1").toText(), "Always");
    EXPECT_TRUE(rs.value("Su").same(Value(true)));
    EXPECT_TRUE(rs.value("STime").same(rs.value("ETime")));  // equal times: all day

    // The same recordset is opened again on another table; the fields and rows now come from
    // Playlist.
    ASSERT_TRUE(rs.open(db, "Playlist"));
    ASSERT_EQ(rs.fieldCount(), 7);
    EXPECT_EQ(rs.fieldName(1), "Song RecID");
    EXPECT_EQ(rs.fieldName(2), "Playlist RecID");
    EXPECT_EQ(rs.fieldName(3), "Entry Title");
    EXPECT_EQ(rs.fieldName(4), "Playlist Name");
    EXPECT_EQ(rs.fieldName(6), "Play Order");
}

TEST_F(MusicSchemaTest, StageIndexesComeWithANewDatabaseAndAreAddedToAnOlderOne) {
    // The names are counted in SQLite's own catalogue, so the result depends on what is in the
    // file and not on what EnsureSongIndexes reports.
    const QString stageIndexes = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('Recordings1 Source', 'Recordings1 Sel', "
        "'Recordings1 Selectable', 'Recordings1 Block Party', 'Recordings1 Charts')");
    EXPECT_EQ(db.scalar(stageIndexes)->toInt(), 5);

    // A database made before the indexes: they are added, twice harmlessly.
    for (const char* name : {"Recordings1 Source", "Recordings1 Block Party"})
        ASSERT_TRUE(db.executeNative(QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(name))));
    // Confirms that the two drops took effect, 5 - 2 = 3; otherwise the later count of 5 would
    // prove nothing.
    ASSERT_EQ(db.scalar(stageIndexes)->toInt(), 3);
    EXPECT_TRUE(EnsureSongIndexes(db));
    // The second call finds nothing to add and must still report success, so it can be run on a
    // database that is already up to date.
    EXPECT_TRUE(EnsureSongIndexes(db));
    EXPECT_EQ(db.scalar(stageIndexes)->toInt(), 5);

    // A database without a song table gets nothing.
    Database other = Database::create(dir.filePath("other.mdb"));
    // The database has to be open, or the refusal below could come from the failed open instead of
    // the missing song table.
    ASSERT_TRUE(other.isOpen());
    EXPECT_FALSE(EnsureSongIndexes(other));
}

// The plan SQLite makes for a stored query of the catalogue, one step a line.
QString queryPlan(const Database& db, const QString& storedQuery) {
    QString jet;
    for (const StoredQuery& q : queryCatalogue(15))
        if (q.name == storedQuery) jet = q.text;
    sqlite3_stmt* st = nullptr;
    // The catalogue's text is in Jet's dialect and has to be translated before SQLite can explain
    // it. The bytes are held in a variable because constData points into them during the prepare.
    const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + db.translate(jet)).toUtf8();
    // A failed prepare leaves no statement to finalize. The text returned names no index, so the
    // caller's check for the index fails; the check for a missing sort alone would pass.
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<fails>");
    QString plan;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step.
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
    sqlite3_finalize(st);
    return plan;
}

// The library editor's sorts and the least-played and last-played turns of
// rotation read their rows in order from an index, without sorting.
TEST_F(MusicSchemaTest, StoredSortsReadTheirIndexesInNewAndOlderDatabases) {
    // Each stored sort is paired with the index whose order it has to follow.
    const struct {
        const char* query;
        const char* index;
    } sorts[] = {{"Title Sort", "Recordings1 Title"},
                 {"Artist Sort", "Recordings1 Artist"},
                 {"FName", "Recordings1 Long title"},
                 {"LeastPlayed", "Recordings1 Least Played"},
                 {"LastPlay", "Recordings1 Last Played"}};
    // The untouched database comes first, because the second round drops the indexes from the same
    // file.
    for (bool older : {false, true}) {
        if (older) {
            // A database made before these indexes gets them from the index step.
            for (const auto& s : sorts)
                ASSERT_TRUE(db.executeNative(QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(s.index))));
            // Without this call the second round would find the indexes gone and the plans would
            // fall back to sorting.
            ASSERT_TRUE(EnsureSongIndexes(db));
        }
        for (const auto& s : sorts) {
            SCOPED_TRACE(std::string(s.query) + (older ? " (older)" : " (new)"));
            const QString plan = queryPlan(db, QLatin1String(s.query));
            EXPECT_TRUE(plan.contains(QLatin1String(s.index))) << plan.toStdString();
            // SQLite names a TEMP B-TREE in the plan when it has to collect and sort the rows
            // itself. An index may be used for searching and a sort still follow, so both checks
            // are needed.
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        }
    }
}

// The plan of the query that takes a stored query's ordered row keys (what a
// recordset over it reads when it is run).
QString keysPlan(const Database& db, const QString& storedQuery) {
    QString jet;
    for (const StoredQuery& q : queryCatalogue(15))
        if (q.name == storedQuery) jet = q.text;
    // The callback tells keyOnlySelect which names are real tables. The shortened query can be
    // answered from an index alone where the full one has to visit the rows, so its plan may
    // differ from that of queryPlan.
    const QString keys = keyOnlySelect(db.translate(jet), [&db](const QString& t) { return db.isTable(t); });
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + keys).toUtf8();
    // An empty key query counts as a failure and is tested on keys, since sql already holds the
    // EXPLAIN prefix and is not empty.
    if (keys.isEmpty() || sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<fails>");
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
    sqlite3_finalize(st);
    return plan;
}

// COVERING INDEX in a plan means that SQLite takes everything from the index and does not read the
// table rows. Four of the lists share one index, so a change to its columns or condition affects
// all four.
TEST_F(MusicSchemaTest, JukeboxListsReadTheirIndexesInNewAndOlderDatabases) {
    const struct {
        const char* query;
        const char* step;
    } lists[] = {{"CRequest", "COVERING INDEX Recordings1 Current Requests"},
                 {"PopRock", "COVERING INDEX Recordings1 Title Categories"},
                 {"TopDance", "COVERING INDEX Recordings1 Title Categories"},
                 {"AdultCon", "COVERING INDEX Recordings1 Title Categories"},
                 {"TopCountry", "COVERING INDEX Recordings1 Title Categories"},
                 {"PLNames", "COVERING INDEX Recordings1 Playlist Titles"}};
    for (bool older : {false, true}) {
        if (older) {
            // Three drops are enough for the six lists, as they use three different indexes.
            for (const char* index :
                 {"Recordings1 Current Requests", "Recordings1 Title Categories", "Recordings1 Playlist Titles"})
                ASSERT_TRUE(db.executeNative(QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(index))));
            ASSERT_TRUE(EnsureSongIndexes(db));
        }
        for (const auto& l : lists) {
            SCOPED_TRACE(std::string(l.query) + (older ? " (older)" : " (new)"));
            // The key query is explained here, not the full one: selecting all 63 columns would
            // need the table rows, and the index could not cover it.
            const QString plan = keysPlan(db, QLatin1String(l.query));
            EXPECT_TRUE(plan.contains(QLatin1String(l.step))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        }
    }
}

// The selection's turns over the selectable songs, the hot list and the
// chart intros' songs with a role read their keys in order from the partial
// indexes (only their own entries), in a new database and in one made with the
// earlier indexes that carried Schedule Select in every entry, which go.
TEST_F(MusicSchemaTest, SelectableTurnsReadPartialIndexesAndOlderFlagIndexesGo) {
    // LeastPlayed and LastPlay were checked above with their full text; here their key queries
    // must read the same indexes.
    const struct {
        const char* query;
        const char* index;
    } turns[] = {{"NormSel", "Recordings1 Selectable"},       {"BPSort", "Recordings1 Block Party"},
                 {"LeastPlayed", "Recordings1 Least Played"}, {"LastPlay", "Recordings1 Last Played"},
                 {"HotList", "Recordings1 Charted"},          {"Special Sort", "Recordings1 Roles"}};
    // The names are compared whole, so Recordings1 Block Party is not counted as Recordings1
    // Block.
    const QString older = QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN ('Recordings1 Rotation', "
        "'Recordings1 Block', 'Recordings1 Schedule')");
    for (bool earlier : {false, true}) {
        if (earlier) {
            // The library as an earlier version left it.
            for (const char* index : {"Recordings1 Selectable", "Recordings1 Block Party"})
                ASSERT_TRUE(db.executeNative(QStringLiteral("DROP INDEX \"%1\"").arg(QLatin1String(index))));
            // One call runs three statements separated by semicolons. The count after it makes
            // sure that all three indexes exist, so that their later absence is the work of
            // EnsureSongIndexes.
            ASSERT_TRUE(db.executeNative(QStringLiteral(
                "CREATE INDEX \"Recordings1 Rotation\" ON Recordings1 (RecID, \"Schedule Select\");"
                "CREATE INDEX \"Recordings1 Block\" ON Recordings1 (Artist, \"Last Played\", RecID, "
                "\"Schedule Select\");"
                "CREATE INDEX \"Recordings1 Schedule\" ON Recordings1 (Category COLLATE BINARY, Type COLLATE BINARY, "
                "Speed COLLATE BINARY, T40, C40, D40, AM40, \"Schedule Select\")")));
            ASSERT_EQ(db.scalar(older)->toInt(), 3);
            // This one call has to do both halves: remove the three older indexes and create the
            // two dropped ones.
            ASSERT_TRUE(EnsureSongIndexes(db));
        }
        // Checked in both rounds: a new database must not contain the older indexes, and an
        // upgraded one must have lost them.
        EXPECT_EQ(db.scalar(older)->toInt(), 0);
        for (const auto& t : turns) {
            SCOPED_TRACE(std::string(t.query) + (earlier ? " (older)" : " (new)"));
            // The plan is taken after the index step, so it shows SQLite's choice among the
            // indexes that remain.
            const QString plan = keysPlan(db, QLatin1String(t.query));
            EXPECT_TRUE(plan.contains(QLatin1String(t.index))) << plan.toStdString();
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
        }
    }
}

}  // namespace snv
