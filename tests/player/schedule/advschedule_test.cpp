// The chart position editor on a fresh install's music database, offscreen.
#include "player/schedule/advschedule.h"

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/screen.h"
#include "tests/player/schedule/editor_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

class AdvscheduleTest : public testing::ScheduleEditorTest {
protected:
    // The titles of the view, in its order.
    static QStringList titles(Advschedule& w) {
        QStringList out;
        for (long long r = 0; r < w.grdDataGrid.RowCount(); ++r) out << w.grdDataGrid.cellText(r, 3);
        return out;
    }
    // Songs of every kind a chart pass meets.
    void addCharts() {
        bravo = addSong("Bravo", "T40 = 5, C40 = 4");
        alpha = addSong("Alpha", "T40 = 200");
        charlie = addSong("Charlie", "T40 = 0, D40 = 9");
        promo = addSong("Delta", "T40 = 3, Source = 'Timed Promo'");
        echo = addSong("Echo", "T40 = 5, Source = NULL");
        empty = addSong("Foxtrot", "T40 = NULL, C40 = 2");
        addSong("Golf", "Artist = 'Aaron'");
    }
    long long bravo = 0, alpha = 0, charlie = 0, promo = 0, echo = 0, empty = 0;
};

TEST_F(AdvscheduleTest, LoadsTheWholeSongTableWithAddAndDeleteHiddenForGood) {
    ScriptedDialogs boxes;  // no box at all
    addCharts();
    Advschedule& w = Advschedule::instance();
    EXPECT_EQ(w.Caption(), "Sonvare Music System Advanced Scheduler");
    EXPECT_EQ(w.datPrimaryRS.Tag(), "");
    EXPECT_EQ(titles(w), (QStringList{"Bravo", "Alpha", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}));
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
    EXPECT_FALSE(w.cmdAdd.Visible());
    EXPECT_FALSE(w.cmdDelete.Visible());
    const char* const captions[] = {"Set T40", "Set AC", "Set Dance", "Final T40", "Final AC", "Final Dance"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.SetAll(i).Caption(), captions[i]);
        EXPECT_TRUE(w.SetAll(i).ToolTipText().startsWith(i < 3 ? "Sets all charted selections to (200)"
                                                               : "Clears this charts"));
    }
    const char* const headings[] = {"Top40", "Hot AC", "Dance", "Title", "Artist", "Category1"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.grdDataGrid.Columns(i).Caption, headings[i]);
        EXPECT_TRUE(w.grdDataGrid.columnEditable(i));
    }
    EXPECT_EQ(w.grdDataGrid.BackColor(), RGB(0, 255, 255));
    // Set and Final never show them again.
    w.SetAll_Click(0);
    EXPECT_FALSE(w.cmdAdd.Visible());
    EXPECT_FALSE(w.cmdDelete.Visible());
}

TEST_F(AdvscheduleTest, EachHeadingShowsItsViewAndTheChartViewsLeaveSongsWithARoleOut) {
    ScriptedDialogs boxes;
    addCharts();
    Advschedule& w = Advschedule::instance();
    const struct {
        int column;
        const char* tag;
        QStringList rows;
    } views[] = {
        {0, "Top40", {"Alpha", "Bravo", "Echo", "Charlie", "Golf", "Foxtrot"}},  // null sorts last
        {1, "HOT AC", {"Bravo", "Foxtrot", "Alpha", "Charlie", "Echo", "Golf"}},
        {2, "Dance", {"Charlie", "Alpha", "Bravo", "Echo", "Foxtrot", "Golf"}},
        {3, "Title", {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}},
        {4, "Artist", {"Bravo", "Alpha", "Charlie", "Delta", "Echo", "Foxtrot", "Golf"}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.tag);
        w.grdDataGrid.clickHeading(v.column);
        EXPECT_EQ(w.datPrimaryRS.Tag(), v.tag);
        EXPECT_EQ(titles(w), v.rows);
        EXPECT_EQ(w.datPrimaryRS.Recordset().AbsolutePosition(), 0);
    }
    // The heading "Category1" changes nothing.
    const QString source = w.datPrimaryRS.RecordSource();
    w.grdDataGrid.clickHeading(5);
    EXPECT_EQ(w.datPrimaryRS.Tag(), "Artist");
    EXPECT_EQ(w.datPrimaryRS.RecordSource(), source);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AdvscheduleTest, SetMarksAChartAndFinalClearsTheMarksNotTypedOver) {
    ScriptedDialogs boxes;
    addCharts();
    const long long newSong = addSong("Hotel", "Source = ''");
    Advschedule& w = Advschedule::instance();

    w.SetAll_Click(0);
    EXPECT_EQ(song(bravo, "T40"), "200");
    EXPECT_EQ(song(alpha, "T40"), "200");
    EXPECT_EQ(song(echo, "T40"), "200");  // a null role counts as none
    EXPECT_EQ(song(charlie, "T40"), "0");
    EXPECT_EQ(song(empty, "T40"), "<null>");
    EXPECT_EQ(song(promo, "T40"), "3");
    EXPECT_EQ(song(bravo, "C40"), "4");  // the other charts stay
    EXPECT_FALSE(Screen::Busy());
    // The chart's view, the marks first in title order.
    EXPECT_EQ(w.datPrimaryRS.Tag(), "Top40");
    EXPECT_EQ(titles(w).mid(0, 3), (QStringList{"Alpha", "Bravo", "Echo"}));

    // A second Set finds only marks and leaves them.
    w.SetAll_Click(0);
    EXPECT_EQ(song(bravo, "T40"), "200");

    // The operator types Bravo's new position and a position for the new song, then Final.
    ASSERT_TRUE(w.grdDataGrid.editCell(1, 0, "7"));
    EXPECT_FALSE(w.grdDataGrid.editCell(2, 0, "seventh"));  // refused: Echo keeps its mark
    const int hotel = static_cast<int>(titles(w).indexOf("Hotel"));
    ASSERT_GE(hotel, 0);
    ASSERT_TRUE(w.grdDataGrid.editCell(hotel, 0, "12"));
    w.SetAll_Click(3);
    EXPECT_EQ(song(bravo, "T40"), "7");
    EXPECT_EQ(song(newSong, "T40"), "12");
    EXPECT_EQ(song(alpha, "T40"), "0");  // a real 200 goes like a mark
    EXPECT_EQ(song(echo, "T40"), "0");
    EXPECT_EQ(song(promo, "T40"), "3");
    EXPECT_EQ(titles(w).mid(0, 2), (QStringList{"Hotel", "Bravo"}));

    // Set AC and Final AC work on C40 alone.
    w.SetAll_Click(1);
    EXPECT_EQ(song(bravo, "C40"), "200");
    EXPECT_EQ(song(empty, "C40"), "200");
    EXPECT_EQ(song(bravo, "T40"), "7");
    EXPECT_EQ(w.datPrimaryRS.Tag(), "HOT AC");
    w.SetAll_Click(4);
    EXPECT_EQ(song(bravo, "C40"), "0");
    // Dance: Charlie's 9 is marked and cleared.
    w.SetAll_Click(2);
    EXPECT_EQ(song(charlie, "D40"), "200");
    EXPECT_EQ(w.datPrimaryRS.Tag(), "Dance");
    w.SetAll_Click(5);
    EXPECT_EQ(song(charlie, "D40"), "0");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(AdvscheduleTest, AnEmptyViewSaysSoOnceAndFallsBackToTheTitleList) {
    ScriptedDialogs boxes;
    Advschedule& w = Advschedule::instance();
    boxes.answerMsgBox(vbOK, "No records found for Top40");
    w.grdDataGrid_HeadClick(0);
    boxes.verifyDone();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "No records found for Top40");
    EXPECT_EQ(boxes.shown()[0].title, programTitle());
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
    EXPECT_EQ(w.datPrimaryRS.Tag(), "Title Sort");
    EXPECT_EQ(w.datPrimaryRS.RecordSource(), "Title Sort");
    EXPECT_EQ(w.grdDataGrid.RowCount(), 0);
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 0");

    // A Final on the empty table: nothing to clear, the same single message.
    boxes.answerMsgBox(vbOK, "No records found for Top40");
    w.SetAll_Click(3);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 2u);
}

}  // namespace
}  // namespace snv
