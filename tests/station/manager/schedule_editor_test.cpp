// The break schedule editor on the station manager's first two tabs,
// offscreen over a real snvmgr.mdb: naming, the stop options, the date
// boxes and their spinners, the refused clip options, "Locate Current
// Schedule" and the navigator, and the scan's commit of the shown record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <functional>
#include <map>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "shared/break_order.h"
#include "shared/station_files.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/main_tick.h"
#include "tests/support/log_capture.h"
#include "tests/support/refusal_check.h"
#include "tests/support/schedule_rows.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using testing::ScheduleRow;

constexpr double kToday = 45458;  // 15 June 2024
const char* const kOneOption = "You Must Select One Active Break Option";

class EditorTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        db = stationDb();
    }
    void add(const ScheduleRow& r) { ASSERT_TRUE(r.insertInto(db)) << db.lastError().toStdString(); }
    frmStationMgr& load() { return frmStationMgr::instance(); }
    QStringList names() {
        QStringList out;
        Recordset rs;
        EXPECT_TRUE(rs.open(db, "SELECT Name FROM Schedule ORDER BY ID"));
        for (; !rs.Eof(); rs.MoveNext()) out << rs.value(0).toText();
        return out;
    }
    Value column(const QString& name, const char* col) {
        return *db.scalar(QStringLiteral("SELECT \"%1\" FROM \"Schedule\" WHERE \"Name\" = ?1").arg(col),
                          {Value(name)});
    }

    Database db;
    // The web cycle is not the editor's business.
    station::ScopedMainTickHooks noWeb{{.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}}};
};

TEST_F(EditorTest, AddAndDeletingTheLastRecordNameTheirRecords) {
    for (const char* n : {"a", "b", "c"}) add(ScheduleRow::daily(n, kToday));
    frmStationMgr& w = load();
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
    w.cmdAdd.Click();
    EXPECT_EQ(names(), (QStringList{"a", "b", "c", "Schedule 3"}));
    EXPECT_EQ(w.txtFields(1).Text(), "Schedule 3");

    for (int i = 0; i < 4; ++i) w.cmdDelete.Click();  // no question
    EXPECT_EQ(names(), QStringList{"Schedule 0"});
    EXPECT_EQ(w.txtFields(1).Text(), "Schedule 0");
    EXPECT_EQ(w.txtFields(2).Text(), "Schedule 0");
}

TEST_F(EditorTest, TheScanKeepsTheRecordBeingEditedAndNeverWritesABoxBeingTyped) {
    for (const char* n : {"Bravo", "Charlie", "Delta"}) add(ScheduleRow::daily(n, kToday));
    frmStationMgr& w = load();
    w.Show();
    Recordset& rs = w.datPrimaryRS.Recordset();
    rs.setAbsolutePosition(1);
    ASSERT_EQ(w.txtFields(1).Text(), "Charlie");
    const double id = rs.value(schedule_col::ID).toDouble();

    // Renamed and left: the scan saves it and stays on it, though it now sorts first.
    w.txtFields(1).setText("Alpha");
    w.Sch_Scan();
    EXPECT_EQ(rs.value(schedule_col::ID).toDouble(), id);
    EXPECT_EQ(w.txtFields(1).Text(), "Alpha");
    EXPECT_EQ(column("Alpha", "ID").toDouble(), id);

    // Being typed: the scan writes nothing of it and the box keeps the text.
    QApplication::setActiveWindow(w.widget());
    w.txtFields(1).SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.txtFields(1).widget());
    w.txtFields(1).setText("Alp");
    w.Sch_Scan();
    EXPECT_EQ(w.txtFields(1).Text(), "Alp");
    EXPECT_EQ(column("Alpha", "ID").toDouble(), id);
    EXPECT_EQ(rs.value(schedule_col::ID).toDouble(), id);
}

TEST_F(EditorTest, TheStopOptionsExcludeEachOtherAndTheRefreshRepairsARecordWithoutOne) {
    add(ScheduleRow::daily("a", kToday));
    frmStationMgr& w = load();
    ASSERT_EQ(w.chkFields(15).Value(), 1);
    // Pressing "Fade Out Selection" clears the other two; its click ticks it.
    w.chkFields(6).MouseDown(1, 0, 0, 0);
    w.chkFields(6).setValue(1);
    EXPECT_EQ(w.chkFields(15).Value(), 0);
    EXPECT_EQ(w.chkFields(16).Value(), 0);
    w.chkFields(16).MouseDown(1, 0, 0, 0);
    w.chkFields(16).setValue(1);
    EXPECT_EQ(w.chkFields(6).Value(), 0);

    ScriptedDialogs boxes;
    w.Edit_Refresh();  // one is chosen: nothing to say
    EXPECT_TRUE(boxes.shown().empty());
    // The only one unticked: the operator's Update says so.
    w.chkFields(16).setValue(0);
    boxes.answerMsgBox(vbOK, kOneOption);
    w.cmdUpdate.Click();
    boxes.verifyDone();
    EXPECT_EQ(w.chkFields(15).Value(), 1);
    EXPECT_TRUE(column("a", "EndOfSelection").toBool());
    EXPECT_FALSE(column("a", "EndOfSet").toBool());
}

// A record stored without a stop option (by an earlier setup or a sqlite3
// client) is given End Of Selection by the tick, stored and logged once,
// without a box: nobody may be there to answer one.
TEST_F(EditorTest, TheTickGivesAStoredRecordWithoutAStopOptionEndOfSelectionWithoutABox) {
    add(ScheduleRow::daily("a", kToday).set("EndOfSelection", false));
    SkipLog log;
    ScriptedDialogs none;
    frmStationMgr& w = load();
    for (int i = 0; i < 3; ++i) w.Timer1.fire();
    none.verifyDone();
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(w.chkFields(15).Value(), 1);
    EXPECT_TRUE(column("a", "EndOfSelection").toBool());
    EXPECT_EQ(log.entries().filter("\"a\" had no stop option").size(), 1);
}

TEST_F(EditorTest, TheRefreshShowsTheDateBoxesOfTheChosenOptions) {
    add(ScheduleRow::daily("a", kToday).set("DOMALL", false).set("DOWALL", false));
    frmStationMgr& w = load();
    w.Edit_Refresh();
    EXPECT_TRUE(w.chkFields(8).Enabled());
    EXPECT_TRUE(w.txtFields(6).Visible());
    EXPECT_TRUE(w.UpDown1.Visible());
    EXPECT_FALSE(w.TBoxStartDate.Visible());
    EXPECT_FALSE(w.TBoxEndDate.Visible());
    EXPECT_TRUE(w.chkFields(5).Enabled());

    w.chkFields(0).setValue(1);  // "Use 1 Time Date Specific"
    w.chkFields(4).setValue(1);  // daily
    w.Edit_Refresh();
    EXPECT_EQ(w.chkFields(5).Value(), 1);
    EXPECT_FALSE(w.chkFields(5).Enabled());
    EXPECT_TRUE(w.TBoxStartDate.Visible());
    EXPECT_TRUE(w.UpDown2.Visible());
    EXPECT_FALSE(w.TBoxEndDate.Visible());
    EXPECT_FALSE(w.txtFields(6).Visible());
    EXPECT_FALSE(w.UpDown1.Visible());
    for (int i = 8; i <= 14; ++i) EXPECT_FALSE(w.chkFields(i).Enabled()) << i;

    w.chkFields(0).setValue(0);
    w.chkFields(1).setValue(1);
    w.Edit_Refresh();
    EXPECT_FALSE(w.TBoxStartDate.Visible());
    EXPECT_TRUE(w.TBoxEndDate.Visible());
    EXPECT_TRUE(w.UpDown3.Visible());
    EXPECT_FALSE(w.chkFields(5).Enabled());
}

TEST_F(EditorTest, TheClipOptionsAreRefused) {
    add(ScheduleRow::daily("a", kToday));
    frmStationMgr& w = load();
    for (int box : {22, 23}) {
        SCOPED_TRACE(box);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "This Option Is not Available yet");
        w.chkFields(box).setValue(1);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(w.chkFields(22).Value(), 0);
        EXPECT_EQ(w.chkFields(23).Value(), 0);
    }
}

TEST_F(EditorTest, SpinnersMoveTheirDateByOneDayInTheClicksDirection) {
    add(ScheduleRow::daily("a", kToday).set("UseStartDate", true).set("Start Date", Value::date(kToday + 2)));
    add(ScheduleRow::daily("b", kToday + 5));
    frmStationMgr& w = load();
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/15/2024");
    w.UpDown4.stepUp();
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/16/2024");
    w.UpDown4.stepUp();
    w.UpDown4.stepDown();
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/16/2024");
    w.UpDown2.stepDown();
    EXPECT_EQ(w.TBoxStartDate.Text(), "6/16/2024");
    w.TBoxEndDate.setText("not a date");
    w.UpDown3.stepUp();
    EXPECT_EQ(w.TBoxEndDate.Text(), "not a date");
    w.TBoxEndDate.setText("");

    // A move saves the record and changes no date of the next.
    w.datPrimaryRS.Recordset().MoveNext();
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/20/2024");
    EXPECT_EQ(DatePart(column("a", "NextRunDate").toDouble()), kToday + 1);
    EXPECT_EQ(DatePart(column("a", "Start Date").toDouble()), kToday + 1);
}

TEST_F(EditorTest, LocateCurrentScheduleAndTheCuedLabel) {
    for (const char* n : {"a", "b", "c"}) add(ScheduleRow::daily(n, kToday));
    frmStationMgr& w = load();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "No Active Schedule found for this session");
    w.datPrimaryRS.Recordset().MoveNext();
    w.Command3.Click();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(w.txtFields(1).Text(), "b");  // stays on its record
    EXPECT_FALSE(w.lblStatus.Visible());

    ASSERT_TRUE(db.executeNative("UPDATE Schedule SET RunningNow = 1 WHERE Name = 'c'"));
    w.cmdRefresh.Click();
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
    w.Command3.Click();
    EXPECT_EQ(w.txtFields(1).Text(), "c");
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 3");
    EXPECT_TRUE(w.lblStatus.Visible());
    EXPECT_EQ(w.lblStatus.Caption(), "This Schedule Is Cued To Run Next");
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// A break whose order snv1 never took says so in the editor once its end has come.
TEST_F(EditorTest, TheStatusLineSaysABreakWhoseOrderWasNotTakenDidNotRun) {
    add(ScheduleRow::daily("news", kToday).times(TimeSerial(12, 30, 0), TimeSerial(12, 45, 0)));
    clock.set(kToday + TimeSerial(12, 0, 0));
    frmStationMgr& w = load();
    w.Sch_Scan();  // ordered; nobody takes it
    w.Edit_Refresh();
    EXPECT_EQ(w.lblStatus.Caption(), "This Schedule Is Cued To Run Next");
    clock.set(kToday + TimeSerial(12, 45, 0));
    w.Sch_Scan();
    w.Edit_Refresh();
    EXPECT_TRUE(w.lblStatus.Visible());
    EXPECT_EQ(w.lblStatus.Caption(), "did not run: order not taken");
    EXPECT_FALSE(QFile::exists(MapPath(BreakOrderPath())));
}

TEST_F(EditorTest, AnEmptiedNameIsAskedForOnSaveAndGivenItsDefaultByTheScan) {
    for (const char* n : {"a", "b"}) add(ScheduleRow::daily(n, kToday));
    frmStationMgr& w = load();
    ScriptedDialogs boxes;
    boxes.answerInputBox("News", "Enter Name For This Schedule");
    w.txtFields(1).setText("");
    w.txtFields(2).setText("");
    w.cmdUpdate.Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Break Schedule Name (REQUIRED)");
    EXPECT_EQ(boxes.shown()[0].defaultText, "Schedule 2");
    EXPECT_EQ(names(), (QStringList{"News", "b"}));

    // The scan's commit asks nothing.
    w.datPrimaryRS.Recordset().MoveLast();
    w.txtFields(1).setText("");
    w.txtFields(2).setText("");
    w.Sch_Scan();
    EXPECT_EQ(names(), (QStringList{"News", "Schedule 2"}));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// A typed time or date that is none is said to the operator and kept for
// correction; nothing of the record is saved meanwhile, nor the value stored
// before put back in its place.
TEST_F(EditorTest, ATypedTimeOrDateThatIsNoneIsSaidAndKeptUntilCorrected) {
    add(ScheduleRow::daily("a", kToday));
    frmStationMgr& w = load();
    EXPECT_EQ(w.Combo2.Text(), "9:00:00 PM");
    EXPECT_EQ(w.Combo2.ListCount(), 97);
    EXPECT_EQ(w.Combo2.List(1), "12:15:00 AM");
    EXPECT_EQ(w.Combo5.List(96), "11:59:59 PM");
    const auto press = [](CommandButton& b) { static_cast<QPushButton*>(b.widget())->click(); };
    const struct {
        ComboBox* combo;
        TextBox* box;
        const char* typed;
        const char* said;
    } cases[] = {
        {&w.Combo5, nullptr, "8.30 PM", "ETime: '8.30 PM' is not a time (h:mm:ss AM)"},
        {&w.Combo5, nullptr, "25:99 XM", "ETime: '25:99 XM' is not a time (h:mm:ss AM)"},
        {&w.Combo2, nullptr, "soon", "STime: 'soon' is not a time (h:mm:ss AM)"},
        {nullptr, &w.TBoxNextRun, "6/31/2024", "NextRunDate: '6/31/2024' is not a date or time (m/d/yyyy h:mm:ss AM)"},
    };
    ScriptedDialogs boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.txtFields(1).setText("Evening");
        if (c.combo) c.combo->setText(c.typed);
        else c.box->setText(c.typed);
        boxes.answerMsgBox(vbOK, c.said);
        press(w.cmdUpdate);
        boxes.verifyDone();
        EXPECT_EQ(c.combo ? c.combo->Text() : c.box->Text(), c.typed);
        EXPECT_EQ(w.txtFields(1).Text(), "Evening");
        EXPECT_EQ(names(), QStringList{"a"});
        EXPECT_DOUBLE_EQ(TimePart(column("a", "STime").toDouble()), TimeSerial(21, 0, 0));
        EXPECT_DOUBLE_EQ(TimePart(column("a", "ETime").toDouble()), TimeSerial(22, 0, 0));
        EXPECT_EQ(DatePart(column("a", "NextRunDate").toDouble()), kToday);
        w.datPrimaryRS.UpdateControls();
    }

    // As typed once it is a time.
    w.Combo5.setText("8:30 PM");
    press(w.cmdUpdate);
    EXPECT_EQ(boxes.shown().size(), std::size(cases));
    EXPECT_DOUBLE_EQ(TimePart(column("a", "ETime").toDouble()), TimeSerial(20, 30, 0));
    EXPECT_EQ(w.Combo5.Text(), "8:30:00 PM");
}

// The refusal of a record is logged once, by the data control: the buttons
// that met it (Update, Add) log nothing more of it.
TEST_F(EditorTest, ARefusedRecordIsLoggedOnceWhicheverButtonMetIt) {
    add(ScheduleRow::daily("a", kToday));
    frmStationMgr& w = load();
    w.Show();
    const struct {
        const char* pressed;
        CommandButton* button;
        const char* typed;
    } cases[] = {{"Update", &w.cmdUpdate, "8.30 PM"}, {"Add", &w.cmdAdd, "25:99 XM"}};
    ScriptedDialogs boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        testing::expectTimeRefusedOnce(boxes, *c.button, w.Combo5, "ETime", c.typed);
        EXPECT_EQ(names(), QStringList{"a"});
    }
}

TEST_F(EditorTest, ATwoDigitYearTypedIntoADateBoxIsStoredInItsCentury) {
    add(ScheduleRow::daily("a", kToday));
    frmStationMgr& w = load();
    w.chkFields(0).setValue(1);
    w.chkFields(1).setValue(1);
    w.TBoxStartDate.setText("12/24/26");
    w.TBoxEndDate.setText("1/2/27");
    w.TBoxNextRun.setText("12/24/26");
    w.cmdUpdate.Click();
    EXPECT_EQ(DatePart(column("a", "Start Date").toDouble()), DateSerial(2026, 12, 24));
    EXPECT_EQ(DatePart(column("a", "End Date").toDouble()), DateSerial(2027, 1, 2));
    EXPECT_EQ(DatePart(column("a", "NextRunDate").toDouble()), DateSerial(2026, 12, 24));
}

TEST_F(EditorTest, ABreakSetUpInANewRecordFiresAndOneWithoutANextRunDateSaysWhy) {
    clock.set(kToday + TimeSerial(12, 0, 0));
    frmStationMgr& w = load();  // an empty table: the load adds a record
    ASSERT_EQ(names(), QStringList{"Schedule 0"});
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/15/2024");
    EXPECT_EQ(DatePart(column("Schedule 0", "NextRunDate").toDouble()), kToday);
    // Powered, daily, all month, 21:00 to 22:00: fired at 20:30.
    w.chkFields(3).setValue(1);
    w.chkFields(4).setValue(1);
    w.chkFields(5).setValue(1);
    w.Combo2.setText("9:00:00 PM");
    w.Combo5.setText("10:00:00 PM");
    w.Edit_Refresh();
    EXPECT_FALSE(w.lblStatus.Visible());
    clock.set(kToday + TimeSerial(20, 30, 0));
    w.Sch_Scan();
    EXPECT_TRUE(column("Schedule 0", "RunningNow").toBool());
    EXPECT_EQ(state().Brk_State, 1);
    EXPECT_EQ(w.lblStatus.Caption(), "This Schedule Is Cued To Run Next");

    // A powered record whose next run date is emptied says that it will not run.
    w.cmdAdd.Click();
    w.chkFields(3).setValue(1);
    w.TBoxNextRun.setText("");
    w.Edit_Refresh();
    EXPECT_TRUE(w.lblStatus.Visible());
    EXPECT_EQ(w.lblStatus.Caption(), "will not run: no next run date");
    w.chkFields(3).setValue(0);  // unpowered: nothing to say
    w.Edit_Refresh();
    EXPECT_FALSE(w.lblStatus.Visible());
    w.chkFields(3).setValue(1);
    w.TBoxNextRun.setText("6/16/2024");
    w.Edit_Refresh();
    EXPECT_EQ(w.lblStatus.Caption(), "will not run: no weekday");
    w.chkFields(4).setValue(1);
    w.Edit_Refresh();
    EXPECT_EQ(w.lblStatus.Caption(), "will not run: no start or end time");
    w.Combo2.setText("1:00:00 PM");
    w.Edit_Refresh();
    EXPECT_EQ(w.lblStatus.Caption(), "will not run: no end time");
    w.Combo2.setText("");
    w.Combo5.setText("1:30:00 PM");
    w.Edit_Refresh();
    EXPECT_EQ(w.lblStatus.Caption(), "will not run: no start time");
    w.Combo2.setText("1:00:00 PM");
    w.Edit_Refresh();
    EXPECT_FALSE(w.lblStatus.Visible());
}

// A break set up in the obvious way (Add, a name, Power, "Daily", the two
// times, Update) fires in its window, day after day; stored records that can
// never run as they are say why in the editor and once in the log, however
// many scans meet them, and the scan fires none of those that cannot run.
TEST_F(EditorTest, ABreakRunsAsTheEditorShowsIt) {
    const double start = TimeSerial(13, 0, 0), end = TimeSerial(13, 30, 0);
    const auto daily = [&](const char* name) { return ScheduleRow::daily(name, kToday).times(start, end); };
    const struct Stored {
        const char* name;
        std::function<ScheduleRow()> row;
        const char* status;
        int firings;  // on the 8 days scanned
    } stored[] = {
        {"no next run date", [&] { return daily("no next run date").set("NextRunDate", Value()); },
         "will not run: no next run date", 0},
        {"no day of month", [&] { return daily("no day of month").set("DOMALL", false).set("DOM1", Value()); },
         "will not run: no day of month", 0},
        {"no weekday", [&] { return daily("no weekday").set("DOWALL", false); }, "will not run: no weekday", 0},
        {"no end time", [&] { return daily("no end time").set("ETime", Value()); }, "will not run: no end time", 0},
        {"no start time", [&] { return daily("no start time").set("STime", Value()); }, "will not run: no start time",
         0},
        // Before the operator's break, over before it starts.
        {"end before start",
         [&] {
             return daily("end before start")
                 .times(TimeSerial(12, 30, 0), TimeSerial(12, 45, 0))
                 .set("UseEndDate", true)
                 .set("End Date", Value::date(kToday - 1));
         },
         "not as set: end before start", 8},
    };
    for (const Stored& r : stored) add(r.row());
    clock.set(kToday + TimeSerial(12, 0, 0));
    SkipLog log;
    frmStationMgr& w = load();
    // The operator's new break.
    w.cmdAdd.Click();
    const QString added = w.txtFields(1).Text();
    w.chkFields(3).setValue(1);
    w.chkFields(4).setValue(1);
    w.Combo2.setText("1:00:00 PM");
    w.Combo5.setText("1:30:00 PM");
    w.cmdUpdate.Click();

    Recordset& rs = w.datPrimaryRS.Recordset();
    auto show = [&](const QString& name) {
        for (long long pos = 0; pos < rs.RecordCount(); ++pos)
            if (rs.valueAt(pos, schedule_col::Name).toText() == name) rs.setAbsolutePosition(pos);
        EXPECT_EQ(w.txtFields(1).Text(), name);
        w.Edit_Refresh();
        w.Edit_Refresh();
        return w.lblStatus.Visible() ? w.lblStatus.Caption() : QString();
    };
    EXPECT_EQ(show(added), "");
    for (const Stored& r : stored) EXPECT_EQ(show(r.name), r.status) << r.name;
    show(added);

    // Eight days, scanned before the 40-minute lead, inside it, between the
    // two breaks and after the end, the break end check before each scan as
    // in the main tick; each order taken before the next scan.
    std::map<QString, int> firings;
    QStringList firstFired;
    for (int day = 0; day < 8; ++day)
        for (const double at :
             {TimeSerial(12, 15, 0), TimeSerial(12, 21, 0), TimeSerial(12, 50, 0), TimeSerial(14, 0, 0)}) {
            clock.set(kToday + day + at);
            if (state().Brk_State == 1) w.Brk_EndCheck();
            w.Sch_Scan();
            QFile::remove(MapPath(BreakOrderPath()));  // the main program takes the order
            for (const QString& name : names())
                if (DatePart(column(name, "NextRunDate").toDouble()) == kToday + day + 1 && firings[name] < day + 1) {
                    ++firings[name];
                    if (day == 0) firstFired << name + " " + CDateText(TimePart(clock.now()));
                }
        }
    EXPECT_EQ(firings[added], 8);
    for (const Stored& r : stored) EXPECT_EQ(firings[r.name], r.firings) << r.name;
    // The operator's break is ordered at the first scan of its lead once the
    // order before has been taken.
    EXPECT_EQ(firstFired, QStringList({"end before start 12:15:00 PM", added + " 12:21:00 PM"}));
    // Each reason once, from the editor or the scan, whichever said it first.
    for (const Stored& r : stored) {
        EXPECT_EQ(log.entries().filter(QStringLiteral("\"%1\": %2").arg(r.name, r.status)).size(), 1) << r.name;
        if (r.firings == 0) {
            EXPECT_EQ(log.entries().filter(QStringLiteral("\"%1\"").arg(r.name)).size(), 1)
                << log.entries().filter(QStringLiteral("\"%1\"").arg(r.name)).join('\n').toStdString();
        }
    }
}

TEST_F(EditorTest, TheScanCommitsTheShownRecordFirst) {
    add(ScheduleRow::daily("a", kToday).set("Power", false));
    frmStationMgr& w = load();
    clock.set(kToday + TimeSerial(20, 30, 0));
    w.chkFields(3).setValue(1);  // power on, not yet saved
    station::ScopedMainTickHooks quiet({.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}});
    for (int i = 0; i < 40; ++i) w.Timer1.fire();
    EXPECT_TRUE(column("a", "Power").toBool());
    EXPECT_TRUE(column("a", "RunningNow").toBool());
    EXPECT_EQ(state().Brk_State, 1);
    // The editor shows what the scan wrote.
    EXPECT_TRUE(w.lblStatus.Visible());
    EXPECT_EQ(w.TBoxNextRun.Text(), "6/16/2024");
}

TEST_F(EditorTest, ARecordTheEditorCannotSaveIsLoggedAndTheStoredRecordsAreScanned) {
    add(ScheduleRow::daily("a", kToday).set("DOMALL", false).set("DOM1", 15));
    frmStationMgr& w = load();
    clock.set(kToday + TimeSerial(20, 30, 0));
    w.txtFields(6).setText("the 15th");  // no number
    SkipLog log;
    ScriptedDialogs boxes;  // no box
    w.Sch_Scan();
    w.Sch_Scan();  // the same refusal standing is not logged again
    EXPECT_EQ(log.entries().filter("DOM1: 'the 15th' is not a whole number").size(), 1);
    EXPECT_TRUE(column("a", "RunningNow").toBool());
    EXPECT_EQ(state().Brk_State, 1);
    EXPECT_EQ(w.txtFields(6).Text(), "the 15th");  // the operator's entry stays
}

TEST_F(EditorTest, AMissingDatabaseEndsTheScanQuietly) {
    ASSERT_TRUE(RemoveDatabaseFile(home.filePath("snvmgr.mdb")));
    SkipLog log;
    ScriptedDialogs boxes;  // no box
    station::Main();
    frmStationMgr& w = frmStationMgr::instance();
    log.clear();
    station::ScopedMainTickHooks quiet({.Web_Check = [] {}, .Brk_EndCheck = {}, .Edit_Refresh = {}, .Sch_Scan = {}});
    for (int i = 0; i < 80; ++i) w.Timer1.fire();
    EXPECT_EQ(log.entries().filter("Timer1: schedule scan").size(), 2);  // the 3rd and the 43rd tick
    EXPECT_EQ(state().Sch_Tick, 37);
    EXPECT_EQ(state().Brk_State, 0);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(EditorTest, CaptionsOfTheTwoTabs) {
    frmStationMgr& w = load();
    EXPECT_EQ(w.chkFields(21).Caption(), "Close and Local Sonvare Music System");
    EXPECT_EQ(w.chkFields(21).ToolTipText(), "Close and Restart Sonvare on break");
    EXPECT_EQ(w.chkFields(2).ToolTipText(), "Run Reguardless Of Schedule");
    EXPECT_EQ(w.fraStop.Caption(), "Stop Sonvare When? (At Break Start Time)");
    EXPECT_EQ(w.lblNote0.Caption(),
              "Options on this tab are used to control a local (On This PC) Sonvare Music System");
    EXPECT_EQ(w.Combo6.ListCount(), 19);
    EXPECT_EQ(w.Combo6.List(0), "2");
    EXPECT_EQ(w.UpDown1.Max(), 31);
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Reboot Instructions");
    w.Command2.Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].style, vbInformation);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("Note: Copy a shortcut"));
}

}  // namespace
}  // namespace snv
