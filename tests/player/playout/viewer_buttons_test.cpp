// The playout window's seventh-player and CD buttons, as "Run Juke Box" and
// the operator press them.
#include <gtest/gtest.h>

#include "platform/cd_sim.h"
#include "tests/support/env_guard.h"
#include "player/playout/form1.h"
#include "player/startup/frm_setup.h"
#include "player/settings/setup_schema.h"
#include "tests/player/playout/jukebox_fixture.h"

namespace snv::testing {
namespace {

class ViewerButtonsTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        // The base fixture is set up first and torn down first, so the simulated drive stays in
        // place while the base class cleans up. The shared pointer is then cleared before the
        // drive member is destroyed.
        setSimCdDrive(&drive);                                         // an empty drive
        ASSERT_TRUE(CreateSetupDatabase(home.filePath("Setup.mdb")));  // the setup window's row
    }
    void TearDown() override {
        JukeboxTest::TearDown();
        setSimCdDrive(nullptr);
    }
    SimCdDrive drive;
    // As a member it is set before SetUp runs and lasts until the fixture is destroyed.
    EnvGuard simulatedCd{"SNV_SIMULATED_CD", "1"};
};

TEST_F(ViewerButtonsTest, CdPanelSwitchesTheSeventhPlayerOffAndBackOnOnlyWithoutACdInTheMix) {
    for (const int cdMix : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "CD_Mix " << cdMix);
        Snv1State& st = state();
        frmViewer& viewer = frmViewer::instance();
        // The caption is set by hand so that this press switches the player on in both passes.
        viewer.Cmd7th.setCaption("Ply7 Off");
        viewer.Cmd7th_Click();
        ASSERT_EQ(st.Ply7_On, 1);
        EXPECT_EQ(viewer.Cmd7th.BackColor(), frmViewer::kLightGreen);
        EXPECT_EQ(frmSetup::instance().chkFields(10).Value(), 1);

        // With no CD in the mix, opening the panel switches the seventh player off and keeps its
        // former setting in Ply7_Was.
        st.CD_Mix = 0;
        viewer.CDButt_Click();
        EXPECT_EQ(viewer.CDButt.Caption(), "Hide CD");
        EXPECT_EQ(viewer.CDButt.BackColor(), frmViewer::kLightGreen);
        EXPECT_TRUE(Form1::instance().Visible());
        EXPECT_EQ(st.Ply7_On, 0);
        EXPECT_EQ(st.Ply7_Was, 1);
        EXPECT_EQ(viewer.Cmd7th.Caption(), "Ply7 Off");
        EXPECT_EQ(frmSetup::instance().chkFields(10).Value(), 0);
        EXPECT_TRUE(st.CD_Shown);

        // Changed while the panel is open, because the closing press reads it: 0 brings the player
        // back from Ply7_Was, 1 leaves it off.
        st.CD_Mix = cdMix;
        viewer.CDButt_Click();
        EXPECT_EQ(viewer.CDButt.Caption(), "View CD");
        EXPECT_FALSE(Form1::instance().Visible());
        EXPECT_EQ(st.Ply7_On, cdMix == 0 ? 1 : 0);
        EXPECT_EQ(viewer.Cmd7th.Caption(), cdMix == 0 ? "Ply7 On" : "Ply7 Off");
        // Gives the second pass fresh windows.
        resetAllForms();
    }
}

TEST_F(ViewerButtonsTest, ChangeOverModeSavesTheSettingsOnlyWhenSwitchedToS7) {
    frmViewer& viewer = frmViewer::instance();
    viewer.CmdSc_Click();
    EXPECT_EQ(viewer.CmdSc.Caption(), "S7");
    EXPECT_EQ(viewer.CmdSc.BackColor(), frmViewer::kGrey);
    EXPECT_TRUE(state().Ply7_Mode);
    ASSERT_TRUE(QFile::exists(home.filePath("djbp.ini")));
    // The first press wrote this file. It is removed so that its absence after the second press
    // proves nothing was saved.
    QFile::remove(home.filePath("djbp.ini"));
    viewer.CmdSc_Click();
    EXPECT_EQ(viewer.CmdSc.Caption(), "M7");
    EXPECT_FALSE(state().Ply7_Mode);
    EXPECT_FALSE(QFile::exists(home.filePath("djbp.ini")));
}

}  // namespace
}  // namespace snv::testing
