// Check_Sched of the schedule editor window: the evaluation through the
// windows' data controls, its texts on the main window, the schedule editor
// and the category window, each window loaded hidden when reached.
#include "player/schedule/frm_schedule1.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "player/library/frm_type_lookup.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_setup.h"
#include "tests/player/schedule/schedule_fixture.h"
#include "tests/support/player_fixture.h"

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

}  // namespace
}  // namespace snv::testing
