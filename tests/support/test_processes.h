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
// suite, named after the suite ("Suite", or "Suite/2" for its second group),
// each run with --snv_fork_each. 0 written, 1 when the file cannot be.
int writeCtestGroups(const std::string& file, int perGroup = 8);

// Runs every test the gtest filter selects in a process of its own, one after
// the other: the child runs runOne() with the filter set to its one test.
// Says each failed test and a closing count; 0 when every test passed.
int runEachTestInItsOwnProcess(const std::function<int()>& runOne);

}  // namespace snv
