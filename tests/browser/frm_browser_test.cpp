/*
 * Tests the player's browser window frmBrowser with real page loads from a loopback server: its
 * address list, toolbar, caption and busy tick. Each test puts an address in state().Web_Url and
 * loads the window, which navigates there; later navigations come from auto_nav(), the list, the
 * address field or the toolbar. After each one settled() waits for the load to end before the
 * results are compared with the server's request log. Forms, state() and the request page hooks
 * outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <vector>

#include "platform/errors.h"
#include "player/startup/frm_browser.h"
#include "player/requests/request_page_link.h"
#include "player/state.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/layout_check.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {

namespace {
// An empty form that the hooks hand out as the request page, so that only its loading, visibility
// and position matter.
class FakeRequestPage : public FormOf<FakeRequestPage> {};

class FrmBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetState();
        server.page("/a", "Page A");
        server.page("/b", "Page B");
    }
    void TearDown() override {
        // The hooks live outside the fixture; without this the next test's Request button would
        // still reach this test's functions.
        setRequestPageHooks({});
        resetAllForms();
        resetState();
    }
    // Loads the window on Web_Url.
    frmBrowser& open(const QString& url) {
        // The address goes in first because loading the window reads it. Once the window is
        // loaded, a changed Web_Url takes a call of auto_nav() to have an effect.
        state().Web_Url = url;
        return frmBrowser::instance();
    }
    // Keeps the order and any repeats, which the auto_nav test relies on.
    static QStringList list(frmBrowser& w) {
        QStringList out;
        for (int i = 0; i < w.cboAddress.ListCount(); ++i) out << w.cboAddress.List(i);
        return out;
    }
    // Waits until the busy tick has gone off and the browser rests.
    static bool settled(frmBrowser& w) {
        // The tick polls the browser, so Busy() can turn false a little before the tick goes off;
        // a caption check needs both.
        return waitUntil([&] { return !w.busyTickOn() && !w.brwWebBrowser.Busy(); });
    }
    static void pressEnterInAddressField(frmBrowser& w, const QString& text) {
        // The key has to go to the line edit inside the combo box. lineEdit() is null for a combo
        // box that is not editable, so this works only while the address field accepts typing.
        auto* edit = qobject_cast<QComboBox*>(w.cboAddress.widget())->lineEdit();
        edit->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(edit, &press);
    }

    LoopbackServer server;
};
}  // namespace

TEST_F(FrmBrowserTest, LoadingOpensWebUrlOnceAndTheCaptionFollowsTheLoad) {
    frmBrowser& w = open(server.url("/a"));
    EXPECT_TRUE(w.Visible());
    // These checks come before the first wait, so they see the window as loading has left it.
    EXPECT_EQ(w.Caption(), "Working...");
    EXPECT_TRUE(w.busyTickOn());
    EXPECT_EQ(list(w), QStringList{server.url("/a")});
    EXPECT_EQ(w.cboAddress.Text(), server.url("/a"));
    EXPECT_EQ(w.cboAddress.ListIndex(), 0);

    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Page A");
    // The window also selects the entry it adds, and that selection must not fetch the page a
    // second time.
    EXPECT_EQ(server.count("/a"), 1);
}

TEST_F(FrmBrowserTest, NoControlCoversAnotherOrCutsItsCaption) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    // Lets pending layout events through before the controls are measured.
    QApplication::processEvents();
    // The problems are joined into one string, so a failure prints them all at once.
    EXPECT_EQ(LayoutProblems(w.widget()).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(FrmBrowserTest, AnEmptyWebUrlOpensTheWindowWithoutNavigating) {
    // No address means no list entry and no load, so everything can be checked without waiting.
    frmBrowser& w = open("");
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.cboAddress.ListCount(), 0);
    EXPECT_FALSE(w.busyTickOn());
    EXPECT_FALSE(w.brwWebBrowser.Busy());
    EXPECT_EQ(w.brwWebBrowser.LocationURL(), "");
}

TEST_F(FrmBrowserTest, AutoNavListsEveryAddressItOpensRepeatsIncluded) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    // auto_nav chooses the entry it adds; that choice must not navigate again.
    std::vector<bool> lockAtClick;
    // The window's own handler is kept and called from the wrapper, so the window behaves as
    // before while the lock is recorded at each click.
    const auto click = w.cboAddress.Click;
    w.cboAddress.Click = [&] {
        lockAtClick.push_back(w.navigationLock());
        click();
    };
    // Web_Url is unchanged here, so /a is listed and fetched a second time.
    w.auto_nav();
    ASSERT_TRUE(settled(w));
    state().Web_Url = server.url("/b");
    w.auto_nav();
    ASSERT_TRUE(settled(w));

    // Loading added /a, the first auto_nav() /a again and the second /b: three entries, with the
    // last one, index 2, chosen.
    EXPECT_EQ(list(w), (QStringList{server.url("/a"), server.url("/a"), server.url("/b")}));
    EXPECT_EQ(w.cboAddress.ListIndex(), 2);
    EXPECT_EQ(w.Caption(), "Page B");
    EXPECT_EQ(server.requests(), (QStringList{"/a", "/a", "/b"}));
    // Only two clicks are recorded, because the wrapper was installed after the window had loaded
    // and chosen its first entry.
    EXPECT_EQ(lockAtClick, (std::vector<bool>{true, true}));
    EXPECT_FALSE(w.navigationLock());
}

TEST_F(FrmBrowserTest, ChoosingFromTheListNavigatesWithoutAddingToIt) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    state().Web_Url = server.url("/b");
    w.auto_nav();
    ASSERT_TRUE(settled(w));

    // The operator picks the first entry.
    auto* combo = qobject_cast<QComboBox*>(w.cboAddress.widget());
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it itself.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(w.Caption(), "Working...");
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Page A");
    EXPECT_EQ(list(w).size(), 2);
    // Fetched once on loading and once by the choice.
    EXPECT_EQ(server.count("/a"), 2);
}

TEST_F(FrmBrowserTest, EnterInTheAddressFieldOpensTheTypedAddressOnce) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    state().Web_Url = server.url("/b");
    w.auto_nav();
    ASSERT_TRUE(settled(w));
    // Enter opens the address itself; the list must not act on it as a choice as well.
    int listClicks = 0;
    const auto click = w.cboAddress.Click;
    w.cboAddress.Click = [&] {
        ++listClicks;
        click();
    };

    // No page was registered for /c, so the server's "Not found" page supplies the caption. The
    // typed address does not join the list.
    pressEnterInAddressField(w, server.url("/c"));
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Not found");
    EXPECT_EQ(list(w).size(), 2);

    // An address that is in the list, typed while another entry is chosen.
    pressEnterInAddressField(w, server.url("/a"));
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Page A");
    EXPECT_EQ(list(w).size(), 2);
    // On Enter a Qt combo box can match the typed text with an entry, here /a at index 0 while /b
    // is chosen, and report it as a choice. Acting on that too would request /a twice.
    EXPECT_EQ(listClicks, 0);
    EXPECT_EQ(server.requests(), (QStringList{"/a", "/b", "/c", "/a"}));
}

TEST_F(FrmBrowserTest, BackForwardAndRefreshFromTheToolbar) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    state().Web_Url = server.url("/b");
    w.auto_nav();
    ASSERT_TRUE(settled(w));

    w.tbToolBar.press("Back");
    EXPECT_EQ(w.Caption(), "Working...");
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Page A");

    w.tbToolBar.press("Forward");
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(w.Caption(), "Page B");

    // Nothing ahead: the tick looks once, finds the browser idle and goes off.
    w.tbToolBar.press("Forward");
    EXPECT_FALSE(w.busyTickOn());
    EXPECT_EQ(w.Caption(), "Page B");

    // Back and Forward may or may not have fetched /b again, so only the increase by one is
    // checked.
    const int before = server.count("/b");
    w.tbToolBar.press("Refresh");
    EXPECT_EQ(w.Caption(), "Working...");
    ASSERT_TRUE(settled(w));
    EXPECT_EQ(server.count("/b"), before + 1);
    EXPECT_EQ(list(w).size(), 2);
}

TEST_F(FrmBrowserTest, StopSwitchesTheTickOffBeforeStoppingSoTheCaptionStays) {
    LoopbackServer::Response slow;
    slow.body = "<html><head><title>Slow</title></head><body>start";
    slow.hold = true;
    server.set("/slow", slow);
    frmBrowser& w = open(server.url("/slow"));
    // Stop has to meet a load under way, so the test first waits until the server holds the
    // request.
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1; }));
    EXPECT_EQ(w.Caption(), "Working...");

    w.tbToolBar.press("Stop");
    EXPECT_FALSE(w.busyTickOn());
    EXPECT_FALSE(w.brwWebBrowser.Busy());
    // With the tick already off, nothing finds the browser idle and replaces the caption at this
    // point.
    EXPECT_EQ(w.Caption(), "Working...");
    // The engine then reports the load as ended: the caption shows the page's name.
    ASSERT_TRUE(waitUntil([&] { return w.Caption() != "Working..."; }));
    // Compared with the control's own name, since the name of a half-loaded page depends on how
    // far the engine got.
    EXPECT_EQ(w.Caption(), w.brwWebBrowser.LocationName());
}

TEST_F(FrmBrowserTest, NetworkPageButtonsOpenTheirPagesOnTheConfiguredServer) {
    // The buttons build their addresses from this variable. It holds host and port without a
    // scheme, yet Web_Url must come out as the full address, for "Home" server.url("/power").
    EnvGuard network("SNV_NETWORK_URL", server.hostAndPort().toUtf8());
    struct Case {
        const char* key;
        const char* path;
    };
    const Case cases[] = {
        {"Home", "/power"},
        {"Search", "/power/search.htm"},
        {"Update", "/power/sonvare_music_system.htm"},
        {"orbalink", "/orbalinknet"},
    };
    frmBrowser& w = open("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The title is made from the key, "Home page" for "Home", so the caption shows which
        // button's page was opened.
        server.page(c.path, QString::fromLatin1(c.key) + " page");
        w.tbToolBar.press(c.key);
        EXPECT_EQ(state().Web_Url, server.url(c.path));
        ASSERT_TRUE(settled(w));
        EXPECT_EQ(w.Caption(), QString::fromLatin1(c.key) + " page");
        EXPECT_EQ(w.cboAddress.Text(), server.url(c.path));
    }
    EXPECT_EQ(server.requests(),
              (QStringList{"/power", "/power/search.htm", "/power/sonvare_music_system.htm", "/orbalinknet"}));
    // The window opened with an empty list, and each of the four buttons added its address once.
    EXPECT_EQ(w.cboAddress.ListCount(), 4);
}

TEST_F(FrmBrowserTest, NetworkPageButtonsSaySoWhenNoServerIsSet) {
    EnvGuard network("SNV_NETWORK_URL", QByteArray());
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    for (const char* key : {"Home", "Search", "Update", "orbalink"}) {
        SCOPED_TRACE(key);
        // A new script for each key, so every button has to show its own message.
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "SNV_NETWORK_URL");
        w.tbToolBar.press(key);
        // Checked without waiting: the message comes up within the press itself.
        EXPECT_EQ(boxes.pending(), 0);
        EXPECT_FALSE(w.busyTickOn());
        EXPECT_EQ(w.Caption(), "Page A");
    }
    // The refused presses leave the address, the list and the request log as the first load made
    // them.
    EXPECT_EQ(state().Web_Url, server.url("/a"));
    EXPECT_EQ(w.cboAddress.ListCount(), 1);
    EXPECT_EQ(server.requests(), QStringList{"/a"});
}

TEST_F(FrmBrowserTest, RequestButtonShowsTheHiddenRequestPageTopLeftOrOnlyFocusesAShownOne) {
    // The first hook only looks: it returns null while the page is not loaded. The second returns
    // the page and loads it if needed, so the button can tell the two cases apart.
    setRequestPageHooks({[]() -> Form* { return FakeRequestPage::isLoaded() ? &FakeRequestPage::instance() : nullptr; },
                         []() -> Form& { return FakeRequestPage::instance(); }});
    frmBrowser& w = open("");

    // Not loaded: loaded, moved to the corner and shown.
    w.tbToolBar.press("Request");
    ASSERT_TRUE(FakeRequestPage::isLoaded());
    FakeRequestPage& page = FakeRequestPage::instance();
    EXPECT_TRUE(page.Visible());
    EXPECT_EQ(page.Left(), 0);
    EXPECT_EQ(page.Top(), 0);

    // Shown elsewhere: it stays where it is.
    page.Move(1500, 900);
    w.tbToolBar.press("Request");
    EXPECT_EQ(page.Left(), 1500);
    EXPECT_EQ(page.Top(), 900);

    // Hidden: back to the corner.
    page.Hide();
    w.tbToolBar.press("Request");
    EXPECT_TRUE(page.Visible());
    EXPECT_EQ(page.Left(), 0);
    EXPECT_EQ(page.Top(), 0);
    EXPECT_FALSE(w.busyTickOn());
}

TEST_F(FrmBrowserTest, RequestButtonThatCannotLoadTheRequestPageIsSkipped) {
    setRequestPageHooks(
        {[]() -> Form* { return nullptr; }, []() -> Form& { Fail(QStringLiteral("no request page")); }});
    frmBrowser& w = open("");
    // Created after the window has loaded, so that it is the press that accounts for the one
    // entry.
    SkipLog skipped;
    w.tbToolBar.press("Request");
    EXPECT_EQ(skipped.entries().size(), 1);
    EXPECT_FALSE(w.busyTickOn());
}

TEST_F(FrmBrowserTest, ResizeFitsTheBrowserUnderTheBarsAndSkipsWhenTooSmall) {
    frmBrowser& w = open("");
    w.Move(0, 0, 9000, 7000);
    // Called directly, so the result does not depend on when a resize event arrives.
    w.Form_Resize();
    EXPECT_NEAR(w.brwWebBrowser.Height(), w.ScaleHeight() - w.picAddress.Height() - w.tbToolBar.Height(), 15);
    EXPECT_NEAR(w.brwWebBrowser.Width(), w.ScaleWidth() - 1, 15);
    EXPECT_NEAR(w.tbToolBar.Width(), w.ScaleWidth(), 15);
    const double height = w.brwWebBrowser.Height();

    // This height leaves too little room under the two bars, so the browser must keep the height
    // it had.
    w.setHeight(300);
    w.Form_Resize();
    EXPECT_EQ(w.brwWebBrowser.Height(), height);
}

TEST_F(FrmBrowserTest, AReloadedWindowStartsWithAnEmptyList) {
    frmBrowser& w = open(server.url("/a"));
    ASSERT_TRUE(settled(w));
    ASSERT_TRUE(w.Unload());
    // Completes the unloading before the window is loaded again. From here on w must not be used.
    Forms::flushUnloaded();
    // Opened without an address, so any entry in the list could only be left over from the first
    // window.
    frmBrowser& again = open("");
    EXPECT_EQ(again.cboAddress.ListCount(), 0);
}

}  // namespace snv
