#include "platform/window_sight.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <vector>

#include "tests/support/x_display.h"

namespace snv {

namespace {

// Processes events until the condition holds or 5 s have passed.
template <typename Condition>
bool settle(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

}  // namespace

// A window is in sight while shown, not minimised and not covered; a child
// widget's sight is its window's. Each change is told once.
TEST(WindowSight, FollowsShowHideMinimiseAndCover) {
    QWidget window;
    window.resize(300, 200);
    auto* child = new QWidget(&window);
    std::vector<bool> told;
    WindowSight sight(child, [&](bool inSight) { told.push_back(inSight); });
    EXPECT_FALSE(sight.inSight()) << "a window not yet shown";

    const struct {
        const char* step;
        std::function<void()> act;
        bool inSight;
    } steps[] = {
        {"shown", [&] { window.show(); }, true},
        {"minimised", [&] { window.setWindowState(Qt::WindowMinimized); }, false},
        {"restored", [&] { window.setWindowState(Qt::WindowNoState); }, true},
        {"covered", [&] { sight.setCovered(true); }, false},
        {"hidden while covered", [&] { window.hide(); }, false},
        {"shown while covered", [&] { window.show(); }, false},
        {"uncovered", [&] { sight.setCovered(false); }, true},
        {"hidden", [&] { window.hide(); }, false},
    };
    std::vector<bool> expected;
    bool last = false;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_TRUE(settle([&] { return sight.inSight() == s.inSight; }));
        if (s.inSight != last) expected.push_back(s.inSight);
        last = s.inSight;
    }
    EXPECT_EQ(told, expected);
}

// On an X11 display the server's report counts: a window fully covered by
// another is out of sight, and in sight again when the other goes. Run on a
// display of its own under a window manager by the test below.
TEST(WindowSightHolder, DISABLED_AWindowCoveredByAnotherOnTheDisplayIsOutOfSight) {
    ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb")) << "needs an X11 display";
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    WindowSight sight(&window, nullptr);
    window.show();
    ASSERT_TRUE(settle([&] { return sight.inSight(); }));
    QWidget cover;
    cover.setGeometry(50, 50, 400, 350);
    cover.show();
    cover.raise();
    EXPECT_TRUE(settle([&] { return !sight.inSight(); })) << "covered";
    cover.hide();
    EXPECT_TRUE(settle([&] { return sight.inSight(); })) << "uncovered";
}

using WindowSightOnX = testing::XDisplayTest;

TEST_F(WindowSightOnX, ACoveredWindowIsOutOfSightUnderAWindowManager) {
    ASSERT_TRUE(startServer()) << "Xvfb could not be started";
    ASSERT_TRUE(startWindowManager()) << "openbox could not be started: " << managerOutput();
    QProcess& holder = *probe_.process;
    holder.setProcessEnvironment(env_);
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowSightHolder.*"),
                                                           QStringLiteral("--gtest_also_run_disabled_tests")});
    // A limit a loaded machine keeps: the whole test program starts there,
    // beside its X server and window manager, before the test's own waits.
    ASSERT_TRUE(holder.waitForFinished(120000)) << "the test on the display did not end";
    const QString out = QString::fromLocal8Bit(holder.readAll());
    EXPECT_EQ(holder.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

}  // namespace snv
