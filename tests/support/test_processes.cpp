#include "tests/support/test_processes.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

// The leak checker's entry, present in sanitized builds only.
extern "C" __attribute__((weak)) void __lsan_do_leak_check();

namespace snv {
namespace {

// A test that has not ended after this long is ended and counted failed (what
// ctest's own timeout was for a test run alone).
constexpr auto kTestTimeout = std::chrono::seconds(600);

// A suite's limit for each of its tests. The day of unattended play
// (PlayoutSoakTest) is 288,000 ticks of virtual time: about 145 s of CPU
// under the sanitizers (most of it the address sanitizer's bookkeeping of
// each allocation), over ten minutes on a loaded machine; its suite has a
// limit of its own, for its one test and its group's ctest limit alike.
std::chrono::seconds limitOf(const std::string& suite) {
    if (suite == "PlayoutSoakTest") return std::chrono::seconds(2400);
    return kTestTimeout;
}
std::chrono::seconds limitOfTest(const std::string& name) { return limitOf(name.substr(0, name.find('.'))); }

// Sanitizer options a suite's ctest group adds to those of the environment
// (ASAN_OPTIONS), "" none. The day of play makes some 37 million
// allocations, and the address sanitizer keeps the stack each was made from:
// at its default 30 frames, the frames through the libraries built without
// frame pointers make almost 4 million different stacks, whose store (over
// 200 MB) costs a third of the day's time. Two frames a stack find the same
// faults and leaks (a report names where the memory was made and its
// caller); a run by hand has the whole stacks.
std::string sanitizerOptionsOf(const std::string& suite) {
    if (suite == "PlayoutSoakTest") return "malloc_context_size=2";
    return {};
}

// How many of a suite's tests one ctest group runs. The request exchange's
// tests against the test FTP server (the suites of the fixtures named
// ExchangeReal... and RequestFlow..., a parameterized one as
// "Modes/ExchangeRealHostTest") take up to a minute each, most of it waiting
// for the server and the transfer control: each test is a group of its own,
// so that ctest runs them side by side and no group runs for minutes.
std::size_t testsPerGroupOf(const std::string& suite, std::size_t perGroup) {
    const std::string fixture = suite.substr(suite.rfind('/') + 1);
    for (const char* alone : {"ExchangeReal", "RequestFlow"})
        if (fixture.rfind(alone, 0) == 0) return 1;
    return perGroup;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        const auto at = text.find(by, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

bool matchesAny(const std::vector<std::string>& patterns, const std::string& name) {
    for (const auto& p : patterns)
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), 0) == 0) return true;
    return false;
}

// gtest's filter: positive patterns, then after a '-' negative ones, each
// list separated by ':'; an empty positive list selects everything.
bool filterSelects(const std::string& filter, const std::string& name) {
    const auto dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const bool in = positive.empty() || matchesAny(split(positive, ':'), name);
    return in && !matchesAny(split(negative, ':'), name);
}

bool disabled(const std::string& suite, const std::string& test) {
    return suite.rfind("DISABLED_", 0) == 0 || test.rfind("DISABLED_", 0) == 0;
}

// The registered tests, suite by suite in registration order.
std::vector<std::pair<std::string, std::vector<std::string>>> registeredTests(bool withDisabled) {
    std::vector<std::pair<std::string, std::vector<std::string>>> suites;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const auto* suite = unit->GetTestSuite(i);
        std::vector<std::string> names;
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const auto* info = suite->GetTestInfo(j);
            if (!withDisabled && disabled(suite->name(), info->name())) continue;
            names.push_back(std::string(suite->name()) + "." + info->name());
        }
        if (!names.empty()) suites.emplace_back(suite->name(), std::move(names));
    }
    return suites;
}

std::string ownExecutable() {
    char path[4096];
    const auto n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// How one child ended, as words; empty when it passed. `leftEarly`: its
// premature-exit file was still there, so gtest's run of its test never came
// to its end, whatever the status says.
std::string failureOf(int status, bool timedOut, bool leftEarly, std::chrono::seconds limit) {
    if (timedOut) return "did not end within " + std::to_string(limit.count()) + " s";
    if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (leftEarly) return "ended its process before its end, exit code " + std::to_string(code);
    if (code != 0) return "exit code " + std::to_string(code);
    return {};
}

// Takes TEST_PREMATURE_EXIT_FILE out of the environment once gtest has made
// the file, so that a program the test starts (a holder: this program again)
// does not make, or remove, the same file.
class PrematureExitFileKept : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { unsetenv("TEST_PREMATURE_EXIT_FILE"); }
};

// A folder of this run's own for the tests' premature-exit files.
struct ExitFileFolder {
    std::string path;
    ExitFileFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/snv-tests.XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ExitFileFolder() {
        if (!path.empty()) rmdir(path.c_str());
    }
};

}  // namespace

TestProcessMode takeTestProcessFlags(int& argc, char** argv) {
    TestProcessMode mode;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--snv_fork_each") {
            mode.forkEach = true;
        } else if (arg.rfind("--snv_write_ctest=", 0) == 0) {
            mode.ctestFile = arg.substr(std::strlen("--snv_write_ctest="));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return mode;
}

int writeCtestGroups(const std::string& file, int perGroup) {
    const std::string tmp = file + ".tmp";
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
        return 1;
    }
    const size_t group = perGroup > 0 ? static_cast<size_t>(perGroup) : 1;
    // ctest reads this file itself, in its own process: its command line is
    // /proc/self/cmdline, where the expression of -R (--tests-regex) is found.
    out << "# The test program's tests for ctest, written by the program after each\n"
           "# build (--snv_write_ctest). A group runs up to "
        << group
        << " tests of one suite, each in a\n"
           "# process of its own. When ctest picks tests by name (-R) and a group's name\n"
           "# does not match, each of the group's tests whose own name (Suite.Test)\n"
           "# matches is a ctest test of its own under that name, so that\n"
           "# ctest -R Suite.Test runs that test.\n"
        << "set(snv_tests_exe [==[" << ownExecutable() << "]==])\n"
        << R"(set(snv_tests_regex "")
if(EXISTS /proc/self/cmdline)
  file(STRINGS /proc/self/cmdline snv_tests_args)
  list(LENGTH snv_tests_args snv_tests_argc)
  set(snv_tests_i 1)
  while(snv_tests_i LESS snv_tests_argc)
    list(GET snv_tests_args ${snv_tests_i} snv_tests_arg)
    math(EXPR snv_tests_i "${snv_tests_i} + 1")
    if(snv_tests_arg MATCHES "^(-R|--tests-regex)$" AND snv_tests_i LESS snv_tests_argc)
      list(GET snv_tests_args ${snv_tests_i} snv_tests_regex)
    endif()
  endwhile()
endif()
function(snv_tests_run name limit sanitizer)
  list(JOIN ARGN ":" filter)
  list(LENGTH ARGN count)
  math(EXPR timeout "${count} * ${limit} + 60")
  add_test(${name} ${snv_tests_exe} --snv_fork_each --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${timeout})
  if(NOT sanitizer STREQUAL "")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::${sanitizer}")
  endif()
endfunction()
function(snv_tests_group name limit sanitizer)
  if(snv_tests_regex STREQUAL "" OR name MATCHES "${snv_tests_regex}")
    snv_tests_run(${name} ${limit} "${sanitizer}" ${ARGN})
  else()
    foreach(test IN LISTS ARGN)
      if(test MATCHES "${snv_tests_regex}")
        snv_tests_run(${test} ${limit} "${sanitizer}" ${test})
      endif()
    endforeach()
  endif()
endfunction()
)";
    for (const auto& [suite, names] : registeredTests(false)) {
        const size_t size = testsPerGroupOf(suite, group);
        const size_t groups = (names.size() + size - 1) / size;
        for (size_t g = 0; g < groups; ++g) {
            // Groups of even size: a suite of 9 runs as 5 and 4, not 8 and 1.
            const size_t from = names.size() * g / groups;
            const size_t to = names.size() * (g + 1) / groups;
            out << "snv_tests_group([==[" << (groups == 1 ? suite : suite + "/" + std::to_string(g + 1)) << "]==] "
                << limitOf(suite).count() << " [==[" << sanitizerOptionsOf(suite) << "]==]";
            for (size_t i = from; i < to; ++i) out << " [==[" << names[i] << "]==]";
            out << ")\n";
        }
    }
    out.close();
    if (!out || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

int noTestSelectedFails(int code) {
    if (GTEST_FLAG_GET(list_tests) || ::testing::UnitTest::GetInstance()->test_to_run_count() > 0) return code;
    std::printf("[  FAILED  ] no test matches the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    std::fflush(stdout);
    return 1;
}

int runEachTestInItsOwnProcess(const std::function<int()>& runOne) {
    // A listing lists, in this process.
    if (GTEST_FLAG_GET(list_tests)) return runOne();
    const std::string filter = GTEST_FLAG_GET(filter);
    std::vector<std::string> selected;
    for (const auto& suite : registeredTests(GTEST_FLAG_GET(also_run_disabled_tests)))
        for (const auto& name : suite.second)
            if (filterSelects(filter, name)) selected.push_back(name);
    if (selected.empty()) {
        std::printf("[  FAILED  ] no test matches the filter \"%s\"\n", filter.c_str());
        std::fflush(stdout);
        return 1;
    }
    const ExitFileFolder exitFiles;
    if (exitFiles.path.empty()) {
        std::printf("[  FAILED  ] no folder for the tests' premature-exit files: %s\n", std::strerror(errno));
        std::fflush(stdout);
        return 1;
    }

    const pid_t runner = getpid();
    std::vector<std::pair<std::string, std::string>> failed;
    for (size_t i = 0; i < selected.size(); ++i) {
        const std::string& name = selected[i];
        // gtest makes this file as its run starts and removes it at the run's
        // end: a test that ends its process before (exit(0) in the test, or
        // anything before the run) leaves it. It is made here already, so that
        // an end before gtest's run leaves it too.
        const std::string exitFile = exitFiles.path + "/" + std::to_string(i);
        if (FILE* made = std::fopen(exitFile.c_str(), "w")) {
            std::fclose(made);
        } else {
            failed.emplace_back(name, "could not make its premature-exit file " + exitFile);
            continue;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            failed.emplace_back(name, std::string("could not start: ") + std::strerror(errno));
            unlink(exitFile.c_str());
            continue;
        }
        if (child == 0) {
            // The test's process ends with the runner, and takes its own children with it when ended.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != runner) _exit(1);
            setpgid(0, 0);
            GTEST_FLAG_SET(filter, name);
            setenv("TEST_PREMATURE_EXIT_FILE", exitFile.c_str(), 1);
            ::testing::UnitTest::GetInstance()->listeners().Append(new PrematureExitFileKept);
            int code = runOne();
            // The filter names this one test: a run of any other number ran something else.
            const int ran = ::testing::UnitTest::GetInstance()->test_to_run_count();
            if (ran != 1) {
                std::printf("[  FAILED  ] %s: the filter ran %d tests instead of this one\n", name.c_str(), ran);
                code = 1;
            }
            // The test is over: its leaks are looked for now, while everything the
            // program keeps for good is still reachable, and the process ends without
            // taking down the program's globals one by one (which only costs time).
            std::fflush(stdout);
            std::fflush(stderr);
            if (__lsan_do_leak_check) __lsan_do_leak_check();
            _exit(code);
        }
        setpgid(child, child);
        int status = 0;
        bool timedOut = false;
        const std::chrono::seconds limit = limitOfTest(name);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t got = waitpid(child, &status, WNOHANG);
            if (got == child || (got < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() > deadline) {
                timedOut = true;
                kill(-child, SIGKILL);
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool leftEarly = unlink(exitFile.c_str()) == 0;
        const std::string why = failureOf(status, timedOut, leftEarly, limit);
        if (!why.empty()) failed.emplace_back(name, why);
    }

    for (const auto& [name, why] : failed) std::printf("[  FAILED  ] %s (%s)\n", name.c_str(), why.c_str());
    std::printf("%zu passed, %zu failed\n", selected.size() - failed.size(), failed.size());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

}  // namespace snv
