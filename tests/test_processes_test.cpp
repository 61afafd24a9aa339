// The test program's own runner: each test in a process of its own, and a
// test that fails, crashes, leaks or ends its process before its end is said
// and fails the run; a run that selects no test fails; ctest finds a test by
// its own name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace {

int sharedByTests = 0;  // what one test leaves in the process for the next to see

TEST(DISABLED_TestProcessesHolder, Passes) { SUCCEED(); }
TEST(DISABLED_TestProcessesHolder, Fails) { ADD_FAILURE() << "a failure"; }
TEST(DISABLED_TestProcessesHolder, Crashes) { std::abort(); }
TEST(DISABLED_TestProcessesHolder, EndsTheProgramWithSuccess) { std::exit(0); }
TEST(DISABLED_TestProcessesHolder, EndsItsProcessAtOnce) { _exit(0); }
// A program the test starts is a gtest run of its own that comes to its end.
TEST(DISABLED_TestProcessesHolder, StartsAProgramThenEndsItsProcess) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_TestProcessesHolder.Passes"});
    EXPECT_TRUE(p.waitForFinished(300000));
    EXPECT_EQ(p.exitCode(), 0);
    std::exit(0);
}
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

// A run of the holders the filter selects, each in its own process
// (forkEach) or all in one, started: each start loads the whole sanitized
// test program again, so a test starts its runs side by side and then
// collects them (finished).
std::unique_ptr<QProcess> startHolders(const QString& filter, bool forkEach = true) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASAN_OPTIONS", "detect_leaks=1");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{"--gtest_also_run_disabled_tests", "--gtest_filter=" + filter};
    if (forkEach) args.prepend("--snv_fork_each");
    p->start(QCoreApplication::applicationFilePath(), args);
    return p;
}
// How a started run ended and what it said.
HolderRun finished(QProcess& p) {
    // A generous limit for the run to happen at all, not a measure of speed.
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}
HolderRun runHolders(const QString& filter, bool forkEach = true) { return finished(*startHolders(filter, forkEach)); }

TEST(TestProcessesTest, EachWayATestCanFailFailsTheRunAndIsNamed) {
    struct Case {
        const char* test;
        bool passes;
        const char* said;
    } cases[] = {
        {"Passes", true, "1 passed, 0 failed"},
        {"Fails", false, "[  FAILED  ] DISABLED_TestProcessesHolder.Fails (exit code 1)"},
        {"Crashes", false, "[  FAILED  ] DISABLED_TestProcessesHolder.Crashes (ended by signal"},
        // Its checks after the end never ran: a status of 0 says nothing.
        {"EndsTheProgramWithSuccess", false,
         "[  FAILED  ] DISABLED_TestProcessesHolder.EndsTheProgramWithSuccess (ended its process before its end"},
        {"EndsItsProcessAtOnce", false,
         "[  FAILED  ] DISABLED_TestProcessesHolder.EndsItsProcessAtOnce (ended its process before its end"},
        {"StartsAProgramThenEndsItsProcess", false,
         "[  FAILED  ] DISABLED_TestProcessesHolder.StartsAProgramThenEndsItsProcess (ended its process before its "
         "end"},
    };
    // Each case a run of its own, the runs side by side.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const Case& c : cases) runs.push_back(startHolders(QStringLiteral("DISABLED_TestProcessesHolder.") + c.test));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.test);
        const HolderRun run = finished(*runs[i]);
        EXPECT_EQ(run.exitCode == 0, c.passes) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String(c.said))) << run.output.toStdString();
    }
}

// A filter that matches no test (a misspelt name, a renamed test) fails the
// run, in a process for each test and in one alike.
TEST(TestProcessesTest, ARunThatSelectsNoTestFails) {
    std::unique_ptr<QProcess> runs[] = {startHolders("DISABLED_TestProcessesHolder.NoSuchTest", true),
                                        startHolders("DISABLED_TestProcessesHolder.NoSuchTest", false)};
    for (const bool forkEach : {true, false}) {
        SCOPED_TRACE(forkEach ? "a process for each test" : "one process");
        const HolderRun run = finished(*runs[forkEach ? 0 : 1]);
        EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("no test matches the filter")) << run.output.toStdString();
    }
}

// Whether this build has the address sanitizer, whose leak checker the runner
// calls at each test's end.
constexpr bool kSanitizedBuild =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

TEST(TestProcessesTest, ALeakFailsItsTestInTheRunOfMany) {
    if (!kSanitizedBuild) GTEST_SKIP() << "built without the sanitizers: no leak checker to call";
    // A sanitized build without the leak checker would pass every leaking test.
    ASSERT_TRUE(__lsan_do_leak_check != nullptr) << "a sanitized build without the leak checker";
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

struct CtestRun {
    int exitCode = -1;
    QString output;
};

// ctest run in `dir` with `args`.
CtestRun ctest(const QString& dir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(SNV_CTEST), args);
    // A generous limit for the run to happen at all, not a measure of speed.
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

// The tests ctest knows of, in its listing's order.
QStringList listed(const QString& output) {
    QStringList names;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const int at = line.indexOf(QLatin1String("Test #"));
        if (at >= 0) names << line.mid(line.indexOf(QLatin1String(": "), at) + 2).trimmed();
    }
    return names;
}

// ctest as this build's groups give it its tests: a whole run and a suite
// run the groups; a test's own name (Suite.Test) runs that test alone.
TEST(TestProcessesTest, CtestFindsATestByItsNameAndRunsASuiteInItsGroups) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {"--snv_write_ctest=" + dir.filePath("groups.cmake")});
    ASSERT_TRUE(writer.waitForFinished(300000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    QFile testFile(dir.filePath("CTestTestfile.cmake"));
    ASSERT_TRUE(testFile.open(QIODevice::WriteOnly));
    testFile.write("include(groups.cmake)\n");
    testFile.close();

    const QString one = QStringLiteral("TestProcessesTest.NoTestSeesWhatAnEarlierOneLeftInItsProcess");
    struct Case {
        QStringList args;
        QStringList tests;  // what ctest lists (none: the groups, no single test among them)
    } cases[] = {
        {{"-N"}, {}},
        {{"-N", "-R", "TestProcessesTest"}, {"TestProcessesTest"}},
        {{"-N", "-R", one}, {one}},
        {{"-N", "-R", "^" + one + "$|^TestProcessesTest$"}, {"TestProcessesTest"}},
        {{"-N", "-R", "TestProcessesTest.ARunThatSelects|" + one},
         {"TestProcessesTest.ARunThatSelectsNoTestFails", one}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtestRun run = ctest(dir.path(), c.args);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        const QStringList names = listed(run.output);
        if (c.tests.isEmpty()) {
            EXPECT_TRUE(names.contains("TestProcessesTest")) << run.output.toStdString();
            EXPECT_TRUE(names.filter(".").isEmpty()) << run.output.toStdString();
        } else {
            EXPECT_EQ(names.join(' ').toStdString(), c.tests.join(' ').toStdString()) << run.output.toStdString();
        }
    }
    // The one test runs, as the groups run theirs.
    const CtestRun run = ctest(dir.path(), {"-R", one, "-V"});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("1 passed, 0 failed")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("100% tests passed, 0 tests failed out of 1")) << run.output.toStdString();
}

}  // namespace
