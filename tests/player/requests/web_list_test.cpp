// The web list: its line rules, and wiz_it on the jukebox page over a real
// music database, by hand and from the nightly job.
#include "player/requests/web_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/library/song_table.h"
#include "player/requests/request.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/request_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/tmpfs_mount.h"

namespace snv {
namespace {

using namespace requests;

// Dates count in days here, so kNow - 10 is ten days earlier at the same hour.
const double kNow = 45458.5;  // 15 June 2024, 12:00

// ---- The line rules ----

std::vector<Value> row(std::initializer_list<std::pair<int, Value>> fields) {
    // One value for each column of the song table. Columns not named keep a default-constructed
    // Value, which is how the tests below express a field that was never set.
    std::vector<Value> r(song::Count);
    for (const auto& [column, value] : fields) r[static_cast<size_t>(column)] = value;
    return r;
}

// A T40 from 1 to 200 is the code itself and goes before C40: {12, 0, 7} gives 7. Failing that, a
// D40 from 1 to 49 gives 2000 plus the position, and then a C40 in the same range gives 1000 plus
// it. So {12, 3, 201} gives 2003, because 201 is out of range and D40 goes before C40. With
// nothing in range the code is 0.
TEST(WebListLine, ChartCodeAtItsBounds) {
    struct Case {
        int c40, d40, t40;
        const char* code;
    } cases[] = {
        {0, 0, 0, "0"},     {12, 0, 7, "7"},    {12, 0, 0, "1012"}, {49, 0, 0, "1049"},
        {50, 0, 0, "0"},    {12, 3, 0, "2003"}, {0, 49, 0, "2049"}, {0, 50, 0, "0"},
        {0, 0, 200, "200"}, {0, 0, 201, "0"},   {-1, -1, -1, "0"},  {12, 3, 201, "2003"},
    };
    for (const Case& c : cases) {
        const auto r = row({{song::C40, Value(c.c40)}, {song::D40, Value(c.d40)}, {song::T40, Value(c.t40)}});
        EXPECT_EQ(WebChartCode(r).toStdString(), c.code) << c.c40 << " " << c.d40 << " " << c.t40;
    }
    // The table above stores a number in all three columns. This row has none of them set, and it
    // must give the same 0.
    EXPECT_EQ(WebChartCode(row({})), "0") << "no chart values at all";
    EXPECT_EQ(WebChartPosition(row({{song::AM40, Value(0)}})), "0");
    EXPECT_EQ(WebChartPosition(row({{song::AM40, Value(3)}})), "3");
    // A position below zero is written as 0, so the Position column never carries a minus sign
    // here.
    EXPECT_EQ(WebChartPosition(row({{song::AM40, Value(-2)}})), "0");
}

// The parts are joined with dashes. NEW leads when the song is younger than 30 days, and Misc
// stands in for a missing category when it is not. A part that repeats an earlier one is dropped.
// In the "Dance " case the stored type still has its blank when the speed is compared with it, so
// both are written and the field ends in Dance-Dance.
TEST(WebListLine, CategoriesField) {
    const Value recent = Value::date(kNow - 10);
    const Value old = Value::date(kNow - 365);
    const Value justOld = Value::date(kNow - 30);
    struct Case {
        Value category, type, speed, created;
        const char* field;
    } cases[] = {
        {Value("Pop"), Value("Rock"), Value("Pop"), recent, "NEW-Pop-Rock"},  // the third repeats the first
        {Value(), Value("Dance"), Value(), old, "Misc-Dance"},
        {Value(), Value(), Value(), recent, "NEW"},
        {Value(), Value(), Value(), old, "Misc"},
        {Value(), Value("Misc"), Value("Misc"), old, "Misc"},
        {Value("Pop  "), Value("Pop"), Value("Rock "), old, "Pop-Rock"},          // trailing blanks go
        {Value("Pop"), Value("Dance "), Value("Dance"), old, "Pop-Dance-Dance"},  // the type is compared as stored
        {Value("Pop"), Value("Dance"), Value("Dance"), old, "Pop-Dance"},
        {Value("Pop"), Value("pop"), Value("POP"), old, "Pop-pop-POP"},  // with case
        {Value("Pop"), Value(), Value("Rock"), justOld, "Pop-Rock"},     // 30 days is not new
        {Value("Pop"), Value(), Value(), Value(), "Pop"},
        // The song table's default is an empty text: no category either.
        {Value(""), Value(""), Value("  "), old, "Misc"},
        {Value("Pop"), Value(""), Value(""), recent, "NEW-Pop"},
    };
    // The time is handed in, so the 30-day bound is tested exactly and does not depend on the day
    // the test runs.
    for (const Case& c : cases) {
        const auto r = row({{song::Category, c.category},
                            {song::Type, c.type},
                            {song::Speed, c.speed},
                            {song::CreationDate, c.created}});
        EXPECT_EQ(WebCategories(r, kNow).toStdString(), c.field);
    }
}

// A comma puts the field in double quotes, so double quotes inside a text become apostrophes and
// cannot end the field early. The title also loses its trailing blanks before it is quoted. At 400
// days old the song gets no NEW.
TEST(WebListLine, TextsHoldingACommaOrAQuoteStayOneField) {
    const auto r = row({{song::Title, Value("Love, Peace  ")},
                        {song::Artist, Value("The \"Band\"")},
                        {song::Category, Value("Pop,Rock")},
                        {song::T40, Value(7)},
                        {song::AM40, Value(2)},
                        {song::CreationDate, Value::date(kNow - 400)}});
    EXPECT_EQ(WebListLine(r, kNow), "7,2,\"Love, Peace\",The 'Band',\"Pop,Rock\",FALSE");
    // The six column names stand in the order of the six fields of a line, so a change to one
    // needs the same change to the other.
    EXPECT_EQ(WebListHeader(), "Top40:INT,Position:INT,Symbol,FullName,Period,Group");
}

// ---- wiz_it on the page ----

class WebListTest : public testing::RequestDbTest {
protected:
    // The folder holds both the header page the tests supply and the two files wiz_it writes, so
    // it has to exist before either side uses it.
    void SetUp() override {
        RequestDbTest::SetUp();
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("web")));
    }
    using RequestDbTest::add;
    // A song of the category "Pop".
    long long add(const QString& title, const QString& artist,
                  const std::function<void(selection::SongRow&)>& edit = {}) {
        // This overload would hide the base's add, which takes the category as its third argument.
        // The using declaration above keeps both in reach.
        return add(title, artist, QStringLiteral("Pop"), edit);
    }
    // Five songs in title order B, C, D, E, F; with a request and a chart
    // song unless told otherwise; a snippet (a role in Source) and a
    // holiday song among them.
    void library(bool requested = true, bool charted = true) {
        // Bravo is the only song with a request and Charlie the only one with chart values.
        // Passing false for either leaves the matching list without a song.
        add("Bravo", "Abba", [&](auto& r) {
            if (requested) r[song::RequestThisMonth] = Value(2);
        });
        // The comma and the double quotes in these texts take the field rules through the written
        // file as well as through WebListLine.
        add("Charlie, Jr", "Queen \"Q\"", [&](auto& r) {
            if (charted) r[song::T40] = Value(3);
            if (charted) r[song::AM40] = Value(1);
        });
        add("Delta", "Cher", [](auto& r) { r[song::Source] = Value("Snippet"); });
        // The holiday mark sits in Speed, which is also a part of the categories field, so a
        // listed Echo reads Pop-Holiday.
        add("Echo", "Doors", [](auto& r) { r[song::Speed] = Value("Holiday"); });
        // This is kNow less five days, within the 30 days that give the NEW prefix.
        add("Foxtrot", "Eagles", [](auto& r) { r[song::CreationDate] = Value::date(45458.5 - 5); });
    }
    void header(const QByteArray& bytes = "<html>header</html>\r\n") { writeFile("web/snvshdr.htm", bytes); }
    // Skipping empty parts drops the one behind the last line break. The heading counts as a line,
    // so three songs give a size of 4.
    QStringList listLines() const {
        return QString::fromUtf8(fileBytes("web/djstat.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    static QString byHandDone() { return QStringLiteral("Your Web Page list has Been Created!"); }
};

TEST_F(WebListTest, ByHandTheListHoldsTheTitleListOnceAndTheStatusPageIsReset) {
    library();
    header();
    writeFile("web/cstats.htm", "<html>old status page with songs</html>");
    Request& p = page();
    ScriptedDialogs boxes;
    // The answer is queued before the call because the box opens inside wiz_it.
    boxes.answerMsgBox(vbOK, byHandDone());
    p.wiz_it();
    boxes.verifyDone();

    EXPECT_EQ(fileBytes("web/cstats.htm"), "<html>header</html>\r\n");
    // Bravo has a request and Charlie a chart position, yet each has a single line, in title
    // order. Of the five songs Delta and Echo are missing.
    EXPECT_EQ(listLines(),
              (QStringList{"Top40:INT,Position:INT,Symbol,FullName,Period,Group", "0,0,Bravo,Abba,Pop,FALSE",
                           "3,1,\"Charlie, Jr\",Queen 'Q',Pop,FALSE", "0,0,Foxtrot,Eagles,NEW-Pop,FALSE"}))
        << "snippets and holiday songs are left out while their switches are off";
    // listLines drops empty parts and so cannot tell whether the last line is ended. The raw bytes
    // can.
    EXPECT_TRUE(fileBytes("web/djstat.txt").endsWith("FALSE\r\n"));
    EXPECT_TRUE(p.Command13.Visible());
    EXPECT_EQ(state().List_Busy, 0);
    EXPECT_EQ(p.datPrimaryRS.RecordSource(), "Title Sort");
    EXPECT_EQ(p.RB(1).Caption(), "Bravo") << "the page shows the title list afterwards";
    // Nothing left beside the files.
    EXPECT_EQ(QDir(home.filePath("web")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"cstats.htm", "djstat.txt", "snvshdr.htm"}));
}

TEST_F(WebListTest, BothFiltersOnListSnippetsAndHolidaySongs) {
    library();
    header();
    Request& p = page();
    // These buttons are switches: the same click further down turns snippets off again.
    p.Command1_Click();   // S On
    p.Command10_Click();  // H On
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, byHandDone());
    p.wiz_it();
    const QStringList lines = listLines();
    // The heading and all five songs. Index 0 is the heading, so Delta, third by title, is at
    // index 3.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[3], "0,0,Delta,Cher,Pop,FALSE");
    EXPECT_EQ(lines[4], "0,0,Echo,Doors,Pop-Holiday,FALSE");

    // Snippets off again, holiday songs on.
    p.Command1_Click();
    boxes.answerMsgBox(vbOK, byHandDone());
    p.wiz_it();
    EXPECT_EQ(listLines().size(), 5);
    EXPECT_FALSE(listLines().join('|').contains(QLatin1String("Delta")));
    EXPECT_TRUE(listLines().join('|').contains(QLatin1String("Echo")));
}

TEST_F(WebListTest, NothingRequestedOrChartedStillListsTitlesOnceAndNoFileIsEverSeenHalfWritten) {
    library(false, false);
    header();
    writeFile("web/djstat.txt", "previous list\r\n");
    Request& p = page();
    ScriptedDialogs boxes;
    // By hand the charted list's empty notice is shown; while it is open the
    // title list has been walked already, and the old list is still whole.
    QByteArray duringBox;
    boxes.answerMsgBox(vbOK, QStringLiteral("Sorry, No Records Found For:")).answerMsgBox(vbOK, byHandDone());
    // The callback also runs for the closing box. Testing the text keeps that box from replacing
    // the bytes taken during the notice.
    boxes.whileOpen([&](const ScriptedDialogs::Box& b) {
        if (b.text.startsWith(QLatin1String("Sorry"))) duringBox = fileBytes("web/djstat.txt");
    });
    p.wiz_it();
    boxes.verifyDone();
    EXPECT_EQ(duringBox, "previous list\r\n");
    EXPECT_EQ(listLines().size(), 1 + 3);

    // From the nightly job (Daily_Job 0): no box at all, the title list once.
    state().Daily_Job = 0;
    // The log starts after the run by hand, so the single notice counted below comes from the
    // nightly run.
    SkipLog log;
    p.wiz_it();
    // Both boxes belong to the run by hand. The nightly run adds none and puts the same notice in
    // the log instead.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(listLines().size(), 1 + 3);
    EXPECT_EQ(log.entries().filter(QStringLiteral("Sorry, No Records Found For:")).size(), 1);
}

// header() is left out on purpose. The run must stop before it touches either file: the old list
// stays and no status page appears.
TEST_F(WebListTest, MissingHeaderPageAbortsWithAMessageOnlyByHand) {
    library();
    writeFile("web/djstat.txt", "previous list\r\n");
    Request& p = page();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QStringLiteral("You must run the station manager while connected to the internet first"));
    p.wiz_it();
    boxes.verifyDone();
    EXPECT_EQ(p.Label16.Caption(), "AutoWeb Update Aborted");
    EXPECT_TRUE(p.Command13.Visible());
    EXPECT_EQ(fileBytes("web/djstat.txt"), "previous list\r\n");
    EXPECT_FALSE(QFile::exists(home.filePath("web/cstats.htm")));

    state().Daily_Job = 0;
    SkipLog log;
    p.wiz_it();
    EXPECT_EQ(boxes.shown().size(), 1u) << "no box from the nightly job";
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_EQ(p.Label16.Caption(), "AutoWeb Update Aborted");
}

TEST_F(WebListTest, AListThatFailsLeavesThePreviousListWhole) {
    // A file system of its own can be filled to the last byte without filling the disk the other
    // tests use.
    testing::TmpfsMount web;
    if (!web.mounted()) GTEST_SKIP() << web.why().constData();
    // SetUp made a real folder of this name, and the link cannot be created until it is gone.
    ASSERT_TRUE(QDir(home.filePath("web")).removeRecursively());
    ASSERT_TRUE(QFile::link(web.path(), home.filePath("web")));
    // With no charted song the notice opens in the middle of the run, which gives the test a
    // moment to fill the disk. The files written next must come after the link, or they would not
    // be on the small file system.
    library(true, false);
    header();
    writeFile("web/djstat.txt", "previous list\r\n");
    Request& p = page();
    ScriptedDialogs boxes;
    // The disk fills up while the charted list's notice is open.
    boxes.answerMsgBox(vbOK, QStringLiteral("Sorry, No Records Found For:"))
        .answerMsgBox(vbOK, QStringLiteral("There is a template file problem"));
    boxes.whileOpen([&](const ScriptedDialogs::Box& b) {
        if (!b.text.startsWith(QLatin1String("Sorry"))) return;
        QFile filler(web.filePath(QStringLiteral("filler")));
        // Unbuffered, so that a full disk shows in the result of write itself. The loop ends at
        // the first block that is not taken whole.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1 << 20, 'x');
        while (filler.write(block) == block.size()) {
        }
    });
    p.wiz_it();
    boxes.verifyDone();
    QFile::remove(web.filePath(QStringLiteral("filler")));
    EXPECT_EQ(fileBytes("web/djstat.txt"), "previous list\r\n");
    EXPECT_EQ(p.Label16.Caption(), "AutoWeb Update Aborted");
    EXPECT_TRUE(p.Command13.Visible());
    // A failed run must clear the busy mark and bring the button back just as a finished one does.
    EXPECT_EQ(state().List_Busy, 0);
}

}  // namespace
}  // namespace snv
