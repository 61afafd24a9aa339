// The library editor's record tools on a real music database, offscreen, with
// scripted boxes: roles, Chart Helper, presets, counters, clearing, delete,
// drive repair and the validation report.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTimer>

#include "platform/paths.h"
#include "platform/screen.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/record_tools.h"
#include "player/library/song_table.h"
#include "player/state.h"
#include "tests/support/env_guard.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

using selection::SongRow;
namespace fixtures = selection::fixtures;

// Colour expected on a role button once its role has been chosen. The other constant is the colour
// expected after No, or after Normal has put the button out.
constexpr Color kLit = 0x80FF80;
constexpr Color kNotLit = 0x80000004;

// Base of the other two fixtures here. The database handle and the home folder are inherited, so
// each helper works on the same library the editor shows.
class RecordToolsWindowTest : public testing::LibraryEditorTest {
protected:
    // Builds a playable song by "Band", lets the caller change columns, and only then inserts it,
    // so a row enters the table with its test values in one write. A failed insert is reported
    // with the database error but does not stop the test, so the id returned may then be unusable.
    long long add(const QString& title, const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = fixtures::playableSong(fixtures::baseNow(), title, QStringLiteral("Band"));
        if (edit) edit(r);
        const long long id = fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // Reads through a new recordset on each call, so a check sees what is stored and not what the
    // editor still holds in its fields. A missing row gives the text "<missing>", which makes a
    // comparison fail visibly instead of reading from an empty set.
    Value at(long long id, int column) {
        Recordset rs;
        if (!rs.open(db, QStringLiteral("SELECT * FROM Recordings1 WHERE RecID = ?"), {Value(id)}) ||
            !rs.hasCurrentRow())
            return Value("<missing>");
        return rs.value(column);
    }
    // Reads the id back and compares it. For a deleted row the placeholder text from at() takes
    // part in the comparison and does not match the id.
    bool exists(long long id) { return at(id, song::RecID).toInt() == id; }
    // Shows the shared editor instance. Tests add their rows before calling this. Rows added or
    // changed directly in the database afterwards need Data1.Refresh() before the next click, or
    // the editor goes on working with the set it loaded earlier.
    frmSonvareDb& open() {
        frmSonvareDb& w = frmSonvareDb::instance();
        w.Show();
        return w;
    }
    // Id of the row the editor stands on. The tests use it to check where a pass or a deletion
    // leaves the operator.
    static long long currentId(frmSonvareDb& w) { return w.Data1.Recordset().value(song::RecID).toInt(); }

    // Answers are queued in the order the boxes will appear, before the click that raises them.
    // The text given with an answer may come from the message or from the title: ClrAll(0) is
    // matched both by "Clear the TOP40 Charts" and by its title "Clear Charts". shown() keeps
    // growing through a test, so checks use back() or a remembered index.
    ScriptedDialogs boxes;
};

// --- roles ---

TEST_F(RecordToolsWindowTest, RoleButtonsAskWriteTheRoleAndLightThemselves) {
    // One role button and what a Yes must leave behind. The pointer to member lets one loop press
    // each button. intro marks the roles that are also expected to zero the chart columns and
    // switch off the weekdays.
    struct Case {
        CommandButton frmSonvareDb::*button;
        const char* title;
        const char* role;
        const char* label;
        bool intro;
    };
    // The stored role and the label shown are separate texts: CmdTop40 stores "Top40" but shows
    // "Top 40 Intro Snipit", and CmdTopCountry stores "TopAC". Changing a stored text affects what
    // songRole() has to recognise, while changing a label does not touch the data.
    const Case cases[] = {
        {&frmSonvareDb::CmdSnipit, "Set Selection To SNIPIT", "Snipit", "Snipit", false},
        {&frmSonvareDb::CmdDaily, "Set Selection To Timed Promo", "Timed Promo", "Timed Promo", false},
        {&frmSonvareDb::CmdTop40, "Set Selection To TOP 40", "Top40", "Top 40 Intro Snipit", true},
        {&frmSonvareDb::CmdTopCountry, "Set Selection To TOP AC", "TopAC", "Top AC Intro Snipit", true},
        {&frmSonvareDb::CmdTopDance, "Set Selection To TOP DANCE", "TopDance", "Top Dance Intro Snipit", true},
        {&frmSonvareDb::CmdTopRequest, "Set Selection To TOP REQUEST", "TopRequest", "Top Request Intro Snipit", true},
    };
    // The chart positions start above zero so that the two groups of roles can be told apart: an
    // intro role must turn 12 and 3 into 0, the others must leave them.
    const long long id = add("Charted", [](SongRow& r) {
        r[song::T40] = Value(12);
        r[song::AM40] = Value(3);
    });
    frmSonvareDb& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        CommandButton& b = w.*c.button;
        // No writes nothing and changes no colour or label.
        w.Data1.Recordset().MoveFirst();
        const QString labelBefore = w.LabelSpecial.Caption();
        boxes.answerMsgBox(vbNo, QString::fromLatin1(c.title));
        b.setValue(true);
        // The second button is the default, so pressing Enter without reading the question means
        // No and leaves the row alone.
        EXPECT_EQ(boxes.shown().back().style, vbYesNo + vbInformation + vbDefaultButton2);
        // At this point the source is the fixture's own value or the Null stored by Normal at the
        // end of the previous case. Both must read as a normal song.
        EXPECT_EQ(songRole(at(id, song::Source)), SongRole::Normal);
        EXPECT_EQ(b.BackColor(), kNotLit);
        EXPECT_EQ(w.LabelSpecial.Caption(), labelBefore);
        // Yes.
        boxes.answerMsgBox(vbYes, QString::fromLatin1(c.title));
        b.setValue(true);
        EXPECT_EQ(at(id, song::Source).toText(), c.role);
        EXPECT_EQ(w.LabelSpecial.Caption(), c.label);
        EXPECT_EQ(b.BackColor(), kLit);
        EXPECT_FALSE(Screen::Busy());
        // An intro role takes the song out of the charts and off all seven weekdays, so T40 goes
        // from 12 to 0 and AM40 from 3 to 0. The loop over weekdays relies on the columns from
        // ValidMonday to ValidSunday being consecutive.
        if (c.intro) {
            for (int col : {song::T40, song::C40, song::D40, song::AM40}) EXPECT_EQ(at(id, col).toInt(), 0);
            for (int col = song::ValidMonday; col <= song::ValidSunday; ++col) EXPECT_FALSE(at(id, col).toBool());
        } else {
            // Snipit and Timed Promo change the role only, so position 12 and the weekday stay.
            EXPECT_EQ(at(id, song::T40).toInt(), 12);
            EXPECT_TRUE(at(id, song::ValidSunday).toBool());
        }
        // Normal stores Null, keeps the chart columns and weekdays as they
        // are, and puts the six role buttons out.
        w.CmdNormal.setValue(true);
        // Null is required here, not empty text. An intro role's zeroes are not undone either:
        // after Top40 and then Normal, T40 is still 0, while after Snipit and then Normal it is
        // still 12.
        EXPECT_TRUE(at(id, song::Source).isNull());
        EXPECT_EQ(at(id, song::T40).toInt(), c.intro ? 0 : 12);
        EXPECT_EQ(at(id, song::ValidMonday).toBool(), !c.intro);
        EXPECT_EQ(w.LabelSpecial.Caption(), "");
        for (CommandButton* o :
             {&w.CmdDaily, &w.CmdSnipit, &w.CmdTop40, &w.CmdTopDance, &w.CmdTopCountry, &w.CmdTopRequest})
            EXPECT_EQ(o->BackColor(), kNotLit);
        // Puts back what an intro role has cleared, so the next case starts from 12, 3 and seven
        // valid days again. The table holds a single row, so no WHERE is needed. The refresh that
        // follows makes the editor load the restored values.
        ASSERT_TRUE(db.executeNative(QStringLiteral(
            "UPDATE Recordings1 SET T40 = 12, AM40 = 3, \"Valid Monday\" = 1, \"Valid Tuesday\" = 1, "
            "\"Valid Wednesday\" = 1, \"Valid Thursday\" = 1, \"Valid Friday\" = 1, \"Valid Saturday\" = 1, "
            "\"Valid Sunday\" = 1")));
        w.Data1.Refresh();
    }
    boxes.verifyDone();
    // The questions as the operator reads them (two blanks after a sentence).
    for (const ScriptedDialogs::Box& box : boxes.shown()) {
        // Each of these boxes was shown twice, once answered No and once Yes, so the wording is
        // checked for both.
        if (box.title == "Set Selection To Timed Promo") {
            EXPECT_EQ(box.text,
                      "This will set this file as a timed promo.  Make sure you set timing for a 15 min interval. Do "
                      "you want to continue ?");
        }
        if (box.title == "Set Selection To TOP DANCE") {
            EXPECT_EQ(box.text,
                      "This will set this file as a TOP DANCE Intro Snipit.  Select which Top Dance song to associate "
                      "this file with above in the Top Dance selector. Do you want to continue ?");
        }
    }
}

// With an empty table the question is still asked and the button and label still follow the Yes.
// The record count afterwards shows that no row was added to hold the role.
TEST_F(RecordToolsWindowTest, RoleButtonsWithoutARowWriteNothingButShowTheRole) {
    frmSonvareDb& w = open();
    ASSERT_FALSE(w.Data1.Recordset().hasCurrentRow());
    boxes.answerMsgBox(vbYes, QStringLiteral("Set Selection To TOP 40"));
    w.CmdTop40.setValue(true);
    EXPECT_EQ(w.CmdTop40.BackColor(), kLit);
    EXPECT_EQ(w.LabelSpecial.Caption(), "Top 40 Intro Snipit");
    Recordset all;
    ASSERT_TRUE(all.open(db, QStringLiteral("Recordings1")));
    EXPECT_EQ(all.RecordCount(), 0);
}

// --- Chart Helper ---

TEST_F(RecordToolsWindowTest, ChartHelperStepsTheCounterAndNumbersTheRowShown) {
    const long long a = add("Alpha");
    const long long b = add("Beta");
    frmSonvareDb& w = open();
    // The buttons form one control array: 0 is the recalculation, 1 resets the position, 2 and 3
    // step it up and down, and 4, 5 and 6 write it to T40, C40 and D40 of the row shown.
    EXPECT_EQ(w.CmdCht(2).Caption(), ">");
    EXPECT_EQ(w.CmdCht(3).Caption(), "<");
    Snv1State& st = state();
    // "<" stops at 0, and 0 is written as it is.
    w.CmdCht(3).setValue(true);
    w.CmdCht(3).setValue(true);
    EXPECT_EQ(st.Cht_Pos, 0);
    EXPECT_EQ(w.Label6.Caption(), "0");
    EXPECT_EQ(w.Label7.Caption(), "Ready");
    // Position 0 is a value like any other here: it is stored in T40, and the status label changes
    // from "Ready" to "Top 40 Set".
    w.CmdCht(4).setValue(true);
    EXPECT_EQ(at(a, song::T40).toInt(), 0);
    EXPECT_EQ(w.Label7.Caption(), "Top 40 Set");
    // ">" twice, then the same position on two songs without stepping.
    w.CmdCht(2).setValue(true);
    // From 0 two steps give 2. Writing does not step the counter, so after cmdNext moves from
    // Alpha to Beta the same 2 goes into Beta's C40 and then its D40.
    w.CmdCht(2).setValue(true);
    w.CmdCht(5).setValue(true);
    EXPECT_EQ(w.Label7.Caption(), "AC Set");
    w.cmdNext.setValue(true);
    w.CmdCht(5).setValue(true);
    w.CmdCht(6).setValue(true);
    EXPECT_EQ(w.Label7.Caption(), "Dance Set");
    EXPECT_EQ(at(a, song::C40).toInt(), 2);
    EXPECT_EQ(at(b, song::C40).toInt(), 2);
    EXPECT_EQ(at(b, song::D40).toInt(), 2);
    EXPECT_EQ(st.Cht_Pos, 2);
    EXPECT_EQ(w.Label6.Caption(), "2");
    // The largest position stays; Rst goes back to 1.
    st.Cht_Pos = 32767;
    // 32767 is the largest value of a signed 16-bit integer. One more step must leave it there
    // instead of wrapping to a negative position.
    w.CmdCht(2).setValue(true);
    EXPECT_EQ(st.Cht_Pos, 32767);
    w.CmdCht(1).setValue(true);
    EXPECT_EQ(st.Cht_Pos, 1);
    EXPECT_EQ(w.Label6.Caption(), "1");
}

TEST_F(RecordToolsWindowTest, CalcReArmsTheNightlyJobOnlyWhenItHasRun) {
    add("Alpha");
    frmSonvareDb& w = open();
    Snv1State& st = state();
    // For these values the press must do nothing at all: the job state is kept and no answer is
    // queued, as no box is expected.
    for (int job : {0, 2, 5}) {
        st.Daily_Job = job;
        w.CmdCht(0).setValue(true);
        EXPECT_EQ(st.Daily_Job, job);
    }
    st.Daily_Job = 1;
    // The button is checked as visible on this tab first, so finding it hidden after the press
    // shows a change made by the press itself. Only state 1 is turned back to 0, with a message to
    // the operator.
    w.SSTab1.setTab(3);
    ASSERT_TRUE(w.CmdCht(0).Visible());
    boxes.answerMsgBox(vbOK, QStringLiteral("Auto ReCalc enabled after next song"));
    w.CmdCht(0).setValue(true);
    EXPECT_EQ(st.Daily_Job, 0);
    EXPECT_FALSE(w.CmdCht(0).Visible());
    boxes.verifyDone();
}

// --- playlist kind, chart and request clearing ---

TEST_F(RecordToolsWindowTest, PlaylistButtonTogglesBetweenRandomAndOrdered) {
    // The starting text is longer than the marker the button writes. The first press must still
    // treat it as a random list and shorten it to "DJPL", and the next one gives "DJPLRand", so
    // the original ending does not come back.
    const long long id = add("List", [](SongRow& r) { r[song::LongTitle] = Value("DJPLRandom"); });
    frmSonvareDb& w = open();
    ASSERT_TRUE(w.BtnRand.Visible());
    // Each press is checked in the stored row and in the button's colour: green while the list is
    // random, the normal button face while it is ordered.
    const std::pair<const char*, Color> steps[] = {
        {"DJPL", vbButtonFace}, {"DJPLRand", 0x00FF00}, {"DJPL", vbButtonFace}};
    for (const auto& [title, colour] : steps) {
        w.BtnRand.setValue(true);
        EXPECT_EQ(at(id, song::LongTitle).toText(), title);
        EXPECT_EQ(w.BtnRand.BackColor(), colour);
    }
}

// Null and empty sources both count as normal songs, so 4 and 5 become 0. A source that holds a
// role protects the row, so the intro keeps 6 and the promo keeps 7.
TEST_F(RecordToolsWindowTest, ChartClearingZeroesNormalSongsOnlyAndEndsOnTheLastRow) {
    const long long nul = add("Null source", [](SongRow& r) { r[song::T40] = Value(4); });
    const long long empty = add("Empty source", [](SongRow& r) {
        r[song::T40] = Value(5);
        r[song::Source] = Value("");
    });
    const long long intro = add("Intro", [](SongRow& r) {
        r[song::T40] = Value(6);
        r[song::Source] = Value("Top40");
    });
    const long long promo = add("Promo", [](SongRow& r) {
        r[song::T40] = Value(7);
        r[song::C40] = Value(2);
        r[song::Source] = Value("Timed Promo");
    });
    frmSonvareDb& w = open();
    // No changes nothing.
    boxes.answerMsgBox(vbNo, QStringLiteral("This will Clear the TOP40 Charts! Do you want to continue ?"));
    w.ClrAll(0).setValue(true);
    EXPECT_EQ(at(nul, song::T40).toInt(), 4);
    EXPECT_FALSE(Screen::Busy());
    // The search list and its position are not moved by the pass.
    w.DataSearch.Recordset().MoveFirst();
    // One step from the first row puts the search list at position 1, as positions count from
    // zero. The pass must find its rows without moving this list, and the same 1 is expected
    // afterwards.
    w.DataSearch.Recordset().MoveNext();
    boxes.answerMsgBox(vbYes, QStringLiteral("Clear the TOP40 Charts"));
    w.ClrAll(0).setValue(true);
    EXPECT_EQ(boxes.shown().back().title, "Clear Charts");
    EXPECT_EQ(at(nul, song::T40).toInt(), 0);
    EXPECT_EQ(at(empty, song::T40).toInt(), 0);
    EXPECT_EQ(at(intro, song::T40).toInt(), 6);
    EXPECT_EQ(at(promo, song::T40).toInt(), 7);
    EXPECT_EQ(w.DataSearch.Recordset().AbsolutePosition(), 1);
    // The promo was added last, so standing on it means the editor has ended on the last row, even
    // though the pass did not change that row.
    EXPECT_EQ(currentId(w), promo);
    EXPECT_FALSE(Screen::Busy());
    boxes.answerMsgBox(vbYes, QStringLiteral("Clear the AC Charts"));
    // Index 1 clears C40 instead of T40. The promo's 2 has to survive here as well, because its
    // source holds a role.
    w.ClrAll(1).setValue(true);
    EXPECT_EQ(at(promo, song::C40).toInt(), 2);
    boxes.verifyDone();
}

TEST_F(RecordToolsWindowTest, RequestClearingOfOneRowFollowsTheAnswers) {
    struct Case {
        // The four answers in the order the questions are asked. They build on each other: Yes to
        // weekly sets RTW to 0, Yes to monthly lowers the month to what RTW now holds, and Yes to
        // all time lowers that total to what the month now holds.
        MsgBoxResult weekly, monthly, allTime, plays;
        // Expected counters after the answers. From RTW 3, month 9 and all time 40, monthly alone
        // gives month 3, weekly with monthly gives month 0, and all time alone gives 9. The total
        // of 11 depends on the last answer only.
        int rtw, month, allTimeCount, total;
    };
    // RTW 3, month 9, all time 40, total 11 before each case.
    const Case cases[] = {
        {vbNo, vbNo, vbNo, vbNo, 3, 9, 40, 11},  {vbYes, vbYes, vbNo, vbNo, 0, 0, 40, 11},
        {vbNo, vbYes, vbNo, vbNo, 3, 3, 40, 11}, {vbYes, vbYes, vbYes, vbYes, 0, 0, 0, 0},
        {vbNo, vbNo, vbYes, vbNo, 3, 9, 9, 11},
    };
    const long long id = add("Requested");
    // A second row with the same counters, to show that this button clears the row shown and no
    // other.
    const long long other = add("Other");
    frmSonvareDb& w = open();
    for (const Case& c : cases) {
        // Without a WHERE both rows get the starting values, so each case begins alike whatever
        // the one before it cleared.
        ASSERT_TRUE(db.executeNative(QStringLiteral(
            "UPDATE Recordings1 SET RTW = 3, \"Request This Month\" = 9, \"Request AllTime\" = 40, "
            "\"Total Request\" = 11, \"Request Week1\" = 1, \"Request Week2\" = 2, \"Request Week3\" = 3, "
            "\"Request Week4\" = 4, Sel = 5")));
        w.Data1.Refresh();
        boxes.answerMsgBox(vbYes, QStringLiteral("Clear Requests 1 record"))
            .answerMsgBox(c.weekly, QStringLiteral("Clear Weekly counters?"))
            .answerMsgBox(c.monthly, QStringLiteral("Clear Monthly counters?"))
            .answerMsgBox(c.allTime, QStringLiteral("Clear All Time Request counters?"))
            .answerMsgBox(c.plays, QStringLiteral("Clear Total Plays counter?"))
            .answerMsgBox(vbOK, QStringLiteral("Completed! Note: Go to Category Setup screen"));
        w.ClrReq.setValue(true);
        boxes.verifyDone();
        EXPECT_EQ(at(id, song::RTW).toInt(), c.rtw);
        EXPECT_EQ(at(id, song::RequestThisMonth).toInt(), c.month);
        EXPECT_EQ(at(id, song::RequestAllTime).toInt(), c.allTimeCount);
        EXPECT_EQ(at(id, song::TotalRequest).toInt(), c.total);
        // The four week columns go to 0 in each case, even when all four counter questions are
        // answered No. The Yes to the first question is enough for them. Sel is not a request
        // counter of this tool and keeps its 5.
        for (int col = song::RequestWeek1; col <= song::RequestWeek4; ++col) EXPECT_EQ(at(id, col).toInt(), 0);
        EXPECT_EQ(at(id, song::Sel).toInt(), 5);
        EXPECT_EQ(at(other, song::RequestWeek1).toInt(), 1);
    }
    // No at the first question changes nothing.
    boxes.answerMsgBox(vbNo, QStringLiteral("Clear Requests 1 record"));
    w.ClrReq.setValue(true);
    // The last case left RTW at 3, so 3 here means the refused run did not touch it.
    EXPECT_EQ(at(id, song::RTW).toInt(), 3);
}

// With no current row the button stops before its first question, so nothing is scripted and the
// list of shown boxes stays empty.
TEST_F(RecordToolsWindowTest, RequestClearingWithoutARowAsksAndChangesNothing) {
    frmSonvareDb& w = open();
    ASSERT_FALSE(w.Data1.Recordset().hasCurrentRow());
    w.ClrReq.setValue(true);
    EXPECT_TRUE(boxes.shown().empty());
}

// --- presets and the counter pass ---

TEST_F(RecordToolsWindowTest, PresetsWriteLevelsAndSaveAndRecallTheOperatorsOwn) {
    const long long a = add("Alpha");
    const long long b = add("Beta");
    frmSonvareDb& w = open();
    // The limits in the order day, week, month, as stored in the row. The level table and the
    // saved values below use the same order.
    auto limits = [&](long long id) {
        return std::vector<long long>{at(id, song::MaxPlayDay).toInt(), at(id, song::MaxPlayWeek).toInt(),
                                      at(id, song::MaxMonth).toInt()};
    };
    // Index 0 to 4 are fixed levels, 5 recalls the operator's own preset and 6 saves it. Each
    // level is written over the one before on the same row, so any column a level failed to write
    // would show the previous numbers.
    const std::pair<int, std::vector<long long>> levels[] = {
        {0, {2, 14, 56}}, {1, {2, 7, 30}}, {2, {1, 5, 20}}, {3, {2, 3, 10}}, {4, {1, 1, 5}}};
    for (const auto& [index, want] : levels) {
        w.CmpPst(index).setValue(true);
        EXPECT_EQ(limits(a), want) << index;
    }
    // The number in the tooltip is one above the control index: index 6 is Alt+7 and index 3 is
    // Alt+4.
    EXPECT_EQ(w.CmpPst(6).ToolTipText(), "[Alt+7] SAVE Presets For Daily Max Settings");
    EXPECT_EQ(w.CmpPst(3).ToolTipText(), "[Alt+4] Level4 Preset For Daily Max Settings");
    // Recall before any save gives the start values.
    w.CmpPst(5).setValue(true);
    EXPECT_EQ(limits(a), (std::vector<long long>{1, 2, 4}));
    // Save takes what the operator typed; recall on another row copies it.
    w.txtFields(23).setText(QStringLiteral("3"));
    // The text boxes run against the order of the limits: 23 holds the day, 21 the week and 19 the
    // month.
    w.txtFields(21).setText(QStringLiteral("9"));
    w.txtFields(19).setText(QStringLiteral("27"));
    // Saving does two things: it writes the typed 3, 9 and 27 to the row shown, and it keeps them
    // in the shared state, from where a recall on another row takes them.
    w.CmpPst(6).setValue(true);
    EXPECT_EQ(limits(a), (std::vector<long long>{3, 9, 27}));
    EXPECT_EQ(state().Max_PreDay, 3);
    EXPECT_EQ(state().Max_PreWk, 9);
    EXPECT_EQ(state().Max_PreMo, 27);
    w.cmdNext.setValue(true);
    w.CmpPst(5).setValue(true);
    EXPECT_EQ(limits(b), (std::vector<long long>{3, 9, 27}));
}

TEST_F(RecordToolsWindowTest, CounterPassAppliesEachChoiceToEveryRow) {
    // The counters follow the same rule as clearing one row, but the week columns depend on the
    // answers. Weekly alone empties week 1, giving 0 2 3 4. Monthly alone gives 1 1 0 0, and
    // together they give 0 0 0 0.
    struct Case {
        const char* name;
        // Which button of the array is pressed: 0 runs the request counters, 1 sets open requests
        // to 0, and 2 sets them to 1.
        int index;
        std::vector<MsgBoxResult> answers;  // after the first question
        MsgBoxResult first;
        // RTW, month, all time, total, week1..4, then Sel of the rows with Sel 5, 50, 0, 1003
        std::vector<long long> counts;
        // Expected Sel for each starting row. With index 2 the values 5 and 50 both become 1,
        // while 0 and 1003 stay, so neither of those two counts as an open request.
        std::vector<long long> sels;
    };
    // Before: RTW 3, month 9, all time 40, total 11, weeks 1 2 3 4.
    const Case cases[] = {
        {"weekly", 0, {vbYes, vbNo, vbNo, vbNo}, vbYes, {0, 9, 40, 11, 0, 2, 3, 4}, {5, 50, 0, 1003}},
        {"monthly", 0, {vbNo, vbYes, vbNo, vbNo}, vbYes, {3, 3, 40, 11, 1, 1, 0, 0}, {5, 50, 0, 1003}},
        {"all time", 0, {vbNo, vbNo, vbYes, vbNo}, vbYes, {3, 9, 9, 11, 1, 2, 3, 4}, {5, 50, 0, 1003}},
        {"plays", 0, {vbNo, vbNo, vbNo, vbYes}, vbYes, {3, 9, 40, 0, 1, 2, 3, 4}, {5, 50, 0, 1003}},
        {"weekly+monthly", 0, {vbYes, vbYes, vbNo, vbNo}, vbYes, {0, 0, 40, 11, 0, 0, 0, 0}, {5, 50, 0, 1003}},
        {"monthly+all time", 0, {vbNo, vbYes, vbYes, vbNo}, vbYes, {3, 3, 3, 11, 1, 1, 0, 0}, {5, 50, 0, 1003}},
        {"no at the warning", 0, {}, vbNo, {3, 9, 40, 11, 1, 2, 3, 4}, {5, 50, 0, 1003}},
        {"open to 0", 1, {}, vbYes, {3, 9, 40, 11, 1, 2, 3, 4}, {0, 0, 0, 1003}},
        {"open to 1", 2, {}, vbYes, {3, 9, 40, 11, 1, 2, 3, 4}, {1, 1, 0, 1003}},
    };
    // Kept parallel to ids and to the sels of each case: entry i is the starting Sel of row i. A
    // new value needs an entry in each of them.
    const int kSels[] = {5, 50, 0, 1003};
    std::vector<long long> ids;
    for (int sel : kSels)
        ids.push_back(add(QStringLiteral("Sel %1").arg(sel), [sel](SongRow& r) { r[song::Sel] = Value(sel); }));
    frmSonvareDb& w = open();
    const char* questions[] = {"Clear Weekly counters?", "Clear Monthly counters?", "Clear All Time Request counters?",
                               "Clear Total Plays counter?"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.executeNative(QStringLiteral(
            "UPDATE Recordings1 SET RTW = 3, \"Request This Month\" = 9, \"Request AllTime\" = 40, "
            "\"Total Request\" = 11, \"Request Week1\" = 1, \"Request Week2\" = 2, \"Request Week3\" = 3, "
            "\"Request Week4\" = 4")));
        // Sel differs from row to row, so it is restored one row at a time, while the counters
        // above are the same for the whole table.
        for (size_t i = 0; i < ids.size(); ++i)
            ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = ?1 WHERE RecID = ?2"),
                                         {Value(kSels[i]), Value(ids[i])}));
        w.Data1.Refresh();
        // Boxes from earlier cases stay in shown(), so this index marks the first box of the
        // present case.
        const size_t first = boxes.shown().size();
        // The open-request buttons share one question that differs only in the number: index 1
        // asks about a count of 0 and index 2 about a count of 1.
        boxes.answerMsgBox(
            c.first,
            c.index == 0
                ? QStringLiteral("Warning! This will the Weekly")
                : QStringLiteral("Clear All current OPEN requests to a count of %1?").arg(c.index == 1 ? 0 : 1));
        for (size_t i = 0; i < c.answers.size(); ++i)
            boxes.answerMsgBox(c.answers[i], QString::fromLatin1(questions[i]));
        // Queued without a condition: with index 0 the closing message is expected even after No
        // at the warning, where no counter question is asked and no row changes.
        boxes.answerMsgBox(vbOK, QStringLiteral("Completed!"));
        w.Command8(c.index).setValue(true);
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[first].style, vbYesNo);
        for (size_t i = 0; i < ids.size(); ++i) {
            const int cols[] = {song::RTW,          song::RequestThisMonth, song::RequestAllTime, song::TotalRequest,
                                song::RequestWeek1, song::RequestWeek2,     song::RequestWeek3,   song::RequestWeek4};
            std::vector<long long> got;
            for (int col : cols) got.push_back(at(ids[i], col).toInt());
            EXPECT_EQ(got, c.counts) << i;
            EXPECT_EQ(at(ids[i], song::Sel).toInt(), c.sels[i]) << i;
        }
        // The editor is expected on the last row after each case, including the one refused at the
        // warning.
        EXPECT_EQ(currentId(w), ids.back());
        EXPECT_FALSE(Screen::Busy());
    }
}

TEST_F(RecordToolsWindowTest, ARowThatCannotBeWrittenEndsTheCounterPassButNotTheChartClearing) {
    const long long before = add("Before", [](SongRow& r) {
        r[song::Sel] = Value(5);
        r[song::T40] = Value(3);
    });
    // The locked row stands between two ordinary ones. The row before it shows whether work
    // already done is kept, and the row after it shows whether the pass went on.
    const long long locked = add("Locked", [](SongRow& r) {
        r[song::Sel] = Value(5);
        r[song::T40] = Value(3);
    });
    const long long after = add("After", [](SongRow& r) {
        r[song::Sel] = Value(5);
        r[song::T40] = Value(3);
    });
    // RAISE(ABORT) makes any update of this row fail and undoes that statement, so the editor
    // meets a genuine write error on one row while the others stay writable.
    ASSERT_TRUE(db.executeNative(
        QStringLiteral("CREATE TRIGGER lock_one BEFORE UPDATE ON Recordings1 WHEN OLD.Title = 'Locked' "
                       "BEGIN SELECT RAISE(ABORT, 'locked'); END")));
    frmSonvareDb& w = open();
    boxes.answerMsgBox(vbYes, QStringLiteral("Clear OPEN"))
        .answerMsgBox(vbOK, QStringLiteral("Data communication error, Try Again"));
    w.Command8(1).setValue(true);
    boxes.verifyDone();
    // The counter pass stops at the failure but keeps what it had done: the first row went from 5
    // to 0, and the other two still hold 5. The operator sees the error box in place of the
    // closing message, and the busy state is released.
    EXPECT_EQ(at(before, song::Sel).toInt(), 0);
    EXPECT_EQ(at(locked, song::Sel).toInt(), 5);
    EXPECT_EQ(at(after, song::Sel).toInt(), 5);
    EXPECT_FALSE(Screen::Busy());
    boxes.answerMsgBox(vbYes, QStringLiteral("Clear Charts"));
    w.ClrAll(0).setValue(true);
    boxes.verifyDone();
    // Chart clearing steps over the row it cannot write: the outer rows go from 3 to 0 and the
    // locked one keeps 3. Only the opening question is scripted, so the skipped row is not
    // announced.
    EXPECT_EQ(at(before, song::T40).toInt(), 0);
    EXPECT_EQ(at(locked, song::T40).toInt(), 3);
    EXPECT_EQ(at(after, song::T40).toInt(), 0);
}

// Here a No ends the run at once. This differs from index 0 of the same array, where the closing
// message follows even a refused warning.
TEST_F(RecordToolsWindowTest, NoAtAnOpenQuestionRunsNothingAndShowsNothingMore) {
    const long long id = add("Open", [](SongRow& r) { r[song::Sel] = Value(5); });
    frmSonvareDb& w = open();
    for (int index : {1, 2}) {
        boxes.answerMsgBox(vbNo, QStringLiteral("Clear OPEN"));
        w.Command8(index).setValue(true);
        boxes.verifyDone();
        EXPECT_EQ(at(id, song::Sel).toInt(), 5);
    }
}

// --- delete ---

class RecordDeleteTest : public RecordToolsWindowTest {
protected:
    // A real file in the install folder, stored as c:\ktrvsnv\music\<name>.
    QString realFile(const QString& name) {
        // Creating a folder that already exists counts as success, so a test can call this for
        // several files.
        QDir(home.path()).mkpath(QStringLiteral("music"));
        QFile f(home.filePath(QStringLiteral("music/") + name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        // The value returned is the form stored in the library. To look at the file on disk a test
        // needs local(), which gives the path of the same file below the temporary home folder.
        return QStringLiteral("c:\\ktrvsnv\\music\\") + name;
    }
    QString local(const QString& name) const { return home.filePath(QStringLiteral("music/") + name); }
};

// With one row left the button does nothing and asks nothing, so the set does not become empty
// through it.
TEST_F(RecordDeleteTest, TheLastRowOfTheSetIsNeverDeleted) {
    const long long id = add("Only");
    frmSonvareDb& w = open();
    w.cmdDelete.setValue(true);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(exists(id));
}

TEST_F(RecordDeleteTest, DeletingTheLastRowLandsOnTheFirstAndRemovesTheFileOnlyOnNo) {
    const QString keep = realFile(QStringLiteral("keep.mp3"));
    const QString gone = realFile(QStringLiteral("gone.mp3"));
    // The first two rows name the same file, and the third has its own. The file that must survive
    // and the one that must go can then be checked separately.
    const long long first = add("First", [&](SongRow& r) { r[song::LongTitle] = Value(keep); });
    const long long second = add("Second", [&](SongRow& r) { r[song::LongTitle] = Value(keep); });
    const long long last = add("Last", [&](SongRow& r) { r[song::LongTitle] = Value(gone); });
    frmSonvareDb& w = open();
    // Yes at the second question keeps the file.
    w.Data1.Recordset().setBookmark(second);
    boxes.answerMsgBox(vbYes, QStringLiteral("Record Deletion")).answerMsgBox(vbYes, QStringLiteral("KEEP this FILE"));
    w.cmdDelete.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(boxes.shown()[1].style, vbYesNo + vbExclamation);
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Do you want to KEEP this FILE on your computer? \r\n") + keep);
    EXPECT_FALSE(exists(second));
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("keep.mp3"))));
    // Deleting a row in the middle moves on to the one after it. Only when there is none after it,
    // as with the next deletion, does the editor go to the first row.
    EXPECT_EQ(currentId(w), last);
    // No deletes the file; the last row gives way to the first.
    boxes.answerMsgBox(vbYes, QStringLiteral("Record Deletion")).answerMsgBox(vbNo, QStringLiteral("KEEP this FILE"));
    w.cmdDelete.setValue(true);
    boxes.verifyDone();
    EXPECT_FALSE(exists(last));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("gone.mp3"))));
    EXPECT_EQ(currentId(w), first);
    // No at the first question deletes nothing.
    add("Again");
    // The two deletions left one row, and for a single row no question would appear. The added row
    // makes the first question possible, and the refresh brings it into the editor's set.
    w.Data1.Refresh();
    boxes.answerMsgBox(vbNo, QStringLiteral("Record Deletion"));
    w.cmdDelete.setValue(true);
    EXPECT_TRUE(exists(first));
}

TEST_F(RecordDeleteTest, RowsThatNameNoFileNeverDeleteOneAndRemoteUseNeverOffersIt) {
    // A folder, a playlist header, a CD row and an address: the row goes, nothing else.
    QDir(home.path()).mkpath(QStringLiteral("music/folder"));
    const QString kept = realFile(QStringLiteral("other.mp3"));
    // None of these names a file that may be removed: a folder, a list marker, a disc label and a
    // web address. Each is deleted with No at the KEEP question, the answer that would remove a
    // real file.
    const char* titles[] = {"c:\\ktrvsnv\\music\\folder", "DJPL", "CD Media - 1", "http://example.net/a.mp3"};
    for (const char* t : titles) add(QString::fromLatin1(t), [t](SongRow& r) { r[song::LongTitle] = Value(t); });
    // Keeps the set from shrinking to one row. Five rows allow the four deletions in the loop, as
    // the last of them still starts with two.
    add("Stay", [&](SongRow& r) { r[song::LongTitle] = Value(kept); });
    frmSonvareDb& w = open();
    for (const char* t : titles) {
        SCOPED_TRACE(t);
        boxes.answerMsgBox(vbYes, QStringLiteral("Record Deletion")).answerMsgBox(vbNo, QStringLiteral("KEEP"));
        // Returns to the start of the set each time, so the loop works through the rows in the
        // order they were added and leaves "Stay" for last.
        w.Data1.Recordset().MoveFirst();
        w.cmdDelete.setValue(true);
        boxes.verifyDone();
    }
    EXPECT_TRUE(QDir(local(QStringLiteral("folder"))).exists());
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("other.mp3"))));
    // Remote use: one question, the file stays.
    state().Run_Mode = 1;
    // Brings the set back to two rows so that a deletion is possible. Both rows name the same
    // file, so the check on the file holds whichever of them is removed.
    add("Remote", [&](SongRow& r) { r[song::LongTitle] = Value(kept); });
    w.Data1.Refresh();
    boxes.answerMsgBox(vbYes, QStringLiteral("Record Deletion"));
    w.cmdDelete.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().back().text, "Are you sure you want to delete this record from your database? ");
    EXPECT_TRUE(QFile::exists(local(QStringLiteral("other.mp3"))));
    EXPECT_EQ(w.Data1.Recordset().RecordCount(), 1);
}

// --- drive repair ---

TEST_F(RecordToolsWindowTest, DriveRepairRewritesDrivePathsOnTheOldDriveOnly) {
    struct Row {
        const char* before;
        const char* after;
    };
    // Only a letter followed by a colon and a backslash counts as a drive path. The letter is
    // compared without regard to case and written in lower case, so "D:\Music\b.mp3" becomes
    // "e:\Music\b.mp3" with the rest unchanged. "d:music", the share named d and "/d/x.mp3" stay,
    // which leaves two replaced records for the closing message.
    const Row rows[] = {
        {"d:\\music\\a.mp3", "e:\\music\\a.mp3"},
        {"D:\\Music\\b.mp3", "e:\\Music\\b.mp3"},
        {"c:\\music\\c.mp3", "c:\\music\\c.mp3"},
        {"DJPLRand", "DJPLRand"},
        {"CD Media - d", "CD Media - d"},
        {"d:music", "d:music"},
        {"\\\\d\\share\\x.mp3", "\\\\d\\share\\x.mp3"},
        {"/d/x.mp3", "/d/x.mp3"},
    };
    std::vector<long long> ids;
    for (const Row& r : rows)
        ids.push_back(add(QStringLiteral("Row"), [&](SongRow& s) { s[song::LongTitle] = Value(r.before); }));
    // The host name begins with the letter being replaced, so a plain text replacement would
    // damage this address.
    const long long address = add("Address", [](SongRow& s) { s[song::LongTitle] = Value("http://d.example/x.mp3"); });
    frmSonvareDb& w = open();
    // Puts the search list on its last row. There are eight rows and the address, and positions
    // count from zero, so 8 is expected both before and after the repair.
    w.DataSearch.Recordset().MoveLast();
    // The answers' first characters, as typed.
    boxes.answerMsgBox(vbYes, QStringLiteral("WARNING! This will replace a selected drive letter"))
        .answerInputBox(QStringLiteral("Dd"), QStringLiteral("Existing Drive Selection"))
        .answerInputBox(QStringLiteral("Ef"), QStringLiteral("NEW Drive Selection"))
        .answerMsgBox(vbYes, QStringLiteral("Drive (D) will be replaced with drive (E)-- Continue?"))
        .answerMsgBox(vbOK,
                      QStringLiteral("COMPLETE! Drive (D) has been replaced with drive (E) 2 Records were replaced"));
    w.CmdRepAll.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].style, vbYesNo);
    EXPECT_EQ(boxes.shown()[0].title, "Continue drive change?");
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(at(ids[i], song::LongTitle).toText(), rows[i].after) << i;
    EXPECT_EQ(at(address, song::LongTitle).toText(), "http://d.example/x.mp3");
    // The search list keeps its place; the row shown shows its new path.
    EXPECT_EQ(w.DataSearch.Recordset().AbsolutePosition(), static_cast<long long>(std::size(rows)));
    EXPECT_EQ(w.txtFields(1).Text(), "e:\\music\\a.mp3");
    EXPECT_FALSE(Screen::Busy());
}

TEST_F(RecordToolsWindowTest, DriveRepairRefusedAnswersAndRemoteUseChangeNothing) {
    // This path would be changed by a completed run from d to e, so finding it unchanged shows
    // that each refusal took effect.
    const long long id = add("Row", [](SongRow& s) { s[song::LongTitle] = Value("d:\\a.mp3"); });
    frmSonvareDb& w = open();
    const QString warning = QStringLiteral("WARNING! This will replace");
    struct Case {
        const char* name;
        // Only queues the answers. The loop presses the button afterwards, since the boxes need
        // their answers ready when they appear.
        std::function<void()> script;
    };
    const Case cases[] = {
        {"no at the warning", [&] { boxes.answerMsgBox(vbNo, warning); }},
        {"empty old letter",
         [&] {
             // An empty old letter ends the run before the second prompt, so no answer for a new
             // letter is queued.
             boxes.answerMsgBox(vbYes, warning)
                 .answerInputBox(QString(), QStringLiteral("Existing Drive"))
                 .answerMsgBox(vbOK, QStringLiteral("Nothing was changed"));
         }},
        {"digit new letter",
         [&] {
             // The new letter is asked for and then rejected, since a digit cannot name a drive.
             boxes.answerMsgBox(vbYes, warning)
                 .answerInputBox(QStringLiteral("d"), QStringLiteral("Existing Drive"))
                 .answerInputBox(QStringLiteral("1"), QStringLiteral("NEW Drive"))
                 .answerMsgBox(vbOK, QStringLiteral("Nothing was changed"));
         }},
        {"no at the confirmation",
         [&] {
             boxes.answerMsgBox(vbYes, warning)
                 .answerInputBox(QStringLiteral("d"), QStringLiteral("Existing Drive"))
                 .answerInputBox(QStringLiteral("e"), QStringLiteral("NEW Drive"))
                 .answerMsgBox(vbNo, QStringLiteral("Drive (d) will be replaced with drive (e)"));
         }},
        {"remote use",
         [&] {
             // The mode stays set from here on and ends the run before the warning, so this case
             // has to be the last in the list.
             state().Run_Mode = 1;
             boxes.answerMsgBox(vbOK, QStringLiteral("Sorry, Not available in remote mode"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        w.CmdRepAll.setValue(true);
        boxes.verifyDone();
        EXPECT_EQ(at(id, song::LongTitle).toText(), "d:\\a.mp3");
    }
}

// --- validation ---

class FileValidationTest : public RecordToolsWindowTest {
protected:
    void SetUp() override {
        RecordToolsWindowTest::SetUp();
        ASSERT_TRUE(drive.isValid());
        QDir(home.path()).mkpath(QStringLiteral("music"));
        touch(home.filePath(QStringLiteral("music/here.mp3")));
        touch(drive.filePath(QStringLiteral("there.mp3")));
    }
    // Creates an empty file, which is enough because the tests only look at whether a path exists.
    // A fatal assertion needs a function returning void, and it leaves only this function.
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QByteArray report() const { return fileBytes(QStringLiteral("badlinks.txt")); }
    // Queues the three boxes of a run that succeeds, and must be called before the click. An empty
    // letter stands for Cancel and means all drives. Tests whose run ends differently queue their
    // own boxes or add one after these.
    void expectRun(const QString& letter) {
        boxes.answerMsgBox(vbYes, QStringLiteral("We will now check your database for invalid files and links"))
            .answerInputBox(letter, QStringLiteral("Enter The Drive letter To report on"))
            .answerMsgBox(vbOK, QStringLiteral("Now Loading the log file at: c:\\ktrvsnv\\badlinks.txt"));
    }
    // Has to be declared before the guard below, because members are built in declaration order
    // and the guard's text uses this folder's path. It also outlives the guard, as destruction
    // runs the other way.
    QTemporaryDir drive;
    EnvGuard drives{"SNV_DRIVES", ("d=" + drive.path()).toUtf8()};
    // Takes the place of the text viewer: it records each start with its arguments, and setting
    // result to false makes the start fail.
    TestLauncher viewer;
};

TEST_F(FileValidationTest, ReportsMissingDrivePathsInFileNameOrderAndOpensTheViewer) {
    add("Here", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\here.mp3"); });
    add("Gone", [](SongRow& r) {
        r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\gone.mp3");
        r[song::Artist] = Value("Lost Band");
    });
    add("There", [](SongRow& r) { r[song::LongTitle] = Value("D:\\there.mp3"); });
    add("Away", [](SongRow& r) { r[song::LongTitle] = Value("d:\\away.mp3"); });
    // Drive q is not among the mapped drives. A path on it counts as missing and is listed like
    // any other, without ending the run.
    add("Unreachable", [](SongRow& r) { r[song::LongTitle] = Value("q:\\music\\x.mp3"); });
    add("Address", [](SongRow& r) { r[song::LongTitle] = Value("http://example.net/none.mp3"); });
    add("Header", [](SongRow& r) { r[song::LongTitle] = Value("DJPL"); });
    add("Disc", [](SongRow& r) { r[song::LongTitle] = Value("CD Media - 2"); });
    // An older report is put in place first. Comparing the whole file below then shows that its
    // text was replaced and not added to.
    writeFile(QStringLiteral("badlinks.txt"), "an earlier report\r\nwith many lines\r\n");
    frmSonvareDb& w = open();
    // No letter, so all eight rows are searched. Three of them are missing files. The address, the
    // list marker and the disc label add to the count of searched rows but are not reported as
    // errors.
    expectRun(QString());
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].text,
              "We will now check your database for invalid files and links \r\nThis may take a while! Do You want "
              "to continue?");
    EXPECT_EQ(boxes.shown()[1].text,
              "Cancel will search all drives!\r\nEnter The Drive letter To report on (DRIVE LETTER ONLY): ");
    EXPECT_EQ(report(), QByteArray("---- Database link Errors ----\r\n"
                                   " For: c:\\ktrvsnv\\dj1.mdb\r\n"
                                   "---\r\nGone\r\nLost Band\r\nc:\\ktrvsnv\\music\\gone.mp3\r\n"
                                   "---\r\nAway\r\nBand\r\nd:\\away.mp3\r\n"
                                   "---\r\nUnreachable\r\nBand\r\nq:\\music\\x.mp3\r\n"
                                   "======\r\n"
                                   "Searched:  8\r\n"
                                   "Total Errors:  3\r\n"));
    // Stops the test here if no start was recorded, as the next check reads the first entry.
    ASSERT_EQ(viewer.starts.size(), 1u);
    EXPECT_EQ(viewer.starts[0].arguments, QStringList{MapPath(QStringLiteral("c:\\ktrvsnv\\badlinks.txt"))});
    // The editor in "File Name" order on its last row; no row was written.
    EXPECT_EQ(w.Data1.Tag(), "FName");
    // Positions count from zero, so the last row is one below the record count.
    EXPECT_EQ(w.Data1.Recordset().AbsolutePosition(), w.Data1.Recordset().RecordCount() - 1);
    EXPECT_FALSE(Screen::Busy());
}

TEST_F(FileValidationTest, TheLetterChoosesTheRowsAndAnUnusedLetterGivesAnEmptyReport) {
    add("There", [](SongRow& r) { r[song::LongTitle] = Value("D:\\there.mp3"); });
    add("Away", [](SongRow& r) { r[song::LongTitle] = Value("d:\\away.mp3"); });
    add("Gone", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\gone.mp3"); });
    add("Address", [](SongRow& r) { r[song::LongTitle] = Value("http://d.example/none.mp3"); });
    frmSonvareDb& w = open();
    // Only the first character of the answer counts, and its case does not matter. "D:\Music"
    // therefore selects both "D:\there.mp3" and "d:\away.mp3", of which one is missing. The row on
    // drive c is left out, and so is the address whose host begins with d.
    expectRun(QStringLiteral("D:\\Music"));
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_TRUE(
        report().endsWith("---\r\nAway\r\nBand\r\nd:\\away.mp3\r\n======\r\nSearched:  2\r\nTotal Errors:  1\r\n"))
        << report().toStdString();
    // No row is on this drive. The run still writes a complete report with both counts at 0 and
    // still ends with the usual message.
    expectRun(QStringLiteral("x"));
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(report(), QByteArray("---- Database link Errors ----\r\n For: c:\\ktrvsnv\\dj1.mdb\r\n======\r\n"
                                   "Searched:  0\r\nTotal Errors:  0\r\n"));
}

// The order is changed before the question is asked, so a No leaves the editor sorted by file
// name. The report and the viewer come only after a Yes.
TEST_F(FileValidationTest, NoKeepsTheFileNameOrderAndWritesNothing) {
    add("Gone", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\gone.mp3"); });
    frmSonvareDb& w = open();
    boxes.answerMsgBox(vbNo, QStringLiteral("We will now check"));
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_EQ(w.Data1.Tag(), "FName");
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("badlinks.txt"))));
    EXPECT_TRUE(viewer.starts.empty());
}

TEST_F(FileValidationTest, AReportThatCannotBeWrittenIsReportedAndNoViewerStarts) {
    add("Gone", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\gone.mp3"); });
    // A folder in the report's place can be neither removed nor replaced.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("badlinks.txt/kept")));
    frmSonvareDb& w = open();
    // Written out instead of using expectRun(), because the run ends with the error box and the
    // message about loading the log must not appear.
    boxes.answerMsgBox(vbYes, QStringLiteral("We will now check"))
        .answerInputBox(QString(), QStringLiteral("Enter The Drive letter"))
        .answerMsgBox(vbOK, QStringLiteral("Data Error during search... Try Again"));
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_TRUE(viewer.starts.empty());
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("badlinks.txt/kept"))).exists());
    EXPECT_FALSE(Screen::Busy());
}

TEST_F(FileValidationTest, AViewerThatCannotStartIsReportedWithTheResult) {
    add("Here", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\here.mp3"); });
    add("Gone", [](SongRow& r) { r[song::LongTitle] = Value("c:\\ktrvsnv\\music\\gone.mp3"); });
    frmSonvareDb& w = open();
    viewer.result = false;
    expectRun(QString());
    // Comes fourth, after the usual three boxes. The report is already written by then, so the
    // message gives its counts and its place for the operator to open by hand.
    boxes.answerMsgBox(vbOK, QStringLiteral("Searched:  2  Total Errors:  1\r\nNo text viewer could be started to "
                                            "show c:\\ktrvsnv\\badlinks.txt."));
    w.ValidFilesBtn.setValue(true);
    boxes.verifyDone();
    EXPECT_TRUE(report().endsWith("Searched:  2\r\nTotal Errors:  1\r\n"));
    // A viewer that does not start must not be treated as a failed search, which has its own
    // message.
    for (const auto& shown : boxes.shown()) EXPECT_FALSE(shown.text.contains("Data Error")) << shown.text.toStdString();
}

// --- whole-table passes on a large library ---

// Each pass writes its rows in committed slices and lets the window paint
// between them: a timer of the event loop fires during the pass and finds
// the tools disabled, the progress in the status line and the slices
// before it committed (a connection of its own sees them).
TEST_F(FileValidationTest, LongPassesCommitSlicesAndKeepTheWindowPaintingWithTheirToolsDisabled) {
    // With S rows to a slice, 5000 / S paints are expected, and paint i must find (i + 1) * S rows
    // done. The number should be a multiple of the slice size, or the last rows would fall outside
    // these checks.
    constexpr int kRows = 5000;
    {
        // The block ends the transaction before the window opens. Writing all rows in one
        // transaction also avoids a separate commit for each of the 5000.
        Transaction tx(db);
        for (int i = 0; i < kRows; ++i) {
            SongRow r = fixtures::playableSong(fixtures::baseNow(), QStringLiteral("Song %1").arg(i), "Band");
            // Each writing pass needs something to change in every row: a path on drive d for the
            // repair, a chart position for the clearing and an open request for the counter pass.
            r[song::LongTitle] = Value(QStringLiteral("d:\\music\\%1.mp3").arg(i));
            r[song::T40] = Value(3);
            r[song::Sel] = Value(5);
            ASSERT_GT(fixtures::addSong(db, r), 0);
        }
        ASSERT_TRUE(tx.commit());
    }
    // Counts through the test's own connection, so rows a pass has written but not yet committed
    // are not included.
    auto count = [&](const char* where) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE ") + QLatin1String(where))->toInt();
    };
    // One pass with its script and the traces it must leave. The written condition is null for
    // validation, which changes no rows, and the checks on written rows are then skipped.
    struct Case {
        const char* name;
        std::function<void(frmSonvareDb&)> run;
        const char* progress;  // the status line's text during the pass
        const char* written;   // rows the pass has written
    };
    // The writing passes change different columns, so none of them uses up the rows of another.
    // Validation comes last and finds the paths already moved to drive e.
    const Case cases[] = {
        {"chart clearing",
         [&](frmSonvareDb& w) {
             boxes.answerMsgBox(vbYes, QStringLiteral("Clear the TOP40 Charts"));
             w.ClrAll(0).setValue(true);
         },
         "Clearing: ", "T40 = 0"},
        {"counter pass",
         [&](frmSonvareDb& w) {
             boxes.answerMsgBox(vbYes, QStringLiteral("Clear OPEN")).answerMsgBox(vbOK, QStringLiteral("Completed!"));
             w.Command8(1).setValue(true);
         },
         "Clearing: ", "Sel = 0"},
        {"drive repair",
         [&](frmSonvareDb& w) {
             boxes.answerMsgBox(vbYes, QStringLiteral("WARNING! This will replace"))
                 .answerInputBox(QStringLiteral("d"), QStringLiteral("Existing Drive Selection"))
                 .answerInputBox(QStringLiteral("e"), QStringLiteral("NEW Drive Selection"))
                 .answerMsgBox(vbYes, QStringLiteral("-- Continue?"))
                 .answerMsgBox(vbOK, QStringLiteral("5000 Records were replaced"));
             w.CmdRepAll.setValue(true);
         },
         "Repairing: ", "\"Long title\" LIKE 'e:%'"},
        {"validation",
         [&](frmSonvareDb& w) {
             expectRun(QString());
             w.ValidFilesBtn.setValue(true);
         },
         "Validating: ", nullptr},
    };
    frmSonvareDb& w = open();
    for (const Case& c : cases) {
        // What one paint finds. The values are only collected in the timer and compared after the
        // pass, so a failed check cannot interfere while the pass is running.
        struct Seen {
            bool toolsEnabled;
            QString status;
            long long written;
        };
        std::vector<Seen> seen;
        QTimer painter;
        // An interval of 0 makes the timer fire each time the event loop is run, so the number of
        // entries tells how often the pass let the window work.
        painter.setInterval(0);
        QObject::connect(&painter, &QTimer::timeout, [&] {
            // Joined with "or", so a single tool left enabled during the pass is enough to make
            // the check fail. Close is included, as the window must not go away under a running
            // pass.
            seen.push_back({w.ClrAll(0).Enabled() || w.Command8(1).Enabled() || w.CmdRepAll.Enabled() ||
                                w.ValidFilesBtn.Enabled() || w.cmdClose.Enabled(),
                            w.Data1.Caption(), c.written ? count(c.written) : -1});
        });
        // Started just before the pass and stopped straight after it, so that only events handled
        // inside the pass are recorded.
        painter.start();
        c.run(w);
        painter.stop();
        boxes.verifyDone();
        // Every slice boundary let the timer run; nothing else in the pass did.
        ASSERT_EQ(seen.size(), static_cast<size_t>(kRows / recordtools::kPassSlice)) << c.name;
        for (size_t i = 0; i < seen.size(); ++i) {
            // Rows done at paint i. The first entry already stands for one whole slice, because
            // the pass does its work before it lets the window paint.
            const long long walked = static_cast<long long>(i + 1) * recordtools::kPassSlice;
            EXPECT_FALSE(seen[i].toolsEnabled) << c.name;
            EXPECT_EQ(seen[i].status,
                      QString::fromLatin1(c.progress) + QStringLiteral("%1 of %2").arg(walked).arg(kRows))
                << c.name;
            if (c.written) {
                // Equality is needed in both directions: fewer rows would mean the slice was not
                // yet committed at the paint, more would mean the pass had run ahead of the
                // progress it shows.
                EXPECT_EQ(seen[i].written, walked) << c.name;
            }
        }
        if (c.written) {
            EXPECT_EQ(count(c.written), kRows) << c.name;
        }
        // The tools have to come back after each pass, otherwise the next case would press a
        // disabled button.
        EXPECT_TRUE(w.ClrAll(0).Enabled() && w.Command8(1).Enabled() && w.CmdRepAll.Enabled() &&
                    w.ValidFilesBtn.Enabled() && w.cmdClose.Enabled())
            << c.name;
        // The status line must have lost the progress text, so the operator does not take a
        // finished pass for a running one.
        EXPECT_FALSE(w.Data1.Caption().startsWith(QString::fromLatin1(c.progress))) << c.name;
    }
}

}  // namespace
}  // namespace snv
