// The station manager window's menus and the Edit button of its Station Info
// tab (the help window itself is tested with the web engine), and the help
// pages written into the install folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/screen.h"
#include "shared/help_pages.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_about.h"
#include "station/manager/frm_station_mgr.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::EncRep;
using station::frmStationMgr;

class HelpMenusTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
    }
};

TEST_F(HelpMenusTest, TheMenusCarryTheirEntries) {
    frmStationMgr& w = frmStationMgr::instance();
    EXPECT_EQ(w.B_Cast.Caption(), "&Broadcast Encoder");
    EXPECT_EQ(w.wb_hdr.Caption(), "&Syndicate File Setup");
    EXPECT_EQ(w.About.Caption(), "&About");
    EXPECT_EQ(w.BC_help.Caption(), "&Broadcasting Help");
    EXPECT_EQ(w.ST_help.Caption(), "&Station Manager Help");
}

TEST_F(HelpMenusTest, BroadcastEncoderPointsToTheFtpTab) {
    frmStationMgr& w = frmStationMgr::instance();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Press Broadcast on the FTP Tab.");
    w.B_Cast.Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().at(0).text, "Press Broadcast on the FTP Tab.");
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabFtpSetup);
}

TEST_F(HelpMenusTest, AboutShowsTheAboutWindow) {
    frmStationMgr& w = frmStationMgr::instance();
    w.About.Click();
    ASSERT_TRUE(station::frmAbout::isLoaded());
    EXPECT_TRUE(station::frmAbout::instance().Visible());
}

// The broadcaster opens inside the work area of the screen, away from the
// corner where another program's window has its menu bar.
TEST_F(HelpMenusTest, TheBroadcasterOpensInTheScreensWorkArea) {
    frmStationMgr& w = frmStationMgr::instance();
    w.Show();
    w.Command7_Click();
    EncRep& enc = EncRep::instance();
    QApplication::processEvents();
    const QRect area = enc.widget()->screen()->availableGeometry();
    const QRect at = enc.widget()->frameGeometry();
    EXPECT_TRUE(area.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    // Centred: as far from the left and the top edge as from the right and the bottom.
    EXPECT_LE(std::abs((at.left() - area.left()) - (area.right() - at.right())), 2);
    EXPECT_LE(std::abs((at.top() - area.top()) - (area.bottom() - at.bottom())), 2);
}

TEST_F(HelpMenusTest, EditOpensTheBroadcasterAtItsSizeOrRestoresIt) {
    frmStationMgr& w = frmStationMgr::instance();
    w.Command18_Click();
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabFtpSetup);
    ASSERT_TRUE(EncRep::isLoaded());
    EncRep& enc = EncRep::instance();
    EXPECT_TRUE(enc.Visible());
    // As wide as opened, or as the room its frames' captions need in the font in use.
    EXPECT_EQ(enc.Width(), std::max(6950.0, pixelsToTwipsX(enc.widget()->minimumWidth())));
    EXPECT_EQ(enc.Height(), 6200);

    enc.setWidth(9000);
    enc.setWindowState(vbMinimized);
    w.SSTab1.setTab(frmStationMgr::kTabBreakSched);
    w.Command18_Click();
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabFtpSetup);
    EXPECT_EQ(enc.WindowState(), vbNormal);
    EXPECT_EQ(enc.Width(), 9000);  // restored, not sized again
}

TEST_F(HelpMenusTest, MissingHelpPagesAreWrittenAndPresentOnesKept) {
    ASSERT_FALSE(exists("whlp/bchelp.htm"));
    ASSERT_TRUE(EnsureHelpPages());
    const QByteArray broadcast = fileBytes("whlp/bchelp.htm");
    EXPECT_TRUE(broadcast.startsWith("<html>\r\n"));
    EXPECT_TRUE(broadcast.contains("Broadcasting Help"));
    EXPECT_TRUE(fileBytes("whlp/smhelp.htm").contains("Station Manager Help"));
    writeFile("whlp/smhelp.htm", "<html>our own</html>");
    ASSERT_TRUE(EnsureHelpPages());
    EXPECT_EQ(fileBytes("whlp/smhelp.htm"), "<html>our own</html>");
}

}  // namespace
}  // namespace snv
