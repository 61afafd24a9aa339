// Windows under a real X11 window manager: the test starts its own Xvfb on a
// free display with openbox, runs the probe program (tests/probes/stack_probe.cpp)
// there and clicks its main window as an operator would. Neither server is
// optional: when one cannot start, the test fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "tests/support/real_time.h"

namespace snv {
namespace {

using testing::waitReal;

// A child process ended (by its id) when the test ends.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child() {
        if (process->state() == QProcess::NotRunning) return;
        // Ended as asked, the X server removes its socket and lock file.
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

class WindowStackTest : public ::testing::Test {
protected:
    // Runs an X11 tool on the test's display; true when it succeeded.
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
        if (output) *output = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }
    // Its output; "" when it failed.
    QString tool(const QString& program, const QStringList& args) {
        QString out;
        return run(program, args, &out) ? out : QString();
    }

    // The window ids of a root property holding a list of windows, in its order.
    QList<qulonglong> rootWindows(const char* property) {
        QList<qulonglong> ids;
        const QString text = tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
        static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
        for (auto it = hex.globalMatch(text.section(QLatin1Char('#'), 1)); it.hasNext();)
            ids << it.next().captured(0).mid(2).toULongLong(nullptr, 16);
        return ids;
    }

    // Starts Xvfb on a display no one uses; false when none could start.
    bool startServer() {
        const QString x11 = QStringLiteral("/tmp/.X11-unix/X%1");
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int n = 400 + static_cast<int>(QRandomGenerator::global()->bounded(500));
            if (QFileInfo::exists(x11.arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_.process->start(QStringLiteral("Xvfb"),
                                   {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                    QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!server_.process->waitForStarted(5000)) return false;
            const bool up = waitReal(
                [&] { return QFileInfo::exists(x11.arg(n)) || server_.process->state() == QProcess::NotRunning; },
                5000);
            if (up && server_.process->state() == QProcess::Running) {
                env_ = QProcessEnvironment::systemEnvironment();
                env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(n));
                env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
                env_.remove(QStringLiteral("XAUTHORITY"));
                return waitReal([&] { return run(QStringLiteral("xprop"), {QStringLiteral("-root")}); }, 5000);
            }
            server_.process->terminate();
            server_.process->waitForFinished(3000);
        }
        return false;
    }

    // Starts openbox and waits until it manages the screen.
    bool startWindowManager() {
        manager_.process->setProcessEnvironment(env_);
        manager_.process->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!manager_.process->waitForStarted(5000)) return false;
        return waitReal([&] { return !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 5000);
    }

    QProcessEnvironment env_;
    Child server_, manager_, probe_;
};

TEST_F(WindowStackTest, OtherWindowsStayAboveTheMainWindowWhenItIsClicked) {
    ASSERT_TRUE(startServer()) << "Xvfb could not be started";
    ASSERT_TRUE(startWindowManager()) << "openbox could not be started";

    QProcess& probe = *probe_.process;
    probe.setProcessEnvironment(env_);
    probe.start(QStringLiteral(SNV_STACK_PROBE), {});
    ASSERT_TRUE(probe.waitForStarted(5000));
    QString out;
    ASSERT_TRUE(waitReal(
        [&] {
            out += QString::fromLocal8Bit(probe.readAllStandardOutput());
            return out.contains(QLatin1String("ready")) || probe.state() == QProcess::NotRunning;
        },
        10000))
        << "the probe showed no windows";
    qulonglong main = 0;
    QList<qulonglong> children;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 2) continue;
        if (parts[0] == QLatin1String("main")) main = parts[1].toULongLong();
        if (parts[0] == QLatin1String("child")) children << parts[1].toULongLong();
    }
    ASSERT_NE(main, 0u) << out.toStdString();
    ASSERT_EQ(children.size(), 2) << out.toStdString();

    // Managed: the window manager lists all three.
    ASSERT_TRUE(waitReal(
        [&] {
            const QList<qulonglong> managed = rootWindows("_NET_CLIENT_LIST");
            return managed.contains(main) && managed.contains(children[0]) && managed.contains(children[1]);
        },
        5000));
    // The window manager is told which window each one belongs in front of.
    for (qulonglong child : children) {
        const QString transient = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(child),
                                                                 QStringLiteral("WM_TRANSIENT_FOR")});
        EXPECT_TRUE(transient.contains(QStringLiteral("0x%1").arg(main, 0, 16))) << transient.toStdString();
    }

    // A click on one of the others makes it the active window; then a click on
    // the main window, away from the others (its lower right part), makes the
    // main window the active one.
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                        QStringLiteral("--window"), QString::number(children[1]), QStringLiteral("20"),
                                        QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_ACTIVE_WINDOW").value(0) == children[1]; }, 5000))
        << "the click did not reach the playout window";
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("900"),
                                        QStringLiteral("700"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_ACTIVE_WINDOW").value(0) == main; }, 5000))
        << "the click did not reach the main window";
    // The stacking list runs from bottom to top: the others stay above it.
    const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    ASSERT_TRUE(stacking.contains(main));
    for (qulonglong child : children) EXPECT_GT(stacking.indexOf(child), stacking.indexOf(main));
}

}  // namespace
}  // namespace snv
