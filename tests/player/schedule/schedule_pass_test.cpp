// The schedule pass: which rows run for the moment the next songs start,
// what they activate, their "Running Now?" flag and the category override.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/player/schedule/schedule_fixture.h"

namespace snv::testing {
namespace {

// Dates count in days and the time is the fraction, so noon adds 0.5 to the day's number.
double at(int y, int mo, int d, int h, int mi) { return DateSerial(y, mo, d) + TimeSerial(h, mi, 0); }

// One row of the table test: the clock, the lead of the queue, the schedule row and whether it
// should run. The rules are judged at now + qAhead, so a case at 23:50 with 20 minutes is decided
// by the next day's 00:10.
struct PassCase {
    const char* what;
    double now;
    double qAhead;  // minutes
    Sched row;
    bool runs;
};

// GoogleTest finds this by argument lookup and shows the case's text in its output instead of the
// raw bytes of the struct.
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

// An end earlier than the start makes a window over midnight: 22:00 to 02:00 covers 23:30 and
// 01:00 but not noon. Both ends are exclusive, and equal times cover the whole day.
Sched window(int h1, int m1, int h2, int m2) {
    Sched s;
    s.sTime = timeOfDay(h1, m1);
    s.eTime = timeOfDay(h2, m2);
    return s;
}
// Works on its own copy and returns it, so a changed row can be written as one expression inside
// the case table.
template <class F>
Sched with(Sched s, F&& edit) {
    edit(s);
    return s;
}

// 17 June 2024 is a Monday, 30 June a Sunday.
const PassCase kPassCases[] = {
    {"over midnight, before midnight", at(2024, 6, 17, 23, 30), 0, window(22, 0, 2, 0), true},
    {"over midnight, after midnight", at(2024, 6, 18, 1, 0), 0, window(22, 0, 2, 0), true},
    {"over midnight, at its start", at(2024, 6, 17, 22, 0), 0, window(22, 0, 2, 0), false},
    {"over midnight, at its end", at(2024, 6, 18, 2, 0), 0, window(22, 0, 2, 0), false},
    {"over midnight, in the day", at(2024, 6, 18, 12, 0), 0, window(22, 0, 2, 0), false},
    {"day window, inside", at(2024, 6, 17, 12, 0), 0, window(9, 0, 17, 0), true},
    {"day window, at its start", at(2024, 6, 17, 9, 0), 0, window(9, 0, 17, 0), false},
    {"day window, after it", at(2024, 6, 17, 18, 0), 0, window(9, 0, 17, 0), false},
    {"equal times: all day", at(2024, 6, 17, 3, 0), 0, window(8, 0, 8, 0), true},
    {"queue past midnight: window at 00:10, Tuesday's column", at(2024, 6, 17, 23, 50), 20,
     with(window(0, 5, 0, 30), [](Sched& s) { s.days[0] = false; }), true},
    {"queue past midnight: Monday's column no longer counts", at(2024, 6, 17, 23, 50), 20,
     with(window(0, 5, 0, 30), [](Sched& s) { s.days[1] = false; }), false},
    {"queue past midnight: day of month of the next day", at(2024, 6, 30, 23, 50), 20,
     with(Sched{}, [](Sched& s) { s.domAll = false, s.dom1 = 1; }), true},
    {"queue past midnight: today's day of month no longer counts", at(2024, 6, 30, 23, 50), 20,
     with(Sched{}, [](Sched& s) { s.domAll = false, s.dom1 = 30; }), false},
    {"day of month 31 in June", at(2024, 6, 30, 12, 0), 0,
     with(Sched{}, [](Sched& s) { s.domAll = false, s.dom1 = 31; }), false},
    {"power off, Run Now on", at(2024, 6, 17, 12, 0), 0,
     with(Sched{}, [](Sched& s) { s.power = false, s.runNow = true; }), false},
    {"Run Now outside its window and weekday", at(2024, 6, 17, 12, 0), 0,
     with(window(9, 0, 10, 0),
          [](Sched& s) {
              // Run Now has to beat three rules that each say no: noon is outside 9:00 to 10:00,
              // Monday is unticked, and the 17th is not day 3. Power is not among them; the case
              // before this one shows that a row without power stays off.
              s.runNow = true;
              s.days[0] = false;
              s.domAll = false;
              s.dom1 = 3;
          }),
     true},
    {"no weekday ticked", at(2024, 6, 17, 12, 0), 0,
     with(Sched{},
          [](Sched& s) {
              // These are stored as false, which blocks the day; an empty weekday column does not,
              // as a later case shows.
              for (Value& d : s.days) d = false;
          }),
     false},
    {"empty power", at(2024, 6, 17, 12, 0), 0, with(Sched{}, [](Sched& s) { s.power = Value(); }), false},
    {"empty starting time", at(2024, 6, 17, 12, 0), 0, with(Sched{}, [](Sched& s) { s.sTime = Value(); }), false},
    {"empty weekday column stops nothing", at(2024, 6, 17, 12, 0), 0,
     with(Sched{}, [](Sched& s) { s.days[0] = Value(); }), true},
    {"empty day of month stops nothing", at(2024, 6, 17, 12, 0), 0,
     with(Sched{}, [](Sched& s) { s.domAll = false, s.dom1 = Value(); }), true},
};

class SchedulePassTest : public ScheduleTest, public ::testing::WithParamInterface<PassCase> {};

// Runs one case through a full evaluation and checks the result in three places: the active list,
// the stored flag of the row and the marks on the songs. The Pop song is the control, since no
// case activates its category.
TEST_P(SchedulePassTest, RowRunsOnlyWhenItsRulesAllowTheMomentTheNextSongsStart) {
    const PassCase& c = GetParam();
    SCOPED_TRACE(c.what);
    clock.set(c.now);
    // Storing the case's own day keeps the rollovers out of the result.
    settledOn(DatePart(c.now));
    qAhead = c.qAhead / 1440.0;
    Sched row = c.row;
    // A case that should run starts with the flag off and the others with it on, so a pass that
    // never wrote the flag would fail either way.
    row.dowall = !c.runs;  // the flag must change either way
    const long long id = addSchedule(row);
    const long long rock = addSong("Rock");
    const long long pop = addSong("Pop");

    evaluate();

    EXPECT_EQ(active(), c.runs ? QStringList{"Rock"} : QStringList{});
    EXPECT_EQ(dowall(id).toBool(), c.runs);
    EXPECT_EQ(selected(rock), c.runs ? 1 : 0);
    EXPECT_EQ(selected(pop), 0);
    EXPECT_EQ(state().Chart_Sched, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchedulePassTest, ::testing::ValuesIn(kPassCases));

// Both moments are counted from the clock, not from each other: 23:50 plus 5 minutes gives Q_End
// 23:55, and 23:50 plus 20 minutes gives Sched_Time 00:10 on the 18th. No schedule row is needed
// for this.
TEST_F(ScheduleTest, QueueTimesGiveTheMomentOfTheEvaluationAndThePanels) {
    clock.set(at(2024, 6, 17, 23, 50));
    settledOn(DatePart(clock.now()));
    qLen = 5.0 / 1440.0;
    qAhead = 20.0 / 1440.0;

    evaluate();

    // The tolerance is in days; 1e-9 is under a tenth of a millisecond and absorbs the rounding of
    // the fractions.
    EXPECT_NEAR(state().Q_End, at(2024, 6, 17, 23, 55), 1e-9);
    EXPECT_NEAR(state().Sched_Time, at(2024, 6, 18, 0, 10), 1e-9);
    EXPECT_EQ(display.panel3, "6/17/2024 11:55:00 PM");
    EXPECT_EQ(display.panel4, "6/18/2024 12:10:00 AM");
}

TEST_F(ScheduleTest, RunningRowsActivateInStoredOrderWithRepeatsAndChartRowsOnlyTheCharts) {
    // A due daily rollover would rank the songs again, replacing the AM40 of 12 set below and
    // giving the Dance song a chart place too.
    settledOn(DatePart(clock.now()));
    addSchedule(with(Sched{}, [](Sched& s) { s.type1 = "Pop"; }));
    addSchedule(Sched{});
    addSchedule(with(Sched{}, [](Sched& s) { s.type1 = "Pop"; }));
    const long long charts = addSchedule(with(Sched{}, [](Sched& s) { s.usePL = true, s.type1 = ""; }));
    const long long off = addSchedule(with(Sched{}, [](Sched& s) { s.power = false, s.type1 = "Dance"; }));
    const long long charted = addSong("Country");
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AM40 = 12 WHERE RecID = ?1", {Value(charted)}));
    const long long dance = addSong("Dance");

    evaluate();

    EXPECT_EQ(active(), (QStringList{"Pop", "Rock", "Pop"}));
    // The count is 3, and entries beyond it read NONE up to the last one, 100.
    EXPECT_EQ(state().Act_Cat[4], "NONE");
    EXPECT_EQ(state().Act_Cat[100], "NONE");
    EXPECT_EQ(display.active, "Pop, Rock, Pop, ");
    EXPECT_EQ(display.limiter, "Weight Limiter ON");
    EXPECT_EQ(state().Chart_Sched, 1);
    EXPECT_TRUE(dowall(charts).toBool());
    EXPECT_FALSE(dowall(off).toBool());
    // Country is not an active category; this song is marked through its chart place because a
    // chart row runs.
    EXPECT_EQ(selected(charted), 1);
    EXPECT_EQ(selected(dance), 0);
}

// The picked row has no power and so can run only through the override, while wouldRun meets the
// normal rules and must still stay out. Both unpicked rows start with their flag on, which shows
// that the override leaves it alone.
TEST_F(ScheduleTest, OverrideRunsExactlyThePickedRowsUntilItExpires) {
    settledOn(DatePart(clock.now()));
    const long long picked = addSchedule(
        with(Sched{}, [](Sched& s) { s.power = false, s.ovrSel = 1, s.type1 = "Xmas"; }));
    const long long wouldRun = addSchedule(with(Sched{}, [](Sched& s) { s.dowall = true; }));
    const long long stopped = addSchedule(with(Sched{}, [](Sched& s) { s.power = false, s.dowall = true; }));
    Snv1State& st = state();
    st.Ovr_On = 1;
    st.Ovr_Until = clock.now() + TimeSerial(0, 5, 0);

    evaluate();

    EXPECT_EQ(active(), QStringList{"Xmas"});
    EXPECT_EQ(st.Ovr_On, 1);
    EXPECT_TRUE(dowall(picked).toBool());
    // "Running Now?" of the other rows stays as it was during the override.
    EXPECT_TRUE(dowall(wouldRun).toBool());
    EXPECT_TRUE(dowall(stopped).toBool());

    // The next evaluation after its end switches it off and already uses the normal rules.
    clock.advanceMs(6 * 60 * 1000);
    evaluate();

    EXPECT_EQ(st.Ovr_On, 0);
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_FALSE(dowall(picked).toBool());
    EXPECT_TRUE(dowall(wouldRun).toBool());
    EXPECT_FALSE(dowall(stopped).toBool());
}

TEST_F(ScheduleTest, EmptyScheduleActivatesNothingAndUnsetsEverySong) {
    settledOn(DatePart(clock.now()));
    const long long song = addSong("Rock");
    // Marks the song first, so that the 0 checked below can only come from the evaluation.
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 1"));
    SkipLog log;

    evaluate();

    EXPECT_EQ(active(), QStringList{});
    EXPECT_EQ(state().Cat_Cnt, 0);
    EXPECT_EQ(selected(song), 0);
    EXPECT_EQ(log.entries().filter("Schedule has no rows").size(), 1) << log.entries().join('\n').toStdString();
}

// A schedule table whose given row cannot be read.
class UnreadableRow : public schedule::ScheduleTable {
public:
    // Wraps the real table and keeps a reference to it, so that table must outlive this object.
    // The row index bad counts from 0.
    UnreadableRow(schedule::ScheduleTable& t, int bad) : t_(t), bad_(bad) {}
    bool refresh() override { return t_.refresh(); }
    int rowCount() override { return t_.rowCount(); }
    std::optional<schedule::ScheduleRow> read(int row) override { return row == bad_ ? std::nullopt : t_.read(row); }
    bool setRunning(int row, bool running) override {
        // Counts each attempt before passing it on, whether or not the write succeeds.
        ++writes;
        return t_.setRunning(row, running);
    }
    int writes = 0;

private:
    schedule::ScheduleTable& t_;
    int bad_;
};

TEST_F(ScheduleTest, UnreadableRowDoesNotRunKeepsItsFlagAndTheOthersGoOn) {
    settledOn(DatePart(clock.now()));
    const long long bad = addSchedule(with(Sched{}, [](Sched& s) { s.dowall = true, s.type1 = "Pop"; }));
    addSchedule(with(Sched{}, [](Sched& s) { s.dowall = true; }));
    // Index 0 is the Pop row, which the log reports as row 1.
    UnreadableRow table(schedules, 0);
    services.schedules = &table;
    SkipLog log;

    evaluate();

    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_TRUE(dowall(bad).toBool());
    // Zero writes cover both rows: the unreadable one is left alone, and the Rock row's flag is
    // already on, so there is no change to store.
    EXPECT_EQ(table.writes, 0);
    EXPECT_EQ(log.entries().filter("schedule row 1 cannot be read").size(), 1)
        << log.entries().join('\n').toStdString();
}

TEST_F(ScheduleTest, EmptyCategoryTakesAnEmptyEntryWithoutTheLimiterAndNothingWithIt) {
    settledOn(DatePart(clock.now()));
    addSchedule(with(Sched{}, [](Sched& s) { s.type1 = Value(); }));
    addSchedule(Sched{});
    // The limiter works only from the new-day time on. At 23:00 it is still off and the empty
    // category takes an entry, though the display text skips it; at 00:02 it is on and the entry
    // disappears.
    setSetting("Time For New Day", Value::date(TimeSerial(23, 0, 0)));  // limiter off until 23:00

    evaluate();
    EXPECT_EQ(active(), (QStringList{"", "Rock"}));
    EXPECT_EQ(display.active, "Rock, ");
    EXPECT_EQ(display.limiter, "Weight Limiter OFF");

    setSetting("Time For New Day", Value::date(TimeSerial(0, 2, 0)));
    evaluate();
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_EQ(display.limiter, "Weight Limiter ON");
}

TEST_F(ScheduleTest, AtMostAHundredActivationsAreKept) {
    settledOn(DatePart(clock.now()));
    // One row more than the list holds: the 101st activation is dropped and logged once, and entry
    // 100 is still filled.
    for (int i = 0; i < 101; ++i) addSchedule(Sched{});
    SkipLog log;

    evaluate();

    EXPECT_EQ(state().Cat_Cnt, 100);
    EXPECT_EQ(state().Act_Cat[100], "Rock");
    EXPECT_EQ(log.entries().filter("more than 100 activations").size(), 1) << log.entries().join('\n').toStdString();
}

}  // namespace
}  // namespace snv::testing
