// The jukebox page as the operator uses it, on a real music database:
// the page at load, every sort, letters and the search, requests and
// take-backs, and the playlist editor with the playout tick around it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/color.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/screen.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/library_link.h"
#include "player/library/song_table.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/startup/selection_windows.h"
#include "player/selection/fill_slot.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/request_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

using namespace requests;

// Tests reach the page through page() and use its controls through press(); field() reads a song
// row back from the database, so a check sees what was stored and not only what the page shows.
// addLibrary comes before the first page() in a test, because the page fills its slots when it
// loads.
class RequestWindowTest : public testing::RequestDbTest {
protected:
    // The fixture library: five songs, one of them charted and one requested
    // this month; no dance song.
    void addLibrary() {
        // The artists run roughly against the titles (Zed for Apple Pie, Abba for Zebra), so a
        // list in artist order cannot pass for one in title order. The mixed upper and lower case
        // of the titles shows that sorting ignores case: banana belongs between Apple Pie and
        // Cherry.
        apple = add("Apple Pie", "Zed", "Pop");
        banana = add("banana", "Yak", "AM");
        // The 3 comes back in the load test as the tooltip "TOP 40 Pick # 3" and gives the slot
        // its violet colour. It also makes Cherry the only song on the charts list.
        cherry = add("Cherry", "Xavier", "Country", [](auto& r) { r[song::T40] = Value(3); });
        quiet = add("quiet night", "Wren", "Rock");
        zebra = add("Zebra", "Abba", "Rock", [](auto& r) { r[song::RequestThisMonth] = Value(2); });
    }
    // The titles of the slots shown.
    static QStringList shown() {
        // Hidden slots are left out, so the size of the result is the number of songs on the page
        // and a caption left on a hidden button is not counted.
        QStringList out;
        for (int i = 1; i <= kSlots; ++i)
            if (page().RB(i).Visible()) out << page().RB(i).Caption();
        return out;
    }
    // Looks the song up by its caption at the moment of the call. The number holds only until the
    // page is filled again, so callers ask for it afresh for each press.
    static int slotOf(const QString& title) {
        for (int i = 1; i <= kSlots; ++i)
            if (page().RB(i).Visible() && page().RB(i).Caption() == title) return i;
        // ADD_FAILURE marks the test failed but lets it run on, so a slot number that exists must
        // still be returned for the caller to press.
        ADD_FAILURE() << "no slot shows " << title.toStdString();
        return 1;
    }
    // The rows of Playlist: song, header, entry title, name, order; in table order.
    QStringList playlistRows() {
        Recordset rs;
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a list cannot do.
        EXPECT_TRUE(rs.open(db, QStringLiteral("select * from Playlist")));
        QStringList out;
        // The query has no ORDER BY, so the rows come as the table gives them and the tests that
        // compare them also pin the order in which a save writes. A row reads like "7 12 banana-
        // 12|My Mix 3" for song 7 in the playlist with header 12. All five texts go into one arg
        // call, so a percent sign in a title is not taken for a place marker.
        for (; !rs.Eof(); rs.MoveNext())
            out << QStringLiteral("%1 %2 %3|%4 %5")
                       .arg(rs.value(1).toText(), rs.value(2).toText(), rs.value(3).toText(), rs.value(4).toText(),
                            rs.value(6).toText());
        return out;
    }
    // RecIDs of the library songs, 0 until addLibrary has run.
    long long apple = 0, banana = 0, cherry = 0, quiet = 0, zebra = 0;
};

TEST_F(RequestWindowTest, LoadShowsTheFirstPageAndHidesTheEmptySlots) {
    addLibrary();
    Request& p = page();
    EXPECT_EQ(shown(), (QStringList{"Apple Pie", "banana", "Cherry", "quiet night", "Zebra"}));
    // Five songs fill slots 1 to 5, so the artist label and the take-back button must be hidden
    // from slot 6 on.
    for (int i = 6; i <= kSlots; ++i) {
        EXPECT_FALSE(p.Label1(i).Visible());
        EXPECT_FALSE(p.RD(i).Visible());
    }
    EXPECT_EQ(p.Label1(5).Caption(), "Abba") << "the month's requests were cued: no mark";
    EXPECT_EQ(p.RD(1).Caption(), "0");
    EXPECT_EQ(p.RB(3).BackColor(), kChartViolet);
    EXPECT_EQ(p.RB(3).ToolTipText(), "TOP 40 Pick # 3");
    EXPECT_EQ(p.Label16.Caption(), "List Is Sorted By Title");
    EXPECT_EQ(p.Label15.Caption(), "");
    EXPECT_FALSE(p.Frame3.Visible());
    EXPECT_FALSE(p.DBCombo1.Visible());
    EXPECT_EQ(p.Command1.Caption(), "S Off");
    EXPECT_EQ(p.Command10.Caption(), "H Off") << "June";
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Playlist");
    // Five songs give 4, one less than the length of the list.
    EXPECT_EQ(state().Pg_Total, 4);
    EXPECT_FALSE(Screen::Busy());
    EXPECT_EQ(p.Caption(), "Sonvare Music System Request List (Click Here To View Jukebox)");
}

TEST_F(RequestWindowTest, HolidaySongsShowFromTheFirstToTheTwentyFifthOfDecember) {
    // 1 and 25 December are the first and last days with the switch on; the 26th is the first day
    // after it.
    for (const auto& [day, caption] : {std::pair{1, "H On"}, std::pair{25, "H On"}, std::pair{26, "H Off"}}) {
        // The switch gets its caption from the clock when the page loads. The forms are dropped
        // first and the clock set next, so that the page() below builds a new page on the day
        // under test.
        resetAllForms();
        // A date is a count of days, so adding 0.5 makes it noon of that day.
        clock.set(DateSerial(2024, 12, day) + 0.5);
        EXPECT_EQ(page().Command10.Caption(), caption) << day;
        // The caption is a plain character pointer; making it a QString compares the text, where
        // == on two pointers would compare addresses.
        EXPECT_EQ(page().Command10.BackColor(), QString::fromLatin1(caption) == "H On" ? kSwitchOnGreen : vbButtonFace);
    }
}

TEST_F(RequestWindowTest, EverySortShowsItsListAndLabel) {
    addLibrary();
    // One row for each sort button pressed, with what the page must show afterwards. Button 2 has
    // two rows because its question decides between most played (Yes) and newest (No). Button 5 is
    // left out since the library has no dance song; the next test takes it.
    const struct {
        int index;
        MsgBoxResult answer;  // vbOK: no question
        const char* source;
        const char* label;
        const char* first;
        // letters stands for the A to Z buttons, checked on the A button; prevNext for the Prev
        // Letter and Next Letter pair, checked on Command2; search for the button that opens the
        // search box.
        bool letters, prevNext, search;
    } cases[] = {
        {0, vbOK, "Title Sort", "List Is Sorted By TITLE", "Apple Pie", true, true, true},
        {1, vbOK, "Artist Sort", "List Is Sorted By ARTIST", "Zebra", true, true, true},
        {2, vbYes, "MOST PLAYED", "Sorted By MOST PLAYED", "Apple Pie", false, false, false},
        {2, vbNo, "NewMusic", "Sorted By Newest Music", "Apple Pie", false, false, false},
        {3, vbOK, "RequestThisMonth", "Sorted By MOST REQUESTED", "Zebra", false, false, false},
        {4, vbOK, "PopRock", "Sorted By POP/ROCK ONLY", "Apple Pie", true, false, false},
        {6, vbOK, "AdultCon", "Sorted By Adult Music Only", "banana", true, false, false},
        {7, vbOK, "Top40", "Sorted By Top CHARTS Only", "Cherry", true, false, false},
        {8, vbOK, "TopCountry", "Sorted By Country Only", "Cherry", true, false, false},
        {12, vbOK, "CRequest", "Sorted By Current Requests", "Apple Pie", true, true, false},
    };
    // All rows run on the same page, one after the other, so a button hidden by one sort must come
    // back with the next: the letters go away with button 2 and 3 and have to return with button
    // 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ScriptedDialogs boxes;
        // Only button 2 asks, so only its two rows put an answer in the script.
        if (c.answer != vbOK) boxes.answerMsgBox(c.answer, QStringLiteral("Answer YES for Most Played"));
        // BLtr(26) follows the 26 letters and opens the frame with the sort buttons. It is pressed
        // on each pass because choosing a sort closes the frame again.
        press(page().BLtr(26));
        EXPECT_TRUE(page().Frame3.Visible());
        press(page().BtnSrt(c.index));
        boxes.verifyDone();
        if (c.answer != vbOK) {
            EXPECT_EQ(boxes.shown()[0].title, "Select Sort Type");
        }
        EXPECT_EQ(page().datPrimaryRS.RecordSource(), c.source);
        EXPECT_EQ(page().Label16.Caption(), c.label);
        EXPECT_EQ(shown().value(0), c.first);
        EXPECT_EQ(page().BLtr(0).Visible(), c.letters);
        // The Sort button must stay on every list, even where the letters are hidden, or the
        // operator could not leave that list.
        EXPECT_TRUE(page().BLtr(26).Visible());
        EXPECT_EQ(page().Command2.Visible(), c.prevNext);
        EXPECT_EQ(page().Command11.Visible(), c.search);
        EXPECT_FALSE(page().Frame3.Visible());
        // Only the artist sort makes the letters search by artist; the other sorts set the field
        // back to the title, whatever the sort before them left.
        EXPECT_EQ(state().Srch_Fld, c.index == 1 ? kSrchArtist : kSrchTitle);
    }
}

TEST_F(RequestWindowTest, AnEmptySortFallsBackToTheTitleList) {
    addLibrary();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Sorry, No Records Found For:  Sorted By DANCE Only"));
        // No library song is in the dance category, so the sort finds nothing, says so with its
        // own label in the text, and shows the title list instead.
        press(page().BtnSrt(5));
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].title, "Sort Changed to Title");
        EXPECT_EQ(boxes.shown()[0].style, vbInformation);
    }
    EXPECT_EQ(page().datPrimaryRS.RecordSource(), "Title Sort");
    // The fallback has a label of its own: the title button itself gives "List Is Sorted By
    // TITLE".
    EXPECT_EQ(page().Label16.Caption(), "Sorted By TITLE Only");
    EXPECT_EQ(shown().size(), 5);
    EXPECT_TRUE(page().BLtr(0).Visible());

    // Nobody requested a song this month: the title list without a message.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"Request This Month\" = 0")));
    // The source is expected as "title Sort" with a small t, and the comparison minds case, so
    // this way back to the titles is told apart from the one with the message. The letters stay
    // hidden here, while the message path shows them.
    press(page().BtnSrt(3));
    EXPECT_EQ(page().datPrimaryRS.RecordSource(), "title Sort");
    EXPECT_EQ(page().Label16.Caption(), "Sorted By TITLE Only");
    EXPECT_FALSE(page().BLtr(0).Visible());
    EXPECT_EQ(shown().size(), 5);
}

TEST_F(RequestWindowTest, LettersJumpOnTitleOrArtistAndTellWhenNothingIsFound) {
    addLibrary();
    // The numbers are padded to two digits so that text order is number order, 01 to 20. With
    // these songs the list has 25 entries and quiet night is the 24th, well away from the top.
    for (int i = 1; i <= 20; ++i) add(QStringLiteral("M Song %1").arg(i, 2, 10, QChar(u'0')), "Mo", "Pop");
    press(page().BLtr(16));  // Q finds "quiet night"
    EXPECT_EQ(shown().value(0), "quiet night");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Letter Not Found: D"));
        // Letter buttons count from 0 for A, so 3 is D; no title begins with it.
        press(page().BLtr(3));
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].title, "Search Aborted");
    }
    // A letter that is not found leaves the page starting at row 0.
    EXPECT_EQ(state().Pg_Start, 0);

    press(page().BtnSrt(1));  // by artist
    // By artist the list runs Abba, twenty times Mo, Wren, Xavier, Yak, Zed. X therefore lands on
    // Cherry, one letter back is Wren with quiet night, and one letter on is Xavier again.
    press(page().BLtr(23));   // X: Xavier
    EXPECT_EQ(shown().value(0), "Cherry");
    press(page().Command2);  // Prev Letter: the first of W
    EXPECT_EQ(shown().value(0), "quiet night");
    press(page().Command5);  // Next Letter: X
    EXPECT_EQ(shown().value(0), "Cherry");

    // On the charts list the letters go by title.
    press(page().BtnSrt(7));
    // The artist sort came just before, so the charts sort has to switch the field back. C then
    // finds Cherry by its title; by artist it would have to look for Xavier under X.
    EXPECT_EQ(state().Srch_Fld, kSrchTitle);
    press(page().BLtr(2));
    EXPECT_EQ(shown().value(0), "Cherry");
}

TEST_F(RequestWindowTest, TheSearchBoxListsTheTitleOrArtistListAndJumpsToThePick) {
    addLibrary();
    Request& p = page();
    press(p.Command11);
    ASSERT_TRUE(p.DBCombo1.Visible());
    EXPECT_EQ(p.DBCombo1.ListField(), "Title");
    ASSERT_EQ(p.DBCombo1.ListCount(), 5);
    // The list counts from 0, while the slots on the page count from 1.
    EXPECT_EQ(p.DBCombo1.List(2), "Cherry");
    // A pick closes the box, keeps the chosen text in Srch_Text and makes the chosen song the
    // first one on the page.
    p.DBCombo1.pick(2);
    EXPECT_FALSE(p.DBCombo1.Visible());
    EXPECT_EQ(state().Srch_Text, "Cherry");
    EXPECT_EQ(shown().value(0), "Cherry");

    press(p.BtnSrt(1));
    press(p.Command11);
    EXPECT_EQ(p.DBCombo1.ListField(), "Artist");
    // After the artist sort the same box lists artists, so entry 0 is Abba, and picking entry 1
    // (Wren) must lead to that artist's song.
    EXPECT_EQ(p.DBCombo1.List(0), "Abba");
    p.DBCombo1.pick(1);  // Wren
    EXPECT_EQ(shown().value(0), "quiet night");

    // Only the title and artist lists are searched.
    press(p.BtnSrt(7));
    press(p.Command11);
    EXPECT_FALSE(p.DBCombo1.Visible());
}

// The search box's prompt is shown while the box is empty and is never its
// text: a click and typing give the typed text alone.
TEST_F(RequestWindowTest, TheSearchBoxPromptIsNotText) {
    addLibrary();
    Request& p = page();
    // The page is shown because the test sends real mouse and key events to the line edit inside
    // the search box.
    p.Show();
    press(p.Command11);
    auto* combo = qobject_cast<QComboBox*>(p.DBCombo1.widget());
    // A fatal check, since the lines below use the pointer.
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(p.DBCombo1.Text(), "");
    EXPECT_EQ(combo->lineEdit()->placeholderText(), "Type Here to refine search");
    QApplication::setActiveWindow(p.widget());
    // The click comes before the typing, as an operator would do it: it must leave nothing of the
    // prompt behind as text.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(4, 4), combo->lineEdit()->mapToGlobal(QPointF(4, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(combo->lineEdit(), &click);
    // A line edit inserts the text carried by the key event, so one event can bring all three
    // letters and needs no key code.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("Che"));
    QApplication::sendEvent(combo->lineEdit(), &key);
    EXPECT_EQ(p.DBCombo1.Text(), "Che");
    // The entry is marked in the list while the text stays "Che"; the match must not complete what
    // was typed.
    EXPECT_EQ(p.DBCombo1.List(p.DBCombo1.ListIndex()), "Cherry");
}

// Typing into the search box marks the first entry that begins with the
// text, as the library editor's search box does; the list opens on it and
// Enter there picks it.
TEST_F(RequestWindowTest, TheSearchBoxJumpsToTheFirstMatchAsYouType) {
    addLibrary();
    // Forty covers, 00 to 39, stand behind Apple Pie, banana and Cherry, so "Cover 30" is far down
    // the list and can only be at the top of the opened list if the list scrolled to it.
    for (int i = 0; i < 40; ++i) add(QStringLiteral("Cover %1").arg(i, 2, 10, QLatin1Char('0')), "Various", "Pop");
    Request& p = page();
    p.Show();
    press(p.Command11);
    auto* combo = qobject_cast<QComboBox*>(p.DBCombo1.widget());
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->clear();
    // Each step adds one character to those before it, and marked is the entry expected then. "q"
    // marks quiet night and "qx" nothing. After the clearing, "c" marks Cherry, "co" moves on to
    // Cover 00, and "cover 3" to Cover 30, all without regard to case.
    const struct {
        QString typed;
        QString marked;  // "" for none
    } steps[] = {{"q", "quiet night"}, {"x", ""},         {"c", "Cherry"},   {"o", "Cover 00"}, {"v", "Cover 00"},
                 {"e", "Cover 00"},    {"r", "Cover 00"}, {" ", "Cover 00"}, {"3", "Cover 30"}};
    for (const auto& s : steps) {
        // Starts a new word; otherwise "c" would be added to "qx" and nothing could match any
        // more.
        if (s.typed == "c") combo->lineEdit()->clear();
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, s.typed);
        QApplication::sendEvent(combo->lineEdit(), &key);
        SCOPED_TRACE(combo->currentText().toStdString());
        // A negative index means that no entry is marked, and the list must not be read with it.
        const long long at = p.DBCombo1.ListIndex();
        EXPECT_EQ(at < 0 ? QString() : p.DBCombo1.List(at), s.marked);
    }
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->currentIndex().data().toString(), "Cover 30");
    EXPECT_EQ(list->indexAt(QPoint(1, 1)).data().toString(), "Cover 30") << "shown at the top of the list";
    // The key goes to the opened list and not to the line edit, since an open popup is what takes
    // the operator's keys.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    EXPECT_FALSE(p.DBCombo1.Visible());
    EXPECT_EQ(state().Srch_Text, "Cover 30");
    EXPECT_EQ(shown().value(0), "Cover 30");
}

TEST_F(RequestWindowTest, FiltersApplyAtTheNextFill) {
    addLibrary();
    // Each of the two songs is held back by a different switch: Intro by its source "Timed Promo",
    // Jingle Bells by its speed "Xmas". Both switches are off when the page loads in June.
    add("Intro", "Station", "Pop", [](auto& r) { r[song::Source] = Value("Timed Promo"); });
    add("Jingle Bells", "Choir", "Pop", [](auto& r) { r[song::Speed] = Value("Xmas"); });
    EXPECT_FALSE(shown().contains("Intro"));
    EXPECT_FALSE(shown().contains("Jingle Bells"));
    // The switches change their caption and colour at once, but the slots keep the songs they had
    // until something fills the page.
    press(page().Command1);
    press(page().Command10);
    EXPECT_EQ(page().Command1.Caption(), "S On");
    EXPECT_EQ(page().Command1.BackColor(), kSwitchOnGreen);
    EXPECT_FALSE(shown().contains("Intro")) << "not until the page is filled again";
    press(page().Command4);  // Next Page on one page: the top again
    EXPECT_TRUE(shown().contains("Intro"));
    EXPECT_TRUE(shown().contains("Jingle Bells"));
    press(page().Command1);
    EXPECT_EQ(page().Command1.Caption(), "S Off");
    EXPECT_EQ(page().Command1.BackColor(), vbButtonFace);
}

TEST_F(RequestWindowTest, RequestAndTakeBackButtonsCountOnTheSlotsRow) {
    addLibrary();
    Request& p = page();
    // Slot 2 is banana in the title list. The count does not move a song in this list, so the
    // second press meets the same song.
    press(p.RB(2));
    press(p.RB(2));
    EXPECT_EQ(field(banana, "Sel"), "2");
    EXPECT_EQ(field(banana, "RTW"), "2");
    EXPECT_EQ(field(banana, "Request AllTime"), "2");
    EXPECT_EQ(p.RD(2).Caption(), "2");
    EXPECT_EQ(p.RB(2).BackColor(), kRequestedGreen);
    // Once a song has an open request its artist label carries the count; at 0 the label is the
    // bare artist.
    EXPECT_EQ(p.Label1(2).Caption(), "Yak :->2");
    // A take-back lowers the open count and the month's count together, here both from 2 to 1.
    press(p.RD(2));
    EXPECT_EQ(field(banana, "Sel"), "1");
    EXPECT_EQ(field(banana, "Request This Month"), "1");
    EXPECT_EQ(p.RD(2).Caption(), "1");
}

TEST_F(RequestWindowTest, AfterSortOpensAButtonRequestsTheSongItShows) {
    addLibrary();
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"Request This Month\" = 3 WHERE RecID = ?1"),
                                 {Value(apple)}));
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"Request This Month\" = 1 WHERE RecID = ?1"),
                                 {Value(banana)}));
    Request& p = page();
    press(p.BtnSrt(3));  // Most Requested
    // Ordered by the month's count, highest first: Apple Pie 3, Zebra 2, banana 1.
    ASSERT_EQ(shown(), (QStringList{"Apple Pie", "Zebra", "banana"}));
    // Meanwhile listeners request banana: the counted order changes.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"Request This Month\" = 5 WHERE RecID = ?1"),
                                 {Value(banana)}));
    press(p.BLtr(26));  // Sort
    EXPECT_TRUE(p.Frame3.Visible());
    // Opening the sort frame fills the page again, and banana with 5 now comes before Apple Pie
    // with 3 and Zebra with 2. Zebra moves from slot 2 to slot 3.
    EXPECT_EQ(shown(), (QStringList{"banana", "Apple Pie", "Zebra"}));
    // The press must count for the song on the button. If the button went by the former order, the
    // request would land on another song.
    press(p.RB(slotOf("Zebra")));
    EXPECT_EQ(field(zebra, "Sel"), "1");
    EXPECT_EQ(field(apple, "Sel"), "0");
}

TEST_F(RequestWindowTest, APlaylistBuiltByHandIsSavedInItsOrderAndPlaysSo) {
    addLibrary();
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 2 WHERE RecID = ?1"), {Value(zebra)}));
    frmViewer::instance().Show();
    Timer& tick = frmViewer::instance().TimerViewer;
    // The playout tick runs before the edit starts, so the test can see it stop during the edit
    // and start again after the save.
    tick.setEnabled(true);
    Request& p = page();

    {
        // Making a new playlist takes three boxes, answered in this order: new or existing, the
        // name, and the instruction to press the request buttons.
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("YES = NEW Playlist -- NO = EDIT Existing Playlist."))
            .answerInputBox(QStringLiteral("My Mix"), QStringLiteral("Enter New Playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button - IN ORDER -"));
        press(p.BtnSrt(10));
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].title, "SNVMS Add/Modify PlayList");
        EXPECT_EQ(boxes.shown()[0].style, vbYesNoCancel);
    }
    Snv1State& st = state();
    EXPECT_EQ(st.Pl_Mode, kPlEditing);
    // Pl_Seq is the number the next pressed song will get.
    EXPECT_EQ(st.Pl_Seq, 1);
    EXPECT_EQ(st.Req_Hold, 1);
    EXPECT_FALSE(tick.Enabled());
    EXPECT_FALSE(p.TimerMar.Enabled());
    for (Control* c : std::initializer_list<Control*>{&p.Command8, &p.Command1, &p.Command10, &p.Command7, &p.Command6,
                                                      &p.ReqBrowser1, &p.BtnSrt(10)})
        EXPECT_FALSE(c->Visible());
    EXPECT_EQ(p.Label17.Caption(), "Playlist Mode is On");
    EXPECT_EQ(p.Label15.Caption(), "Playlist: My Mix");
    EXPECT_EQ(p.Label16.Caption(), "Sorted By PlayList Then Title");
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Save Playlist");
    EXPECT_EQ(p.datPrimaryRS.RecordSource(), "CRequest");
    EXPECT_EQ(field(zebra, "Sel"), "0") << "open requests are cleared";
    // The playlist's header is a row among the songs, which is why field() can read its title and
    // artist like those of a song.
    const long long header = st.Pl_Id;
    EXPECT_EQ(field(header, "Title"), "My Mix");
    EXPECT_EQ(field(header, "Artist"), "SNVMS PlayList");
    EXPECT_EQ(field(header, "Long title"), "DJPLRandom");

    // Cherry, Zebra, banana in order; banana taken back and put in again.
    press(p.RB(slotOf("Cherry")));
    press(p.RB(slotOf("Zebra")));
    // Cherry got number 1 and Zebra number 2; the highest number stands first, so the song added
    // last is on top.
    EXPECT_EQ(shown().mid(0, 2), (QStringList{"Zebra", "Cherry"})) << "numbered songs lead the list";
    press(p.RB(slotOf("banana")));
    {
        ScriptedDialogs boxes;
        // Taking a song out asks where the numbering goes on. banana had number 3, so 3 is
        // offered, with a leading blank.
        boxes.answerInputBox(QStringLiteral("3"), QStringLiteral("Enter the number to Continue The Count From."));
        press(p.RD(slotOf("banana")));
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].defaultText, " 3");
    }
    EXPECT_EQ(field(banana, "Sel"), "0");
    press(p.RB(slotOf("banana")));
    // The 3 answered above is the number handed out next, so banana gets its old place back.
    EXPECT_EQ(field(banana, "Sel"), "3");
    // Numbering counts no request.
    for (long long id : {cherry, zebra, banana}) {
        EXPECT_EQ(field(id, "RTW"), "0");
        EXPECT_EQ(field(id, "Request AllTime"), "0");
    }
    // Zebra keeps the 2 it had from the library, although the same button was pressed that counts
    // a request outside playlist mode.
    EXPECT_EQ(field(zebra, "Request This Month"), "2");

    // Sorting while editing does not lose numbered songs at the save.
    press(p.BtnSrt(8));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        // The country list shows Cherry alone, yet all three numbered songs must be saved: the
        // save goes by the numbers in the database and not by the songs on the page.
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    const QString h = QStringLiteral(" %1").arg(header);
    // The rows are written from the highest number down, banana 3, Zebra 2, Cherry 1. An entry
    // title is the song title, a dash, a blank and the header's RecID.
    EXPECT_EQ(playlistRows(), (QStringList{QStringLiteral("%1 %2 banana-%3|My Mix 3").arg(banana).arg(header).arg(h),
                                           QStringLiteral("%1 %2 Zebra-%3|My Mix 2").arg(zebra).arg(header).arg(h),
                                           QStringLiteral("%1 %2 Cherry-%3|My Mix 1").arg(cherry).arg(header).arg(h)}));
    // The save clears the numbers. They share the Sel column with open requests, so numbers left
    // behind would count as requests.
    for (long long id : {apple, banana, cherry, quiet, zebra}) EXPECT_EQ(field(id, "Sel"), "0");
    EXPECT_EQ(st.Pl_Mode, kPlOff);
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_TRUE(tick.Enabled());
    EXPECT_TRUE(p.TimerMar.Enabled());
    for (Control* c : std::initializer_list<Control*>{&p.Command8, &p.Command1, &p.Command10, &p.Command7, &p.Command6,
                                                      &p.ReqBrowser1, &p.BtnSrt(10)})
        EXPECT_TRUE(c->Visible());
    EXPECT_EQ(p.Label15.Caption(), "Select A Song");
    EXPECT_EQ(p.Label16.Caption(), "Sorted By Title");
    EXPECT_EQ(p.Label17.Caption(), "The Sonvare Music System");
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Playlist");
    EXPECT_FALSE(Screen::Busy());

    // The selection engine plays it in the order built: only the header may
    // be chosen, and it is made a playlist taken from the top.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"Schedule Select\" = 0")));
    ASSERT_TRUE(db.executeNative(
        QStringLiteral(
            "UPDATE Recordings1 SET \"Schedule Select\" = 1, \"Long title\" = 'DJPL', \"Last Played\" = ?2, "
            "\"Min Time Between Plays\" = 0, \"Valid Start Time\" = 0, \"Valid End Time\" = 0 WHERE RecID = ?1"),
        {Value(header), Value::date(clock.now() - 1)}));
    // An empty queue that ends now, with the schedule standing at now, so the engine begins with
    // the header.
    st.Q_Len = 0;
    st.Q_End = clock.now();
    st.Sched_Time = clock.now();
    for (int n = 5; n <= 8; ++n) DJMain::instance().StatusBar1.Panels(n).setText(QStringLiteral("0"));
    frmSonvareDb::instance();
    HostSelectionInWindows();
    // Fills one slot of the queue as playout would and returns the RecID of the song the engine
    // put there.
    const auto fill = [&](int slot) {
        st.Ply_Ld = slot;
        selection::FillSlot(st, selection::selectionHost().engine());
        return st.Sl_Table.Sl_RecId[slot];
    };
    // The songs come out by their numbers 1, 2, 3, although the table holds the rows the other way
    // round. The three calls have to run in this order, as each goes on from the one before.
    EXPECT_EQ(fill(8), cherry);
    EXPECT_EQ(fill(9), zebra);
    EXPECT_EQ(fill(10), banana);
    // HostSelectionInWindows changed the host that selectionHost() returns to everyone. These two
    // calls undo that, so tests that run later do not work with this test's windows and database.
    selection::selectionHost().useOwnServices();
    selection::selectionHost().setDatabase(QString());
}

// An import (or anything else that reloads the page) in the middle of a
// playlist edit: the new page goes on in playlist mode, the save starts the
// players again and the intake, which said why it waited, goes on.
TEST_F(RequestWindowTest, APlaylistEditGoesOnAcrossAPageReloadAndItsSaveStartsThePlayers) {
    addLibrary();
    frmViewer::instance().Show();
    Timer& tick = frmViewer::instance().TimerViewer;
    tick.setEnabled(true);
    Mailfrm& intake = Mailfrm::instance();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("YES = NEW Playlist"))
            .answerInputBox(QStringLiteral("Across"), QStringLiteral("Enter New Playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        press(page().BtnSrt(10));
        boxes.verifyDone();
    }
    press(page().RB(slotOf("Cherry")));
    ASSERT_FALSE(tick.Enabled());

    // Reloads the page through the hook the library side uses. The page is fetched with page()
    // only after it, because a reference taken before would belong to the page that is gone.
    libraryLinkHooks().reloadRequestPage();
    Request& p = page();
    Snv1State& st = state();
    // The mode, the name and the next number are kept in the shared state, so the new page can set
    // its buttons and labels by them.
    EXPECT_EQ(st.Pl_Mode, kPlEditing);
    EXPECT_FALSE(tick.Enabled());
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Save Playlist");
    EXPECT_FALSE(p.BtnSrt(10).Visible());
    EXPECT_EQ(p.Label17.Caption(), "Playlist Mode is On");
    EXPECT_EQ(p.Label15.Caption(), "Playlist: Across");
    EXPECT_EQ(p.datPrimaryRS.RecordSource(), "CRequest");
    EXPECT_FALSE(p.TimerMar.Enabled());
    for (Control* c : std::initializer_list<Control*>{&p.Command8, &p.Command1, &p.Command10, &p.Command7, &p.Command6})
        EXPECT_FALSE(c->Visible());
    EXPECT_EQ(shown().first(), "Cherry") << "the numbered song leads the list";
    // The timer handler is called directly, so the test need not wait for the timer.
    intake.TimerMail_Timer();
    EXPECT_EQ(intake.Label4.Caption(), "waiting: a playlist is being edited");

    press(p.RB(slotOf("Zebra")));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(st.Pl_Mode, kPlOff);
    // The tick was stopped by the old page and is started by the new one, so what has to be
    // resumed must outlive the page.
    EXPECT_TRUE(tick.Enabled()) << "the players go on";
    // Cherry was numbered before the reload and Zebra after it; both are saved.
    EXPECT_EQ(playlistRows().size(), 2);
    intake.TimerMail_Timer();
    EXPECT_NE(intake.Label4.Caption(), "waiting: a playlist is being edited");
    EXPECT_EQ(field(cherry, "RTW"), "0");
}

// What the operator sees of the page: each control's kind, place, whether
// it shows, its text and its colours, in the window's order.
QStringList pageLook() {
    // Turns the page into lines of text so that two states can be compared in one check that names
    // the control that differs.
    QWidget* window = Request::instance().widget();
    QStringList out;
    // findChildren goes down through all levels in the order of the object tree, so controls built
    // in another order also make a difference.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QString text;
        // Buttons, labels and group boxes are the kinds that give a text; other widgets are listed
        // with an empty one.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        const QRect r = w->geometry();
        // isVisibleTo asks whether the control would show if the window did, so the result does
        // not hang on the window itself. The control's text is put in by the last arg call
        // together with the colours, so a percent sign in it is left alone.
        out << QStringLiteral("%1 %2,%3 %4x%5 %6 \"%7\" %8/%9")
                   .arg(QLatin1String(w->metaObject()->className()))
                   .arg(r.x())
                   .arg(r.y())
                   .arg(r.width())
                   .arg(r.height())
                   .arg(w->isVisibleTo(window) ? QStringLiteral("shown") : QStringLiteral("hidden"), text,
                        w->palette().color(w->foregroundRole()).name(), w->palette().color(w->backgroundRole()).name());
    }
    return out;
}

// The page reloaded in playlist mode (an import reloads it) looks as it did
// in playlist mode, while a playlist is chosen and while one is edited.
TEST_F(RequestWindowTest, APageReloadedInPlaylistModeLooksLikeThePageInPlaylistMode) {
    addLibrary();
    // Gives the first pass a playlist to choose from; without one the page would go on to make a
    // new playlist.
    add("Old List", "SNVMS PlayList", "", [](auto& r) { r[song::LongTitle] = Value("DJPLRandom"); });
    // vbNo leaves the page choosing a playlist, vbYes leaves it editing a new one.
    for (MsgBoxResult answer : {vbNo, vbYes}) {
        SCOPED_TRACE(answer == vbYes ? "editing a new playlist" : "choosing a playlist");
        // The first pass ends in playlist mode, so both the forms and the state are reset. Path
        // and First_Run are then set again before page() builds the page.
        resetAllForms();
        resetState();
        Snv1State& st = state();
        st.DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        st.First_Run = 0;  // no nightly job
        page().Show();
        page().TimerMar_Timer();  // the page's status line as the tick leaves it
        {
            ScriptedDialogs boxes;
            // The first question is the same for both passes; the boxes after it depend on the
            // answer.
            boxes.answerMsgBox(answer, QStringLiteral("YES = NEW Playlist"));
            if (answer == vbYes) {
                boxes.answerInputBox(QStringLiteral("Look"), QStringLiteral("Enter New Playlist name"))
                    .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
            } else {
                boxes.answerMsgBox(vbOK, QStringLiteral("Select your playlist name"));
            }
            press(page().BtnSrt(10));
            boxes.verifyDone();
        }
        // Only an edit takes numbers. One numbered song puts the colours and counts of a filled
        // slot into the comparison.
        if (answer == vbYes) press(page().RB(slotOf("Cherry")));
        const std::string before = pageLook().join(u'\n').toStdString();

        libraryLinkHooks().reloadRequestPage();
        // Compared as standard strings, since gtest shows a line by line difference for them when
        // they do not match.
        EXPECT_EQ(pageLook().join(u'\n').toStdString(), before);
    }
}

TEST_F(RequestWindowTest, EditingAnExistingPlaylistLoadsItsNumbers) {
    addLibrary();
    const long long header = add("Old List", "SNVMS PlayList", "",
                                 [](auto& r) { r[song::LongTitle] = Value("DJPLRandom"); });
    // The rows are stored out of order, so the order must come from Play Order. RecID 999999
    // belongs to no song; its entry has to be passed over without taking a number.
    for (auto [songId, order] :
         {std::pair{zebra, 2}, std::pair{apple, 3}, std::pair{cherry, 1}, std::pair{999999LL, 4}})
        ASSERT_TRUE(db.executeNative(
            QStringLiteral(
                "INSERT INTO Playlist (\"Song RecID\", \"Playlist RecID\", \"Play Order\") VALUES (?1, ?2, ?3)"),
            {Value(songId), Value(header), Value(order)}));
    frmViewer::instance().Show();
    Timer& tick = frmViewer::instance().TimerViewer;
    // Paused before the edit begins, so that the save at the end must not start the tick.
    tick.setEnabled(false);  // the operator paused
    Request& p = page();

    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, QStringLiteral("YES = NEW Playlist"))
            .answerMsgBox(vbOK, QStringLiteral("Select your playlist name in the Jukebox by requesting it."));
        press(p.BtnSrt(10));
        boxes.verifyDone();
    }
    Snv1State& st = state();
    EXPECT_EQ(st.Pl_Mode, kPlChoosing);
    EXPECT_EQ(p.datPrimaryRS.RecordSource(), "PLNames");
    EXPECT_EQ(p.Label16.Caption(), "Select Playlist from list");
    EXPECT_EQ(p.BtnSrt(11).Caption(), "PlyLst Select");
    EXPECT_EQ(shown(), QStringList{"Old List"});

    // Nothing requested yet: still choosing.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Select your playlist name"));
        // While a playlist is being chosen this button confirms the choice. With no header
        // requested it only repeats the instruction and stays in the same mode.
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(st.Pl_Mode, kPlChoosing);
    EXPECT_EQ(p.BtnSrt(11).Caption(), "PlyLst Select");

    // The page lists the headers now, so this request marks Old List as the playlist to edit.
    press(p.RB(1));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(st.Pl_Mode, kPlEditing);
    EXPECT_EQ(st.Pl_Id, header);
    EXPECT_EQ(st.Pl_Name, "Old List");
    EXPECT_EQ(p.Label15.Caption(), "Playlist: Old List");
    // The request only served to mark the header. It is taken back once the choice is made, or the
    // playlist would stand among the open requests.
    EXPECT_EQ(field(header, "Sel"), "0");
    EXPECT_EQ(field(header, "RTW"), "0") << "the header's request is not counted";
    // Three songs were found with the numbers 1 to 3, so 4 comes next, although the entry without
    // a song had 4 as well.
    EXPECT_EQ(st.Pl_Seq, 4);
    // Apple Pie has 3, Zebra 2 and Cherry 1, shown from the highest number down.
    EXPECT_EQ(shown().mid(0, 3), (QStringList{"Apple Pie", "Zebra", "Cherry"}));
    EXPECT_EQ(p.RB(1).BackColor(), kRequestedGreen);

    press(p.RB(slotOf("quiet night")));
    EXPECT_EQ(field(quiet, "Sel"), "4");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou!"));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    // The three old songs and quiet night. The entry without a song is gone, since the save
    // replaces the old rows with the songs that carry a number.
    EXPECT_EQ(playlistRows().size(), 4);
    EXPECT_FALSE(tick.Enabled()) << "a pause of the operator's stays";
}

TEST_F(RequestWindowTest, CancelChangesNothingAndNoPlaylistAtAllMakesANewOne) {
    addLibrary();
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 2 WHERE RecID = ?1"), {Value(zebra)}));
    Request& p = page();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbCancel, QStringLiteral("YES = NEW Playlist"));
        press(p.BtnSrt(10));
        boxes.verifyDone();
    }
    EXPECT_EQ(state().Pl_Mode, kPlOff);
    // The open request survives: requests are cleared only once a playlist is begun, not when the
    // question comes up.
    EXPECT_EQ(field(zebra, "Sel"), "2");
    EXPECT_TRUE(p.TimerMar.Enabled());
    EXPECT_EQ(state().Req_Hold, 0);

    {
        ScriptedDialogs boxes;
        // No comes first, then the instruction to choose. As the library holds no playlist, the
        // empty list reports itself and the page goes straight on to ask for a new name.
        boxes.answerMsgBox(vbNo, QStringLiteral("YES = NEW Playlist"))
            .answerMsgBox(vbOK, QStringLiteral("Select your playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Sorry, No Records Found For:  Select Playlist from list"))
            .answerInputBox(QString(), QStringLiteral("Enter New Playlist name"));
        press(p.BtnSrt(10));
        boxes.verifyDone();
    }
    // Without a name the editor stops one step before editing, but the header already exists and
    // the open requests are cleared.
    EXPECT_EQ(state().Pl_Mode, kPlNew);
    EXPECT_EQ(field(zebra, "Sel"), "0");
    EXPECT_EQ(field(state().Pl_Id, "Title"), "") << "Cancel at the name: an empty name";
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        // The same button that saves later takes the page from the new playlist to editing here.
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(state().Pl_Mode, kPlEditing);
}

TEST_F(RequestWindowTest, ASaveThatCannotOpenThePlaylistTableKeepsTheEditorOpen) {
    addLibrary();
    Request& p = page();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("YES = NEW Playlist"))
            .answerInputBox(QStringLiteral("Mix"), QStringLiteral("Enter New Playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        press(p.BtnSrt(10));
        boxes.verifyDone();
    }
    press(p.RB(slotOf("Cherry")));
    // With the table renamed the save cannot open it, so it fails before a row is written.
    ASSERT_TRUE(db.executeNative(QStringLiteral("ALTER TABLE Playlist RENAME TO Playlist_gone")));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Sorry! Your List Was NOT Saved."));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(state().Pl_Mode, kPlEditing);
    // The number must stay on the song: it is the only record of the unsaved playlist, and the
    // second save below works from it.
    EXPECT_EQ(field(cherry, "Sel"), "1");
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Save Playlist");
    // The busy state has to end on the failing path too.
    EXPECT_FALSE(Screen::Busy());

    // Once the table is back the save goes through.
    ASSERT_TRUE(db.executeNative(QStringLiteral("ALTER TABLE Playlist_gone RENAME TO Playlist")));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou!"));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(state().Pl_Mode, kPlOff);
    EXPECT_EQ(playlistRows().size(), 1);
    EXPECT_EQ(field(cherry, "Sel"), "0");
}

TEST_F(RequestWindowTest, ASaveWhoseRowsAreRefusedKeepsTheOldPlaylistAndTheNumbers) {
    addLibrary();
    const long long header = add("Old List", "SNVMS PlayList", "",
                                 [](auto& r) { r[song::LongTitle] = Value("DJPLRandom"); });
    // The old playlist has Zebra as 1 and Apple Pie as 2. These rows must come through a failed
    // save unchanged.
    for (auto [songId, order] : {std::pair{zebra, 1}, std::pair{apple, 2}})
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("INSERT INTO Playlist (\"Song RecID\", \"Playlist RecID\", \"Playlist Name\", \"Play "
                           "Order\") VALUES (?1, ?2, 'Old List', ?3)"),
            {Value(songId), Value(header), Value(order)}));
    // The rows as they stood before the edit, to compare with after the refused save.
    const QStringList saved = playlistRows();
    Request& p = page();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, QStringLiteral("YES = NEW Playlist"))
            .answerMsgBox(vbOK, QStringLiteral("Select your playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        // Three presses use up the three answers: the first asks and instructs, the request marks
        // the header, and the last confirms the choice and opens the editor.
        press(p.BtnSrt(10));
        press(p.RB(1));  // the header
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    press(p.RB(slotOf("Cherry")));
    // Zebra has 1, Apple Pie 2 and Cherry now 3, so 4 is next. As a save writes from the highest
    // number down, Zebra's row comes last.
    ASSERT_EQ(state().Pl_Seq, 4);
    // The database refuses the row of the song saved last (Zebra, number 1):
    // the rows before it were written in the same save.
    ASSERT_TRUE(db.executeNative(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Playlist WHEN "
                                                "NEW.\"Song RecID\" = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                     .arg(zebra)));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Sorry! Your List Was NOT Saved."));
        press(p.BtnSrt(11));
        boxes.verifyDone();
        // The message to the operator carries the reason the database gave.
        EXPECT_TRUE(boxes.shown()[0].text.contains("refused")) << boxes.shown()[0].text.toStdString();
    }
    // SQLite's ABORT undoes only the refused insert. Removing the old rows and adding those for
    // Cherry and Apple Pie happened before it, so the old list is intact only if the whole save is
    // rolled back.
    EXPECT_EQ(playlistRows(), saved) << "the old rows stay";
    // All three numbers are still there, so the operator can press save again without building the
    // list anew.
    EXPECT_EQ(field(zebra, "Sel"), "1");
    EXPECT_EQ(field(apple, "Sel"), "2");
    EXPECT_EQ(field(cherry, "Sel"), "3");
    EXPECT_EQ(state().Pl_Mode, kPlEditing);
    EXPECT_EQ(state().Req_Hold, 1);
    EXPECT_EQ(p.BtnSrt(11).Caption(), "Save Playlist");
    EXPECT_EQ(p.Label15.Caption(), "Playlist: Old List");
    EXPECT_FALSE(Screen::Busy());

    // Once the database takes the rows the same press saves all three.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP TRIGGER refuse")));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou!"));
        press(p.BtnSrt(11));
        boxes.verifyDone();
    }
    const QString h = QStringLiteral(" %1").arg(header);
    // Now all three are written, highest number first, and the entry titles carry the header's
    // RecID, which the old rows did not have.
    EXPECT_EQ(playlistRows(),
              (QStringList{QStringLiteral("%1 %2 Cherry-%3|Old List 3").arg(cherry).arg(header).arg(h),
                           QStringLiteral("%1 %2 Apple Pie-%3|Old List 2").arg(apple).arg(header).arg(h),
                           QStringLiteral("%1 %2 Zebra-%3|Old List 1").arg(zebra).arg(header).arg(h)}));
    for (long long id : {apple, cherry, zebra}) EXPECT_EQ(field(id, "Sel"), "0");
    EXPECT_EQ(state().Pl_Mode, kPlOff);
}

TEST_F(RequestWindowTest, AMouseMovementStopsThePageTurningByItself) {
    addLibrary();
    Request& p = page();
    // 0 is the state in which the page turns by itself. The two colours set below stand for the
    // marks that turning leaves on a letter and on an artist label.
    state().Pg_Idle = 0;
    p.BLtr(4).setBackColor(kSwitchOnGreen);
    p.Label1(2).setBackColor(kSlotGrey);
    p.Form_MouseMove();
    // A movement sets the count back to 6, whether it stood at 0 or, as further down, at 3.
    EXPECT_EQ(state().Pg_Idle, 6);
    EXPECT_EQ(p.BLtr(4).BackColor(), vbButtonFace);
    EXPECT_EQ(p.Label1(2).BackColor(), kArtistTeal);
    p.BLtr(4).setBackColor(kSwitchOnGreen);
    // Above 0 the page is not turning, so a movement only renews the count and must leave the
    // colours as they are.
    state().Pg_Idle = 3;
    p.Form_MouseMove();
    EXPECT_EQ(state().Pg_Idle, 6);
    EXPECT_EQ(p.BLtr(4).BackColor(), kSwitchOnGreen) << "not turning: the colours stay";
}

}  // namespace
}  // namespace snv
