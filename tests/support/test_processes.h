#pragma once
// How the test program runs its tests as processes.
//
// Loading the sanitized test program (its libraries' relocations, the
// sanitizer's registration of every global) costs far more than most tests
// take. So ctest does not start the program once per test: it starts it once
// per group of a suite's tests with --snv_fork_each, and the program starts
// each test of the group in a process of its own, forked before anything of a
// test (not even the QApplication) exists. Each test still runs alone in a
// fresh process, as a run of the program with its one test would.
//
//   snv_tests --snv_fork_each [--gtest_filter=...]   each test in its own process
//   snv_tests --snv_write_ctest=FILE                 writes ctest's groups for this build
//   snv_tests [--gtest_filter=...]                   every test in this one process, as gtest does
//
// Either way a filter that selects no test fails the run. Under
// --snv_fork_each a test passes only when gtest's run of it came to its end
// (its premature-exit file, TEST_PREMATURE_EXIT_FILE, is gone), it passed, and
// the leak checker found nothing at its end.

#include <functional>
#include <string>

namespace snv {

struct TestProcessMode {
    bool forkEach = false;  // --snv_fork_each
    std::string ctestFile;  // --snv_write_ctest=FILE
};

// Takes this program's own flags out of argv (before gtest reads it).
TestProcessMode takeTestProcessFlags(int& argc, char** argv);

// Writes the ctest script that runs the registered tests (after
// InitGoogleTest): one ctest test a group of up to `perGroup` tests of one
// suite (one test a group for the request exchange's real-server suites,
// whose tests take up to a minute each), named after the suite ("Suite", or
// "Suite/2" for its second group),
// each run with --snv_fork_each. When ctest's -R picks tests by name and a
// group's name does not match it, each test of the group whose own name
// ("Suite.Test") matches is a ctest test of its own, under that name. 0
// written, 1 when the file cannot be.
int writeCtestGroups(const std::string& file, int perGroup = 8);

// What a run of the selected tests in this process comes to, given what
// RUN_ALL_TESTS() returned: 1 when it selected no test (a listing aside).
int noTestSelectedFails(int code);

// Runs every test the gtest filter selects in a process of its own, one after
// the other: the child runs runOne() with the filter set to its one test.
// Says each failed test and a closing count; 0 when every test passed, 1
// when one failed or none was selected.
int runEachTestInItsOwnProcess(const std::function<int()>& runOne);

}  // namespace snv
