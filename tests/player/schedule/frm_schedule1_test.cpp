// Check_Sched of the schedule editor window: the evaluation through the
// windows' data controls, its texts on the main window, the schedule editor
// and the category window, each window loaded hidden when reached; and what
// the category override window and the editor's pick list write reaching air
// through the next evaluation.
#include "player/schedule/frm_schedule1.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "platform/errors.h"
#include "player/library/frm_type_lookup.h"
#include "player/requests/request.h"
#include "player/schedule/form2.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_setup.h"
#include "tests/player/schedule/schedule_fixture.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/typing.h"

namespace snv::testing {
namespace {

class FrmSchedule1Test : public ScheduleTest {
protected:
    void SetUp() override {
        ScheduleTest::SetUp();
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    }
    void TearDown() override {
        resetAllForms();
        setMediaPlayerFactory({});
        ScheduleTest::TearDown();
    }

    // A schedule row of that name for a category, every other column as in Sched{}.
    long long addNamed(const QString& name, const char* category, bool power) {
        Sched s;
        s.type1 = category;
        s.power = power;
        const long long id = addSchedule(s);
        EXPECT_TRUE(db.executeNative("UPDATE Schedule SET Name = ?1 WHERE ID = ?2", {Value(name), Value(id)}));
        return id;
    }
};

TEST_F(FrmSchedule1Test, EvaluatesThroughTheWindowsAndShowsItsResultsThere) {
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 0, 0));  // the day after the settings row's dates
    addSchedule(Sched{});
    Sched pop;
    pop.type1 = "Pop";
    addSchedule(pop);
    setWeights("Rock", "15", "15");
    setWeights("Pop", "10", " 4");
    state().Act_Cat[1] = "Pop";
    const long long rock = addSong("Rock");
    const long long popSong = addSong("Dance", "Pop");
    Snv1State& st = state();
    st.Ply_Now = 1;
    st.Sl_Table.Sl_Title[1] = QStringLiteral("On Air - Band");
    st.Sl_Table.Sl_Len[1] = TimeSerial(0, 4, 0);

    frmSchedule1::instance().Check_Sched();

    const StatusBar& bar = DJMain::instance().StatusBar1;
    EXPECT_EQ(bar.Panels(3).Text(), "6/16/2024 9:04:00 AM");
    EXPECT_EQ(bar.Panels(4).Text(), "6/16/2024 9:04:00 AM");
    EXPECT_EQ(DJMain::instance().Caption(), "On Air - Band   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(frmSchedule1::instance().Label1.Caption(), "Weight Limiter ON");
    EXPECT_EQ(frmTypeLookup::instance().Label3.Caption(), "Pop, ");
    EXPECT_EQ(frmTypeLookup::instance().Label5.Caption(), "Rock, ");
    for (Form* w : std::initializer_list<Form*>{&frmSchedule1::instance(), &frmTypeLookup::instance(),
                                                &frmSetup::instance(), &Request::instance()})
        EXPECT_FALSE(w->Visible());
    EXPECT_EQ(selected(rock), 0);
    EXPECT_EQ(selected(popSong), 1);
    // The daily rollover went through the setup window's settings row.
    EXPECT_EQ(setting("Current Day").toDouble(), DateSerial(2024, 6, 16));
    EXPECT_EQ(state().Log_Path, "C:\\ktrvsnv\\djl 6 16.log");
}

TEST_F(FrmSchedule1Test, AnOverridePickRunsThatScheduleWhateverItsPowerAndStopsTheOthersUntilItEnds) {
    ScriptedDialogs boxes;  // no box at all
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 0, 0));
    const long long rockRow = addNamed("Rock All Day", "Rock", true);
    const long long popRow = addNamed("Pop Off", "Pop", false);
    setWeights("Rock", "10", "0");
    setWeights("Pop", "10", "0");
    const long long rock = addSong("Rock");
    const long long pop = addSong("Pop");

    frmSchedule1::instance().Check_Sched();
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_TRUE(dowall(rockRow).toBool());

    // The operator picks the powered-off row for half an hour and switches the override on.
    Form2& w = Form2::instance();
    w.CmdCat_Click(1);
    ASSERT_EQ(w.CmdCat(1).Caption(), "Pop Off");
    w.Combo1.setListIndex(3);  // "00:30"
    w.Command1_Click();
    ASSERT_EQ(w.Command1.Caption(), "Enabled");

    for (int minutes : {0, 29}) {
        SCOPED_TRACE(minutes);
        clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, minutes, 0));
        frmSchedule1::instance().Check_Sched();
        EXPECT_EQ(state().Ovr_On, 1);
        EXPECT_EQ(active(), QStringList{"Pop"});
        EXPECT_EQ(selected(pop), 1);
        EXPECT_EQ(selected(rock), 0);
        EXPECT_TRUE(dowall(popRow).toBool());
        // The rows that stop keep their "Running Now?" during an override.
        EXPECT_TRUE(dowall(rockRow).toBool());
    }

    // Past its end the next evaluation ends the override and the schedules run by their own rules.
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 31, 0));
    frmSchedule1::instance().Check_Sched();
    EXPECT_EQ(state().Ovr_On, 0);
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_EQ(selected(pop), 0);
    EXPECT_EQ(selected(rock), 1);
    EXPECT_FALSE(dowall(popRow).toBool());
    w.Command2_Click();
    Forms::flushUnloaded();
    EXPECT_EQ(Form2::instance().Command1.Caption(), "Disabled");
}

TEST_F(FrmSchedule1Test, APowerToggleInThePickListChangesWhatTheNextEvaluationActivates) {
    ScriptedDialogs boxes;  // no box at all
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 0, 0));
    const long long rockRow = addNamed("Rock All Day", "Rock", true);
    addNamed("Pop All Day", "Pop", false);
    setWeights("Rock", "10", "0");
    setWeights("Pop", "10", "0");
    const long long rock = addSong("Rock");
    const long long pop = addSong("Pop");

    frmSchedule1& w = frmSchedule1::instance();
    w.Check_Sched();
    EXPECT_EQ(active(), QStringList{"Rock"});

    // The pick list shows the rows by name: Pop All Day, Rock All Day.
    ASSERT_EQ(w.grdDataGrid.cellText(0, 0), "Off");
    w.grdDataGrid.clickCell(0, 0);
    w.Check_Sched();
    EXPECT_EQ(active(), (QStringList{"Rock", "Pop"}));
    EXPECT_EQ(selected(pop), 1);
    EXPECT_EQ(selected(rock), 1);

    w.grdDataGrid.clickCell(1, 0);
    EXPECT_EQ(w.grdDataGrid.cellText(1, 0), "Off");
    w.Check_Sched();
    EXPECT_EQ(active(), QStringList{"Pop"});
    EXPECT_EQ(selected(pop), 1);
    EXPECT_EQ(selected(rock), 0);
    EXPECT_FALSE(dowall(rockRow).toBool());
}

// A set load's evaluation while the operator types a weight in the category
// window: nothing is stored half-typed and the box keeps what is being
// typed; once the operator moves on to the count box, the whole weight is
// stored for the category shown, and the boxes show that category's row as
// it now stands.
TEST_F(FrmSchedule1Test, ASetLoadStoresNoHalfTypedWeightAndShowsTheCategorysRowOnceTheOperatorMovesOn) {
    ScriptedDialogs boxes;  // no box at all
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 0, 0));
    addNamed("Rock All Day", "Rock", true);
    setWeights("Rock", "15", "0");
    addSong("Rock");
    const auto weightOf = [&](const char* type) {
        return db.scalar("SELECT ValidFiles FROM \"Category Weights\" WHERE Type = ?1", {Value(type)})->toText();
    };
    frmTypeLookup& w = frmTypeLookup::instance();
    w.Show();
    w.Frame1.setVisible(true);
    Recordset& categories = w.datPrimaryRS.Recordset();
    for (categories.MoveFirst(); !categories.Eof() && w.txtFields(0).Text() != "Rock";) categories.MoveNext();
    ASSERT_EQ(w.txtFields(0).Text(), "Rock");
    ASSERT_EQ(w.Combo9.Text(), "15");
    QApplication::setActiveWindow(w.widget());
    w.Combo9.SetFocus();
    static_cast<QComboBox*>(w.Combo9.widget())->lineEdit()->clear();
    typeKeys(w.Combo9, "1");  // the start of "12"

    frmSchedule1& schedules = frmSchedule1::instance();
    schedules.Check_Sched();
    QCoreApplication::processEvents();
    EXPECT_EQ(weightOf("Rock"), "15");
    EXPECT_EQ(w.Combo9.Text(), "1");
    typeKeys(w.Combo9, "2");
    // A song of the category played meanwhile, and the next set loads.
    ASSERT_TRUE(db.executeNative("UPDATE \"Category Weights\" SET ExcludeFiles = ' 4' WHERE Type = 'Rock'"));
    schedules.Check_Sched();
    QCoreApplication::processEvents();
    EXPECT_EQ(weightOf("Rock"), "15");
    EXPECT_EQ(w.Combo9.Text(), "12");

    w.Combo1.SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(weightOf("Rock"), "12");
    EXPECT_EQ(w.txtFields(0).Text(), "Rock");
    EXPECT_EQ(w.Combo9.Text(), "12");
    EXPECT_EQ(w.Combo1.Text(), countOf("Rock"));
    EXPECT_FALSE(w.Data1.refreshHeld());
}

// On a machine too slow for more than one slice a call, the evaluation
// leaves the rest of the flags to the window's timer, which writes them a
// turn at a time and stops once every flag is written.
TEST_F(FrmSchedule1Test, FlagsLeftByACallAreWrittenAtTheWindowsTimer) {
    ScriptedDialogs boxes;  // no box at all
    clock.set(DateSerial(2024, 6, 16) + TimeSerial(9, 0, 0));
    addNamed("Rock All Day", "Rock", true);
    setWeights("Rock", "10", "0");
    setWeights("Pop", "10", "0");
    const long long rock = addSong("Rock");
    const long long pop = addSong("Pop");
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 1"));
    frmSchedule1& w = frmSchedule1::instance();
    // Each look at the monotonic scale finds a call's time gone.
    struct SlowMachine : VirtualClock {
        using VirtualClock::VirtualClock;
        long long monotonicMs() const override { return passed += 1000; }
        mutable long long passed = 0;
    } slow(clock.now());
    setClock(&slow);
    w.Check_Sched();
    const bool leftToTheTimer = w.MarksTimer.Enabled();
    const int popBefore = selected(pop);
    int turns = 0;
    for (; w.MarksTimer.Enabled() && turns < 20; ++turns) w.MarksTimer.fire();
    setClock(&clock);
    EXPECT_EQ(active(), QStringList{"Rock"});
    EXPECT_TRUE(leftToTheTimer);
    EXPECT_EQ(popBefore, 1) << "the first slices keep every song of the earlier marks";
    EXPECT_GT(turns, 0);
    EXPECT_FALSE(w.MarksTimer.Enabled());
    EXPECT_EQ(selected(rock), 1);
    EXPECT_EQ(selected(pop), 0);
}

}  // namespace
}  // namespace snv::testing
