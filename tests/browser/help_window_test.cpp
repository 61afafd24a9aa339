// The station manager's help window frmMain: the help menu entries, Back and
// Forward, the address label, Preview and the close box.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QUrl>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shared/help_pages.h"
#include "shared/web_templates.h"
#include "station/manager/frm_main.h"
#include "station/manager/frm_station_mgr.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::frmMain;
using station::frmStationMgr;

class HelpWindowTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        ASSERT_TRUE(EnsureHelpPages());
    }
    static bool settled(frmMain& w) {
        return waitUntil([&] { return !w.WebBrowser1.Busy() && !w.WebBrowser1.LocationURL().isEmpty(); });
    }
    static bool showing(frmMain& w, const QString& file) {
        return waitUntil([&] { return !w.WebBrowser1.Busy() && w.WebBrowser1.LocationURL().endsWith(file); });
    }
};

TEST_F(HelpWindowTest, HelpEntriesNavigateTheOneWindowAndBackReturns) {
    ScriptedDialogs boxes;  // no box at all
    frmStationMgr& main = frmStationMgr::instance();
    main.BC_help.Click();
    ASSERT_TRUE(frmMain::isLoaded());
    frmMain& w = frmMain::instance();
    EXPECT_EQ(w.Caption(), "Sonvare Quick Help");
    EXPECT_TRUE(w.Visible());
    ASSERT_TRUE(showing(w, "whlp/bchelp.htm"));
    EXPECT_EQ(w.WebBrowser1.LocationName(), "Broadcasting Help");

    main.ST_help.Click();
    EXPECT_EQ(&frmMain::instance(), &w);
    ASSERT_TRUE(showing(w, "whlp/smhelp.htm"));
    ASSERT_TRUE(waitUntil([&] { return w.Label1.Caption() == w.WebBrowser1.LocationURL(); }));

    w.Command2_Click();  // Forward at the end: nothing
    EXPECT_FALSE(w.WebBrowser1.Busy());
    w.Command1_Click();
    ASSERT_TRUE(showing(w, "whlp/bchelp.htm"));
    ASSERT_TRUE(waitUntil([&] { return w.Label1.Caption().endsWith("whlp/bchelp.htm"); }));
    w.Command1_Click();  // Back at the start: nothing
    EXPECT_FALSE(w.WebBrowser1.Busy());
    w.Command2_Click();
    ASSERT_TRUE(showing(w, "whlp/smhelp.htm"));

    w.Command3_Click();
    EXPECT_FALSE(frmMain::isLoaded());
    boxes.verifyDone();
}

// F1 anywhere in the station manager's window opens its help page: the
// window holds one action for the key, active in the whole window.
TEST_F(HelpWindowTest, F1OpensTheStationManagersHelpPage) {
    ScriptedDialogs boxes;  // no box at all
    frmStationMgr& main = frmStationMgr::instance();
    main.Show();
    QList<QAction*> f1;
    for (QAction* a : main.widget()->findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(Qt::Key_F1) && a->isEnabled()) f1 << a;
    ASSERT_EQ(f1.size(), 1);
    EXPECT_EQ(f1[0]->shortcutContext(), Qt::WindowShortcut);
    f1[0]->trigger();
    ASSERT_TRUE(frmMain::isLoaded());
    EXPECT_TRUE(frmMain::instance().Visible());
    EXPECT_TRUE(showing(frmMain::instance(), "whlp/smhelp.htm"));
    boxes.verifyDone();
}

TEST_F(HelpWindowTest, PreviewRebuildsTheStationPagesAndShowsTheInformationPage) {
    ScriptedDialogs boxes;
    frmStationMgr& main = frmStationMgr::instance();
    // Without its template no page is built: the build's own message, then
    // the browser's error page for the missing page and no further box.
    ASSERT_TRUE(QFile::remove(MapPath(InfoTopPath())));
    boxes.answerMsgBox(vbOK, "SOURCE FILES");
    main.Command15_Click();
    frmMain& w = frmMain::instance();
    ASSERT_TRUE(settled(w));
    EXPECT_TRUE(w.WebBrowser1.LocationURL().endsWith("station/sinfo.htm"));
    EXPECT_FALSE(QFile::exists(home.filePath("station/sinfo.htm")));

    ASSERT_TRUE(WriteWebTemplates());
    main.Command15_Click();
    ASSERT_TRUE(waitUntil([&] { return w.WebBrowser1.LocationName() == "Station Information"; }));
    EXPECT_EQ(QUrl(w.WebBrowser1.LocationURL()).toLocalFile(), home.filePath("station/sinfo.htm"));
    boxes.verifyDone();
}

TEST_F(HelpWindowTest, TheCloseBoxUnloadsTheWindowAndTheNextUseLoadsItAgain) {
    frmStationMgr& main = frmStationMgr::instance();
    main.ST_help_Click();
    ASSERT_TRUE(frmMain::isLoaded());
    EXPECT_TRUE(frmMain::instance().Unload(vbFormControlMenu));
    EXPECT_FALSE(frmMain::isLoaded());
    main.BC_help_Click();
    ASSERT_TRUE(frmMain::isLoaded());
    ASSERT_TRUE(showing(frmMain::instance(), "whlp/bchelp.htm"));
    EXPECT_FALSE(frmMain::instance().WebBrowser1.CanGoBack());
}

}  // namespace
}  // namespace snv
