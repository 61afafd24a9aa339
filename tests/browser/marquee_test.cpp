// The request page's marquee as the program makes it: the platform browser
// control, showing the marquee pages installed in the install folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "platform/browser.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "platform/window_sight.h"
#include "player/requests/marquee.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {

namespace {
class MarqueeHost : public FormOf<MarqueeHost> {
public:
    MarqueeHost() {
        // A window with room for the marquee (a window of no size is never in sight).
        Move(0, 0, 6600, 1500);
        marquee.control->Move(0, 0, 6000, 900);
    }
    MarqueeControl marquee{makeMarquee(this)};
};

class MarqueeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("SNV_HOME", home.path().toUtf8());
        MarqueeHost::instance().Show();
    }
    void TearDown() override {
        resetAllForms();
        qunsetenv("SNV_HOME");
    }
    static Browser& browser() { return dynamic_cast<Browser&>(*MarqueeHost::instance().marquee.control); }
    // Opens a marquee page and waits for the engine to finish.
    static bool open(int page) {
        MarqueeHost::instance().marquee.navigate(marqueePagePath(page));
        return waitUntil([] { return !browser().Busy() && !browser().LocationURL().isEmpty(); });
    }

    QTemporaryDir home;
    ScriptedDialogs boxes;  // no box expected
};
}  // namespace

TEST_F(MarqueeTest, ShowsTheInstalledPagesAndNothingForAMissingOne) {
    ASSERT_TRUE(ensureMarqueePages());
    ASSERT_TRUE(open(1));
    EXPECT_EQ(browser().LocationURL(), QUrl::fromLocalFile(MapPath(marqueePagePath(1))).toString());
    EXPECT_EQ(browser().LocationName(), "Welcome to the Sonvare Music System");
    ASSERT_TRUE(open(10));
    EXPECT_EQ(browser().LocationName(), "Stay tuned: more music is on its way");

    // A page that is not there: the engine's own empty page, no box.
    ASSERT_TRUE(open(11));
    EXPECT_TRUE(browser().LocationURL().endsWith(QLatin1String("snvhead11.htm")));
    boxes.verifyDone();
}

// The marquee's page is frozen (no timers, no frames) while it is out of
// sight: its control hidden, or its window hidden, minimised or covered.
TEST_F(MarqueeTest, ThePageIsFrozenWhileOutOfSight) {
    ASSERT_TRUE(ensureMarqueePages());
    ASSERT_TRUE(open(1));
    MarqueeHost& host = MarqueeHost::instance();
    QWebEngineView* view = browser().view();
    ASSERT_NE(view, nullptr);
    WindowSight* sight = nullptr;
    for (QObject* o : view->children())
        if (auto* s = dynamic_cast<WindowSight*>(o)) sight = s;
    ASSERT_NE(sight, nullptr);
    QWidget* window = view->window();
    using State = QWebEnginePage::LifecycleState;
    const struct {
        const char* step;
        std::function<void()> act;
        State state;
    } steps[] = {
        {"shown", [] {}, State::Active},
        {"window hidden", [&] { window->hide(); }, State::Frozen},
        {"window shown", [&] { window->show(); }, State::Active},
        {"minimised", [&] { window->setWindowState(Qt::WindowMinimized); }, State::Frozen},
        {"restored", [&] { window->setWindowState(Qt::WindowNoState); }, State::Active},
        {"covered", [&] { sight->setCovered(true); }, State::Frozen},
        {"marquee switched on while covered", [&] { host.marquee.control->setVisible(true); }, State::Frozen},
        {"uncovered", [&] { sight->setCovered(false); }, State::Active},
        {"marquee switched off", [&] { host.marquee.control->setVisible(false); }, State::Frozen},
        {"covered and uncovered while off", [&] { sight->setCovered(true), sight->setCovered(false); }, State::Frozen},
        {"marquee switched on", [&] { host.marquee.control->setVisible(true); }, State::Active},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_TRUE(waitUntil([&] { return view->page()->lifecycleState() == s.state; }, 5000));
    }
    boxes.verifyDone();
}

}  // namespace snv
