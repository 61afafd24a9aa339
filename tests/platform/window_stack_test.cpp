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

#include "tests/support/x_display.h"

namespace snv {
namespace {

using testing::waitReal;
using WindowStackTest = testing::XDisplayTest;

TEST_F(WindowStackTest, OtherWindowsStayAboveTheMainWindowWhenItIsClicked) {
    ASSERT_TRUE(startServer()) << "Xvfb could not be started";
    ASSERT_TRUE(startWindowManager()) << "openbox could not be started: " << managerOutput();

    QProcess& probe = *probe_.process;
    probe.setProcessEnvironment(env_);
    probe.start(QStringLiteral(SNV_STACK_PROBE), {});
    // Each wait ends when what it waits for happens; its limit is one a
    // loaded machine keeps (X, the window manager and the probe share it).
    ASSERT_TRUE(probe.waitForStarted(30000));
    QString out;
    ASSERT_TRUE(waitReal(
        [&] {
            out += QString::fromLocal8Bit(probe.readAllStandardOutput());
            return out.contains(QLatin1String("ready")) || probe.state() == QProcess::NotRunning;
        },
        60000))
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
        30000));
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
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_ACTIVE_WINDOW").value(0) == children[1]; }, 30000))
        << "the click did not reach the playout window";
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("900"),
                                        QStringLiteral("700"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_ACTIVE_WINDOW").value(0) == main; }, 30000))
        << "the click did not reach the main window";
    // The stacking list runs from bottom to top: the others stay above it.
    const QList<qulonglong> stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    ASSERT_TRUE(stacking.contains(main));
    for (qulonglong child : children) EXPECT_GT(stacking.indexOf(child), stacking.indexOf(main));
}

// A window that an unattended path shows (the loading window of a set load)
// leaves the keyboard where the operator is typing: the window typed in stays
// the active one and the next key reaches its box.
TEST_F(WindowStackTest, AWindowShownWithoutFocusLeavesTheKeysWithTheOperatorsWindow) {
    ASSERT_TRUE(startServer()) << "Xvfb could not be started";
    ASSERT_TRUE(startWindowManager()) << "openbox could not be started: " << managerOutput();

    QProcess& probe = *probe_.process;
    probe.setProcessEnvironment(env_);
    probe.start(QStringLiteral(SNV_STACK_PROBE), {QStringLiteral("focus")});
    ASSERT_TRUE(probe.waitForStarted(30000));
    QString out;
    const auto said = [&](const QString& line) {
        return waitReal(
                   [&] {
                       out += QString::fromLocal8Bit(probe.readAllStandardOutput());
                       return out.contains(line) || probe.state() == QProcess::NotRunning;
                   },
                   60000) &&
               out.contains(line);
    };
    ASSERT_TRUE(said(QStringLiteral("ready\n"))) << "the probe showed no windows";
    QList<qulonglong> children;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 2 && parts[0] == QLatin1String("child")) children << parts[1].toULongLong();
    }
    ASSERT_EQ(children.size(), 2) << out.toStdString();
    const qulonglong page = children[0], shown = children[1];
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_CLIENT_LIST").contains(page); }, 30000));

    // The operator clicks into the page's box and types the start of a word.
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                QStringLiteral("--window"), QString::number(page), QStringLiteral("20"),
                                                QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_ACTIVE_WINDOW").value(0) == page; }, 30000));
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("2")}));
    ASSERT_TRUE(said(QStringLiteral("text 2\n"))) << out.toStdString();

    // The other window comes up in the middle of the word.
    probe.write("show\n");
    ASSERT_TRUE(said(QStringLiteral("shown "))) << out.toStdString();
    ASSERT_TRUE(waitReal([&] { return rootWindows("_NET_CLIENT_LIST").contains(shown); }, 30000))
        << "the window manager never took the window";
    EXPECT_EQ(rootWindows("_NET_ACTIVE_WINDOW").value(0), page);
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("5")}));
    EXPECT_TRUE(said(QStringLiteral("text 25\n"))) << out.toStdString();
}

}  // namespace
}  // namespace snv
