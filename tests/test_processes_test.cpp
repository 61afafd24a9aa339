// The test program's own runner: each test in a process of its own, and a
// test that fails, crashes or leaks is said and fails the run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

int sharedByTests = 0;  // what one test leaves in the process for the next to see

TEST(DISABLED_TestProcessesHolder, Passes) { SUCCEED(); }
TEST(DISABLED_TestProcessesHolder, Fails) { ADD_FAILURE() << "a failure"; }
TEST(DISABLED_TestProcessesHolder, Crashes) { std::abort(); }
TEST(DISABLED_TestProcessesHolder, EndsTheProgramWithSuccess) { std::exit(0); }
TEST(DISABLED_TestProcessesHolder, Leaks) {
    int* volatile lost = new int[64];
    lost[0] = 1;
    lost = nullptr;
}
TEST(DISABLED_TestProcessesHolder, LeavesAValue) { sharedByTests = 7; }
TEST(DISABLED_TestProcessesHolder, SeesNoValueLeft) { EXPECT_EQ(sharedByTests, 0); }

struct HolderRun {
    int exitCode = -1;
    QString output;
};

HolderRun runHolders(const QString& filter) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--snv_fork_each", "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter});
    // A generous limit for the run to happen at all, not a measure of speed.
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

TEST(TestProcessesTest, EachWayATestCanFailFailsTheRunAndIsNamed) {
    struct Case {
        const char* test;
        bool passes;
        const char* said;
    } cases[] = {
        {"Passes", true, "1 passed, 0 failed"},
        {"EndsTheProgramWithSuccess", true, "1 passed, 0 failed"},
        {"Fails", false, "[  FAILED  ] DISABLED_TestProcessesHolder.Fails (exit code 1)"},
        {"Crashes", false, "[  FAILED  ] DISABLED_TestProcessesHolder.Crashes (ended by signal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        const HolderRun run = runHolders(QStringLiteral("DISABLED_TestProcessesHolder.") + c.test);
        EXPECT_EQ(run.exitCode == 0, c.passes) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.said))) << run.output.toStdString();
    }
}

TEST(TestProcessesTest, ALeakFailsItsTestInTheRunOfMany) {
    if (!__lsan_do_leak_check) GTEST_SKIP() << "built without the leak checker";
    const HolderRun run = runHolders("DISABLED_TestProcessesHolder.Passes:DISABLED_TestProcessesHolder.Leaks");
    EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  FAILED  ] DISABLED_TestProcessesHolder.Leaks")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("1 passed, 1 failed")) << run.output.toStdString();
}

TEST(TestProcessesTest, NoTestSeesWhatAnEarlierOneLeftInItsProcess) {
    const HolderRun run = runHolders(
        "DISABLED_TestProcessesHolder.LeavesAValue:DISABLED_TestProcessesHolder.SeesNoValueLeft");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("2 passed, 0 failed")) << run.output.toStdString();
}

}  // namespace
