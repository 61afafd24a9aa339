// The weight limiter and cycle over DSearch, and the Schedule Select flag
// of every song.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/player/schedule/schedule_fixture.h"

namespace snv::testing {
namespace {

// Sets up one Rock and one Pop schedule row, in that order, so the tests below vary only the
// weights and what was active before. The order matters because the expected active lists follow
// the schedule rows.
class WeightsTest : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        settledOn(DatePart(clock.now()));  // 15 June, 12:00; the new day began at 00:02
        addSchedule(with("Rock"));
        addSchedule(with("Pop"));
    }
    static Sched with(const char* category) {
        Sched s;
        s.type1 = category;
        return s;
    }
    // The categories the previous evaluation left active.
    void previouslyActive(const QStringList& categories) {
        // Act_Cat is filled from index 1, and index 0 is left alone. Slots past the end of the
        // list keep what they held, so a shorter list needs a fresh state first.
        for (int i = 0; i < categories.size(); ++i) state().Act_Cat[i + 1] = categories[i];
    }
};

TEST_F(WeightsTest, LimiterHoldsBackCategoriesWithoutPlaysLeftFromTheNewDayOn) {
    // Rock has used 15 of 15 plays and is held back. Pop has used 4 of 10 and may still play.
    setWeights("Rock", "15", "15");
    setWeights("Pop", "10", " 4");
    // Pop must have been active with plays left, or the evaluation would start a new cycle, set
    // both counts to 0 and let Rock play as well.
    previouslyActive({"Pop"});

    evaluate();
    EXPECT_EQ(active(), QStringList{"Pop"});
    EXPECT_EQ(display.active, "Pop, ");
    EXPECT_EQ(display.disabled, "Rock, ");
    EXPECT_EQ(display.limiter, "Weight Limiter ON");
    EXPECT_EQ(countOf("Rock"), "15");  // Pop still had plays left: no new cycle

    // Before the new day (now 13:00) every scheduled category plays, whatever its count.
    setSetting("Time For New Day", Value::date(TimeSerial(13, 0, 0)));
    evaluate();
    EXPECT_EQ(active(), (QStringList{"Rock", "Pop"}));
    EXPECT_EQ(display.active, "Rock, Pop, ");
    EXPECT_EQ(display.disabled, "");
    EXPECT_EQ(display.limiter, "Weight Limiter OFF");
}

TEST_F(WeightsTest, CycleRestartsWhenNoActiveCategoryHasPlaysLeftOrAfterARandomPick) {
    // Rock stands at 15 of 15 throughout, so the outcome depends on Pop's count, the earlier
    // active list and Wt_Reset. Pop at 4 of 10 keeps the cycle going only if Pop itself was active
    // before: with just Country in the list, the same count leads to a restart.
    const struct {
        const char* what;
        QStringList before;
        const char* popCount;
        bool wtReset;
        bool restarts;
    } cases[] = {
        {"plays left", {"Pop"}, " 4", false, false},
        {"no plays left", {"Rock", "Pop"}, "10", false, true},
        {"random pick", {"Pop"}, " 4", true, true},
        {"only an unlimited category active", {"Country"}, " 4", false, true},
        {"first evaluation after start-up", {}, " 4", false, true},
    };
    // Added after the fixture's two rows, so Country comes last in the expected active lists.
    addSchedule(with("Country"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // previouslyActive does not clear old slots, so without a reset the categories of one case
        // would leak into a later one with a shorter list.
        resetState();
        previouslyActive(c.before);
        state().Wt_Reset = c.wtReset;
        setWeights("Rock", "15", "15");
        setWeights("Pop", "10", c.popCount);
        // The count 99 makes Country unlimited: it plays although 99 is above its limit of 15, and
        // a restart leaves the 99 in place.
        setWeights("Country", "15", "99");
        // Gives the first weights row a count of its own, so that a restart which wrongly reached
        // it would show as 0 below.
        ASSERT_TRUE(db.executeNative("UPDATE \"Category Weights\" SET ExcludeFiles = ' 5' WHERE WeightID = 1"));

        evaluate();

        EXPECT_EQ(countOf("Rock"), c.restarts ? "0" : "15");
        // The comparison is on text: a count left alone keeps its padding (" 4"), while a
        // restarted one reads "0".
        EXPECT_EQ(countOf("Pop"), c.restarts ? "0" : c.popCount);
        EXPECT_EQ(countOf("Country"), "99");
        // The first weights row takes no part.
        EXPECT_EQ(db.scalar("SELECT ExcludeFiles FROM \"Category Weights\" WHERE WeightID = 1")->toText(), " 5");
        // The evaluation uses up the random pick mark. Left set, it would restart the cycle again
        // next time.
        EXPECT_FALSE(state().Wt_Reset);
        // Restarted categories play again in the same evaluation.
        EXPECT_EQ(active(), c.restarts ? (QStringList{"Rock", "Pop", "Country"}) : (QStringList{"Pop", "Country"}));
    }
}

TEST_F(WeightsTest, RepeatedCategoryIsListedTwiceAndTheFirstWeightsRowNeverPlays) {
    addSchedule(with("Rock"));
    addSchedule(Sched{});
    // The row just added has the highest ID, so only that one gets the placeholder type. It must
    // then show up in neither the active nor the disabled list.
    ASSERT_TRUE(db.executeNative("UPDATE Schedule SET Type1 = ?1 WHERE ID = (SELECT max(ID) FROM Schedule)",
                                 {Value(weightsPlaceholderType())}));
    previouslyActive({"Rock"});

    evaluate();

    EXPECT_EQ(active(), (QStringList{"Rock", "Pop", "Rock"}));
    EXPECT_EQ(display.active, "Rock, Pop, Rock, ");
    EXPECT_EQ(display.disabled, "");
}

// All songs start with the flag set, so an expected 0 proves that the evaluation cleared it. The
// two equal Rock rows show that a repeated category still gives a flag of 1.
TEST_F(ScheduleTest, ScheduleSelectMatchesAnyCategoryTextExactlyAndChartsOnlyWithChartRows) {
    settledOn(DatePart(clock.now()));
    addSchedule(Sched{});  // Rock
    addSchedule(Sched{});  // Rock again
    const struct {
        const char* what;
        Value category, type, speed;
        // Either chart value above 0 makes a song charted, but that counts only once a schedule
        // row uses charts: the Pop song with am40 = 12 goes from 0 to 1.
        int am40, t40;
        int withoutCharts, withCharts;
    } songsTable[] = {
        {"Category", "Rock", "", "", 0, 0, 1, 1},
        {"Type", "Pop", "Rock", "", 0, 0, 1, 1},
        {"Speed", "Pop", "Dance", "Rock", 0, 0, 1, 1},
        {"lower case", "rock", "ROCK", "", 0, 0, 0, 0},
        {"empty texts", Value(), Value(), Value(), 0, 0, 0, 0},
        {"request chart", "Pop", "", "", 12, 0, 0, 1},
        {"top 40", "Pop", "", "", 0, 3, 0, 1},
        {"not charted", "Pop", "", "", 0, 0, 0, 0},
    };
    std::vector<long long> ids;
    for (const auto& s : songsTable) {
        ids.push_back(addSong(s.category, s.type, s.speed));
        ASSERT_TRUE(
            db.executeNative("UPDATE Recordings1 SET AM40 = ?1, T40 = ?2, \"Schedule Select\" = 1 WHERE RecID = ?3",
                             {Value(s.am40), Value(s.t40), Value(ids.back())}));
    }

    evaluate();
    EXPECT_EQ(active(), (QStringList{"Rock", "Rock"}));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(selected(ids[i]), songsTable[i].withoutCharts) << songsTable[i].what;

    // A third row with "Use PL" set turns Chart_Sched on. The songs matched by category text must
    // keep their marks.
    const long long charts = addSchedule(Sched{});
    ASSERT_TRUE(db.executeNative("UPDATE Schedule SET \"Use PL\" = 1 WHERE ID = ?1", {Value(charts)}));
    evaluate();
    EXPECT_EQ(state().Chart_Sched, 1);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(selected(ids[i]), songsTable[i].withCharts) << songsTable[i].what;
}

// Only a song whose flag differs from its mark is written: a flag that holds
// costs no write, and a value other than 0 or 1 is put right.
TEST_F(ScheduleTest, OnlySongsWhoseFlagChangesAreWritten) {
    settledOn(DatePart(clock.now()));
    addSchedule(Sched{});  // Rock
    const struct {
        const char* category;
        // The flag before the evaluation. The values 2 and empty count as different from the marks
        // 1 and 0, so those two songs are written as well.
        Value flag;
        int marked;
        bool written;
    } songsTable[] = {
        {"Rock", Value(1), 1, false}, {"Pop", Value(0), 0, false}, {"Rock", Value(0), 1, true},
        {"Pop", Value(1), 0, true},   {"Rock", Value(2), 1, true}, {"Pop", Value(), 0, true},
    };
    std::vector<long long> ids;
    for (const auto& s : songsTable) {
        ids.push_back(addSong(s.category));
        ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = ?1 WHERE RecID = ?2",
                                     {s.flag, Value(ids.back())}));
    }
    // SQLite fires an UPDATE OF trigger whenever the column is assigned, even with an equal value,
    // so needless writes are caught too. The trigger is created after the flags are prepared to
    // keep those updates out of the log.
    ASSERT_TRUE(
        db.executeNative("CREATE TABLE Written (RecID INTEGER);"
                         "CREATE TRIGGER written AFTER UPDATE OF \"Schedule Select\" ON Recordings1 "
                         "BEGIN INSERT INTO Written VALUES (NEW.RecID); END"));
    // The keys written, in order (a key written twice shows twice).
    auto written = [&] {
        // group_concat gives NULL over no rows, and ifnull turns that into text that can be
        // compared.
        return db.scalar("SELECT ifnull(group_concat(RecID, ','), '') FROM (SELECT RecID FROM Written ORDER BY RecID)")
            ->toText();
    };

    evaluate();
    QStringList expected;
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(selected(ids[i]), songsTable[i].marked) << i;
        if (songsTable[i].written) expected << QString::number(ids[i]);
    }
    EXPECT_EQ(written(), expected.join(u','));

    // Nothing changed since: nothing is written.
    ASSERT_TRUE(db.executeNative("DELETE FROM Written"));
    evaluate();
    EXPECT_EQ(written(), "");

    // Flags changed behind the evaluation's back (songs 0, 2, 4 are Rock):
    // exactly those are put back.
    const struct {
        const char* what;
        // Pairs of an index into ids and the flag to force on that song. In the last case song 0
        // is cleared and song 3 set, so three songs are flagged before and after, and comparing
        // totals would miss the change.
        std::vector<std::pair<size_t, int>> flags;
    } changes[] = {
        {"one set", {{1, 1}}},
        {"one cleared", {{2, 0}}},
        {"one set and one cleared, as many as before", {{0, 0}, {3, 1}}},
    };
    for (const auto& c : changes) {
        QStringList changed;
        for (const auto& [song, flag] : c.flags) {
            ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = ?1 WHERE RecID = ?2",
                                         {Value(flag), Value(ids[song])}));
            // The pairs are listed by rising index so that this order agrees with the sorted keys
            // from written().
            changed << QString::number(ids[song]);
        }
        // The trigger has also logged the test's own updates, so the log is emptied just before
        // the evaluation.
        ASSERT_TRUE(db.executeNative("DELETE FROM Written"));
        evaluate();
        EXPECT_EQ(written(), changed.join(u',')) << c.what;
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(selected(ids[i]), songsTable[i].marked) << c.what << i;
    }
}

TEST_F(ScheduleTest, SongsThatCannotBeMarkedKeepTheirMarksAndTheEvaluationCompletes) {
    settledOn(DatePart(clock.now()));
    addSchedule(Sched{});
    const long long rock = addSong("Rock");
    const long long pop = addSong("Pop");
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 1 WHERE RecID = ?1", {Value(pop)}));
    // Refuses flag updates for the Pop song only. Its flag is 1 and should become 0, so the
    // evaluation is bound to hit the refusal.
    ASSERT_TRUE(
        db.executeNative(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE OF \"Schedule Select\" ON Recordings1 "
                                        "WHEN OLD.RecID = %1 BEGIN SELECT RAISE(ABORT, 'row locked'); END")
                             .arg(pop)));
    SkipLog log;

    evaluate();

    // Rock should have become 1, yet it stays 0: one refused row leaves the other marks unchanged
    // too. The active list is still worked out, and the failure is logged once.
    EXPECT_EQ(selected(rock), 0);
    EXPECT_EQ(selected(pop), 1);
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_EQ(log.entries().filter("cannot be marked").size(), 1) << log.entries().join('\n').toStdString();
}

}  // namespace
}  // namespace snv::testing
