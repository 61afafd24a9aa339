// The request intake: the countdown, the check's rules over newreq.snf, the
// reset handshake, and the exactly-once commit of each processed item.

#include <gtest/gtest.h>

#include <QFile>

#include "platform/clock.h"
#include "platform/event_queue.h"
#include "platform/itemfile.h"
#include "player/library/song_table.h"
#include "player/requests/intake.h"
#include "player/requests/mailfrm.h"
#include "player/requests/web_list.h"
#include "player/state.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/ticking_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

namespace fx = selection::fixtures;
using selection::SongRow;

// Gives each test its own music database with nine unrequested songs, the five recent titles set
// to "None", and helpers that write the request file, run one check and read back a song's
// counters. The tests move the clock themselves, because duplicate detection depends on how much
// time has passed.
class IntakeTest : public testing::StartupTest {
protected:
    // The order matters: the base class comes first because home is used here, the database file
    // must exist before it is opened, and the songs go in last through the open connection.
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        ASSERT_TRUE(fx::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        state().Dir_Interval = 10;
        state().Dir_LastTime = clock.now();
        // The recent titles are numbered from 1 to 5. "None" in each one means that no title
        // counts as a duplicate at the start.
        for (int i = 1; i <= 5; ++i) state().Dir_Recent[i] = QStringLiteral("None");
        for (const char* t : {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta", "Theta", "Iota"}) song(t);
    }
    // Adds a song and remembers its RecID under its title, so that field() can find it again. The
    // artist gets two trailing blanks on purpose. Adding the same title twice would leave only the
    // newer RecID in ids.
    long long song(const QString& title, int sel = 0) {
        SongRow r;
        r[song::Title] = Value(title);
        r[song::Artist] = Value(QStringLiteral("Artist ") + title + QStringLiteral("  "));
        r[song::Sel] = Value(sel);
        const long long id = fx::addSong(db, r);
        ids[title] = id;
        return id;
    }
    // Reads one column of a song by the RecID that song() stored. The column name goes into the
    // statement in double quotes, so names with a blank such as "Request AllTime" work. A title
    // that was never passed to song() gets RecID 0 from the map, so add the song first.
    long long field(const QString& title, const char* column) {
        return db
            .scalar(QStringLiteral("SELECT \"%1\" FROM Recordings1 WHERE RecID = ?1").arg(QLatin1String(column)),
                    {Value(ids[title])})
            .value_or(Value())
            .toInt();
    }
    // Each call passes the whole request file, including the items already processed, because the
    // intake keeps its place as an item number. After seven items, a longer file is read on from
    // item 8.
    void requests(const QByteArray& lines) { writeFile("newreq.snf", lines); }
    // Runs one check on the fixture's view and returns a copy of the result. The view itself lives
    // on, since its label12 carries the item number into the next check. Only the history is
    // cleared, so that found() sees the lines of a single check.
    IntakeView check() {
        IntakeCheck(state(), view, db, QStringLiteral("c:\\ktrvsnv\\"), clock.now());
        IntakeView out = view;
        view.history.clear();
        return out;
    }
    // Takes the second part of each history line, split at " - ". That part is the title for a
    // song that was found and "NOT FOUND" for the others. A title that itself contains " - " would
    // be cut short here.
    QStringList found(const IntakeView& v) const {
        QStringList out;
        for (const QString& h : v.history) out << h.section(QStringLiteral(" - "), 1, 1);
        return out;
    }
    Database db;
    IntakeView view;
    std::map<QString, long long> ids;
};

// Each call takes one from the tick, and the label shows what is left in tens of seconds. From 3
// minutes and tick 6, the tick becomes 5 and the label 3:50. From tick 7 it becomes 6, shown as 59
// and not 60. From tick 1 the minute drops, the tick returns to 7 and the label has no seconds. A
// check is due once the minutes reach 0 or less.
TEST_F(IntakeTest, CountdownShowsMinutesAndSecondsAndChecksAtZero) {
    struct Case {
        int minLeft, tick;
        const char* label;
        bool due;
        int minAfter, tickAfter;
    };
    const Case cases[] = {
        {3, 7, "Min Left till next update =  3:59", false, 3, 6},
        {3, 6, "Min Left till next update =  3:50", false, 3, 5},
        {3, 2, "Min Left till next update =  3:10", false, 3, 1},
        {3, 1, "Min Left till next update =  2", false, 2, 7},
        {1, 1, "Min Left till next update =  0", true, 0, 7},
        {0, 1, "Min Left till next update = -1", true, -1, 7},
        {0, 0, "Min Left till next update = -1", true, -1, 7},  // "Update" pressed
    };
    for (const Case& c : cases) {
        // The state is shared by all the rows, so both countdown fields are set afresh in each
        // one. No row depends on what the row before it left behind.
        Snv1State& st = state();
        st.Dir_MinLeft = c.minLeft;
        st.Dir_Tick = c.tick;
        IntakeView v;
        EXPECT_EQ(IntakeCountdown(st, v), c.due) << c.label;
        EXPECT_EQ(v.label4.toStdString(), c.label);
        EXPECT_EQ(st.Dir_MinLeft, c.minAfter) << c.label;
        EXPECT_EQ(st.Dir_Tick, c.tickAfter) << c.label;
    }
}

TEST_F(IntakeTest, WhichItemsAreRequests) {
    struct Case {
        const char* item;
        bool request;
    };
    // Items that begin with "None" or "none" are fillers, even with more text behind, as in
    // "NoneX". "NONE" in capitals is an ordinary request. Items of fewer than two characters are
    // passed over: "A" is refused, "Ab" is taken.
    for (const Case& c : {Case{"None", false}, Case{"none of it", false}, Case{"NoneX", false}, Case{"NONE", true},
                          Case{"A", false}, Case{"", false}, Case{"Ab", true}}) {
        EXPECT_EQ(IsRequestItem(QString::fromUtf8(c.item)), c.request) << c.item;
    }
}

TEST_F(IntakeTest, ChecksTakeFiveRequestsThenTheRestAndCountEveryItem) {
    requests("None\r\nAlpha\r\n  Beta  \r\nx\r\ngamma\r\nNONE\r\nDelta\r\nEps\r\nZeta\r\nEta\r\n");
    IntakeView v = check();
    // Alpha, Beta, gamma (not found: capitals), NONE (not found), Delta: five.
    EXPECT_EQ(found(v), QStringList({"Alpha", "Beta", "NOT FOUND", "NOT FOUND", "Delta"}));
    // Fillers and items that are too short count as well: None, Alpha, Beta, x, gamma, NONE and
    // Delta make seven. Label14 counts only the songs found, which are Alpha, Beta and Delta. The
    // blanks around "  Beta  " do not prevent the match.
    EXPECT_EQ(v.label12, "7");
    EXPECT_EQ(v.label14, "3");
    EXPECT_EQ(v.label4, "Complete with Upload");
    EXPECT_TRUE(v.saveSettings);
    // The number in the database must agree with the one on the label, because the database holds
    // the committed position.
    EXPECT_EQ(IntakeLine(db), 7);
    EXPECT_EQ(field("Beta", "Sel"), 1);
    EXPECT_EQ(field("Beta", "RTW"), 1);
    EXPECT_EQ(field("Beta", "Request AllTime"), 1);
    EXPECT_TRUE(v.report.contains("gamma - NOT FOUND - "));
    // The newest result stands first, so Delta, the last item worked, is at index 0 and NONE, the
    // one before it, at index 1.
    EXPECT_TRUE(v.results[0].startsWith("Delta - "));
    EXPECT_TRUE(v.results[1].startsWith("NONE - NOT FOUND - "));
    v = check();
    // The second check goes on at item 8 and ends at item 10. Nothing from the first five requests
    // is worked again.
    EXPECT_EQ(found(v), QStringList({"Eps", "Zeta", "Eta"}));
    EXPECT_EQ(v.label12, "10");
    // No word is written to reqclear.snf while the item number is this low. The request for a
    // reset belongs to the range from 256 up.
    EXPECT_FALSE(QFile::exists(home.filePath("reqclear.snf")));
}

TEST_F(IntakeTest, DuplicatesWithinFifteenMinutesAreReportedAndCountOnlyAsTheFirst) {
    requests("Alpha\r\nAlpha\r\nBeta\r\nBeta\r\nGamma\r\nDelta\r\nEps\r\n");
    IntakeView v = check();
    // The second Alpha and the second Beta are reported but leave the counter alone, so Sel is 1
    // and not 2.
    EXPECT_EQ(field("Alpha", "Sel"), 1);
    EXPECT_EQ(field("Beta", "Sel"), 1);
    EXPECT_TRUE(v.report.contains("Processing: Alpha-- DUPLICATE"));
    EXPECT_TRUE(v.report.contains("Duplicate - NOT FOUND - "));
    // Two duplicates after the first item do not count: Gamma, Delta and Eps fit.
    EXPECT_EQ(field("Eps", "Sel"), 1);
    // The same seven items with two more behind them. The check starts at item 8, so the earlier
    // Alphas and Betas are not read again although the clock has moved past the fifteen minutes.
    requests("Alpha\r\nAlpha\r\nBeta\r\nBeta\r\nGamma\r\nDelta\r\nEps\r\nEps\r\nEps\r\n");
    clock.advanceMs(16 * 60 * 1000);
    v = check();  // the memory lapsed: the first Eps counts again, the second is a duplicate
    EXPECT_EQ(field("Eps", "Sel"), 2);
    EXPECT_EQ(v.label12, "9");
}

// A title with double quotes, commas or letters beyond ASCII, requested as
// the listener typed it and as the web song list shows it. Either way the
// post reaches newreq.snf as the station manager writes it: one item, its
// double quotes made apostrophes.
TEST_F(IntakeTest, ATitleIsFoundAsTheListenerTypedItAndAsTheWebListShowsIt) {
    struct Case {
        const char* title;  // as the library holds it
        const char* typed;  // what the listener posts
    };
    const Case cases[] = {
        {"\"Heroes\" Live", "\"Heroes\" Live"},
        {"\"Quoted\" Song's Name", "  \"Quoted\" Song's Name "},
        {"Hello, Goodbye", "Hello, Goodbye"},
        {"\"Stop,\" She Said", "\"Stop,\" She Said"},
        {"Caf\u00e9 \u00d1and\u00fa", "Cafe\u0301 N\u0303andu\u0301"},  // typed with combining accents
        {"\u00dcber die Stra\u00dfe", "\u00dcber die Stra\u00dfe"},
        {"\u6771\u4eac \"Night\"", "\u6771\u4eac \"Night\""},
    };
    for (const Case& c : cases) song(QString::fromUtf8(c.title));
    // The exchange's item of a posted line.
    const auto post = [](const QString& line) { return ItemText(line).toUtf8() + "\r\n"; };
    // The title as the web song list shows it: its line's third field.
    const auto listed = [this](const char* title) {
        std::vector<Value> row(song::Count);
        row[song::Title] = Value(QString::fromUtf8(title));
        // Builds a real web list line from a row holding nothing but the title, then reads it back
        // with the item reader. The loop leaves the third item in the variable, so quotes and
        // commas in the title must survive the whole trip.
        ItemReader r = ItemReader::fromBytes(requests::WebListLine(row, clock.now()).toUtf8());
        QString item;
        for (int i = 0; i < 3; ++i) r.read(item);
        return item;
    };
    const auto checkAll = [this] {
        IntakeView all;
        // One check takes at most five requests and there are seven cases, so one call is not
        // enough. Five rounds leave room to spare, and the rounds after the last item add no
        // request.
        for (int i = 0; i < 5; ++i) {
            const IntakeView v = check();
            all.report += v.report;
            all.history += v.history;
        }
        return all;
    };
    const auto sels = [&] {
        std::vector<long long> out;
        for (const Case& c : cases) out.push_back(field(QString::fromUtf8(c.title), "Sel"));
        return out;
    };

    // The lines keep growing through the whole test and the file is rewritten from them each time.
    // Items already worked therefore keep their numbers, and each round starts at the new ones.
    QByteArray lines = "None\r\n";
    for (const Case& c : cases) lines += post(QString::fromUtf8(c.typed));
    requests(lines);
    IntakeView v = checkAll();
    EXPECT_FALSE(v.report.contains("NOT FOUND")) << v.report.toStdString();
    EXPECT_EQ(sels(), std::vector<long long>(std::size(cases), 1));
    // The history shows the title as the library holds it, with its double quotes, although the
    // item in the file had apostrophes.
    EXPECT_TRUE(v.history.join('\n').contains(QString::fromUtf8("\"Heroes\" Live - ")))
        << v.history.join('\n').toStdString();

    // Later, from the web list.
    clock.advanceMs(16 * 60 * 1000);
    for (const Case& c : cases) lines += post(listed(c.title));
    requests(lines);
    v = checkAll();
    EXPECT_FALSE(v.report.contains("NOT FOUND")) << v.report.toStdString();
    EXPECT_EQ(sels(), std::vector<long long>(std::size(cases), 2));

    // Within the quarter hour the title found last, typed again, is a
    // duplicate; other capitals are another title.
    const QString last = QString::fromUtf8(std::end(cases)[-1].title);
    lines += post(last) + post(QStringLiteral("\"heroes\" live"));
    requests(lines);
    v = check();
    // The report shows the item as it stands in the file, so the expected text is put through
    // ItemForm first. Double quotes in the title appear there as apostrophes.
    EXPECT_TRUE(v.report.contains(ItemForm(last) + "-- DUPLICATE")) << v.report.toStdString();
    EXPECT_TRUE(v.report.contains("'heroes' live - NOT FOUND")) << v.report.toStdString();
    EXPECT_EQ(field(last, "Sel"), 2);
    EXPECT_EQ(field("\"Heroes\" Live", "Sel"), 2);
}

// Two titles that differ only in their quotes: a request holding the
// apostrophes is the song that holds them, though the one with double
// quotes comes first in title order.
TEST_F(IntakeTest, ATitleHoldingTheApostrophesItselfIsTheMatchOfThatForm) {
    song(QStringLiteral("\"Twins\" Song"));
    song(QStringLiteral("'Twins' Song"));
    requests("'Twins' Song\r\n");
    check();
    // Both titles become 'Twins' Song once double quotes turn into apostrophes, so the item alone
    // fits either. The exact title has to win, with Sel 1 there and 0 on the other.
    EXPECT_EQ(field("'Twins' Song", "Sel"), 1);
    EXPECT_EQ(field("\"Twins\" Song", "Sel"), 0);
}

TEST_F(IntakeTest, AFirstRequestSetsAccessDateAndAPlaylistBeingEditedNumbersIt) {
    // Kappa starts with Sel 3, which shows that numbering replaces the old value. It ends at 5,
    // the next playlist number, and not at 4 as counting up would give.
    song("Kappa", 3);
    requests("Alpha\r\nKappa\r\n");
    state().Pl_Mode = kPlEditing;
    state().Pl_Seq = 4;
    check();
    // Alpha numbered 4, Kappa 5; each listener's request counts one.
    EXPECT_EQ(field("Alpha", "Sel"), 4);
    EXPECT_EQ(field("Alpha", "RTW"), 1);
    EXPECT_EQ(field("Kappa", "RTW"), 1);
    EXPECT_EQ(field("Kappa", "Sel"), 5);
    // Pl_Seq holds the next free number: 4 went to Alpha and 5 to Kappa, so 6 is left.
    EXPECT_EQ(state().Pl_Seq, 6);
    EXPECT_GT(field("Alpha", "AccessDate"), 0);
}

TEST_F(IntakeTest, FromItem256TheLimitIsLiftedAndNeedIsWritten) {
    QByteArray lines;
    for (int i = 0; i < 250; ++i) lines += "None\r\n";
    lines += "Alpha\r\nBeta\r\nGamma\r\nDelta\r\nEps\r\nZeta\r\nEta\r\nTheta\r\nIota\r\nKappa\r\n";
    requests(lines);
    // Starts the check behind the 250 fillers, so Alpha is item 251 and Eps item 255. Kappa, item
    // 260, has no song in this test, but it is counted all the same.
    view.label12 = QStringLiteral("250");
    clock.advanceMs(16 * 60 * 1000);
    IntakeView v = check();
    EXPECT_EQ(v.label12, "255");  // 251..255: five
    EXPECT_FALSE(QFile::exists(home.filePath("reqclear.snf")));
    v = check();
    EXPECT_EQ(v.label12, "260");  // 256..260 all at once
    // The word "need" asks for a reset. It appears after the check that went beyond item 255, not
    // after the one that ended exactly there.
    EXPECT_EQ(fileBytes("reqclear.snf"), "need\r\n");
}

TEST_F(IntakeTest, ClearProcessesWhatIsLeftThenStartsAfreshAndDeletesTheWordLast) {
    QByteArray lines;
    for (int i = 0; i < 300; ++i) lines += "None\r\n";
    lines += "Alpha\r\nBeta\r\nGamma\r\nDelta\r\nEps\r\nZeta\r\nEta\r\n";
    requests(lines);
    writeFile("reqclear.snf", "clear\r\n");
    // With the count at 300 the five-request limit no longer applies, so all seven songs are
    // worked in the one check that also carries out the reset. No request may be dropped when the
    // file is started afresh.
    view.label12 = QStringLiteral("300");
    IntakeView v = check();
    for (const char* t : {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta"}) EXPECT_EQ(field(t, "Sel"), 1) << t;
    EXPECT_EQ(fileBytes("newreq.snf"), "None\r\n");
    EXPECT_EQ(v.label12, "0");
    // The committed number has to return to 0 along with the label. If it stayed at 307, new
    // requests in the short file would be passed over.
    EXPECT_EQ(IntakeLine(db), 0);
    EXPECT_FALSE(QFile::exists(home.filePath("reqclear.snf")));
    // A reset cut short after 0 was committed: the lone "None" and "clear" finish it.
    writeFile("reqclear.snf", "clear\r\n");
    v = check();
    EXPECT_FALSE(QFile::exists(home.filePath("reqclear.snf")));
    EXPECT_EQ(fileBytes("newreq.snf"), "None\r\n");
    // "clear" below 256 with requests in the file is not acted on.
    requests("None\r\nIota\r\n");
    writeFile("reqclear.snf", "clear\r\n");
    v = check();
    EXPECT_EQ(field("Iota", "Sel"), 1);
    EXPECT_EQ(v.label12, "2");
    // The word stays in place because the count is only 2. Iota was worked as a normal request,
    // and the file was not reset under it.
    EXPECT_TRUE(QFile::exists(home.filePath("reqclear.snf")));
}

TEST_F(IntakeTest, AnItemWhoseSongCannotBeWrittenIsNeitherCountedNorLost) {
    requests("Alpha\r\nBeta\r\n");
    // Beta's row refuses the write.
    ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TRIGGER Refuse BEFORE UPDATE ON Recordings1 WHEN NEW.RecID = "
                                                "%1 BEGIN SELECT RAISE(ABORT, 'row locked'); END")
                                     .arg(ids["Beta"])));
    IntakeView v = check();
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP TRIGGER Refuse")));
    EXPECT_EQ(v.label4, "ERROR: Problem with data file - Correcting next load");
    // The count stops at the last item whose song was written. Beta is item 2 and failed, so the
    // number stays at 1 and the next check tries Beta again.
    EXPECT_EQ(v.label12, "1");
    EXPECT_EQ(IntakeLine(db), 1);
    EXPECT_EQ(field("Beta", "Sel"), 0);
    check();
    // Alpha still has 1 after the second check. Its song and the item number had been saved before
    // Beta failed, so it is not counted twice.
    EXPECT_EQ(field("Alpha", "Sel"), 1);
    EXPECT_EQ(field("Beta", "Sel"), 1);
    // No request file: the error text and a full interval.
    QFile::remove(home.filePath("newreq.snf"));
    state().Dir_MinLeft = 0;
    v = check();
    EXPECT_EQ(v.label4, "ERROR: Problem with data file - Correcting next load");
    // The countdown goes back to the full interval of 10 from SetUp, so a missing file does not
    // bring a new check at each tick.
    EXPECT_EQ(state().Dir_MinLeft, 10);
}

using testing::TickingClock;

TEST_F(IntakeTest, AThousandItemsAreWorkedInSlicesAndTheSongListIsReadOnce) {
    QByteArray lines;
    for (int i = 0; i < 255; ++i) lines += "None\r\n";
    for (int i = 0; i < 400; ++i) {
        // Pads the number to four digits, so 7 becomes "Song 0007". The titles are all different,
        // and none is a duplicate of another.
        const QString t = QStringLiteral("Song %1").arg(i, 4, 10, QLatin1Char('0'));
        song(t);
        lines += t.toUtf8() + "\r\n";
    }
    lines += "Late Song\r\n";
    requests(lines);
    // Begins at item 256, where the limit of five is lifted, so a single run has to work the
    // remaining 401 items.
    view.label12 = QStringLiteral("255");
    TickingClock ticking(clock);
    // The program reads its time from this clock until the fixture's own is put back. That must
    // happen before the test ends, because setClock() is given the address of a local object.
    setClock(&ticking);
    IntakeRun run(state(), view, db, QStringLiteral("c:\\ktrvsnv\\"), ticking.now());
    int slices = 0;
    bool done = false;
    // step() returns true when the run has finished. The bound of 1000 keeps a run that never ends
    // from hanging the test.
    while (!done && slices < 1000) {
        const long long start = ticking.monotonicMs();
        done = run.step();
        ++slices;
        EXPECT_LE(ticking.monotonicMs() - start, kIntakeSliceMs + 3);  // with this loop's own looks
        // A song added while the check runs is not in the list it read.
        if (slices == 20) song(QStringLiteral("Late Song"));
    }
    setClock(&clock);
    ASSERT_TRUE(done);
    EXPECT_GT(slices, 10);
    // 255 fillers, 400 songs and the late one make 656. An item that is not found still moves the
    // count on.
    EXPECT_EQ(view.label12, "656");
    EXPECT_EQ(IntakeLine(db), 656);
    EXPECT_EQ(field("Song 0000", "Sel"), 1);
    EXPECT_EQ(field("Song 0399", "Sel"), 1);
    EXPECT_EQ(field("Late Song", "Sel"), 0);
    EXPECT_TRUE(view.results[0].startsWith("Late Song - NOT FOUND"));
    EXPECT_EQ(view.label4, "Complete with Upload");
}

TEST_F(IntakeTest, TheWindowsCheckGoesOnAtTheNextTurnsAndTheTickWaitsForIt) {
    ScriptedDialogs boxes;
    // The file must be written before the window is first used, since loading the window reads it.
    // Its twelfth item, 255, is where the check starts.
    writeFile("snviis.ini",
              testing::crlf({"True", "False", "5", "SNVMS Direct", "x", "a", "b", "c", "d", "e", "0", "255", "0"}));
    QByteArray lines;
    for (int i = 0; i < 255; ++i) lines += "None\r\n";
    for (int i = 0; i < 300; ++i) lines += (i % 2 ? "Alpha\r\n" : "Beta\r\n");
    requests(lines);
    clock.advanceMs(16 * 60 * 1000);
    Mailfrm& w = Mailfrm::instance();
    TickingClock ticking(clock);
    setClock(&ticking);
    w.Command1_Click();
    // The click only makes a check due, and this tick starts it. Under the ticking clock it cannot
    // finish in one turn, so the rest waits as an event in the queue.
    w.TimerMail_Timer();
    EXPECT_TRUE(w.checking());
    EXPECT_GT(EventQueue::pending(), 0u);
    const QString shown = w.Label12.Caption();
    w.TimerMail_Timer();  // the countdown waits
    EXPECT_EQ(w.Label12.Caption(), shown);
    EventQueue::deliverAll();
    setClock(&clock);
    EXPECT_FALSE(w.checking());
    EXPECT_EQ(w.Label4.Caption(), "Complete with Upload");
    EXPECT_EQ(w.Label12.Caption(), "555");
    // Within fifteen minutes only the first of each title is found; every
    // duplicate leaves two lines.
    EXPECT_EQ(field("Beta", "Sel"), 1);
    EXPECT_EQ(field("Alpha", "Sel"), 1);
    // One line for each of the two songs found and two lines for each of the other 298 requests
    // make 598.
    EXPECT_EQ(w.List1.ListCount(), 2 + 2 * 298);
    // Unloading the window asks a question, so the answer has to be lined up before Unload() is
    // called.
    boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
    EXPECT_TRUE(w.Unload());
}

TEST_F(IntakeTest, TheWindowWaitsWhileAPlaylistIsEditedAndGoesOnAfterIt) {
    ScriptedDialogs boxes;
    writeFile("snviis.ini",
              testing::crlf({"True", "False", "5", "SNVMS Direct", "x", "a", "b", "c", "d", "e", "0", "0", "0"}));
    requests("None\r\nAlpha\r\n");
    Mailfrm& w = Mailfrm::instance();
    Snv1State& st = state();
    st.Pl_Mode = kPlEditing;
    st.Pl_Seq = 3;
    w.Command1_Click();  // "Update": a check is due
    // However often the timer fires, the due check is held and not dropped. The tick after editing
    // ends runs it without another click.
    for (int i = 0; i < 100; ++i) w.TimerMail_Timer();
    EXPECT_FALSE(w.checking());
    EXPECT_EQ(w.Label4.Caption(), "waiting: a playlist is being edited");
    EXPECT_EQ(field("Alpha", "Sel"), 0) << "a listener's request never becomes a playlist entry";
    // A number loaded from the settings shows with a leading blank, " 0". After a check it shows
    // without one, "2".
    EXPECT_EQ(w.Label12.Caption(), " 0");
    EXPECT_EQ(st.Pl_Seq, 3);
    st.Pl_Mode = kPlOff;
    w.TimerMail_Timer();
    EXPECT_EQ(field("Alpha", "Sel"), 1);
    EXPECT_EQ(w.Label12.Caption(), "2");

    // A check under way when the editor opens stops where it is and goes on after it.
    QByteArray lines = "None\r\nAlpha\r\n";
    for (int i = 0; i < 300; ++i) lines += "None\r\n";
    // Items 1 and 2 are worked already, the fillers are items 3 to 302 and Beta is item 303. The
    // fillers keep the check busy long enough for the editor to open in the middle of it.
    requests(lines + "Beta\r\n");
    TickingClock ticking(clock);
    setClock(&ticking);
    w.Command1_Click();
    w.TimerMail_Timer();
    ASSERT_TRUE(w.checking());
    st.Pl_Mode = kPlEditing;
    EventQueue::deliverAll();
    // Both ways forward are tried while the editor is open, the queued event and the timer.
    // Neither may work another item, or Beta would get a playlist number.
    w.TimerMail_Timer();
    EventQueue::deliverAll();
    EXPECT_TRUE(w.checking());
    EXPECT_EQ(w.Label4.Caption(), "waiting: a playlist is being edited");
    EXPECT_EQ(field("Beta", "Sel"), 0);
    st.Pl_Mode = kPlOff;
    w.TimerMail_Timer();
    EventQueue::deliverAll();
    setClock(&clock);
    EXPECT_FALSE(w.checking());
    EXPECT_EQ(field("Beta", "Sel"), 1);
    EXPECT_EQ(w.Label12.Caption(), "303");
    // The playlist's own numbering was never touched, although requests were worked before and
    // after the pause.
    EXPECT_EQ(st.Pl_Seq, 3);
    boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
    EXPECT_TRUE(w.Unload());
}

TEST_F(IntakeTest, TheWindowTakesTheCommittedNumberAndItsButtonsWork) {
    ScriptedDialogs boxes;
    writeFile("snviis.ini",
              testing::crlf({"True", "False", "5", "SNVMS Direct", "x", "a", "b", "c", "d", "e", "7", "42", "3"}));
    ASSERT_TRUE(EnsureIntakeTable(db));
    // The table says 1 and the settings file 42. The row has to be there before the window loads,
    // because that is when the number is chosen.
    ASSERT_TRUE(db.executeNative("INSERT INTO DirIntake (ID, Line) VALUES (1, 1)"));
    Mailfrm& w = Mailfrm::instance();
    EXPECT_EQ(w.Label12.Caption(), " 1");  // the table wins over item 12
    requests("None\r\n<b>Alpha</b>\r\nBeta\r\n");
    w.Command1_Click();  // "Update": the next tick checks
    w.TimerMail_Timer();
    EXPECT_EQ(w.Label4.Caption(), "Complete with Upload");
    EXPECT_EQ(w.Label12.Caption(), "3");
    EXPECT_TRUE(w.Label5.Caption().startsWith("Beta - "));
    EXPECT_TRUE(w.Label6.Caption().startsWith("<b>Alpha</b> - NOT FOUND - "));  // shown as typed
    // The file's thirteenth item was 3 and only Beta was found, which gives 4. The item with the
    // tags counts as worked but not as found.
    EXPECT_EQ(w.Label14.Caption(), "4");
    EXPECT_EQ(w.List1.ListCount(), 2);
    EXPECT_TRUE(w.Report.Text().startsWith("Request Errors\r\n\r\n<b>Alpha</b> - NOT FOUND"));
    EXPECT_EQ(state().Dir_MinLeft, 5);
    // The settings file has the number without a blank.
    ItemReader r(home.filePath("snviis.ini"));
    QString item;
    // Reads eleven items and keeps the last, which the check has moved from 7 to the current item
    // number.
    for (int i = 0; i < 11; ++i) r.read(item);
    EXPECT_EQ(item, "3");

    w.Command2_Click();
    EXPECT_FALSE(w.Frame2.Visible());
    EXPECT_TRUE(w.Frame3.Visible());
    w.Command4_Click();
    EXPECT_TRUE(w.Frame2.Visible());
    EXPECT_FALSE(w.Frame3.Visible());
    const bool shown = w.List1.Visible();
    w.Command5_Click();
    EXPECT_NE(w.List1.Visible(), shown);
    boxes.answerMsgBox(vbNo, QStringLiteral("reset the current request counts"));
    w.Command6_Click();
    // Answering No leaves the count at 4. Only the second press, answered Yes, sets it to 0.
    EXPECT_EQ(w.Label14.Caption(), "4");
    boxes.answerMsgBox(vbYes, QStringLiteral("reset the current request counts"));
    w.Command6_Click();
    EXPECT_EQ(w.Label14.Caption(), "0");
    boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
    EXPECT_TRUE(w.Unload());
}

}  // namespace
}  // namespace snv
