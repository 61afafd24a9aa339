// The main program as a new operator meets it on a 1600x1200 screen under a
// real window manager (Xvfb and openbox of the test's own): a demonstration
// install starts by itself, the jukebox page and the playout window stand at
// their default places side by side, neither covering the other, and the
// main window, activated by the window manager, takes the F-keys at once.
// The program is this test program run again as a holder
// (ScreenPlacesHolder below). Every wait is bounded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/child_process.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/form.h"
#include "player/requests/request.h"
#include "player/startup/demo_install.h"
#include "player/startup/dj_main.h"
#include "player/startup/startup.h"
#include "tests/support/x_display.h"
#include "tests/support/program_holder.h"

namespace snv {
namespace {

using testing::waitReal;

constexpr char kHolder[] = "SNV_TEST_SCREEN_HOLDER";

// Every box answered with its default button, and said.
class HolderDialogs : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int style, const QString&) override {
        testing::sayToParent("box: " + text.left(60).toUtf8());
        return msgBoxDefault(style);
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

// Run only as the holder: a demonstration install on SNV_HOME, started.
TEST(ScreenPlacesHolder, DISABLED_RunsTheProgramOnTheDisplay) {
    if (qgetenv(kHolder).isEmpty()) GTEST_SKIP() << "run by ScreenPlacesTest only";
    HolderDialogs answers;
    QString error;
    ASSERT_GT(MakeDemoInstall(50, &error), 0) << error.toStdString();
    testing::startHeldProgram(&answers);
    ASSERT_FALSE(programEnded());
    testing::sayToParent("main " + QByteArray::number(DJMain::instance().widget()->winId()));
    testing::sayToParent("page " + QByteArray::number(Request::instance().widget()->winId()));
    if (!programEnded()) QCoreApplication::exec();
}

class ScreenPlacesTest : public testing::XDisplayTest {
protected:
    // A window's frame on the screen: its place and size with the window
    // manager's borders.
    QRect frameOf(qulonglong id) {
        const QString geometry = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
        const auto number = [&](const char* label) {
            const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
            return re.match(geometry).captured(1).toInt();
        };
        const QRect client(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                           number("Height"));
        const QString extents = tool(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), QString::number(id), "_NET_FRAME_EXTENTS"});
        const QStringList e = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (e.size() != 4) return client;
        return client.adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                               e[3].trimmed().toInt());
    }
    // The shown window whose title matches, 0 when none.
    qulonglong shown(const QString& title) {
        return tool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
            .section(QLatin1Char('\n'), 0, 0)
            .toULongLong();
    }
    QTemporaryDir home;
};

TEST_F(ScreenPlacesTest, ThePageAndThePlayoutWindowStandSideBySideAndTheMainWindowTakesTheFKeys) {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(startServer(QStringLiteral("1600x1200x24"))) << "Xvfb could not be started";
    ASSERT_TRUE(startWindowManager()) << "openbox could not be started: " << managerOutput();

    QProcess& holder = *probe_.process;
    QProcessEnvironment env = env_;
    env.insert(kHolder, QStringLiteral("1"));
    env.insert(QStringLiteral("SNV_HOME"), home.path());
    holder.setProcessEnvironment(env);
    endWithProgram(holder);
    holder.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=ScreenPlacesHolder.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    qulonglong main = 0, page = 0;
    ASSERT_TRUE(waitReal(
        [&] {
            out += holder.readAllStandardOutput();
            for (const QByteArray& line : out.split('\n')) {
                if (line.startsWith("main ")) main = line.mid(5).toULongLong();
                if (line.startsWith("page ")) page = line.mid(5).toULongLong();
            }
            return (main && page) || holder.state() != QProcess::Running;
        },
        120000))
        << out.toStdString();
    ASSERT_TRUE(main && page) << out.toStdString() << holder.readAllStandardError().toStdString();

    // The automatic start shows the playout window beside the page.
    qulonglong viewer = 0;
    ASSERT_TRUE(waitReal([&] { return (viewer = shown(QStringLiteral("^Next: "))) != 0; }, 120000))
        << "the jukebox did not start: " << out.toStdString();
    // Placed by the window manager as it stands now.
    QRect pageFrame, viewerFrame;
    waitReal(
        [&] {
            const QRect p = frameOf(page), v = frameOf(viewer);
            const bool settled = p == pageFrame && v == viewerFrame;
            pageFrame = p;
            viewerFrame = v;
            return settled;
        },
        5000);
    const QRect screen(0, 0, 1600, 1200);
    EXPECT_TRUE(screen.contains(pageFrame)) << pageFrame.x() << "," << pageFrame.y() << " " << pageFrame.width();
    EXPECT_TRUE(screen.contains(viewerFrame))
        << viewerFrame.x() << "," << viewerFrame.y() << " " << viewerFrame.width();
    EXPECT_FALSE(pageFrame.intersects(viewerFrame))
        << "page " << pageFrame.left() << ".." << pageFrame.right() << ", playout window " << viewerFrame.left() << ".."
        << viewerFrame.right();

    // Another window active, then the main window activated: F3 (Schedule)
    // reaches it without a click.
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(page)}));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {"windowactivate", "--sync", QString::number(main)}));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {"key", "F3"}));
    EXPECT_TRUE(waitReal([&] { return shown(QStringLiteral("^Sonvare Schedule$")) != 0; }, 10000))
        << "F3 did not reach the main window";
    EXPECT_FALSE(out.contains("box: ")) << out.toStdString();
}

}  // namespace
}  // namespace snv
