/*
 * Tests starting other programs and ending this one. The fixture's TestLauncher records what
 * startProgram and openTextViewer ask for, and its result decides what startProgram returns; gtest
 * builds a new fixture for each test, so the record begins empty. QtLauncher and QtProgramEnd are
 * then tried for real, the latter inside a running event loop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "platform/end.h"
#include "platform/launcher.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before the unset below, which would lose it. The flag beside it tells a variable
        // set to nothing from one not set, which TearDown could not see from the restored text
        // alone.
        saved_ = qEnvironmentVariable("SNV_TEXT_VIEWER");
        hadViewer_ = qEnvironmentVariableIsSet("SNV_TEXT_VIEWER");
        qunsetenv("SNV_TEXT_VIEWER");
    }
    void TearDown() override {
        if (hadViewer_) qputenv("SNV_TEXT_VIEWER", saved_.toUtf8());
        else qunsetenv("SNV_TEXT_VIEWER");
    }
    TestLauncher starts;
    QString saved_;
    bool hadViewer_ = false;
};

TEST_F(LauncherTest, ProgramsBesideTheRunningOneAreStartedByTheirPath) {
    // The test program itself lies beside itself; a name found nowhere is left to the PATH.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_TRUE(startProgram(self, {"-x"}));
    EXPECT_TRUE(startProgram("snv-no-such-program"));
    ASSERT_EQ(starts.starts.size(), 2u);
    EXPECT_EQ(starts.starts[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(starts.starts[0].arguments, QStringList{"-x"});
    EXPECT_EQ(starts.starts[1].program, "snv-no-such-program");

    starts.result = false;  // e.g. the station manager is not installed
    EXPECT_FALSE(startProgram("snvst"));
}

TEST_F(LauncherTest, TextViewerGetsTheFileAsOneArgument) {
    // The spaces and the semicolon would split this name in a shell or a joined command line; it
    // must arrive as one list element.
    const QString file = "/home/op/ktrvsnv/djl 6 15.log; rm -rf x";
    EXPECT_TRUE(openTextViewer(file));
    // The setting is read at each call, so the second start uses it. The space stays within the
    // program's path.
    qputenv("SNV_TEXT_VIEWER", "/usr/bin/my viewer");
    EXPECT_TRUE(openTextViewer(file));
    ASSERT_EQ(starts.starts.size(), 2u);
    EXPECT_EQ(starts.starts[0].program, "xdg-open");
    EXPECT_EQ(starts.starts[0].arguments, QStringList{file});
    EXPECT_EQ(starts.starts[1].program, "/usr/bin/my viewer");
    EXPECT_EQ(starts.starts[1].arguments, QStringList{file});
}

TEST(QtLauncherTest, AMissingProgramDoesNotStart) {
    QtLauncher real;
    EXPECT_FALSE(real.start(QDir::temp().filePath("snv-no-such-program"), {}));
}

TEST(ProgramEndTest, EndIsRecordedAndReturnsToTheCaller) {
    TestProgramEnd end;
    EXPECT_FALSE(programEnded());
    EndProgram(3);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(end.lastExitCode, 3);
    EXPECT_TRUE(programEnded());
}

TEST(ProgramEndTest, RealEndFromAHandlerMakesTheEventLoopReturnTheCode) {
    TestProgramEnd scope;  // puts the guard back afterwards
    QtProgramEnd real;
    setProgramEnd(&real);
    QTimer watchdog;  // turns a missing end into a failure instead of a hang
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    watchdog.start(10000);
    // The zero timer fires once exec below is running; in Qt an exit asked for before the loop
    // runs has no effect.
    QTimer::singleShot(0, [] { EndProgram(5); });
    EXPECT_EQ(QCoreApplication::exec(), 5);
    EXPECT_TRUE(programEnded());
}

}  // namespace
}  // namespace snv
