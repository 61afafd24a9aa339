/*
 * Opens the browser window through AdBrowse_Click and Quick_Help_Click and checks where it lands
 * and what it loads. The page address travels through state().Web_Url, and pages come from a
 * loopback server or from a temporary install folder. The forms and the state are shared by the
 * whole program, so the fixture resets them around each test. Loading runs on after the click
 * returns, so captions and addresses are read only once settled() holds.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "player/startup/browse_entries.h"
#include "player/startup/frm_browser.h"
#include "player/requests/request_page_link.h"
#include "player/state.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/env_guard.h"

namespace snv {

namespace {
class FakeRequestPage : public FormOf<FakeRequestPage> {};

class BrowseEntriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        server.page("/a", "Page A");
        server.page("/b", "Page B");
        // The first hook answers null while no request page is loaded, which the "no request page"
        // case relies on; the second hands out the instance without that check.
        setRequestPageHooks(
            {[]() -> Form* { return FakeRequestPage::isLoaded() ? &FakeRequestPage::instance() : nullptr; },
             []() -> Form& { return FakeRequestPage::instance(); }});
    }
    void TearDown() override {
        // The hooks go first, so nothing can reach the fake page through them while the forms are
        // reset.
        setRequestPageHooks({});
        resetAllForms();
        resetState();
    }
    // Both must be idle, the window's busy tick and the web control itself; either alone is not
    // taken as the end of a load.
    static bool settled() {
        frmBrowser& w = frmBrowser::instance();
        return waitUntil([&] { return !w.busyTickOn() && !w.brwWebBrowser.Busy(); });
    }

    LoopbackServer server;
};
}  // namespace

TEST_F(BrowseEntriesTest, TheBrowserOpensBesideAShownRequestPageElseInTheCorner) {
    enum Page { Absent, Normal, Minimized, Hidden };
    struct Case {
        const char* name;
        Page page;
        double left, top, width;
    };
    // With the page shown at 1200, 600 and 7200 wide, the browser is expected at left 1200, top
    // 2300 and width 7200. A width of -1 means the browser keeps the width it had.
    const Case cases[] = {
        {"request page shown", Normal, 1200, 600 + 1700, 7200},
        {"request page minimised", Minimized, 0, 0, -1},
        {"request page hidden", Hidden, 0, 0, -1},
        {"no request page", Absent, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.page != Absent) {
            FakeRequestPage& page = FakeRequestPage::instance();
            page.Move(1200, 600, 7200, 4000);
            page.Show();
            if (c.page == Minimized) page.setWindowState(vbMinimized);
            if (c.page == Hidden) page.Hide();
        }
        state().Web_Url = "";
        // Start the browser somewhere else, with another width.
        frmBrowser::instance().Move(3000, 3000, 5000, 3000);
        const double widthBefore = frmBrowser::instance().Width();

        AdBrowse_Click();
        frmBrowser& w = frmBrowser::instance();
        EXPECT_TRUE(w.Visible());
        EXPECT_EQ(w.Height(), 5700);
        EXPECT_EQ(w.Left(), c.left);
        EXPECT_EQ(w.Top(), c.top);
        EXPECT_EQ(w.Width(), c.width < 0 ? widthBefore : c.width);
        // Without this the page of one case would still be loaded in the next, and the last case
        // needs none.
        resetAllForms();
    }
}

TEST_F(BrowseEntriesTest, TheFirstOpenLoadsWebUrlOnceALaterOneThroughAutoNav) {
    state().Web_Url = server.url("/a");
    AdBrowse_Click();
    frmBrowser& w = frmBrowser::instance();
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.cboAddress.ListCount(), 1);
    EXPECT_EQ(w.Caption(), "Page A");

    state().Web_Url = server.url("/b");
    AdBrowse_Click();
    EXPECT_EQ(&frmBrowser::instance(), &w);
    ASSERT_TRUE(settled());
    EXPECT_EQ(w.cboAddress.ListCount(), 2);
    EXPECT_EQ(w.Caption(), "Page B");
    // The exact list shows that each page was fetched once, in order.
    EXPECT_EQ(server.requests(), (QStringList{"/a", "/b"}));
}

TEST_F(BrowseEntriesTest, QuickHelpOpensTheInstalledHelpPage) {
    QTemporaryDir home;
    EnvGuard snvHome("SNV_HOME", home.path().toUtf8());
    ASSERT_TRUE(QDir(home.path()).mkpath("manual"));
    QFile page(home.filePath("manual/snvops.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>Operations</title></head><body>How to run the station</body></html>");
    // Closing flushes the text to disk before the browser reads it.
    page.close();

    Quick_Help_Click();
    // Web_Url keeps the Windows install path, while LocationURL below shows the file under
    // SNV_HOME.
    EXPECT_EQ(state().Web_Url, "C:\\ktrvsnv\\manual\\snvops.htm");
    ASSERT_TRUE(settled());
    frmBrowser& w = frmBrowser::instance();
    EXPECT_EQ(w.Caption(), "Operations");
    EXPECT_EQ(w.brwWebBrowser.LocationURL(), QUrl::fromLocalFile(page.fileName()).toString());
}

// A new install folder gets a quick help page of the program's own, which the
// browser shows.
TEST_F(BrowseEntriesTest, QuickHelpOnANewInstallWritesItsOwnPage) {
    QTemporaryDir home;
    EnvGuard snvHome("SNV_HOME", home.path().toUtf8());
    Quick_Help_Click();
    ASSERT_TRUE(QFile::exists(home.filePath("manual/snvops.htm")));
    ASSERT_TRUE(settled());
    frmBrowser& w = frmBrowser::instance();
    EXPECT_EQ(w.Caption(), "Sonvare Music System Quick Help");
    EXPECT_EQ(w.brwWebBrowser.LocationURL(), QUrl::fromLocalFile(home.filePath("manual/snvops.htm")).toString());
}

}  // namespace snv
