/*
 * Tests the life of a form: created and loaded on first use, unloaded through handlers that may
 * cancel, and created afresh when it is next referred to. TestWindow writes its steps to g_log,
 * which the tests clear and compare to see which handlers ran and in what order. The fixture
 * installs a virtual clock and timer driver and destroys the forms after each test, because the
 * instances, the clock and the screen DPI are global and would carry over.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace snv {
namespace {

// What the test windows did, in order.
std::vector<std::string> g_log;

class TestWindow : public FormOf<TestWindow> {
public:
    TestWindow() { g_log.push_back("construct"); }
    ~TestWindow() override { g_log.push_back("destroy"); }
    void Form_Load() override {
        g_log.push_back("load");
        // Referring to itself while loading gives the window being loaded.
        selfDuringLoad = &instance();
    }
    void QueryUnload(int& Cancel, int UnloadMode) override {
        g_log.push_back("query " + std::to_string(UnloadMode));
        // Nonzero ends the unload here: neither the unload hooks nor Form_Unload run.
        Cancel = cancelQuery;
    }
    void Form_Unload(int& Cancel) override {
        g_log.push_back("unload");
        Cancel = cancelUnload;
    }

    // Compared with the window the caller got, to show that a reference from within Form_Load made
    // no second one.
    TestWindow* selfDuringLoad = nullptr;
    int cancelQuery = 0;
    int cancelUnload = 0;
};

// A window whose button unloads the window and then goes on with its members.
class SelfUnloading : public FormOf<SelfUnloading> {
public:
    SelfUnloading() {
        Command1.Click = [this] {
            Unload();
            Label1.setCaption("after unload");
            stillLoaded = Loaded();
        };
        Tick.setInterval(300);
        Tick.setEnabled(true);
    }
    ~SelfUnloading() override { g_log.push_back("destroy"); }
    CommandButton Command1{this};
    Label Label1{this};
    // The handler is empty because only the timer's enabled state is looked at.
    Timer Tick{[] {}};
    // Starts as true, so only a click handler that ran on past Unload() can make it false.
    bool stillLoaded = true;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        setClock(&clock_);
        Timer::useVirtualDriver(true);
    }
    void TearDown() override {
        // SelfUnloading holds a timer, so the forms go before the timer driver and the clock are
        // taken away.
        resetAllForms();
        Timer::useVirtualDriver(false);
        setClock(nullptr);
        setScreenDpiForTests(0);
    }
    VirtualClock clock_;
};

TEST_F(FormTest, OneInstanceLoadedOnFirstUseAndLoadedAfreshAfterUnload) {
    EXPECT_FALSE(TestWindow::isLoaded());
    TestWindow& w = TestWindow::instance();
    EXPECT_EQ(&TestWindow::instance(), &w);
    EXPECT_EQ(w.selfDuringLoad, &w);
    EXPECT_TRUE(TestWindow::isLoaded());
    // Two calls from here and one from Form_Load gave a single construct and load.
    EXPECT_EQ(g_log, (std::vector<std::string>{"construct", "load"}));

    EXPECT_TRUE(Forms::unload<TestWindow>());
    EXPECT_FALSE(TestWindow::isLoaded());
    TestWindow& again = TestWindow::instance();
    EXPECT_TRUE(again.Loaded());
    // There is no destroy entry: the unloaded window no longer counts as loaded, but its object is
    // deleted later, from the event loop.
    EXPECT_EQ(g_log, (std::vector<std::string>{"construct", "load", "query 1", "unload", "construct", "load"}));
}

TEST_F(FormTest, UnloadOfAWindowNotLoadedDoesNotLoadIt) {
    EXPECT_TRUE(Forms::unload<TestWindow>());
    EXPECT_FALSE(TestWindow::isLoaded());
    EXPECT_TRUE(g_log.empty());
}

TEST_F(FormTest, UnloadHooksRunBeforeFormUnloadAlsoForAWindowNeverShown) {
    TestWindow& w = TestWindow::instance();
    QObject owner;
    auto gone = std::make_unique<QObject>();
    w.onUnload(&owner, [] { g_log.push_back("hook"); });
    w.onUnload(gone.get(), [] { g_log.push_back("hook of a destroyed owner"); });
    // The owner dies before the unload, so its hook must be missing from the log below.
    gone.reset();
    g_log.clear();
    ASSERT_TRUE(w.Unload());
    EXPECT_EQ(g_log, (std::vector<std::string>{"query 1", "hook", "unload"}));

    // A cancelled QueryUnload runs no hook.
    TestWindow& again = TestWindow::instance();
    // Without a hook on this window, the absence of its entry below would prove nothing.
    again.onUnload(&owner, [] { g_log.push_back("hook"); });
    again.cancelQuery = 1;
    g_log.clear();
    EXPECT_FALSE(again.Unload());
    EXPECT_EQ(g_log, (std::vector<std::string>{"query 1"}));
}

TEST_F(FormTest, CancelInEitherHandlerKeepsTheWindow) {
    struct Case {
        int cancelQuery, cancelUnload;
        std::vector<std::string> handlers;
    };
    const Case cases[] = {
        {1, 0, {"query 1"}},
        {0, 1, {"query 1", "unload"}},
    };
    for (const Case& c : cases) {
        TestWindow& w = TestWindow::instance();
        w.cancelQuery = c.cancelQuery;
        w.cancelUnload = c.cancelUnload;
        // Cleared only after instance(), so that construct and load stay out of the comparison.
        g_log.clear();
        EXPECT_FALSE(w.Unload());
        EXPECT_TRUE(TestWindow::isLoaded());
        EXPECT_EQ(&TestWindow::instance(), &w);
        EXPECT_EQ(g_log, c.handlers);
        // The reset asks no handler, so it removes even a window that cancels, and the next case
        // starts with a new one.
        resetAllForms();
    }
}

TEST_F(FormTest, CloseBoxUnloadsWithItsOwnMode) {
    TestWindow& w = TestWindow::instance();
    w.Show();
    w.cancelQuery = 1;
    g_log.clear();
    w.widget()->close();
    // Mode 0 tells the handler that the close box asked; Unload() called from code passes 1.
    EXPECT_EQ(g_log, (std::vector<std::string>{"query 0"}));
    EXPECT_TRUE(w.Visible());  // cancelled: the window stays on screen

    w.cancelQuery = 0;
    w.widget()->close();
    EXPECT_FALSE(TestWindow::isLoaded());
}

TEST_F(FormTest, UnloadFromItsOwnHandlerIsDeferredButCountsAtOnce) {
    SelfUnloading& w = SelfUnloading::instance();
    w.Show();
    QWidget* button = w.Command1.widget();
    // Unload() runs inside the button's own click, so deleting the window at that point would
    // destroy the button while its code is still on the stack.
    static_cast<QAbstractButton*>(button)->click();  // the operator's click

    EXPECT_FALSE(SelfUnloading::isLoaded());
    // Reading w is still valid because only the deletion is put off; once the deferred delete has
    // run, w must not be touched.
    EXPECT_FALSE(w.stillLoaded);
    EXPECT_FALSE(w.widget()->isVisible());
    EXPECT_FALSE(w.Tick.Enabled());  // its timers stop with it
    EXPECT_TRUE(g_log.empty());      // not destroyed yet

    // Referring to it again loads a fresh window while the old one waits.
    SelfUnloading& fresh = SelfUnloading::instance();
    EXPECT_NE(&fresh, &w);
    EXPECT_TRUE(fresh.Tick.Enabled());

    // The old window goes when control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A single entry, as the fresh window was never unloaded and has no deletion waiting.
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy"}));
    EXPECT_TRUE(SelfUnloading::isLoaded());
}

TEST_F(FormTest, ResetDestroysEveryWindowWithoutHandlers) {
    TestWindow::instance();
    // Unloaded but not yet deleted, so the reset also has to find a window that no longer counts
    // as loaded.
    SelfUnloading::instance().Unload();
    g_log.clear();
    resetAllForms();
    EXPECT_FALSE(TestWindow::isLoaded());
    EXPECT_FALSE(SelfUnloading::isLoaded());
    // One entry for the loaded TestWindow and one for the SelfUnloading still waiting for its
    // deletion; query and unload are absent.
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "destroy"}));
    EXPECT_TRUE(Forms::loaded().empty());
}

TEST_F(FormTest, CaptionStateAndVisibility) {
    TestWindow& w = TestWindow::instance();
    // In menu and button texts an ampersand marks the access key; a window title has to keep it as
    // written.
    w.setCaption("Sonvare & Co &Setup");
    EXPECT_EQ(w.Caption(), "Sonvare & Co &Setup");
    EXPECT_EQ(w.widget()->windowTitle(), "Sonvare & Co &Setup");

    EXPECT_FALSE(w.Visible());
    w.Show();
    EXPECT_TRUE(w.Visible());
    for (int state : {vbMaximized, vbMinimized, vbNormal}) {
        w.setWindowState(state);
        EXPECT_EQ(w.WindowState(), state);
    }
    w.Hide();
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(TestWindow::isLoaded());
}

TEST_F(FormTest, GeometryInTwipsReadsBackAsSet) {
    for (double dpi : {96.0, 120.0}) {
        setScreenDpiForTests(dpi);
        TestWindow& w = TestWindow::instance();
        w.Move(210, 525, 11565, 7950);
        // A pixel is 15 twips at 96 DPI and 12 at 120, so 100 twips are about 6.67 or 8.33 pixels.
        // Reading 100 back works only if the value set is remembered, not converted from the
        // widget's position.
        w.setLeft(100);  // not a whole number of pixels at either DPI
        EXPECT_DOUBLE_EQ(w.Left(), 100);
        EXPECT_DOUBLE_EQ(w.Top(), 525);
        EXPECT_DOUBLE_EQ(w.Width(), 11565);
        EXPECT_DOUBLE_EQ(w.Height(), 7950);
        const double perPixel = 1440.0 / dpi;
        // 11565 twips are exactly 771 pixels at 96 DPI, and 963.75, rounded to 964, at 120.
        EXPECT_EQ(w.widget()->width(), qRound(11565 / perPixel));

        // Resized by the operator: the pixels, converted.
        w.widget()->resize(500, 400);
        // 500 pixels are 7500 twips at 96 DPI and 6000 at 120. The remembered 11565 must give way
        // once the widget's size has changed.
        EXPECT_DOUBLE_EQ(w.Width(), 500 * perPixel);
        EXPECT_DOUBLE_EQ(w.Height(), 400 * perPixel);
        resetAllForms();
    }
}

// A main window with a menu bar, and another window placed at (0, 0).
class MainTestWindow : public FormOf<MainTestWindow> {
public:
    MainTestWindow() {
        // Away from the corner of the screen, so that a position counted from the client area
        // cannot be confused with one counted from the screen.
        Move(1500, 1500, 9000, 6000);
        menuBar()->addMenu(QStringLiteral("&File"));
        Forms::setMainWindow(this);
    }
};

TEST_F(FormTest, WindowsStayInFrontOfTheMainWindowAndCountFromItsClientArea) {
    MainTestWindow& main = MainTestWindow::instance();
    main.Show();
    TestWindow& w = TestWindow::instance();
    w.Move(0, 0, 3000, 2000);
    w.Show();

    // In front of the main window: the window system keeps it above.
    ASSERT_NE(w.widget()->windowHandle(), nullptr);
    EXPECT_EQ(w.widget()->windowHandle()->transientParent(), main.widget()->windowHandle());
    // (0, 0) is the top-left of the main window's client area, below its menu bar.
    const QPoint client = main.containerWidget()->mapToGlobal(QPoint(0, 0));
    // The same Move(0, 0) lands at the corner of the screen further down, once the main window is
    // unloaded.
    EXPECT_EQ(w.widget()->pos(), client);
    EXPECT_GT(client.y(), main.widget()->y());
    EXPECT_DOUBLE_EQ(w.Left(), 0);
    EXPECT_DOUBLE_EQ(w.Top(), 0);
    w.setLeft(1500);
    EXPECT_DOUBLE_EQ(w.Left(), 1500);
    EXPECT_EQ(w.widget()->x(), client.x() + twipsToPixelsX(1500));

    // Without a main window, positions are on the screen again.
    main.Unload();
    EXPECT_EQ(Forms::mainWindow(), nullptr);
    w.Move(0, 0);
    EXPECT_EQ(w.widget()->pos(), QPoint(0, 0));
}

}  // namespace
}  // namespace snv
