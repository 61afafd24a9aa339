// The library editor's browsing rules over a real song table.
#include "player/library/browse.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/datetime.h"
#include "platform/recordset.h"
#include "player/library/song_table.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

using selection::SongRow;
namespace fixtures = selection::fixtures;

// A day has 96 quarter hours; 11:59:59 AM and 11:59:59 PM make 98. The morning's end sits at index
// 48, after 11:45:00 AM, which moves noon to 49.
TEST(BrowseRules, TimeListsHoldEveryQuarterHourAndTheDayEnds) {
    const QStringList windows = browse::timeWindowEntries();
    ASSERT_EQ(windows.size(), 98);
    EXPECT_EQ(windows.first(), "12:00:00 AM");
    EXPECT_EQ(windows[1], "12:15:00 AM");
    EXPECT_EQ(windows[47], "11:45:00 AM");
    EXPECT_EQ(windows[48], "11:59:59 AM");
    EXPECT_EQ(windows[49], "12:00:00 PM");
    EXPECT_EQ(windows.last(), "11:59:59 PM");
    const QStringList gaps = browse::minTimeEntries();
    // The count fits 00:05 and 00:10, 48 quarter hours up to 12:00, 23 half hours from 12:30 to
    // 23:30, and 23:59: 2 + 48 + 23 + 1 = 74.
    ASSERT_EQ(gaps.size(), 74);
    EXPECT_EQ(gaps.mid(0, 3), QStringList({"00:05", "00:10", "00:15"}));
    EXPECT_TRUE(gaps.contains("12:00"));
    EXPECT_EQ(gaps.indexOf("12:30"), gaps.indexOf("12:00") + 1);
    EXPECT_EQ(gaps.mid(gaps.size() - 2), QStringList({"23:30", "23:59"}));
}

TEST(BrowseRules, FormatsShowTimesAndLeaveNullEmpty) {
    // Seconds are cut off, not rounded: 01:30:45 shows as 01:30.
    EXPECT_EQ(browse::formatHhMm(Value::date(TimeSerial(1, 30, 45))), "01:30");
    EXPECT_EQ(browse::formatHhMmSs(Value::date(TimeSerial(0, 3, 25))), "00:03:25");
    EXPECT_EQ(browse::formatHhMm(Value()), "");
    EXPECT_EQ(browse::formatHhMmSs(Value()), "");
}

// The name must match exactly, case included: "Title Sort" lights a button and "title sort" lights
// none.
TEST(BrowseRules, TheListShownLightsOneSortButton) {
    struct Case {
        const char* shown;
        const char* button;  // nullptr: none lit
        bool letters;
    } cases[] = {
        {"Title Sort", "SortTitle", true},
        {"Artist Sort", "SortArtist", true},
        {"Recordings1", "SortNone", false},
        {"RequestThisMonth", "SortRequest", false},
        {"Special Sort", "SortSpecial", true},
        {"Top40", "SortTop40", false},
        {"MOST PLAYED", "SortTopCountry", false},
        {"Active1", "SortTopDance", true},
        {"FName", "Command5", false},
        {"MaxPlys", "Command4", true},
        {"LastPlay", "Command6", false},
        {"title sort", nullptr, false},
        {"Charts", nullptr, false},  // a tag, not a list
        {"", nullptr, false},
    };
    for (const Case& c : cases) {
        const std::optional<browse::SortLight> l = browse::sortLight(QString::fromLatin1(c.shown));
        // Stops the test on a mismatch, so that the lines below read the result only when there is
        // one.
        ASSERT_EQ(l.has_value(), c.button != nullptr) << c.shown;
        if (!l) continue;
        // Compares the characters; a plain comparison would compare two pointers.
        EXPECT_STREQ(l->button, c.button) << c.shown;
        EXPECT_EQ(l->letters, c.letters) << c.shown;
    }
    // A tag is turned into the name of its list, a list name stands for itself, and text that
    // matches neither, here through its case, gives an empty name.
    EXPECT_EQ(browse::sortQuery("Charts"), "Top40");
    EXPECT_EQ(browse::sortQuery("Special"), "Special Sort");
    EXPECT_EQ(browse::sortQuery("Recordings1"), "Recordings1");
    EXPECT_EQ(browse::sortQuery("charts"), "");
}

// Each test gets a new database: add() fills it and opens the list, then walk() puts the cursor on
// a row and asks where the letter walk would go. Positions count from 0.
class LetterWalk : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(fixtures::makeMusicDatabase(dir.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(dir.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen());
    }
    // The list is opened only after the last row is in, so it holds them all. A failed ASSERT here
    // leaves only this helper; the test itself goes on.
    void add(const std::vector<Value>& titles) {
        for (const Value& t : titles) {
            SongRow r = fixtures::playableSong(fixtures::baseNow());
            r[song::Title] = t;
            ASSERT_GT(fixtures::addSong(db, r), 0);
        }
        ASSERT_TRUE(rs.open(db, QStringLiteral("Recordings1")));
    }
    long long walk(long long from, bool next) {
        // ASSERT cannot be used here, since it returns without a value and this function must
        // return one.
        EXPECT_TRUE(rs.setAbsolutePosition(from));
        return browse::letterWalkTarget(rs, song::Title, next);
    }
    // Members are destroyed from the last to the first, so the list and the database go before the
    // folder that holds their file.
    QTemporaryDir dir;
    Database db;
    Recordset rs;
};

// Rows 0 and 1 are the A group, rows 2 to 4 the B group. Forward goes to the first row of the next
// group, or to the last row when there is none; back goes to the last row of the group before, or
// to row 0.
TEST_F(LetterWalk, StopsAtGroupEndsAndListEnds) {
    add({"A1", "A2", "B1", "B2", "B3"});
    EXPECT_EQ(walk(3, true), 4);   // B2 -> B3, the last row
    EXPECT_EQ(walk(3, false), 1);  // B2 -> A2, the last row of the group before
    EXPECT_EQ(walk(1, false), 0);  // A2 -> A1, the first row
    EXPECT_EQ(walk(0, true), 2);   // A1 -> B1
    EXPECT_EQ(rs.AbsolutePosition(), 0) << "the walk does not move the cursor";
}

// The groups are Bee and Bar (0, 1), bat (2), the two nulls (3, 4) and Cat (5). "b" differs from
// "B", and the nulls form one group, so the walk from 3 goes straight to 5.
TEST_F(LetterWalk, LowerCaseStartsAGroupAndNullReadsAsEmpty) {
    add({"Bee", "Bar", "bat", Value(), Value(), "Cat"});
    EXPECT_EQ(walk(0, true), 2);
    EXPECT_EQ(walk(2, true), 3);
    EXPECT_EQ(walk(3, true), 5);
    EXPECT_EQ(walk(4, false), 2);
    EXPECT_EQ(browse::firstCharacter(Value()), "");
}

// Of the two equal entries the lower index wins. Case counts, and the beginning of an entry is no
// match.
TEST(BrowseRules, SearchTakesTheFirstExactMatch) {
    const std::vector<QString> entries{"Abba", "Help", "Help", "help"};
    EXPECT_EQ(browse::firstExactMatch(entries, "Help"), 1);
    EXPECT_EQ(browse::firstExactMatch(entries, "help"), 3);
    EXPECT_EQ(browse::firstExactMatch(entries, "Hel"), -1);
    EXPECT_EQ(browse::firstExactMatch(entries, ""), -1);
}

// The columns are compared by ordinal and in order, so a column inserted among them in the song
// table shifts these numbers.
TEST(BrowseRules, CloneSetIsTheTwentyTwoSchedulingColumns) {
    const auto& cols = browse::cloneColumns();
    const std::vector<int> expected{4,  5,  6,  11, 13, 15, 17, 19, 20, 21, 22,
                                    23, 24, 25, 26, 27, 28, 29, 38, 39, 51, 52};
    EXPECT_EQ(std::vector<int>(cols.begin(), cols.end()), expected);
}

TEST(BrowseRules, ShortcutCheck) {
    QTemporaryDir dir;
    // The QFile closes when the helper returns, so the text is on disk before the check reads it.
    auto shortcut = [&](const QString& name, const QByteArray& address) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[InternetShortcut]\r\nURL=" + address + "\r\n");
        return path;
    };
    // The address is 21 + 240 + 8 = 269 characters long. Cut to 250 it ends inside the x run, so
    // the ending found is "xxx" and not "mp3".
    const QByteArray longAddress = "http://radio.example/" + QByteArray(240, 'x') + ".wav.mp3";
    struct Case {
        QString file;
        bool shortcut;
        QString fileChk;
        QString urlText;
    } cases[] = {
        {shortcut("a.URL", "http://radio.example/a.wma"), false, "Good", ""},
        {shortcut("b.url", "http://radio.example/b.mp3"), true, "Good", "http://radio.example/b.mp3"},
        {shortcut("c.url", "HTTPS://radio.example/c.wav"), true, "Good", "HTTPS://radio.example/c.wav"},
        {shortcut("d.url", "http://radio.example/d.wma"), true, "wma", "http://radio.example/d.wma"},
        {shortcut("e.url", "http://radio.example/e.MP3"), true, "MP3", "http://radio.example/e.MP3"},
        {shortcut("f.url", "ftp://radio.example/f.mp3"), true, "ftp", "ftp://radio.example/f.mp3"},
        {shortcut("g.url", longAddress), true, "xxx", QString::fromLatin1(longAddress.left(250))},
        {dir.filePath("song.mp3"), false, "Good", ""},
    };
    // File_Chk is "Good" or the part that was refused: the scheme for "ftp", otherwise the last
    // three characters. The scheme may be in upper case, but the ending "MP3" is refused. A file
    // not ending in lower-case ".url" is no shortcut and passes with no address.
    for (const Case& c : cases) {
        const browse::UrlCheck r = browse::checkUrlShortcut(c.file);
        EXPECT_EQ(r.shortcut, c.shortcut) << c.file.toStdString();
        EXPECT_EQ(r.File_Chk, c.fileChk) << c.file.toStdString();
        EXPECT_EQ(r.Url_Text, c.urlText) << c.file.toStdString();
    }
    // A shortcut of fewer than two items holds no address.
    QFile f(dir.filePath("h.url"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[InternetShortcut]\r\n");
    f.close();
    const browse::UrlCheck r = browse::checkUrlShortcut(dir.filePath("h.url"));
    // Empty, not "Good", which a file that is no shortcut gets.
    EXPECT_EQ(r.File_Chk, "");
    EXPECT_EQ(r.Url_Text, "");
}

}  // namespace
}  // namespace snv
