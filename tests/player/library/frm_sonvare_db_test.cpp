// The program director window on a real music database, offscreen, with
// scripted boxes.
#include "player/library/frm_sonvare_db.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/timer.h"
#include "platform/media_mpv.h"
#include "platform/media_sim.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/wav.h"
#include "player/library/frm_type_lookup.h"
#include "player/library/song_table.h"
#include "player/playout/frm_viewer.h"
#include "player/state.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

using selection::SongRow;
using testing::typeOver;
namespace fixtures = selection::fixtures;

// The background these tests expect on a role or sort button that is not lit. A lit one shows
// kLightGreen. BtnRand is compared with vbButtonFace instead.
constexpr Color kNormal = 0x80000004;

// The tests write rows straight to the database, open the window on them and drive it through its
// handlers and controls. What was stored is read back with column(), which queries the table
// itself, so a check cannot pass just because a box on the window shows the right text. current()
// and currentId() answer the other question: which row the window stands on.
class FrmSonvareDbTest : public testing::LibraryEditorTest {
protected:
    // The edit callback runs after the fixture's defaults are filled in and before the insert, so
    // it can override any field. A failed insert is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value; the test then goes on with the bad id.
    long long add(const QString& title, const QString& artist = QStringLiteral("Band"),
                  const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = fixtures::playableSong(fixtures::baseNow(), title, artist);
        if (edit) edit(r);
        const long long id = fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // Opens its own recordset on each call, so it sees what the table holds at that moment. A
    // failed query or a vanished row gives the text "<missing>" rather than Null, which keeps an
    // isNull() check from passing on a row that is not there.
    Value column(long long id, const char* name) {
        Recordset rs;
        if (!rs.open(db, QStringLiteral("SELECT * FROM Recordings1 WHERE RecID = ?"), {Value(id)}) ||
            !rs.hasCurrentRow())
            return Value("<missing>");
        return rs.value(QString::fromLatin1(name));
    }
    // The column name is pasted between quotes because SQL takes no bound parameter for an
    // identifier; the id is bound as ?1. The ASSERT leaves this helper but not the test that
    // called it.
    void setNull(long long id, const char* name) {
        ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET \"%1\" = NULL WHERE RecID = ?1").arg(name),
                                     {Value(id)}));
    }
    // Tests that close the window call this again and go on with the new reference, not with the
    // one they held before the close.
    frmSonvareDb& open() {
        frmSonvareDb& w = frmSonvareDb::instance();
        w.Show();
        return w;
    }
    static QString current(frmSonvareDb& w) { return w.Data1.Recordset().value(song::Title).toText(); }
    static long long currentId(frmSonvareDb& w) { return w.Data1.Recordset().value(song::RecID).toInt(); }
    // The RecID serves as the bookmark, so a row is found by its id whatever list is installed.
    // The move happens in the window's own recordset, so the window's record display and its
    // guards run as for a button press.
    static bool goTo(frmSonvareDb& w, long long id) { return w.Data1.Recordset().setBookmark(id); }

    // Answers are queued before the action that raises the box, in the order the boxes come.
    // verifyDone() after the action checks that they were used up.
    ScriptedDialogs boxes;
};

TEST_F(FrmSonvareDbTest, LoadShowsTheFirstRowOnBaseScheduleWithTheDesignedControls) {
    add("Alpha");
    add("Beta");
    // Any value but 1 would do: the check for 1 below then proves that loading set it.
    state().Cht_Pos = 7;
    frmSonvareDb& w = open();
    EXPECT_EQ(w.Caption(), "PROGRAM DIRECTOR Sonvare Music System");
    EXPECT_EQ(w.SSTab1.Tab(), 1);
    EXPECT_EQ(state().Cht_Pos, 1);
    EXPECT_TRUE(w.Frame7.Visible());
    // The caption counts rows from 1; an empty table shows 0.
    EXPECT_EQ(w.Data1.Caption(), "Record: 1");
    EXPECT_EQ(w.txtFields(2).Text(), "Alpha");
    EXPECT_EQ(w.Text2.Text(), "00:03:30");
    EXPECT_EQ(w.Combo1.Text(), "01:00");
    EXPECT_EQ(w.Combo2.ListCount(), 98);
    EXPECT_EQ(w.Combo1.ListCount(), 74);
    // Boxes 9 and 18 hold the defaults that Command7_Click writes into the record's mix columns.
    EXPECT_EQ(w.txtFields(9).Text(), "6");
    EXPECT_EQ(w.txtFields(18).Text(), "6");
    EXPECT_EQ(w.Combo6.Text(), "Title");
    EXPECT_EQ(w.Label9.Caption(), "Title - Artist");
    EXPECT_FALSE(w.APTimer.Enabled());
    EXPECT_EQ(w.APTimer.Interval(), 300);
    // Captions and tool tips the operator reads and presses.
    const std::pair<CommandButton*, const char*> captions[] = {
        {&w.CmdPrev, "Prev<&,"},
        {&w.cmdNext, "&.>Next"},
        {&w.CmdPrevLetter, "Pre&v Letter"},
        {&w.CmdNextLetter, "Ne&xt Letter"},
        {&w.cmdAdd, "&Add 1Rec"},
        {&w.Command9, "Add Wi&zard"},
        {&w.cmdDelete, "&Delete "},
        {&w.cmdRefresh, "&Repair"},
        {&w.cmdUpdate, "&Update"},
        {&w.cmdClose, "&Close"},
        {&w.SortTopCountry, "Most Plays"},
        {&w.SortTopDance, "Categories"},
        {&w.Command6, "Sort By Last Play"},
        {&w.CommandClone, "Clone Settings"},
        {&w.CmdFindClone, "Find Clone"},
        {&w.SrchGo, "Continue Wizard"},
        {&w.CmpPst(5), "Rcl Alt&6"},
        {&w.CmdDaily, "TimedPromo"},
    };
    // The raw captions are compared, so the ampersand that marks the access key counts, and so
    // does the blank at the end of "&Delete ".
    for (const auto& [b, caption] : captions) EXPECT_EQ(b->Caption(), caption);
    EXPECT_EQ(w.cmdRefresh.ToolTipText(), "Repair The File name associated with this Record");
    EXPECT_EQ(w.Command4.ToolTipText(), "Sort By Max Play Status Mth, Wk, Day");
    EXPECT_EQ(w.CommandClone.ToolTipText(), "Click to Clone settings to use when adding a new record");
    // The category lists are filled from the category table.
    EXPECT_GT(w.DBCombo1.ListCount(), 0);
    // Both lists are expected to come from the same table, so equal counts are enough here; the
    // line before rules out that both are empty.
    EXPECT_EQ(w.DBCombo4.ListCount(), w.DBCombo1.ListCount());
}

// With no current row, stepping, sorting and searching must each return quietly. No box is
// scripted, since none is expected.
TEST_F(FrmSonvareDbTest, EmptyTableShowsRecordZeroAndStepsNowhere) {
    frmSonvareDb& w = open();
    EXPECT_EQ(w.Data1.Caption(), "Record: 0");
    w.cmdNext_Click();
    w.CmdPrev_Click();
    w.CmdNextLetter_Click();
    w.SortTitle_Click();
    EXPECT_EQ(w.Data1.Caption(), "Record: 0");
    w.TitleSrcBtn_Click();
    // The list has no entries, so this text can match nothing and the double click has no row to
    // go to.
    w.DBComboTitleSrch.setText("x");
    w.DBComboTitleSrch_DblClick();
    EXPECT_EQ(w.Data1.Caption(), "Record: 0");
}

// Two guards are covered: one when the operator switches to Preview on a forbidden row, the other
// when the record moves to such a row while Preview is already shown. They end on different tabs,
// 3 and 2.
TEST_F(FrmSonvareDbTest, PreviewTabGuardsSendCdRowsAndPlaylistHeadersBack) {
    const long long song = add("Song");
    const long long cd = add("Track", "Band", [](SongRow& r) { r[song::LongTitle] = Value("CD Media - Disc"); });
    const long long list = add("List", "Band", [](SongRow& r) { r[song::LongTitle] = Value("DJPL"); });
    frmSonvareDb& w = open();
    // Preview is refused for both kinds of row. Each pass starts on tab 3 and must end there, with
    // APTimer off.
    for (const auto& [id, text] : {std::pair{cd, "You Cannot Edit a CD file"}, std::pair{list, "PLAY LIST"}}) {
        ASSERT_TRUE(goTo(w, id));
        w.SSTab1.setTab(3);
        boxes.answerMsgBox(vbOK, text);
        w.SSTab1.setTab(4);
        boxes.verifyDone();
        EXPECT_EQ(w.SSTab1.Tab(), 3);
        EXPECT_FALSE(w.APTimer.Enabled());
    }
    // Moving onto such a row while Preview is shown switches to The Charts.
    ASSERT_TRUE(goTo(w, song));
    QFile::remove(home.filePath("x"));
    boxes.answerMsgBox(vbOK, "There's Something Wrong With This File");
    w.SSTab1.setTab(4);  // the song's file does not exist here: the repair message
    boxes.verifyDone();
    // A missing file is reported but does not bar the tab, unlike the two kinds of row above:
    // Preview stays and its timer runs.
    EXPECT_EQ(w.SSTab1.Tab(), 4);
    EXPECT_TRUE(w.APTimer.Enabled());
    // No tab is pressed here; the move to the CD row alone raises the box, leaves Preview and
    // stops the timer.
    boxes.answerMsgBox(vbOK, "Edit On CD Not Allowed");
    ASSERT_TRUE(goTo(w, cd));
    boxes.verifyDone();
    EXPECT_EQ(w.SSTab1.Tab(), 2);
    EXPECT_FALSE(w.APTimer.Enabled());
}

TEST_F(FrmSonvareDbTest, SearchTabShowsCalcOnlyWhenTheDailyJobHasRun) {
    add("Song");
    frmSonvareDb& w = open();
    // The button shows for the value 1 alone; 0 and 2 both hide it, so a test for "not zero" would
    // fail here.
    for (int job : {0, 1, 2}) {
        state().Daily_Job = job;
        // Goes to another tab first, so that the later switch to tab 3 is a real change on each
        // pass and its entry code runs.
        w.SSTab1.setTab(0);
        // Shown on purpose, so that finding it hidden afterwards proves that entering tab 3 hides
        // it.
        w.DFrame.setVisible(true);
        w.SSTab1.setTab(3);
        EXPECT_EQ(w.CmdCht(0).Visible(), job == 1) << job;
        EXPECT_FALSE(w.DFrame.Visible());
        EXPECT_EQ(w.Label6.Caption(), "1");
        EXPECT_EQ(w.Label7.Caption(), "Ready");
    }
}

// Four rounds on one record: cancelled, a shortcut to a refused type, a shortcut to an accepted
// type, and a local file. The stored path must not change in the first two.
TEST_F(FrmSonvareDbTest, RepairCancelledRefusedAndAccepted) {
    const long long id = add("Song");
    frmSonvareDb& w = open();
    const QString before = column(id, "Long title").toText();

    boxes.answerOpen("", "Title (Song*)");
    w.cmdRefresh_Click();
    boxes.verifyDone();
    EXPECT_EQ(column(id, "Long title").toText(), before);
    EXPECT_EQ(boxes.shown()[0].title, "Title Repair Search");

    QFile bad(home.filePath("bad.url"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[InternetShortcut]\r\nURL=http://radio.example/stream.wma\r\n");
    // Closing writes the buffered text to disk before the window reads the shortcut.
    bad.close();
    // The type is judged by what the shortcut points to, not by its own .url ending: stream.wma
    // gives "wma". The refusal comes first and the URL warning follows, so the answers are queued
    // in that order.
    boxes.answerOpen(home.filePath("bad.url"))
        .answerMsgBox(vbOK, "Invalid File Type Referenced! wma")
        .answerMsgBox(vbOK, "WARNING: URL links");
    w.cmdRefresh_Click();
    boxes.verifyDone();
    EXPECT_EQ(column(id, "Long title").toText(), before);
    // The refused ending stays in the shared state after the repair is over.
    EXPECT_EQ(state().File_Chk, "wma");

    QFile good(home.filePath("good.url"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("[InternetShortcut]\r\nURL=http://radio.example/song.mp3\r\n");
    good.close();
    // An mp3 target passes, so just the URL warning appears. What gets stored is the address
    // inside the shortcut, not the path of the shortcut file.
    boxes.answerOpen(home.filePath("good.url")).answerMsgBox(vbOK, "WARNING: URL links");
    w.cmdRefresh_Click();
    boxes.verifyDone();
    EXPECT_EQ(column(id, "Long title").toText(), "http://radio.example/song.mp3");

    ASSERT_TRUE(writeToneWav(home.filePath("Song.wav"), 0.5));
    boxes.answerOpen(home.filePath("Song.wav"));
    w.cmdRefresh_Click();
    boxes.verifyDone();
    // The chosen file lies in the test's home folder but is stored under c:\ktrvsnv, the form the
    // database uses. Other tests rely on the opposite direction: they store such a path and put
    // the file in the home folder.
    EXPECT_EQ(column(id, "Long title").toText(), "c:\\ktrvsnv\\Song.wav");
    EXPECT_EQ(w.txtFields(1).Text(), "c:\\ktrvsnv\\Song.wav");
    EXPECT_FALSE(Screen::Busy());
}

// One row for each thing the display tells apart: the path column marks playlists and CDs, Source
// gives the role, and C40 or T40 makes a song charted. A row's own marks must replace those of the
// row shown before it.
TEST_F(FrmSonvareDbTest, RecordDisplayMarksKindRoleAndSort) {
    const long long plain = add("Plain");
    const long long header = add("Header", "Band", [](SongRow& r) { r[song::LongTitle] = Value("DJPL"); });
    const long long random = add("Random", "Band", [](SongRow& r) { r[song::LongTitle] = Value("DJPLRandom"); });
    const long long cd = add("Track", "Band", [](SongRow& r) { r[song::LongTitle] = Value("CD Media - Disc"); });
    const long long intro = add("Intro", "Band", [](SongRow& r) { r[song::Source] = Value("Top40"); });
    const long long charted = add("Charted", "Band", [](SongRow& r) { r[song::C40] = Value(3); });
    const long long empty = add("Empty", "Band", [](SongRow& r) {
        r[song::Source] = Value("");
        r[song::T40] = Value(2);
    });
    frmSonvareDb& w = open();

    ASSERT_TRUE(goTo(w, header));
    EXPECT_TRUE(w.BtnRand.Visible());
    EXPECT_EQ(w.BtnRand.BackColor(), vbButtonFace);
    ASSERT_TRUE(goTo(w, random));
    EXPECT_EQ(w.BtnRand.BackColor(), 0x00FF00u);
    // The random list was the third row added, and the window starts in table order.
    EXPECT_EQ(w.Data1.Caption(), "Record: 3");
    ASSERT_TRUE(goTo(w, cd));
    EXPECT_FALSE(w.BtnRand.Visible());
    EXPECT_FALSE(w.cmdRefresh.Visible());
    ASSERT_TRUE(goTo(w, plain));
    EXPECT_TRUE(w.cmdRefresh.Visible());
    EXPECT_EQ(w.CmdNormal.BackColor(), kLightGreen);
    EXPECT_EQ(w.LabelSpecial.Caption(), "");

    ASSERT_TRUE(goTo(w, intro));
    EXPECT_EQ(w.LabelSpecial.Caption(), "Top40");
    EXPECT_EQ(w.CmdTop40.BackColor(), kLightGreen);
    EXPECT_EQ(w.txtFields(14).BackColor(), kLightGreen);
    // Lighting the role button must also put out CmdNormal, which the plain row had lit just
    // before.
    EXPECT_EQ(w.CmdNormal.BackColor(), kNormal);

    // The 2X text depends on shared state that is read when a record is displayed. Changing
    // TwoX_On alone does not redraw the label, so each check first moves to the plain row and then
    // back to the charted one.
    for (int twoX : {0, 1}) {
        state().TwoX_On = twoX;
        for (long long id : {charted, empty}) {
            ASSERT_TRUE(goTo(w, plain));
            ASSERT_TRUE(goTo(w, id));
            EXPECT_EQ(w.LabelSpecial.Caption(), twoX ? "2X Play Is Active" : "") << id;
            // A chart position is not a role: both rows still count as normal, even while the
            // label announces double play.
            EXPECT_EQ(w.CmdNormal.BackColor(), kLightGreen) << id;
            EXPECT_EQ(w.txtFields(14).BackColor(), vbWindowBackground);
        }
    }
    EXPECT_EQ(w.LabelSpecial.ToolTipText(), " This is a Charted Song, It Will Be Played Twice as Much");

    // Sort lights: the button of the list shown, by a sort button or a search.
    w.SortTopDance_Click();
    EXPECT_EQ(w.SortTopDance.BackColor(), kLightGreen);
    // The letter buttons are offered for the category and title lists but hidden for the charts.
    EXPECT_TRUE(w.CmdNextLetter.Visible());
    w.SortTop40_Click();
    EXPECT_EQ(w.SortTop40.BackColor(), kLightGreen);
    EXPECT_EQ(w.SortTopDance.BackColor(), kNormal);
    EXPECT_FALSE(w.CmdNextLetter.Visible());
    w.TitleSrcBtn_Click();
    EXPECT_EQ(w.SortTitle.BackColor(), kLightGreen);
    EXPECT_EQ(w.SortTop40.BackColor(), kNormal) << "the title list replaced the charts";
    EXPECT_TRUE(w.CmdPrevLetter.Visible());
}

TEST_F(FrmSonvareDbTest, SearchThatCannotReadItsQueryRestoresThePointerAndSaysSo) {
    add("Song");
    frmSonvareDb& w = open();
    // Dropping the view makes the search's query fail while the table itself stays readable, so
    // the fallback below still has rows to show.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP VIEW \"Title Sort\"")));
    boxes.answerMsgBox(vbOK, "Network Traffic... Please try again...");
    w.TitleSrcBtn_Click();
    boxes.verifyDone();
    // The failed search must undo its half-finished state: the busy pointer, both search boxes and
    // the label they replace.
    EXPECT_FALSE(Screen::Busy());
    EXPECT_FALSE(w.DBComboTitleSrch.Visible());
    EXPECT_FALSE(w.DBComboArtistSearch.Visible());
    EXPECT_TRUE(w.Label10.Visible());
    // The sorts fall back to the table without a message.
    w.SortSpecial_Click();
    // There are no role rows, so this sort would turn to the title list; that view is gone too,
    // which leaves the plain table.
    EXPECT_EQ(current(w), "Song");
}

TEST_F(FrmSonvareDbTest, JukeboxWarningGivesWayToTheNextPreviewLoad) {
    // The files must exist, or entering Preview would raise the repair message, for which no
    // answer is scripted.
    ASSERT_TRUE(writeToneWav(home.filePath("a.wav"), 0.5));
    ASSERT_TRUE(writeToneWav(home.filePath("b.wav"), 0.5));
    add("A", "Band", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\a.wav"); });
    const long long b = add("B", "Band", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\b.wav"); });
    frmSonvareDb& w = open();
    frmViewer::instance().Show();
    // The open viewer makes a step raise the warning, but the step itself still happens: the
    // window now stands on B.
    w.cmdNext_Click();
    EXPECT_EQ(w.LblStatus(46).Caption(), "You Shouldn't do this When JukeBox Is Running");
    w.SSTab1.setTab(4);
    // Going back to A loads another file, and the load writes its own status over the warning in
    // the same label.
    w.CmdPrev_Click();
    EXPECT_EQ(w.LblStatus(46).Caption(), "Setup READY for: A");
    EXPECT_EQ(w.Slider1.Value(), 5);
    ASSERT_TRUE(goTo(w, b));
    EXPECT_EQ(w.previewFile(), "c:\\ktrvsnv\\b.wav");
}

TEST_F(FrmSonvareDbTest, PreviewIgnoresTheDriveLetterAndRowsWithoutAPath) {
    ASSERT_TRUE(writeToneWav(home.filePath("a.wav"), 0.5));
    const long long a = add("A", "Band", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\a.wav"); });
    // Same folder and file as the row above, with only the drive letter changed.
    const long long same = add("Same", "Band", [](SongRow& r) { r[song::LongTitle] = Value("d:\\ktrvsnv\\a.wav"); });
    const long long noPath = add("NoPath");
    setNull(noPath, "Long title");
    frmSonvareDb& w = open();
    ASSERT_TRUE(goTo(w, a));
    w.SSTab1.setTab(4);
    EXPECT_EQ(w.previewFile(), "c:\\ktrvsnv\\a.wav");
    // previewFile() keeps the path as stored; the player is given the mapped one on this machine's
    // disk.
    EXPECT_EQ(w.ActiveMoviePreview().FileName(), MapPath("c:\\ktrvsnv\\a.wav"));
    // A marker: a load would replace it with its own "Setup READY" text, so finding it intact
    // after the move proves that nothing was reloaded.
    w.LblStatus(46).setCaption("before");
    ASSERT_TRUE(goTo(w, same));
    EXPECT_EQ(w.previewFile(), "c:\\ktrvsnv\\a.wav") << "only the drive letter differs: no reload";
    EXPECT_EQ(w.LblStatus(46).Caption(), "before");
    ASSERT_TRUE(goTo(w, noPath));
    // A row with no path leaves the earlier file in the preview. The danger is the other
    // direction, that this file's path is written into the row, which the next check rules out.
    EXPECT_EQ(w.previewFile(), "c:\\ktrvsnv\\a.wav");
    EXPECT_TRUE(column(noPath, "Long title").isNull()) << "a row without a path never takes the preview's file";
}

// The cases run one after another on the same window, so each sort must replace whatever list the
// one before it left behind.
TEST_F(FrmSonvareDbTest, SortsInstallTheirListAndEmptyListsFallBackToTitles) {
    add("Charlie", "Zed");
    add("Alpha", "Young", [](SongRow& r) { r[song::T40] = Value(2); });
    add("Bravo", "Xavier", [](SongRow& r) { r[song::T40] = Value(1); });
    frmSonvareDb& w = open();
    // A button's handler, the name the window must then carry in Data1.Tag, and the titles in the
    // expected order. The rows make the orders differ: by artist Xavier, Young, Zed gives Bravo,
    // Alpha, Charlie, while the charts hold two songs, ordered by T40 as 1 and 2.
    struct Case {
        void (frmSonvareDb::*press)();
        const char* tag;
        QStringList order;
    } cases[] = {
        {&frmSonvareDb::SortTitle_Click, "Title Sort", {"Alpha", "Bravo", "Charlie"}},
        {&frmSonvareDb::SortArtist_Click, "Artist Sort", {"Bravo", "Alpha", "Charlie"}},
        {&frmSonvareDb::SortNone_Click, "Recordings1", {"Charlie", "Alpha", "Bravo"}},
        {&frmSonvareDb::SortTop40_Click, "Charts", {"Bravo", "Alpha"}},
        {&frmSonvareDb::SortSpecial_Click, "Title Sort", {"Alpha", "Bravo", "Charlie"}},  // no role rows
        {&frmSonvareDb::SortRequest_Click, "Title Sort", {"Alpha", "Bravo", "Charlie"}},
    };
    for (const Case& c : cases) {
        // Leaves the first row, so that "Record: 1" below shows that installing a list goes back
        // to its start.
        w.cmdNext_Click();
        (w.*c.press)();
        EXPECT_EQ(w.Data1.Tag(), c.tag);
        // RecordSource does not tell which sort is shown; the Tag does.
        EXPECT_EQ(w.Data1.RecordSource(), "Recordings1");
        QStringList order;
        Recordset& rs = w.Data1.Recordset();
        // Rows are read by position, from 0, without moving the current record, which the caption
        // check after the loop depends on.
        for (long long i = 0; i < rs.RecordCount(); ++i) order << rs.valueAt(i, song::Title).toText();
        EXPECT_EQ(order, c.order) << c.tag;
        EXPECT_EQ(w.Data1.Caption(), "Record: 1");
    }
    // A stored query that is gone: titles, no message.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP VIEW \"MaxPlys\"")));
    w.Command4_Click();
    EXPECT_EQ(w.Data1.Tag(), "Title Sort");
    EXPECT_EQ(current(w), "Alpha");
}

// Next wraps round at the end, Previous does not at the start. The letter buttons go forward to
// the first row of the next initial and back to the last row of the previous one.
TEST_F(FrmSonvareDbTest, NextWrapsPreviousStopsAndTheLetterWalkFindsGroupEnds) {
    for (const char* t : {"A1", "A2", "B1", "B2", "B3"}) add(t);
    frmSonvareDb& w = open();
    w.CmdPrev_Click();
    EXPECT_EQ(current(w), "A1");
    // Four steps lead from row 1 to row 5, the last; the fifth wraps to row 1.
    for (int i = 0; i < 4; ++i) w.cmdNext_Click();
    EXPECT_EQ(current(w), "B3");
    w.cmdNext_Click();
    EXPECT_EQ(current(w), "A1");
    EXPECT_EQ(w.Data1.Caption(), "Record: 1");

    w.SortTitle_Click();
    w.CmdNextLetter_Click();
    EXPECT_EQ(current(w), "B1");
    // Now on B2 with no later initial to find, so the letter step runs on to the last row, B3.
    w.cmdNext_Click();
    w.CmdNextLetter_Click();
    EXPECT_EQ(current(w), "B3");
    // From B3 to B2, so the walk back starts inside the group; it skips B1 and stops at A2, the
    // end of the A rows. The next one finds no earlier initial and ends on the first row.
    w.CmdPrev_Click();
    w.CmdPrevLetter_Click();
    EXPECT_EQ(current(w), "A2");
    w.CmdPrevLetter_Click();
    EXPECT_EQ(current(w), "A1");
    EXPECT_EQ(w.Data1.Caption(), "Record: 1");
    EXPECT_FALSE(Screen::Busy());
}

TEST_F(FrmSonvareDbTest, SearchLandsOnTheChosenRowAfterAnySort) {
    add("Zulu", "Abba");
    const long long help1 = add("Help", "Beatles");
    add("Help", "Carpenters");
    // The one charted song, so the charts list holds a single row and a search from there must
    // bring in the full title list to reach any other.
    add("Yankee", "Doors", [](SongRow& r) { r[song::T40] = Value(1); });
    frmSonvareDb& w = open();

    w.SortTop40_Click();
    w.SSTab1.setTab(3);
    w.TitleSrcBtn_Click();
    EXPECT_TRUE(w.DBComboTitleSrch.Visible());
    EXPECT_FALSE(w.Label10.Visible());
    EXPECT_EQ(w.Data1.RecordSource(), "Title Sort");
    EXPECT_EQ(w.DBComboTitleSrch.ListCount(), 4);
    // Typing selects the first entry that begins with the text, whatever its case: "he" finds
    // "Help" at index 0.
    w.DBComboTitleSrch.setText("he");
    EXPECT_EQ(w.DBComboTitleSrch.ListIndex(), 0);
    // Entries 0 and 1 both read "Help". The second is chosen, and the row expected is help1, the
    // first of the two added.
    w.DBComboTitleSrch.doubleClickEntry(1);
    EXPECT_EQ(currentId(w), help1);
    EXPECT_FALSE(w.DBComboTitleSrch.Visible());
    EXPECT_TRUE(w.Label10.Visible());

    // A sort after the search installs another list: the row is found by
    // re-reading the record source.
    w.TitleSrcBtn_Click();
    // The search box is still open while the charts replace its list, and Zulu is not charted.
    w.SortTop40_Click();
    w.DBComboTitleSrch.setText("Zulu");
    w.DBComboTitleSrch_DblClick();
    EXPECT_EQ(current(w), "Zulu");

    // Artist search, after the None sort.
    w.SortNone_Click();
    w.ArtistSrcBtn_Click();
    EXPECT_TRUE(w.DBComboArtistSearch.Visible());
    EXPECT_FALSE(w.DBComboTitleSrch.Visible());
    EXPECT_EQ(w.DBComboArtistSearch.List(0), "Abba");
    w.DBComboArtistSearch.setText("Doors");
    w.DBComboArtistSearch_DblClick();
    EXPECT_EQ(current(w), "Yankee");
    EXPECT_FALSE(Screen::Busy());
}

// The master is remembered by its row, not by its position in a list, so re-sorting, searching and
// closing the window must not shift it.
TEST_F(FrmSonvareDbTest, CloneMasterStaysTheSameRowAndPasteCopiesItsSettings) {
    add("Alpha");
    const long long master = add("Master", "Band", [](SongRow& r) {
        r[song::Category] = Value("Rock");
        // Combo1 shows hours and minutes only, so the 20 seconds cannot come through the box.
        // Finding 01:30:20 in the target later proves that the paste copies the column itself.
        r[song::MinTimeBetweenPlays] = Value::date(TimeSerial(1, 30, 20));
        r[song::MaxPlayDay] = Value(3);
        r[song::ValidSunday] = Value(false);
        r[song::Source] = Value("Snipit");
        r[song::FadeIn] = Value(true);
    });
    setNull(master, "Type");
    const long long target = add("Target", "Band", [](SongRow& r) { r[song::Type] = Value("Pop"); });
    frmSonvareDb& w = open();
    // The paste button needs a master, and it stays hidden on the master row as well; both cases
    // are checked before it shows on the target.
    EXPECT_FALSE(w.Command2.Visible());
    ASSERT_TRUE(goTo(w, master));
    w.CommandClone_Click();
    EXPECT_EQ(state().Clone_On, 1);
    EXPECT_EQ(w.CommandClone.Caption(), "Master Record");
    EXPECT_EQ(w.CommandClone.BackColor(), kLightGreen);
    EXPECT_FALSE(w.Command2.Visible());

    ASSERT_TRUE(goTo(w, target));
    EXPECT_EQ(w.CommandClone.Caption(), "Clone Settings");
    EXPECT_TRUE(w.Command2.Visible());
    // A sort, a search and a Close leave the master where it was.
    w.SortArtist_Click();
    w.TitleSrcBtn_Click();
    w.cmdClose_Click();
    Forms::flushUnloaded();
    frmSonvareDb& again = open();
    // Finding the master also goes to tab 1, so the window is first put on another tab.
    again.SSTab1.setTab(3);
    again.CmdFindClone_Click();
    EXPECT_EQ(currentId(again), master);
    EXPECT_EQ(again.SSTab1.Tab(), 1);
    EXPECT_EQ(again.CommandClone.Caption(), "Master Record");

    ASSERT_TRUE(goTo(again, target));
    again.Command2_Click();
    EXPECT_EQ(column(target, "Category").toText(), "Rock");
    EXPECT_TRUE(column(target, "Type").isNull()) << "Null is copied as Null";
    EXPECT_EQ(column(target, "Max Play Day").toInt(), 3);
    EXPECT_EQ(column(target, "Source").toText(), "Snipit");
    EXPECT_TRUE(column(target, "FadeIn").toBool());
    EXPECT_FALSE(column(target, "Valid Sunday").toBool());
    EXPECT_EQ(ClockHHMMSS(column(target, "Min Time Between Plays").toDouble()), "01:30:20");
    EXPECT_EQ(again.Combo1.Text(), "01:30");
    // The paste takes settings, not identity: the title stays the target's own.
    EXPECT_EQ(column(target, "Title").toText(), "Target");
    EXPECT_EQ(again.DBCombo1.Text(), "Rock");

    // A deleted master: nothing is copied.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DELETE FROM Recordings1 WHERE RecID = ?1"), {Value(master)}));
    ASSERT_TRUE(
        db.executeNative(QStringLiteral("UPDATE Recordings1 SET Category = 'Jazz' WHERE RecID = ?1"), {Value(target)}));
    again.cmdNext_Click();
    again.CmdPrev_Click();
    again.Command2_Click();
    EXPECT_EQ(column(target, "Category").toText(), "Jazz");
}

// The boxes show less than the columns hold, so storing a box that nobody edited would round the
// value.
TEST_F(FrmSonvareDbTest, BrowsingNeverRewritesARow) {
    const long long a = add("A", "Band", [](SongRow& r) {
        // The 30 seconds are lost in "00:45", and the 0.4 second added to the length (a day has
        // 86400 seconds) is lost in "00:03:25". A write-back of either box would therefore change
        // the column.
        r[song::MinTimeBetweenPlays] = Value::date(TimeSerial(0, 45, 30));
        r[song::Length] = Value::date(TimeSerial(0, 3, 25) + 0.4 / 86400);
    });
    add("B");
    frmSonvareDb& w = open();
    const double gap = column(a, "Min Time Between Plays").toDouble();
    const double length = column(a, "Length").toDouble();
    EXPECT_EQ(w.Combo1.Text(), "00:45");
    EXPECT_EQ(w.Text2.Text(), "00:03:25");
    w.cmdNext_Click();
    w.CmdPrev_Click();
    w.SortTitle_Click();
    w.cmdUpdate_Click();
    w.cmdClose_Click();
    // Exact comparison of doubles is meant: the slightest rewrite has to show.
    EXPECT_EQ(column(a, "Min Time Between Plays").toDouble(), gap);
    EXPECT_EQ(column(a, "Length").toDouble(), length);

    // The operator's own edit is stored.
    frmSonvareDb& again = open();
    again.Combo1.setText("02:15");
    again.cmdNext_Click();
    // A real edit replaces the whole value, so the old 30 seconds are gone.
    EXPECT_EQ(ClockHHMMSS(column(a, "Min Time Between Plays").toDouble()), "02:15:00");
}

// The operator's click on a button.
void press(CommandButton& b) { static_cast<QPushButton*>(b.widget())->click(); }

// A corrected title beside a box that cannot be stored: whatever the operator
// presses to save or leave the record, a box names the box and the value,
// the record stays with both boxes as typed, and nothing of it is stored.
TEST_F(FrmSonvareDbTest, AnEditThatCannotBeStoredIsSaidAndStaysUntilItIsCorrected) {
    // Rows on both sides of the edited one, so that Next and Previous each have somewhere to go
    // and staying on "Record: 2" means something.
    add("First");
    const long long id = add("Second");
    add("Third");
    frmSonvareDb& w = open();
    ASSERT_TRUE(goTo(w, id));
    const double length = column(id, "Length").toDouble();
    const Value created = column(id, "CreationDate");
    const long long maxDay = column(id, "Max Play Day").toInt();
    ASSERT_NE(maxDay, 2);  // what Alt1 would write
    // A marker that saving a preset would overwrite. It must survive "Save Alt7" when the record
    // itself cannot be stored.
    state().Max_PreDay = 9;

    // Buttons that save, move, apply a preset, save a preset or set a role, each beside a text its
    // box cannot read. All must meet the same refusal.
    const struct {
        const char* pressed;
        CommandButton* button;
        TextBox* box;
        const char* typed;
        const char* said;
    } cases[] = {
        {"Update", &w.cmdUpdate, &w.Text2, "1:2x", "Length: '1:2x' is not a length (h:mm:ss)"},
        {"Update", &w.cmdUpdate, &w.Text2, "two min", "Length: 'two min' is not a length (h:mm:ss)"},
        {"Update", &w.cmdUpdate, &w.Text2, "abc", "Length: 'abc' is not a length (h:mm:ss)"},
        {"Update", &w.cmdUpdate, &w.txtFields(12), "yesterday",
         "CreationDate: 'yesterday' is not a date or time (m/d/yyyy h:mm:ss AM)"},
        {">", &w.cmdNext, &w.Text2, "1:2x", "Length: '1:2x' is not a length (h:mm:ss)"},
        {"<", &w.CmdPrev, &w.Text2, "1:2x", "Length: '1:2x' is not a length (h:mm:ss)"},
        {"Alt1", &w.CmpPst(0), &w.Text2, "1:2x", "Length: '1:2x' is not a length (h:mm:ss)"},
        {"Save Alt7", &w.CmpPst(6), &w.Text2, "1:2x", "Length: '1:2x' is not a length (h:mm:ss)"},
        {"Normal", &w.CmdNormal, &w.txtFields(12), "yesterday", "CreationDate: 'yesterday'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pressed) + " with " + c.typed);
        const QString shown = c.box->Text();
        typeOver(w.txtFields(2), "Second (live)");
        typeOver(*c.box, c.typed);
        boxes.answerMsgBox(vbOK, c.said);
        press(*c.button);
        boxes.verifyDone();
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().title, "Not Saved");
        EXPECT_EQ(currentId(w), id);
        EXPECT_EQ(w.Data1.Caption(), "Record: 2");
        EXPECT_EQ(w.txtFields(2).Text(), "Second (live)");
        EXPECT_EQ(c.box->Text(), c.typed);
        // The new title is valid by itself, but a record is stored whole or not at all.
        EXPECT_EQ(column(id, "Title").toText(), "Second");
        EXPECT_EQ(column(id, "Length").toDouble(), length);
        EXPECT_TRUE(column(id, "CreationDate").same(created));
        EXPECT_EQ(column(id, "Max Play Day").toInt(), maxDay);
        EXPECT_EQ(state().Max_PreDay, 9);
        // The next case starts from the stored record.
        c.box->setText(shown);
    }

    // Corrected, Update stores both.
    typeOver(w.txtFields(2), "Second (live)");
    typeOver(w.Text2, "0:04:05");
    press(w.cmdUpdate);
    // One box for each case and none for the corrected record.
    EXPECT_EQ(boxes.shown().size(), std::size(cases));
    EXPECT_EQ(currentId(w), id);
    EXPECT_EQ(column(id, "Title").toText(), "Second (live)");
    EXPECT_EQ(ClockHHMMSS(column(id, "Length").toDouble()), "00:04:05");
    EXPECT_EQ(w.Text2.Text(), "00:04:05");
}

// The length boxes are bound to date-time fields, which alone would take a
// bare number as that many days (and show it as no length at all) and a date
// as a point in time: such a text is refused like any other the box cannot
// read; a length as it is shown or typed short is stored.
TEST_F(FrmSonvareDbTest, ABareNumberOrADateInALengthBoxIsRefusedAndALengthIsStored) {
    const long long id = add("Song", "Band", [](SongRow& r) {
        r[song::MinTimeBetweenPlays] = Value::date(TimeSerial(0, 45, 0));
        r[song::Length] = Value::date(TimeSerial(0, 3, 25));
    });
    add("Other");
    frmSonvareDb& w = open();
    ASSERT_TRUE(goTo(w, id));
    const double length = column(id, "Length").toDouble();
    const double gap = column(id, "Min Time Between Plays").toDouble();
    // Refused are bare numbers, also with blanks or a decimal point, and dates with or without a
    // time. In the accepted ones, two parts mean hours and minutes: "4:05" is stored as 04:05:00,
    // not as four minutes five seconds.
    const struct {
        bool lengthBox;  // else the minimum time between plays
        const char* typed;
        const char* stored;  // hh:mm:ss, or nullptr when refused
    } cases[] = {
        {true, "90", nullptr},      {true, "0", nullptr},         {true, "3.5", nullptr},
        {true, " 245 ", nullptr},   {true, "6/14/2024", nullptr}, {true, "6/14/2024 0:03:00", nullptr},
        {false, "90", nullptr},     {false, "1/2/2024", nullptr}, {true, "0:04:05", "00:04:05"},
        {true, "4:05", "04:05:00"}, {false, "1:30", "01:30:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lengthBox ? "Length " : "Min Time ") + c.typed);
        const QString shownLength = w.Text2.Text();
        const QString shownGap = w.Combo1.Text();
        typeOver(w.txtFields(2), "Song (live)");
        if (c.lengthBox) typeOver(w.Text2, c.typed);
        else w.Combo1.setText(c.typed);
        if (!c.stored) {
            // The message quotes the text exactly as typed, blanks included, and names the format
            // of the box at fault: h:mm:ss for the length, hh:mm for the gap.
            const QString said =
                c.lengthBox ? QStringLiteral("Length: '%1' is not a length (h:mm:ss)").arg(c.typed)
                            : QStringLiteral("Min Time Between Plays: '%1' is not a time (hh:mm)").arg(c.typed);
            boxes.answerMsgBox(vbOK, said);
        }
        press(w.cmdUpdate);
        boxes.verifyDone();
        if (c.stored) {
            EXPECT_EQ(column(id, "Title").toText(), "Song (live)");
            EXPECT_EQ(ClockHHMMSS(column(id, c.lengthBox ? "Length" : "Min Time Between Plays").toDouble()), c.stored);
            // Times are fractions of a day, so 0:04:05 is 245 / 86400, about 0.0028. A value of 1
            // or more would carry whole days or a date, which the clock text alone might not
            // reveal.
            EXPECT_LT(column(id, c.lengthBox ? "Length" : "Min Time Between Plays").toDouble(), 1);
        } else {
            ASSERT_FALSE(boxes.shown().empty());
            EXPECT_EQ(boxes.shown().back().title, "Not Saved");
            EXPECT_EQ(currentId(w), id);
            EXPECT_EQ((c.lengthBox ? w.Text2.Text() : w.Combo1.Text()), c.typed);
            EXPECT_EQ(column(id, "Title").toText(), "Song");
            EXPECT_EQ(column(id, "Length").toDouble(), length);
            EXPECT_EQ(column(id, "Min Time Between Plays").toDouble(), gap);
        }
        // The next case starts from the stored record.
        w.Text2.setText(shownLength);
        w.Combo1.setText(shownGap);
        typeOver(w.txtFields(2), "Song");
        press(w.cmdUpdate);
        boxes.verifyDone();
        ASSERT_EQ(column(id, "Title").toText(), "Song");
    }
}

// Nobody is at the editor when a tick or an automatic start reaches it: a
// record it cannot store is logged, never put in a box, and stays as typed.
TEST_F(FrmSonvareDbTest, AnEditThatCannotBeStoredOpensNoBoxWithoutTheOperator) {
    const long long id = add("Song");
    add("Other");
    frmSonvareDb& w = open();
    typeOver(w.Text2, "1:2x");
    SkipLog log;
    // Handlers run from inside a timer tick count as unattended, though they are the same ones the
    // buttons call.
    Timer tick([&w] {
        w.cmdNext_Click();
        w.cmdUpdate_Click();
        w.CmpPst_Click(0);
    });
    tick.fire();
    EXPECT_TRUE(boxes.shown().empty());
    // Three attempts on the same unreadable text leave one entry: the refusal is not logged again
    // for each try.
    EXPECT_EQ(log.entries().filter("Length: '1:2x' is not a length (h:mm:ss)").size(), 1);
    // Next was among the calls, and there is a second row to go to, yet the window must not leave
    // the record.
    EXPECT_EQ(currentId(w), id);
    EXPECT_EQ(w.Text2.Text(), "1:2x");
}

TEST_F(FrmSonvareDbTest, AddingAidsFormatListMixDefaultsAndCategoryWindow) {
    const long long id = add("Song");
    frmSonvareDb& w = open();
    w.Combo6.setListIndex(1);
    EXPECT_EQ(w.Label9.Caption(), "Artist - Title");
    w.Combo6.setListIndex(0);
    EXPECT_EQ(w.Label9.Caption(), "Title - Artist");

    // One default is filled and the other left blank, so a single press shows both outcomes: Size
    // becomes 3, while Mix Out keeps what the row had.
    w.txtFields(9).setText("3");
    w.txtFields(18).setText("");
    w.Command7_Click();
    EXPECT_EQ(column(id, "Size").toInt(), 3);
    EXPECT_EQ(column(id, "Mix Out").toInt(), 3) << "an empty default leaves its column";
    EXPECT_EQ(w.txtFields(7).Text(), "3");

    ASSERT_TRUE(db.executeNative(QStringLiteral("INSERT INTO \"Type Lookup\" (Type) VALUES ('Zydeco')")));
    // Counted after the insert: the list was filled when the window loaded and does not know the
    // new category yet.
    const int before = w.DBCombo1.ListCount();
    w.Command1_Click();
    EXPECT_TRUE(frmTypeLookup::instance().Visible());
    // Leaving the button is what reads the categories again, so additions made in the lookup
    // window appear on return.
    w.Command1_LostFocus();
    EXPECT_EQ(w.DBCombo1.ListCount(), before + 1);
}

TEST_F(FrmSonvareDbTest, SpinnersStepTheirBuddyWithinRange) {
    const long long id = add("Song");
    frmSonvareDb& w = open();
    w.txtFields(23).setText("998");
    // Two steps up from 998: the first gives 999, the second is held at that limit.
    w.UpDown1.stepUp();
    w.UpDown1.stepUp();
    EXPECT_EQ(w.txtFields(23).Text(), "999");
    w.txtFields(32).setText("-50");
    // One step of the volume spinner is 100, and the value may go below zero: -50 becomes -150.
    w.VolUpDn.stepDown();
    EXPECT_EQ(w.txtFields(32).Text(), "-150");
    // Values set by the spinners count as edits, so Update must store them like typed ones.
    w.cmdUpdate_Click();
    EXPECT_EQ(column(id, "Max Play Day").toInt(), 999);
    EXPECT_EQ(column(id, "StartVol").toInt(), -150);
}

// The real player: entering Preview opens a generated tone.
TEST_F(FrmSonvareDbTest, PreviewOpensAGeneratedWavInTheRealPlayer) {
    // The factory has to be set before the window opens, so that the preview is built with the mpv
    // player.
    setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "null"); });
    ASSERT_TRUE(writeToneWav(home.filePath("tone.wav"), 1.0));
    add("Tone", "Band", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\tone.wav"); });
    frmSonvareDb& w = open();
    w.SSTab1.setTab(4);
    MediaPlayer& p = w.ActiveMoviePreview();
    QElapsedTimer t;
    t.start();
    // The player loads in the background and reports through the event loop, so events are pumped
    // until it is ready. After ten seconds the loop gives up, and the check below fails instead of
    // the test hanging.
    while (t.elapsed() < 10000 && p.ReadyState() != media::kReadyComplete) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_EQ(p.ReadyState(), media::kReadyComplete);
    // The tone was written one second long; the tolerance allows for how the player measures it.
    EXPECT_NEAR(p.Duration(), 1.0, 0.1);
    // Leaving Preview must stop the timer that entering it started.
    w.SSTab1.setTab(1);
    EXPECT_FALSE(w.APTimer.Enabled());
}

}  // namespace
}  // namespace snv
