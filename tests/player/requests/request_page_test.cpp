// The jukebox page's rules on a small library: slots and filters, colours
// and tooltips, paging, the idle counter, the letter walks and the request
// step with its take-back.
#include "player/requests/request_page.h"

#include <gtest/gtest.h>

#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/song_table.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

using namespace requests;

// A song row with the fields the page reads.
std::vector<Value> songRow(const QString& title, const QString& artist = QStringLiteral("Band")) {
    // Columns not set below stay null, so a test that needs another field has to fill it itself.
    std::vector<Value> r(song::Count);
    r[song::Title] = Value(title);
    r[song::Artist] = Value(artist);
    r[song::Sel] = Value(0);
    // Day 40000 lies far more than 14 days before the 45458.5 used as now, so a plain row does not
    // count as new.
    r[song::CreationDate] = Value::date(40000);
    for (int c : {song::T40, song::C40, song::D40, song::AM40, song::RequestThisMonth}) r[c] = Value(0);
    return r;
}

TEST(RequestPageLook, ColourAndTooltipFollowTheRulesInOrder) {
    // A day number with its time as the fraction: .5 is noon, and 1.0 / 24 below is one hour.
    const double now = 45458.5;
    const struct {
        const char* name;
        // Each case edits a fresh plain row, so what it expects comes from its own changes alone.
        std::function<void(std::vector<Value>&)> edit;
        Color back;
        const char* tip;
    } cases[] = {
        {"plain", [](auto&) {}, kSlotGrey, ""},
        {"added 13 days 23 hours ago", [&](auto& r) { r[song::CreationDate] = Value::date(now - 14 + 1.0 / 24); },
         kNewOrange, "N E W  S E L E C T I O N"},
        {"added exactly 14 days ago", [&](auto& r) { r[song::CreationDate] = Value::date(now - 14); }, kSlotGrey, ""},
        {"AC 5 and top 40 12: the last chart wins",
         [](auto& r) {
             // Position does not decide between charts: 12 in T40 beats the better 5 in C40
             // because T40 is looked at later.
             r[song::C40] = Value(5);
             r[song::T40] = Value(12);
         },
         kChartViolet, "TOP 40 Pick # 12"},
        {"new and charted",
         [&](auto& r) {
             // Both rules match here, and the chart's colour and tooltip replace those of a new
             // song.
             r[song::CreationDate] = Value::date(now - 1);
             r[song::D40] = Value(3);
         },
         kChartViolet, "TOP Dance Pick # 3"},
        {"requested keeps the chart tooltip",
         [](auto& r) {
             // An open request changes the colour but leaves the tooltip, so the two fields can
             // come from different rules.
             r[song::AM40] = Value(7);
             r[song::Sel] = Value(2);
         },
         kRequestedGreen, "TOP Requested Pick # 7"},
        {"queued from a playlist",
         [](auto& r) {
             // Sel 1003 replaces both colour and tooltip, although the row also has a chart
             // position.
             r[song::C40] = Value(1);
             r[song::Sel] = Value(1003);
         },
         kPlaylistRed, "Play List Selection Cue In Process"},
        {"empty creation date and counts", [](auto& r) { r[song::CreationDate] = Value(); }, kSlotGrey, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Value> row = songRow(QStringLiteral("Runaway"));
        c.edit(row);
        const SlotLook look = slotLook(row, now);
        EXPECT_EQ(look.back, c.back);
        EXPECT_EQ(look.tip, QString::fromLatin1(c.tip));
    }
}

// The artist gets " :->" and the month's count, the title is cut to its first 28 characters, and
// the count shows Sel as text.
TEST(RequestPageLook, CaptionsOfArtistTitleAndCount) {
    std::vector<Value> row = songRow(QStringLiteral("A Title Longer Than Twenty-Eight Characters"),
                                     QStringLiteral("Kim"));
    row[song::RequestThisMonth] = Value(3);
    row[song::Sel] = Value(2);
    SlotLook look = slotLook(row, 45458.5);
    EXPECT_EQ(look.artist, "Kim :->3");
    EXPECT_EQ(look.title, "A Title Longer Than Twenty-E");
    EXPECT_EQ(look.count, "2");

    // A month's count of 0 adds no mark, even though Sel is still 2 here.
    row[song::RequestThisMonth] = Value(0);
    EXPECT_EQ(slotLook(row, 45458.5).artist, "Kim");

    // The month's count is shown while the request is open: once it is cued
    // (Sel back to 0) or queued from a saved playlist, the mark goes.
    row[song::RequestThisMonth] = Value(3);
    for (int sel : {0, 1003}) {
        row[song::Sel] = Value(sel);
        EXPECT_EQ(slotLook(row, 45458.5).artist, "Kim") << sel;
    }

    // Empty fields show as empty text.
    for (int c : {song::Title, song::Artist, song::Sel, song::RequestThisMonth}) row[c] = Value();
    look = slotLook(row, 45458.5);
    EXPECT_EQ(look.artist, "");
    EXPECT_EQ(look.title, "");
    EXPECT_EQ(look.count, "");
}

// A small library in a real music database, listed by title.
class RequestPageTest : public testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        db = selection::fixtures::newMusicDatabase(home.filePath("dj1.mdb"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
    }
    long long add(const QString& title, const QString& source = {}, const QString& holiday = {},
                  const QString& artist = QStringLiteral("Band")) {
        // The song starts as a playable one, and the arguments then override the fields that the
        // page's filters look at.
        selection::SongRow r = selection::fixtures::playableSong(clock.now(), title, artist);
        if (!source.isEmpty()) r[song::Source] = Value(source);
        // The holiday text is stored in the Speed column. The default argument is a null QString
        // and becomes a null value, which marks an ordinary song.
        r[song::Speed] = holiday.isNull() ? Value() : Value(holiday);
        const long long id = selection::fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    void openList(const QString& source = QStringLiteral("Title Sort")) {
        ASSERT_TRUE(rs.open(db, source)) << rs.lastError().toStdString();
        // Pg_Total is the index of the last row, not the number of rows: seven songs give 6. It is
        // taken once here, so add the songs before opening the list.
        state().Pg_Total = rs.RecordCount() - 1;
    }
    QStringList titles(const std::vector<SlotLook>& looks) {
        QStringList out;
        for (const auto& l : looks) out << l.title;
        return out;
    }
    Database db;
    Recordset rs;
};

// Rows are numbered from 0 in title order, so A1 is row 0 and A7 row 6. The filters are given as
// snippets first, then holidays; false hides that kind. A4 shows while the holiday song before it
// is hidden, but drops out when only holidays are on.
TEST_F(RequestPageTest, FillingSkipsHiddenRowsAndEndsWithTheList) {
    add(QStringLiteral("A1"));
    add(QStringLiteral("A2"), QStringLiteral("Snipit"));
    add(QStringLiteral("A3"), {}, QStringLiteral("Holiday Mix"));
    add(QStringLiteral("A4"), QStringLiteral("Timed Promo"));  // follows a holiday song: shown
    add(QStringLiteral("A5"), {}, QStringLiteral("holiday"));  // case counts: shown
    add(QStringLiteral("A6"), {}, QStringLiteral("Xmas"));
    add(QStringLiteral("A7"));
    openList();
    Snv1State& st = state();

    const struct {
        const char* name;
        PageFilters filters;
        QStringList shown;
        std::vector<long long> rows;
    } cases[] = {
        {"both off", {false, false}, {"A1", "A4", "A5", "A7"}, {0, 3, 4, 6}},
        {"snippets on", {true, false}, {"A1", "A2", "A4", "A5", "A7"}, {0, 1, 3, 4, 6}},
        {"holidays on", {false, true}, {"A1", "A3", "A5", "A6", "A7"}, {0, 2, 4, 5, 6}},
        {"both on", {true, true}, {"A1", "A2", "A3", "A4", "A5", "A6", "A7"}, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fillPage can move Pg_Start to the first shown row, so it is set back before each case.
        st.Pg_Start = 0;
        const auto looks = fillPage(rs, st, c.filters, clock.now());
        EXPECT_EQ(titles(looks), c.shown);
        // Slots count from 1 and rows from 0, so slot k + 1 is compared with entry k. With both
        // filters off, slot 2 holds row 3, which is how a slot leads back to its song after hidden
        // rows were skipped.
        for (size_t k = 0; k < c.rows.size(); ++k) EXPECT_EQ(st.Pg_Rec[k + 1], c.rows[k]) << "slot " << k + 1;
        // The first slot not shown holds one past the last row.
        EXPECT_EQ(st.Pg_Rec[c.rows.size() + 1], 7);
        // Pg_Slot ends one past the last filled slot: four shown songs leave it at 5.
        EXPECT_EQ(st.Pg_Slot, static_cast<int>(c.rows.size()) + 1);
    }

    // The page starts at its first shown row; from a hidden row on to the end.
    st.Pg_Start = 1;
    // Rows 1 and 2 are hidden, so the first song shown is row 3 and Pg_Start moves there.
    EXPECT_EQ(titles(fillPage(rs, st, {}, clock.now())), (QStringList{"A4", "A5", "A7"}));
    EXPECT_EQ(st.Pg_Start, 3);
    st.Pg_Start = 5;
    EXPECT_EQ(titles(fillPage(rs, st, {}, clock.now())), QStringList{"A7"});

    // While the web list walks the list the slots' rows are left alone.
    st.Pg_Rec.fill(-1);
    st.List_Busy = 1;
    st.Pg_Start = 0;
    fillPage(rs, st, {}, clock.now());
    EXPECT_EQ(st.Pg_Rec[1], -1);
}

// Thirty songs fill rows 0 to 29 and the two hidden snippets are rows 30 and 31, so Pg_Total is
// 31. The numbers are padded with zeros because the list sorts as text, where "Song 10" would come
// before "Song 2".
TEST_F(RequestPageTest, FourteenSlotsAPageAndPagingWrapsToTheTop) {
    for (int i = 1; i <= 30; ++i) add(QStringLiteral("Song %1").arg(i, 2, 10, QChar(u'0')));
    add(QStringLiteral("Zz Snip 1"), QStringLiteral("Snipit"));
    add(QStringLiteral("Zz Snip 2"), QStringLiteral("Snipit"));
    openList();
    Snv1State& st = state();
    st.Pg_Start = 0;
    EXPECT_EQ(fillPage(rs, st, {}, clock.now()).size(), 14u);
    EXPECT_EQ(st.Pg_Cur, 14);

    prevPage(st);
    EXPECT_EQ(st.Pg_Start, 0) << "Prev Page at the top stays";
    // Two steps of 14 lead from 0 to 28, where only rows 29 and 30 of the songs, counted from 1,
    // are left to show.
    nextPage(st);
    nextPage(st);
    EXPECT_EQ(st.Pg_Start, 28);
    EXPECT_EQ(titles(fillPage(rs, st, {}, clock.now())), (QStringList{"Song 29", "Song 30"}));
    st.Pg_Start = 30;
    EXPECT_TRUE(fillPage(rs, st, {}, clock.now()).empty()) << "only hidden rows from the start";
    // 30 + 14 = 44 lies past the last row, 31, so the page wraps to 0.
    nextPage(st);
    EXPECT_EQ(st.Pg_Start, 0) << "Next Page past the end returns to the top";
    st.Pg_Start = 20;
    // Going back does not wrap: 20 - 14 = 6, and 6 - 14 is held at 0.
    prevPage(st);
    EXPECT_EQ(st.Pg_Start, 6);
    prevPage(st);
    EXPECT_EQ(st.Pg_Start, 0);
}

// Pg_Idle counts down once per song. While it is above 1 a call only lowers it; the call that
// brings it to 0 turns the page, and so does each later call until mouseMoved sets the count
// again.
TEST(RequestPageIdle, TurnsAfterTheIdleSongsAndAMouseMovementStopsIt) {
    Snv1State st;
    st.Pg_Total = 100;
    st.Pg_Idle = 2;
    idleTurn(st);
    EXPECT_EQ(st.Pg_Start, 0);
    idleTurn(st);
    EXPECT_EQ(st.Pg_Idle, 0);
    EXPECT_EQ(st.Pg_Start, 14) << "the song that ends the idle count turns the page";
    // Five more turns of 14 rows lead from 14 to 84.
    for (int i = 0; i < 5; ++i) idleTurn(st);
    EXPECT_EQ(st.Pg_Start, 84);
    EXPECT_EQ(st.Pg_Idle, 0);
    // Row 98 is still within Pg_Total of 100, so it is shown; the next step would give 112 and
    // wraps to 0.
    idleTurn(st);
    EXPECT_EQ(st.Pg_Start, 98);
    idleTurn(st);
    EXPECT_EQ(st.Pg_Start, 0) << "past the end back to the top";

    EXPECT_TRUE(mouseMoved(st)) << "it was turning";
    EXPECT_EQ(st.Pg_Idle, 6);
    // The count goes from 6 to 1 in these five calls, so the page has not turned yet.
    for (int i = 0; i < 5; ++i) idleTurn(st);
    EXPECT_EQ(st.Pg_Start, 0) << "five songs after the movement the page stands";
    // The result tells whether the page was turning: the count is still at 1 here, so it is false,
    // yet the count starts again at 6.
    EXPECT_FALSE(mouseMoved(st));
    EXPECT_EQ(st.Pg_Idle, 6);
}

std::vector<Value> column(std::initializer_list<const char*> texts) {
    std::vector<Value> out;
    // A nullptr entry becomes a null value, standing for a song without a title.
    for (const char* t : texts) out.push_back(t ? Value(QString::fromUtf8(t)) : Value());
    return out;
}

// The null in row 3 must be passed over, not matched or read as an end. "quiet" stands before
// "Quest" here, so these calls have to work on a column that is not strictly sorted.
TEST(RequestPageLetters, LetterAndSearchFindTheFirstRow) {
    const auto titles = column({"alpha", "Beta", "bravo", nullptr, "quiet", "Quest"});
    EXPECT_EQ(firstWithLetter(titles, QStringLiteral("B")), 1);
    EXPECT_EQ(firstWithLetter(titles, QStringLiteral("Q")), 4) << "case is ignored";
    EXPECT_EQ(firstWithLetter(titles, QStringLiteral("Z")), std::nullopt);
    EXPECT_EQ(firstEqual(titles, QStringLiteral("Quest")), 5);
    EXPECT_EQ(firstEqual(titles, QStringLiteral("quest")), std::nullopt) << "the search is exact";
}

// Letters group without regard to case: a covers rows 0 to 2, b rows 3 and 4, c rows 5 to 7. Next
// goes to the first row of the following group, or to 0 from the last. Previous goes to the start
// of the group before, not of the current one: from row 4 it gives 0, not 3. In the first group,
// row 1 gives 0 while row 2 wraps to row 5.
TEST(RequestPageLetters, PrevAndNextLetterWalkTheGroups) {
    // Rows:                        0    1    2    3    4    5    6    7
    const auto titles = column({"a1", "A2", "a3", "b1", "B2", "c1", "c2", "C3"});
    const struct {
        const char* name;
        long long start;
        long long prev;
        long long next;
    } cases[] = {
        {"top row", 0, 0, 3},
        {"second row", 1, 0, 3},
        {"inside the first letter", 2, 5, 3},
        {"first of the second letter", 3, 0, 5},
        {"inside the second letter", 4, 0, 5},
        {"first of the last letter", 5, 3, 0},
        {"inside the last letter", 7, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The walks also write to cur. Its value is not checked here; the test on ordered lists
        // compares it between both forms.
        long long cur = -1;
        EXPECT_EQ(prevLetter(titles, c.start, cur), c.prev);
        EXPECT_EQ(nextLetter(titles, c.start, cur), c.next);
    }
    long long cur = 0;
    // With a single group there is no following letter to find, so the walk ends at the top; an
    // empty column gives 0 as well.
    EXPECT_EQ(nextLetter(column({"a", "a"}), 1, cur), 0) << "one letter: the top";
    EXPECT_EQ(prevLetter({}, 0, cur), 0);
}

// On a list ordered by the column, the walks that read a few rows by halving
// answer as the walks over the whole column, from every row.
TEST(RequestPageLetters, WalksOnAnOrderedListAnswerAsTheWalksOverTheColumn) {
    // The lists cover no rows, one row, nulls and digits ahead of the letters, a single letter
    // throughout, and one row per letter. Each is ordered without regard to case, which halving
    // depends on.
    const std::vector<std::vector<Value>> lists = {
        column({}),
        column({"a"}),
        column({"a", "A", "b"}),
        column({"a1", "A2", "a3", "b1", "B2", "c1", "c2", "C3"}),
        column({nullptr, "", "", "1999", "4 Seasons", "alpha", "Apple", "Beta", "bravo", "quest", "Quiet", "zulu"}),
        column({"Mango", "mango", "Melon", "Mint", "Moon"}),
        column({"a", "b", "c", "d", "e", "f", "g"}),
    };
    for (const auto& titles : lists) {
        // The getter reads the vector unchecked, so SortedColumn must ask only for rows from 0 to
        // size - 1. It refers to titles, which has to outlive it.
        const SortedColumn sorted([&](long long r) { return titles[static_cast<size_t>(r)]; },
                                  static_cast<long long>(titles.size()));
        const long long n = static_cast<long long>(titles.size());
        // The starts run from one before the first row to past the end, so a start outside the
        // list must also give the same answer in both forms.
        for (long long start = -1; start <= n + 1; ++start) {
            SCOPED_TRACE(::testing::Message() << titles.size() << " rows, start " << start);
            // Both begin with the same odd value, so a walk that leaves cur alone in one form but
            // sets it in the other is caught.
            long long cur = -7, sortedCur = -7;
            EXPECT_EQ(prevLetter(sorted, start, sortedCur), prevLetter(titles, start, cur));
            EXPECT_EQ(sortedCur, cur);
            EXPECT_EQ(nextLetter(sorted, start, sortedCur), nextLetter(titles, start, cur));
            EXPECT_EQ(sortedCur, cur);
        }
        // Letters without a row are tried too, so both forms have to agree on finding nothing.
        for (char l = 'A'; l <= 'Z'; ++l) {
            EXPECT_EQ(firstWithLetter(sorted, QString(QLatin1Char(l))),
                      firstWithLetter(titles, QString(QLatin1Char(l))))
                << l;
        }
        // Duplicates must give the first matching row. "Mango" and "mango" sort as equals but are
        // different texts for the exact search, so halving alone cannot settle which row is meant.
        for (const Value& v : titles) {
            if (!v.isNull()) {
                EXPECT_EQ(firstEqual(sorted, v.toText()), firstEqual(titles, v.toText())) << v.toText().toStdString();
            }
        }
        // "quiet" and "APPLE" differ from stored titles only by case, and "Mangos" falls between
        // two of them, so the halving search ends near a row that must not be taken as a match.
        for (const char* absent : {"", "quiet", "APPLE", "Mangos", "0"}) {
            EXPECT_EQ(firstEqual(sorted, QString::fromLatin1(absent)), firstEqual(titles, QString::fromLatin1(absent)))
                << absent;
        }
    }
}

TEST_F(RequestPageTest, RequestStepAndTakeBack) {
    const long long id = add(QStringLiteral("Runaway"));
    openList();
    Snv1State& st = state();
    // Requery reads the stored row again, so the text shows what was written to the database. The
    // order is Sel, RTW, this month, all time. With one song in the list, that song is the current
    // row.
    const auto counts = [&] {
        rs.Requery();
        return QStringLiteral("%1 %2 %3 %4")
            .arg(rs.value(song::Sel).toText(), rs.value(song::RTW).toText(), rs.value(song::RequestThisMonth).toText(),
                 rs.value(song::RequestAllTime).toText());
    };
    // Sets Sel and gives all three counters the same value, so a later change in one of them
    // stands out.
    const auto set = [&](int sel, int counters) {
        rs.Requery();
        ASSERT_TRUE(rs.Edit());
        rs.setValue(song::Sel, Value(sel));
        for (int c : {song::RTW, song::RequestThisMonth, song::RequestAllTime}) rs.setValue(c, Value(counters));
        ASSERT_TRUE(rs.Update());
    };
    QStringList asked;
    QString answer;
    // Takes the place of the operator's prompt: it records the number proposed and returns answer,
    // which is held by reference so that later steps can change the reply.
    const auto ask = [&](const QString& proposed) {
        asked << proposed;
        return answer;
    };
    ASSERT_EQ(rs.value(song::RecID).toInt(), id);

    // Outside the editor: three requests and three take-backs.
    set(0, 0);
    // Outside the editor a request adds one to Sel and to each counter, and a take-back lowers
    // them again.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(addRequest(rs, st));
    EXPECT_EQ(counts(), "3 3 3 3");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "0 0 0 0");
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "0 0 0 0") << "a take-back of nothing stores 0 and leaves the counters";

    // Counters never go below 0.
    set(2, 0);
    // Sel still falls from 2 to 1; the counters are held at 0 one by one.
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "1 0 0 0");

    // Songs queued from a playlist stay.
    set(1003, 4);
    // Sel 1003 is neither lowered nor cleared, and its counters stay at 4.
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "1003 4 4 4");

    // Editing with Pl_Seq 5: order 5; numbering is no request, the
    // counters stay (song 40 of a playlist gains no 39 requests).
    st.Pl_Mode = kPlEditing;
    st.Pl_Seq = 5;
    set(0, 0);
    // In the editor Sel takes the value of Pl_Seq, 5, instead of growing by one, and Pl_Seq then
    // moves on to 6.
    ASSERT_TRUE(addRequest(rs, st));
    EXPECT_EQ(counts(), "5 0 0 0");
    EXPECT_EQ(st.Pl_Seq, 6);

    // A second press renumbers a numbered song.
    set(2, 2);
    // The old order 2 is replaced by 6, not raised to 3, and this press uses up a number as well.
    ASSERT_TRUE(addRequest(rs, st));
    EXPECT_EQ(counts(), "6 2 2 2");
    EXPECT_EQ(st.Pl_Seq, 7);

    // A listener's request while editing is numbered and counts one.
    set(0, 4);
    // The third argument makes the difference: the song still gets order 7, but the counters also
    // go from 4 to 5.
    ASSERT_TRUE(addRequest(rs, st, ListenerRequest{45458.5}));
    EXPECT_EQ(counts(), "7 5 5 5");

    // Taking back the song numbered last offers its number; Cancel gives 1.
    // The counters stay as numbering left them.
    st.Pl_Seq = 6;
    set(5, 2);
    // Pl_Seq 6 means that order 5 was given last. The prompt proposes it as " 5" with a leading
    // blank, and the null answer used for Cancel sets Pl_Seq to 1, not back to 5.
    answer = QString();
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "0 2 2 2");
    EXPECT_EQ(asked, QStringList{" 5"});
    EXPECT_EQ(st.Pl_Seq, 1);

    // The operator's answer sets the next number.
    set(3, 3);
    // Here the reply 7 wins over the proposed number, although order 3 was the last one given.
    st.Pl_Seq = 4;
    answer = QStringLiteral("7");
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(st.Pl_Seq, 7);

    // A number loaded from the saved playlist leaves it the same way.
    asked.clear();
    set(4, 0);
    // Pl_Seq is 7, so order 4 is not the last one given; the song is still cleared and the
    // operator is asked once.
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "0 0 0 0");
    EXPECT_EQ(asked.size(), 1);

    // Songs queued from a playlist stay while editing too.
    set(1002, 1);
    // The playlist rule comes before the editor's: Sel 1002 is kept although editing is on.
    ASSERT_TRUE(undoRequest(rs, st, ask));
    EXPECT_EQ(counts(), "1002 1 1 1");
}

// Text that is no number, and numbers below 1, give 1, so an order is never below 1. Halves round
// to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Blanks around the number are ignored.
TEST(RequestPageOrder, NextOrderFromTheAnswer) {
    const struct {
        const char* answer;
        long long next;
    } cases[] = {{"", 1}, {"abc", 1}, {"0", 1}, {"-3", 1}, {"4", 4}, {" 12 ", 12}, {"2.5", 2}, {"3.5", 4}, {"3.4", 3}};
    for (const auto& c : cases) EXPECT_EQ(nextOrderFromAnswer(QString::fromLatin1(c.answer)), c.next) << c.answer;
}

}  // namespace
}  // namespace snv
