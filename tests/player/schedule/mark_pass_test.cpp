// The Schedule Select flags kept between evaluations: nothing read while
// nothing they depend on changed, and a switch written in slices.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>

#include "tests/player/schedule/schedule_fixture.h"

namespace snv::testing {
namespace {

class MarkPassTest : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        settledOn(DatePart(clock.now()));
        rockRow = addSchedule(Sched{});  // Rock
        Sched pop;
        pop.type1 = "Pop";
        pop.power = false;
        popRow = addSchedule(pop);
        for (int i = 0; i < 6; ++i) rock.push_back(addSong("Rock"));
        for (int i = 0; i < 6; ++i) popSongs.push_back(addSong("Pop"));
        services.songs = &keptSongs;
    }
    void TearDown() override {
        if (program.isOpen()) sqlite3_trace_v2(program.handle(), 0, nullptr, nullptr);
        program.close();
        ScheduleTest::TearDown();
    }

    // The songs whose flag selects them.
    std::set<long long> selectable() {
        std::set<long long> out;
        QueryRows rows;
        EXPECT_TRUE(rows.open(db, QStringLiteral("SELECT RecID FROM Recordings1 WHERE \"Schedule Select\" > 0")));
        while (rows.next()) out.insert(rows.value(0).toInt());
        return out;
    }
    static std::set<long long> of(const std::vector<long long>& ids) { return {ids.begin(), ids.end()}; }
    void finish() {
        for (int i = 0; i < 1000 && !marks.resume(); ++i) {
        }
        ASSERT_FALSE(marks.underWay());
    }
    void switchTo(long long on, long long off) {
        ASSERT_TRUE(
            db.executeNative("UPDATE Schedule SET Power = (ID = ?1) WHERE ID IN (?1, ?2)", {Value(on), Value(off)}));
    }

    // Every statement run on the program's connection to the music database
    // that reads or writes rows of the song table (not a pragma on its
    // columns), while `watch` is on.
    static int traced(unsigned, void* ctx, void* stmt, void*) {
        auto* self = static_cast<MarkPassTest*>(ctx);
        const QByteArray sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (self->watch && sql.contains("Recordings1") && !sql.trimmed().toUpper().startsWith("PRAGMA"))
            self->songReads << QString::fromUtf8(sql);
        return 0;
    }
    void traceProgram() {
        program = Database::open(home.filePath("dj1.mdb"));
        ASSERT_TRUE(program.isOpen());
        sqlite3_trace_v2(program.handle(), SQLITE_TRACE_STMT, traced, this);
    }

    long long rockRow = 0, popRow = 0;
    std::vector<long long> rock, popSongs;
    int resumeAsked = 0;
    schedule::SelectableMarks marks{2, 0};
    schedule::DataControlSongTable keptSongs{[this]() -> DataControl& { return mainDB; }, &marks};
    Database program;  // the program's own connection (the data controls')
    bool watch = false;
    QStringList songReads;
};

// The evaluation after one that wrote the flags reads no row of the song
// table while nothing the flags depend on changed: a play written through
// the program's connection changes nothing it depends on; a category
// changed there, a flag changed by another connection or the connection
// opened again make it check (and put right) the flags.
TEST_F(MarkPassTest, EvaluationReadsTheSongTableOnlyWhenWhatTheFlagsDependOnChanged) {
    evaluate();
    finish();
    ASSERT_EQ(selectable(), of(rock));
    traceProgram();

    const struct {
        const char* what;
        std::function<void()> change;
        bool reads;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a play through the program's connection",
         [&] {
             program.executeNative(
                 "UPDATE Recordings1 SET \"Last Played\" = 45458, \"Total Request\" = 3 "
                 "WHERE RecID = ?1",
                 {Value(rock[0])});
         },
         false},
        {"a flag written to the value it has",
         [&] {
             program.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 1 WHERE RecID = ?1", {Value(rock[1])});
         },
         false},
        {"a category changed through the program's connection",
         [&] { program.executeNative("UPDATE Recordings1 SET Category = 'Pop' WHERE RecID = ?1", {Value(rock[2])}); },
         true},
        {"a song added through the program's connection",
         [&] { program.executeNative("INSERT INTO Recordings1 (Title, Category) VALUES ('New', 'Rock')"); }, true},
        {"a flag changed by another connection",
         [&] {
             db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 1 WHERE RecID = ?1", {Value(popSongs[0])});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        songReads.clear();
        watch = true;
        evaluate();
        finish();
        watch = false;
        EXPECT_EQ(!songReads.isEmpty(), c.reads) << songReads.join('\n').toStdString();
        // The flags follow the marks whatever changed.
        const auto rockNow = db.scalar(
                                   "SELECT group_concat(RecID) FROM (SELECT RecID FROM Recordings1 "
                                   "WHERE Category = 'Rock' ORDER BY RecID)")
                                 ->toText();
        const auto selectedNow = db.scalar(
                                       "SELECT group_concat(RecID) FROM (SELECT RecID FROM Recordings1 "
                                       "WHERE \"Schedule Select\" > 0 ORDER BY RecID)")
                                     ->toText();
        EXPECT_EQ(selectedNow, rockNow);
    }

    // The connection closed and opened again: what was known of it goes.
    CloseConnections(home.filePath("dj1.mdb"));
    traceProgram();
    songReads.clear();
    watch = true;
    evaluate();
    watch = false;
    EXPECT_FALSE(songReads.isEmpty());
}

// A switch is written a slice at a time. Between slices a set finds only
// songs of the earlier or the new marks, and all of one of them: first the
// new songs join, then the earlier ones leave. Another switch in the middle
// starts again with its own marks.
TEST_F(MarkPassTest, SwitchIsWrittenInSlicesAndASetMeanwhileDrawsFromBothMarks) {
    marks.setResumeLater([this] { ++resumeAsked; });
    evaluate();
    finish();
    ASSERT_EQ(selectable(), of(rock));

    switchTo(popRow, rockRow);
    resumeAsked = 0;
    evaluate();
    EXPECT_EQ(active(), QStringList{"Pop"});
    EXPECT_TRUE(marks.underWay());
    EXPECT_EQ(resumeAsked, 1);
    std::set<long long> both = of(rock);
    both.insert(popSongs.begin(), popSongs.end());
    int slices = 1;
    bool sawMix = false;
    for (; marks.underWay() && slices < 100; ++slices) {
        const auto now = selectable();
        EXPECT_TRUE(std::includes(both.begin(), both.end(), now.begin(), now.end()));
        const auto hasAll = [&](const std::vector<long long>& ids) {
            return std::all_of(ids.begin(), ids.end(), [&](long long id) { return now.count(id) > 0; });
        };
        EXPECT_TRUE(hasAll(rock) || hasAll(popSongs)) << slices;
        sawMix = sawMix || (now != of(rock) && now != of(popSongs));
        marks.resume();
    }
    EXPECT_GT(slices, 4);
    EXPECT_TRUE(sawMix);
    EXPECT_EQ(selectable(), of(popSongs));

    // Back to Rock, then (two slices later) to Pop again: Pop at the end.
    switchTo(rockRow, popRow);
    evaluate();
    marks.resume();
    switchTo(popRow, rockRow);
    evaluate();
    finish();
    EXPECT_EQ(selectable(), of(popSongs));
}

}  // namespace
}  // namespace snv::testing
