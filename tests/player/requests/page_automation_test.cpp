// The request page working by itself and its page buttons: the page tick's
// Block Party button and nightly job (the four automatic chart playlists,
// on a real music database), the marquee, and the other page buttons.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/color.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "player/library/song_table.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/requests/chart_playlists.h"
#include "player/requests/page_tick.h"
#include "player/requests/request.h"
#include "player/schedule/form2.h"
#include "player/startup/make_qrys.h"
#include "tests/support/log_capture.h"
#include "tests/support/marquee_standin.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/request_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

using namespace charts;

// A playlist's order is 1000 plus the chart position, so position 20 gives 1020. Each phase reads
// a single chart column and has its own lowest place: 20 for dance, 40 for hot AC, and for the
// request chart 75 on the 4th but 30 on the 5th. Positions of 0 or less are not charted, and rows
// with the source "Top40" or "Timed Promo" are kept out.
TEST(ChartPlaylists, ChartRangesByPhaseAndDayOfMonth) {
    const struct {
        const char* name;
        int phase, column, position, day;
        const char* source;  // nullptr: Null
        long long order;     // 0: not in the playlist
    } cases[] = {
        {"request chart 75 on the 4th", 2, song::AM40, 75, 4, nullptr, 1075},
        {"request chart 76 on the 4th", 2, song::AM40, 76, 4, nullptr, 0},
        {"request chart 31 on the 5th", 2, song::AM40, 31, 5, "", 0},
        {"request chart 30 on the 5th", 2, song::AM40, 30, 5, "", 1030},
        {"dance 20", 3, song::D40, 20, 15, nullptr, 1020},
        {"dance 21", 3, song::D40, 21, 15, nullptr, 0},
        {"hot AC 40", 4, song::C40, 40, 1, nullptr, 1040},
        {"top 40 at 1", 5, song::T40, 1, 1, nullptr, 1001},
        {"position 0", 5, song::T40, 0, 1, nullptr, 0},
        {"negative position", 5, song::T40, -3, 1, nullptr, 0},
        {"chart intro snippet", 5, song::T40, 3, 1, "Top40", 0},
        {"timed promo", 3, song::D40, 3, 1, "Timed Promo", 0},
        {"another chart's column", 3, song::T40, 3, 1, nullptr, 0},
        {"the closing step", 6, song::T40, 3, 1, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Value> row(song::Count);
        row[static_cast<size_t>(c.column)] = Value(c.position);
        // A null pointer leaves the source Null, while "" stores an empty text. Both kinds of row
        // may enter a playlist.
        if (c.source) row[song::Source] = Value(c.source);
        const auto order = chartOrder(row, c.phase, c.day);
        // No value and 0 can be treated alike here, because a real order is at least 1001.
        EXPECT_EQ(order.value_or(0), c.order);
    }
    // A row with too few columns gives no order and must not be read past its end.
    EXPECT_FALSE(chartOrder({}, 5, 1)) << "a short row";
}

// Daily_Job is 0 while the job is due and 1 when it is done. Between 00:01 and 00:30, both ends
// excluded, a finished job becomes due again but does not run yet. At 00:31 it runs, unless open
// requests hold it. A first start in the afternoon makes it due at once, and remote use marks it
// done at any hour.
TEST(PageTickRules, TheNightlyWindow) {
    const struct {
        const char* name;
        int dailyJob, firstRun, runMode;
        double time;
        bool openRequests;
        bool runs;
        int dailyAfter, firstRunAfter;
    } cases[] = {
        {"afternoon start", 1, 1, 0, TimeSerial(14, 0, 0), false, true, 0, 0},
        {"afternoon, done today", 1, 0, 0, TimeSerial(14, 0, 0), false, false, 1, 0},
        {"start at 00:10 waits", 1, 1, 0, TimeSerial(0, 10, 0), false, false, 0, 1},
        {"00:31 after a start at 00:10", 0, 1, 0, TimeSerial(0, 31, 0), false, true, 0, 0},
        {"night window makes it due", 1, 0, 0, TimeSerial(0, 15, 0), false, false, 0, 0},
        {"00:01:00 itself is outside", 1, 0, 0, TimeSerial(0, 1, 0), false, false, 1, 0},
        {"00:30:00 itself does not run", 0, 0, 0, TimeSerial(0, 30, 0), false, false, 0, 0},
        {"open requests hold it", 0, 0, 0, TimeSerial(0, 31, 0), true, false, 0, 0},
        {"remote use", 1, 1, 1, TimeSerial(14, 0, 0), false, false, 1, 0},
        {"remote use at night", 0, 0, 1, TimeSerial(0, 45, 0), false, false, 1, 0},
        {"the automatic start's tick", 1, 1, 2, TimeSerial(14, 0, 0), false, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, so that the flags one row leaves behind cannot decide the
        // next.
        Snv1State st;
        st.Daily_Job = c.dailyJob;
        st.First_Run = c.firstRun;
        st.Run_Mode = c.runMode;
        // Counts how often the rule asks for open requests. The question goes to the database in
        // real use, so one tick may ask it once at the most.
        int asked = 0;
        const bool runs = requests::nightlyDue(st, c.time, [&] {
            ++asked;
            return c.openRequests;
        });
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(st.Daily_Job, c.dailyAfter);
        EXPECT_EQ(st.First_Run, c.firstRunAfter);
        EXPECT_LE(asked, 1);
    }
}

class PageAutomationTest : public testing::RequestDbTest {
protected:
    void SetUp() override {
        RequestDbTest::SetUp();
        // Run_Mode 0 is the normal mode, in which the nightly job may run. The marquee addresses
        // are kept outside the fixture, so those of an earlier test are removed before the page
        // opens.
        state().Run_Mode = 0;
        marqueeAddresses().clear();
    }
    // Starts from a song that can be played, dated 100 days back, and lets the caller change its
    // columns before it is stored. A failed insert is reported here, but the test goes on.
    long long add(const QString& title, const std::function<void(selection::SongRow&)>& edit = {}) {
        selection::SongRow r = selection::fixtures::playableSong(clock.now() - 100, title, QStringLiteral("Artist"));
        if (edit) edit(r);
        const long long id = selection::fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // The automatic headers: RecIDs of the rows titled name.
    QList<long long> headers(const QString& name) {
        Recordset rs;
        // A playlist header is a row among the songs, told apart by "DJPL" in its long title. The
        // name must match exactly, including the blank at the end of "Top40 ".
        EXPECT_TRUE(rs.open(db, QStringLiteral("select * from Recordings1 where [Long title] = 'DJPL' and Title = '") +
                                    name + QStringLiteral("' order by RecID")));
        QList<long long> out;
        for (; !rs.Eof(); rs.MoveNext()) out << rs.value(song::RecID).toInt();
        return out;
    }
    // The playlist's rows as "song order", in play order.
    QStringList rowsOf(long long header) {
        Recordset rs;
        EXPECT_TRUE(rs.open(db, QStringLiteral("select * from Playlist where [Playlist RecID] = %1 order by "
                                               "[Play Order], [Song RecID]")
                                    .arg(header)));
        QStringList out;
        // Column 1 is the song and column 6 its play order. Song 12 at chart position 3 therefore
        // reads "12 1003".
        for (; !rs.Eof(); rs.MoveNext()) out << QStringLiteral("%1 %2").arg(rs.value(1).toText(), rs.value(6).toText());
        return out;
    }
    int rowCount(const char* table) {
        auto v = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
        // A failed query gives -1, so it cannot pass for an empty table.
        return v ? static_cast<int>(v->toInt()) : -1;
    }
    // A library charted in every chart; the fixture's songs by name.
    void addCharts() {
        // The songs sit on the edges of the rules. Hit is in two charts, at the last dance place
        // that still counts. The intro shares its position but is kept out by its source, and
        // Dance 21 is one place too low. Asked 40 gets in only up to the 4th of the month.
        hit = add("Hit", [](auto& r) {
            r[song::T40] = Value(3);
            r[song::D40] = Value(20);
        });
        intro = add("Hit intro", [](auto& r) {
            r[song::T40] = Value(3);
            r[song::Source] = Value("Top40");
        });
        dance21 = add("Dance 21", [](auto& r) { r[song::D40] = Value(21); });
        ac = add("Slow", [](auto& r) { r[song::C40] = Value(1); });
        req40 = add("Asked 40", [](auto& r) { r[song::AM40] = Value(40); });
        req2 = add("Asked 2", [](auto& r) { r[song::AM40] = Value(2); });
        plain = add("Plain");
    }
    // Sets the clock to the given day of June 2024 at the time, and ticks.
    void tickAt(int day, int h, int m) {
        // The day decides how many places the request chart takes and the time decides whether the
        // job may run, so both are set before the timer routine is called directly.
        clock.set(DateSerial(2024, 6, day) + TimeSerial(h, m, 0));
        page().TimerMar_Timer();
    }

    long long hit = 0, intro = 0, dance21 = 0, ac = 0, req40 = 0, req2 = 0, plain = 0;
};

TEST_F(PageAutomationTest, AnAfternoonStartBuildsTheFourChartPlaylistsOnceWithoutABox) {
    addCharts();
    frmViewer::instance().Show();
    Timer& playout = frmViewer::instance().TimerViewer;
    // Playout is left running here so that the test can show, further down, that the job did not
    // stop it.
    playout.setEnabled(true);
    Request& p = page();
    state().Req_Pend = 1;  // a stale count: the database holds no open request

    // The station manager's header page is there, so the web list is built too.
    QDir().mkpath(home.filePath("web"));
    writeFile(QStringLiteral("web/snvshdr.htm"), "<html>header</html>\r\n");
    // Created before the tick, so that it catches whatever the job skips while it works.
    SkipLog log;
    tickAt(5, 14, 0);
    EXPECT_TRUE(log.entries().isEmpty())
        << log.entries().join(QLatin1Char('\n')).toStdString();  // the 5th: TopRequest takes positions 1 to 30
    Snv1State& st = state();
    EXPECT_EQ(st.Daily_Job, kDailyDone);
    EXPECT_EQ(st.First_Run, 0);
    EXPECT_TRUE(QFile::exists(home.filePath("web/djstat.txt")));  // the web list, step 1

    const struct {
        const char* name;
        QStringList songs;
        int maxWeek, maxMonth;
        double start, end;
        const char* source;
        const char* onlyDay;
    } expected[] = {
        {"TopRequest",
         {QStringLiteral("%1 1002").arg(req2)},
         7,
         31,
         TimeSerial(9, 0, 0),
         TimeSerial(9, 15, 0),
         "",
         nullptr},
        {"TopDance",
         {QStringLiteral("%1 1020").arg(hit)},
         1,
         5,
         TimeSerial(10, 0, 0),
         TimeSerial(22, 15, 0),
         "Timed Promo",
         "Valid Saturday"},
        {"TopCountry",
         {QStringLiteral("%1 1001").arg(ac)},
         1,
         5,
         TimeSerial(8, 0, 0),
         TimeSerial(8, 15, 0),
         "Timed Promo",
         "Valid Sunday"},
        {"Top40 ",
         {QStringLiteral("%1 1003").arg(hit)},
         1,
         5,
         TimeSerial(10, 0, 0),
         TimeSerial(22, 15, 0),
         "Timed Promo",
         "Valid Sunday"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const auto made = headers(QString::fromLatin1(e.name));
        // Stops the test when there is no header or more than one, because the next line takes the
        // first entry of the list.
        ASSERT_EQ(made.size(), 1);
        const long long h = made[0];
        EXPECT_EQ(rowsOf(h), e.songs);
        EXPECT_EQ(field(h, "Artist"), "SNVMS Automatic PlayList");
        EXPECT_EQ(field(h, "Max Play Day"), "1");
        EXPECT_EQ(field(h, "Max Play Week"), QString::number(e.maxWeek));
        EXPECT_EQ(field(h, "Max Month"), QString::number(e.maxMonth));
        // Each header has two pairs of times, and both are set to the same span.
        for (const auto& [column, time] : {std::pair{"Valid Start time", e.start},
                                           {"Valid Start Time2", e.start},
                                           {"Valid End Time", e.end},
                                           {"Valid End Time2", e.end}})
            EXPECT_NEAR(fieldValue(h, column).toDouble(), time, 1e-6) << column;
        EXPECT_EQ(field(h, "Source"), e.source);
        for (const char* day : {"Valid Monday", "Valid Tuesday", "Valid Wednesday", "Valid Thursday", "Valid Friday",
                                "Valid Saturday", "Valid Sunday"}) {
            // Without a named day the playlist is valid on all seven. Otherwise exactly the named
            // day is on and the other six must be off.
            const bool on = e.onlyDay == nullptr || QLatin1String(day) == QLatin1String(e.onlyDay);
            EXPECT_EQ(field(h, day), on ? "True" : "False") << day;
        }
        EXPECT_EQ(field(h, "Sel"), "0");
    }
    // A request is a row whose Sel is not 0. Neither the headers nor the songs may be left marked
    // after the job, or the marks would pass for listeners' requests.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE Sel <> 0"))->toInt(), 0);
    EXPECT_EQ(field(req2, "RTW"), "0") << "request counters untouched";

    // Play goes on and the page shows the title list.
    EXPECT_TRUE(playout.Enabled());
    EXPECT_EQ(st.Pl_Mode, kPlOff);
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_TRUE(p.TimerMar.Enabled());
    EXPECT_EQ(p.datPrimaryRS.RecordSource(), "Title Sort");
    EXPECT_EQ(p.Label16.Caption(), "Sorted By TITLE Only");
    // The job ends by showing the list in title order, and "Asked 2" comes before "Asked 40" and
    // the rest.
    EXPECT_EQ(p.RB(1).Caption(), "Asked 2");
    EXPECT_EQ(st.Pg_Start, 0);
    // The total is one less than the number of rows, and the rows include the four headers just
    // made.
    EXPECT_EQ(st.Pg_Total, rowCount("Recordings1") - 1);
    EXPECT_FALSE(p.Frame4.Visible());
    EXPECT_FALSE(p.Label2.Visible());
    EXPECT_FALSE(Screen::Busy());

    // Once: the next ticks leave it done.
    const int rows = rowCount("Playlist");
    // Neither time lies in the night window and the first run is over, so nothing makes the job
    // due again on the same day.
    tickAt(5, 14, 1);
    tickAt(5, 23, 0);
    EXPECT_EQ(st.Daily_Job, kDailyDone);
    EXPECT_EQ(rowCount("Playlist"), rows);
}

TEST_F(PageAutomationTest, TheNextNightReusesTheHeadersWithTheOperatorsChanges) {
    addCharts();
    tickAt(4, 14, 0);  // the 4th: TopRequest takes positions 1 to 75
    const long long top = headers(QStringLiteral("TopRequest")).value(0);
    EXPECT_EQ(rowsOf(top), (QStringList{QStringLiteral("%1 1002").arg(req2), QStringLiteral("%1 1040").arg(req40)}));
    const long long dance = headers(QStringLiteral("TopDance")).value(0);
    // Changes two header columns the way an operator would, so the test can tell a header that is
    // reused from one that is written anew.
    ASSERT_TRUE(db.executeNative(
        QStringLiteral("UPDATE Recordings1 SET \"Max Play Day\" = 3, \"Valid Monday\" = 1 WHERE RecID = ?1"),
        {Value(dance)}));
    // The charts change: the hit leaves the dance chart, a new one enters.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET D40 = 0 WHERE RecID = ?1"), {Value(hit)}));
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET D40 = 7 WHERE RecID = ?1"), {Value(plain)}));

    // This tick only marks the job as due. The rows are rebuilt by the one at 00:31, so both ticks
    // are needed to get through a night.
    tickAt(5, 0, 10);  // the night window: due again
    EXPECT_EQ(state().Daily_Job, kDailyDue);
    EXPECT_EQ(rowsOf(dance), QStringList{QStringLiteral("%1 1020").arg(hit)}) << "not before 00:30";
    tickAt(5, 0, 31);
    EXPECT_EQ(state().Daily_Job, kDailyDone);

    for (const char* name : {"TopRequest", "TopDance", "TopCountry", "Top40 "})
        EXPECT_EQ(headers(QString::fromLatin1(name)).size(), 1) << name;
    EXPECT_EQ(rowsOf(dance), QStringList{QStringLiteral("%1 1007").arg(plain)});
    EXPECT_EQ(field(dance, "Max Play Day"), "3");
    EXPECT_EQ(field(dance, "Valid Monday"), "True");
    EXPECT_EQ(rowsOf(top), QStringList{QStringLiteral("%1 1002").arg(req2)}) << "the 5th: only 1 to 30";
}

TEST_F(PageAutomationTest, OpenRequestsHoldTheJobWhateverTheEngineCounted) {
    addCharts();
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 1 WHERE RecID = ?1"), {Value(plain)}));
    // The opposite of a stale count: the state says there are no requests while the database has
    // one. The job has to go by the database, or it would clear a listener's request.
    state().Req_Pend = 0;  // the engine has not seen it yet
    tickAt(15, 14, 0);
    EXPECT_EQ(state().Daily_Job, kDailyDue);
    EXPECT_EQ(field(plain, "Sel"), "1") << "the listener's request stays";
    EXPECT_EQ(rowCount("Playlist"), 0);

    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 0")));
    // The job stayed due, so the first tick after the requests are gone runs it. It does not have
    // to wait for the next night.
    tickAt(15, 16, 0);
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    EXPECT_EQ(headers(QStringLiteral("Top40 ")).size(), 1);
}

// Open requests that cannot be read (here their stored query is gone; a
// database folder that cannot be written does the same) hold the job, and
// the log says why once, not at every tick.
TEST_F(PageAutomationTest, AJobHeldByOpenRequestsThatCannotBeReadSaysWhyOnce) {
    addCharts();
    // The job reads the open requests through this stored query. With the query gone it cannot
    // know whether there are any, so it has to wait and not assume that there are none.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP VIEW SRequest")));
    testing::LogCapture log;
    for (int minute = 0; minute < 4; ++minute) tickAt(15, 14, minute);
    EXPECT_EQ(state().Daily_Job, kDailyDue);
    EXPECT_EQ(log.containing(QStringLiteral("nightly job: the open requests cannot be read")).size(), 1)
        << log.lines().join('\n').toStdString();

    // Puts the stored query back. The next tick then logs the recovery once and runs the job that
    // was held.
    ASSERT_TRUE(WriteQueryCatalogue(db));
    tickAt(15, 14, 5);
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    EXPECT_EQ(log.containing(QStringLiteral("the open requests can be read again")).size(), 1);
}

TEST_F(PageAutomationTest, RemoteUseNeverRunsTheJob) {
    addCharts();
    state().Run_Mode = 1;
    // These ticks cover the three moments that matter: an afternoon start, the night window, and
    // the time after 00:30 when a due job would run.
    tickAt(15, 14, 0);
    tickAt(16, 0, 10);
    tickAt(16, 0, 40);
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    EXPECT_EQ(rowCount("Playlist"), 0);
    EXPECT_TRUE(headers(QStringLiteral("Top40 ")).isEmpty());
}

TEST_F(PageAutomationTest, AnEmptyChartKeepsItsHeaderAndLosesItsRows) {
    addCharts();
    tickAt(15, 14, 0);
    const long long country = headers(QStringLiteral("TopCountry")).value(0);
    ASSERT_EQ(rowsOf(country).size(), 1);
    // Nothing charted any more: the chart list is empty at night.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET T40 = 0, C40 = 0, D40 = 0, AM40 = 0")));
    // Counts songs and headers together. The same number afterwards shows that an empty chart did
    // not lead to a second header.
    const int songs = rowCount("Recordings1");
    tickAt(16, 0, 10);
    tickAt(16, 0, 31);  // the test's dialog service fails on any box
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    EXPECT_EQ(rowCount("Recordings1"), songs) << "no further header";
    EXPECT_EQ(headers(QStringLiteral("TopCountry")), QList<long long>{country});
    EXPECT_TRUE(rowsOf(country).isEmpty());
    EXPECT_EQ(rowCount("Playlist"), 0);
    EXPECT_EQ(state().Pl_Mode, kPlOff);
    EXPECT_EQ(page().datPrimaryRS.RecordSource(), "Title Sort");
}

TEST_F(PageAutomationTest, AChartPlaylistWhoseRowsAreRefusedKeepsItsOldRowsAndTheJobGoesOn) {
    addCharts();
    tickAt(15, 14, 0);
    const long long dance = headers(QStringLiteral("TopDance")).value(0);
    // Taken before the charts change, so the old rows can be compared after the refused rebuild.
    const QStringList before = rowsOf(dance);
    ASSERT_EQ(before.size(), 1);
    // The charts change, and the database refuses the dance playlist's new rows.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET D40 = 7 WHERE RecID = ?1"), {Value(plain)}));
    // Plain enters the dance chart and the top 40 together. The first playlist is refused and the
    // second accepted, so one song shows both outcomes.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET T40 = 5 WHERE RecID = ?1"), {Value(plain)}));
    ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Playlist WHEN "
                                                "NEW.\"Playlist RecID\" = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(dance)));
    SkipLog log;
    tickAt(16, 0, 10);
    tickAt(16, 0, 31);  // the test's dialog service fails on any box
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    // The new rows were refused, so the old ones must not be gone either. Removing and inserting
    // have to succeed or fail together.
    EXPECT_EQ(rowsOf(dance), before) << "the old rows stay";
    EXPECT_EQ(log.entries().filter("TopDance not saved").size(), 1) << log.entries().join('\n').toStdString();
    // The playlists after it were built; nothing is held.
    EXPECT_EQ(rowsOf(headers(QStringLiteral("Top40 ")).value(0)),
              (QStringList{QStringLiteral("%1 1003").arg(hit), QStringLiteral("%1 1005").arg(plain)}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE Sel <> 0"))->toInt(), 0);
    EXPECT_EQ(state().Pl_Mode, kPlOff);
    EXPECT_EQ(state().Req_Hold, 0);
    EXPECT_EQ(page().datPrimaryRS.RecordSource(), "Title Sort");
}

TEST_F(PageAutomationTest, TheFirstNightWithoutAnyChartMakesEachHeaderOnce) {
    add("Plain");
    add("Other");
    tickAt(15, 14, 0);
    EXPECT_EQ(state().Daily_Job, kDailyDone);
    for (const char* name : {"TopRequest", "TopDance", "TopCountry", "Top40 "})
        EXPECT_EQ(headers(QString::fromLatin1(name)).size(), 1) << name;
    // Two songs and four headers. With no chart at all the headers are still made, each of them
    // once.
    EXPECT_EQ(rowCount("Recordings1"), 6);
    EXPECT_EQ(rowCount("Playlist"), 0);
    EXPECT_EQ(state().Pl_Mode, kPlOff);
}

TEST_F(PageAutomationTest, OfTwoHeadersWithOneNameOnlyTheRebuiltOneIsMarked) {
    addCharts();
    tickAt(15, 14, 0);
    const long long first = headers(QStringLiteral("Top40 ")).value(0);
    // The operator copied the header of the last playlist built.
    const long long copy = add("Top40 ", [](auto& r) { r[song::LongTitle] = Value("DJPL"); });
    // The job was finished by the first tick. Marking it due by hand lets the next tick rebuild at
    // 15:00 without going through a night.
    state().Daily_Job = kDailyDue;
    tickAt(15, 15, 0);
    EXPECT_EQ(field(first, "Sel"), "0");
    EXPECT_EQ(field(copy, "Sel"), "0") << "a duplicate never becomes a request";
    // The chart has one song, so one row in total means that only one of the two headers was
    // filled. The test leaves open which one.
    EXPECT_EQ(rowsOf(first).size() + rowsOf(copy).size(), 1);
}

TEST_F(PageAutomationTest, TheNoticeStaysAsTheVideoFrameWhileVideoIsOn) {
    addCharts();
    frmViewer::instance().Show();
    // The caption of the button is what tells the program that video is on. The frame then stays
    // visible after the job, and only the notice text goes away.
    frmViewer::instance().VidButt.setCaption(QStringLiteral("Video On"));
    tickAt(15, 14, 0);
    EXPECT_TRUE(page().Frame4.Visible());
    EXPECT_FALSE(page().Label2.Visible());
}

TEST_F(PageAutomationTest, TheTickKeepsTheBlockPartyButtonInStep) {
    Request& p = page();
    Snv1State& st = state();
    // With the job done and the first run over, the tick has nothing to do for the playlists, and
    // only the button is tested.
    st.Daily_Job = kDailyDone;
    st.First_Run = 0;
    st.TwoFor_On = true;
    st.Blk_Songs = 3;
    p.TimerMar_Timer();
    EXPECT_EQ(p.CmdBP.Caption(), "BP 3");
    EXPECT_EQ(p.CmdBP.BackColor(), requests::kSwitchOnGreen);
    // Switches the mode off behind the button's back. The tick must bring the caption and the
    // colour back without a press.
    st.TwoFor_On = false;  // the daily rollover
    p.TimerMar_Timer();
    EXPECT_EQ(p.CmdBP.Caption(), "BP");
    EXPECT_EQ(p.CmdBP.BackColor(), vbButtonFace);
}

TEST_F(PageAutomationTest, BlockPartyButtonSwitchesAndTellsWhenItEnds) {
    Request& p = page();
    state().Blk_Songs = 2;
    {
        ScriptedDialogs boxes;
        // The notice comes only when Block Party is switched on. The second press, after this
        // block, has no answer lined up and must not open a box.
        boxes.answerMsgBox(vbOK, QStringLiteral("Block Party will reset at midnight automatically"));
        press(p.CmdBP);
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].title, "Block Party Info");
    }
    EXPECT_TRUE(state().TwoFor_On);
    EXPECT_EQ(p.CmdBP.Caption(), "BP 2");
    EXPECT_EQ(p.CmdBP.BackColor(), requests::kSwitchOnGreen);
    press(p.CmdBP);
    EXPECT_FALSE(state().TwoFor_On);
    EXPECT_EQ(p.CmdBP.Caption(), "BP");
    EXPECT_EQ(p.CmdBP.BackColor(), vbButtonFace);
}

TEST_F(PageAutomationTest, ATickFiredInsideATickReturnsAtOnce) {
    Request& p = page();
    Snv1State& st = state();
    st.Run_Mode = 2;  // the automatic start presses Run, which tells of too few songs
    QString innerCaption;
    ScriptedDialogs boxes;
    // The first box keeps the outer tick waiting. While it is open, the callback fires the same
    // timer routine again, which is how a tick can arrive inside a tick. The title is checked so
    // that this happens at the first box only.
    boxes.answerMsgBox(vbOK, QStringLiteral("NOT ENOUGH RECORDS!"))
        .answerMsgBox(vbOK, QStringLiteral("Select the drive and folder"))
        .whileOpen([&](const ScriptedDialogs::Box& box) {
            if (!box.title.contains(QLatin1String("NOT ENOUGH"))) return;
            st.TwoFor_On = true;
            p.TimerMar_Timer();
            innerCaption = p.CmdBP.Caption();
        });
    p.TimerMar_Timer();
    boxes.verifyDone();
    // Had the inner tick done its work, the caption would already be "BP 2", because the mode was
    // switched on just before it. It still reads "BP", so the tick returned without touching the
    // page.
    EXPECT_EQ(innerCaption, "BP");
    EXPECT_EQ(st.Run_Mode, 0);
    EXPECT_EQ(st.Daily_Job, kDailyDone) << "not on the automatic start's tick";
    p.TimerMar_Timer();
    EXPECT_EQ(p.CmdBP.Caption(), "BP 2") << "the next tick runs";
}

TEST_F(PageAutomationTest, TheMarqueeStepsThroughItsPagesAndSwitchesOff) {
    Request& p = page();  // Mq_Show is on at start: page 1
    Snv1State& st = state();
    // From here on the name page means this address helper and hides the fixture's page(). The
    // form therefore has to be fetched first.
    const auto page = [](int n) { return QStringLiteral("c:\\ktrvsnv\\manual\\snvhead%1.htm").arg(n); };
    EXPECT_EQ(marqueeAddresses(), QStringList{page(1)});
    EXPECT_EQ(p.ReqBrowser1.Tag(), "1");
    EXPECT_TRUE(p.ReqBrowser1.Visible());
    // Nine presses lead from page 1 to page 10. The press after that switches the marquee off and
    // does not load an address.
    for (int n = 2; n <= 10; ++n) press(p.Command6);
    QStringList expected{page(1)};
    for (int n = 2; n <= 10; ++n) expected << page(n);
    EXPECT_EQ(marqueeAddresses(), expected);
    EXPECT_EQ(st.Mq_Path, page(10));

    press(p.Command6);  // the tenth press
    EXPECT_FALSE(p.ReqBrowser1.Visible());
    EXPECT_EQ(p.ReqBrowser1.Tag(), "0");
    EXPECT_FALSE(st.Mq_Show);
    EXPECT_EQ(st.Mq_Page, 0);
    // Still ten addresses, so switching off only hides the browser.
    EXPECT_EQ(marqueeAddresses().size(), 10);

    press(p.Command6);
    EXPECT_TRUE(p.ReqBrowser1.Visible());
    EXPECT_EQ(p.ReqBrowser1.Tag(), "1");
    EXPECT_TRUE(st.Mq_Show);
    EXPECT_EQ(marqueeAddresses().last(), page(1));

    // Show/Hide leaves the marquee on: the next song shows it again.
    press(p.Command12);
    EXPECT_FALSE(p.ReqBrowser1.Visible());
    EXPECT_EQ(p.ReqBrowser1.Tag(), "1");
    EXPECT_TRUE(st.Mq_Show);
    press(p.Command12);
    EXPECT_TRUE(p.ReqBrowser1.Visible());
}

TEST_F(PageAutomationTest, TheProgramsOwnMarqueePagesAreWrittenWhereMissing) {
    QDir().mkpath(home.filePath("manual"));
    // The station's own page 3 has to be there before the request page opens, because opening it
    // writes the pages that are missing. Page 3 must keep its text, while the other nine are
    // filled in.
    writeFile(QStringLiteral("manual/snvhead3.htm"), "<html>our station</html>");
    page();
    for (int n = 1; n <= 10; ++n) {
        const QByteArray bytes = fileBytes(QStringLiteral("manual/snvhead%1.htm").arg(n));
        if (n == 3) {
            EXPECT_EQ(bytes, "<html>our station</html>");
        } else {
            EXPECT_TRUE(bytes.contains("<marquee")) << n;
        }
    }
}

TEST_F(PageAutomationTest, OtherPageButtons) {
    Request& p = page();
    // C/O: the category override window at the standard place.
    press(p.Command9);
    ASSERT_TRUE(Form2::isLoaded());
    EXPECT_TRUE(Form2::instance().Visible());
    // The window's corner lies at five percent of the screen's height and width, so the place
    // follows the size of the screen.
    EXPECT_DOUBLE_EQ(Form2::instance().Top(), Screen::Height() * 0.05);
    EXPECT_DOUBLE_EQ(Form2::instance().Left(), Screen::Width() * 0.05);

    // H: what it is for, then the web list.
    {
        ScriptedDialogs boxes;
        // Then the web list itself: without the station manager's header page it says so.
        boxes.answerMsgBox(vbOK, QStringLiteral("This will create data for your web request pages"))
            .answerMsgBox(vbOK,
                          QStringLiteral("You must run the station manager while connected to the internet first"));
        press(p.Command13);
        boxes.verifyDone();
        EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String("\nNOTE -- The System automatically performs")));
        EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
    }

    // &Run: Run Juke Box, here on a library too small to play.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("NOT ENOUGH RECORDS!"))
            .answerMsgBox(vbOK, QStringLiteral("Select the drive and folder"));
        // Run is pressed on a library without enough songs, so it ends in two messages and no
        // playing starts.
        press(p.cmdClose);
        boxes.verifyDone();
    }
}

TEST_F(PageAutomationTest, TheNoticePictureGivesTheVideoButtonItsOffLook) {
    Request& p = page();
    frmViewer& viewer = frmViewer::instance();
    viewer.VidButt.setCaption(QStringLiteral("Video On"));
    viewer.VidButt.setBackColor(RGB(128, 255, 128));
    // Player 3 is made the current one and its form is shown, so the click has a picture to take
    // away. The tooltip "Video" marks the notice picture as belonging to the video.
    state().Ply_Now = 3;
    Ply_Forms(3).Show();
    p.Frame4.setVisible(true);
    p.Image1.setVisible(true);
    p.Image1.setToolTipText(QStringLiteral("Video"));
    p.Image1.Click();
    EXPECT_FALSE(p.Frame4.Visible());
    EXPECT_FALSE(p.Image1.Visible());
    EXPECT_EQ(p.Image1.ToolTipText(), "");
    // One click has to leave all parts in agreement: the frame and picture hidden, the tooltip
    // empty, the button in its off caption and colour, and the current player's form hidden.
    EXPECT_EQ(viewer.VidButt.Caption(), "Video Off");
    EXPECT_EQ(viewer.VidButt.BackColor(), RGB(128, 128, 255));
    EXPECT_FALSE(Ply_Forms(3).Visible());
}

}  // namespace
}  // namespace snv
