#include "tests/support/test_processes.h"

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string joined(const std::vector<std::string>& names, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (i > from ? ":" : "") + names[i];
    return out;
}

// How one child ended, as words; empty when it passed.
std::string failureOf(int status, bool timedOut) {
    if (timedOut) return "did not end within " + std::to_string(kTestTimeout.count()) + " s";
    if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "exit code " + std::to_string(WEXITSTATUS(status));
    return {};
}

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
    const std::string exe = ownExecutable();
    const std::string tmp = file + ".tmp";
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", tmp.c_str());
        return 1;
    }
    const size_t group = perGroup > 0 ? static_cast<size_t>(perGroup) : 1;
    for (const auto& [suite, names] : registeredTests(false)) {
        const size_t groups = (names.size() + group - 1) / group;
        for (size_t g = 0; g < groups; ++g) {
            // Groups of even size: a suite of 9 runs as 5 and 4, not 8 and 1.
            const size_t from = names.size() * g / groups;
            const size_t to = names.size() * (g + 1) / groups;
            const std::string name = groups == 1 ? suite : suite + "/" + std::to_string(g + 1);
            const auto count = static_cast<long>(to - from);
            out << "add_test([==[" << name << "]==] [==[" << exe
                << "]==] --snv_fork_each [==[--gtest_filter=" << joined(names, from, to) << "]==])\n"
                << "set_tests_properties([==[" << name
                << "]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT " << count * kTestTimeout.count() + 60
                << ")\n";
        }
    }
    out.close();
    if (!out || std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

int runEachTestInItsOwnProcess(const std::function<int()>& runOne) {
    const std::string filter = GTEST_FLAG_GET(filter);
    std::vector<std::string> selected;
    for (const auto& suite : registeredTests(GTEST_FLAG_GET(also_run_disabled_tests)))
        for (const auto& name : suite.second)
            if (filterSelects(filter, name)) selected.push_back(name);

    const pid_t runner = getpid();
    std::vector<std::pair<std::string, std::string>> failed;
    for (const auto& name : selected) {
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = fork();
        if (child < 0) {
            failed.emplace_back(name, std::string("could not start: ") + std::strerror(errno));
            continue;
        }
        if (child == 0) {
            // The test's process ends with the runner, and takes its own children with it when ended.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != runner) _exit(1);
            setpgid(0, 0);
            GTEST_FLAG_SET(filter, name);
            const int code = runOne();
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
        const auto deadline = std::chrono::steady_clock::now() + kTestTimeout;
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
        const std::string why = failureOf(status, timedOut);
        if (!why.empty()) failed.emplace_back(name, why);
    }

    for (const auto& [name, why] : failed) std::printf("[  FAILED  ] %s (%s)\n", name.c_str(), why.c_str());
    std::printf("%zu passed, %zu failed\n", selected.size() - failed.size(), failed.size());
    std::fflush(stdout);
    return failed.empty() ? 0 : 1;
}

}  // namespace snv
