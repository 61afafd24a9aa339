#pragma once
// A display of the test's own: Xvfb on a free display number with openbox
// managing it, for the tests of what windows do under a real X11 window
// manager. Neither server is optional: a test whose server cannot start
// fails. Both end with the fixture.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "tests/support/real_time.h"

namespace snv::testing {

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

class XDisplayTest : public ::testing::Test {
protected:
    // Runs an X11 tool on the test's display; true when it succeeded.
    bool run(const QString& program, const QStringList& args, QString* output = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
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

    // Starts Xvfb on a display no one uses (the server picks the number and
    // tells it, so two tests starting at once never meet; it does not reset
    // when its last client leaves, which would refuse the next one for a
    // moment), its screen as given ("WxHxdepth"); false when none could start.
    bool startServer(const QString& screen = QStringLiteral("1024x768x24")) {
        server_.process->start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"), screen,
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!server_.process->waitForStarted(30000)) return false;
        QByteArray told;
        waitReal(
            [&] {
                told += server_.process->readAllStandardOutput();
                return told.contains('\n') || server_.process->state() == QProcess::NotRunning;
            },
            30000);
        bool ok = false;
        const int n = told.trimmed().toInt(&ok);
        if (!ok || server_.process->state() != QProcess::Running) return false;
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(n));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The windows these tests show are plain widgets: without GLX, Qt loads
        // no OpenGL driver, whose own allocations (Mesa's software renderer on
        // a machine without a GPU) the leak check would otherwise report.
        env_.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        env_.remove(QStringLiteral("XAUTHORITY"));
        return waitReal([&] { return run(QStringLiteral("xprop"), {QStringLiteral("-root")}); }, 30000);
    }

    // Starts openbox and waits until it manages the screen.
    bool startWindowManager() {
        manager_.process->setProcessEnvironment(env_);
        manager_.process->setProcessChannelMode(QProcess::MergedChannels);
        manager_.process->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!manager_.process->waitForStarted(30000)) return false;
        // A loaded machine (the whole suite on two cores) may take seconds.
        return waitReal(
                   [&] {
                       return manager_.process->state() == QProcess::NotRunning ||
                              !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty();
                   },
                   30000) &&
               manager_.process->state() == QProcess::Running;
    }

    // What the window manager printed, for a failure's message.
    std::string managerOutput() const { return manager_.process->readAll().toStdString(); }

    QProcessEnvironment env_;
    Child server_, manager_, probe_;
};

}  // namespace snv::testing
