// The reboot request: the configured command through the launcher, as a
// program and its arguments.
#include "platform/reboot.h"

#include <gtest/gtest.h>

#include "tests/support/env_guard.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

// Each case asks for a reboot twice, first with the launcher accepting and then refusing, and
// reboot() must hand back the launcher's answer.
TEST(RebootTest, RunsTheConfiguredCommandThroughTheLauncherAsAnArgumentList) {
    // An unset or empty setting falls back to systemctl reboot. No shell reads the text: quotes
    // keep a path with a space in one piece, and the semicolon stays part of the argument --now;.
    const struct {
        const char* configured;  // nullptr: not set
        QStringList command;
    } cases[] = {
        {nullptr, {"systemctl", "reboot"}},
        {"", {"systemctl", "reboot"}},
        {"sudo -n /sbin/shutdown -r now", {"sudo", "-n", "/sbin/shutdown", "-r", "now"}},
        {"\"/opt/my tools/reboot\" --now; rm -rf x", {"/opt/my tools/reboot", "--now;", "rm", "-rf", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured ? c.configured : "unset");
        EnvGuard env("SNV_REBOOT_COMMAND", c.configured);
        // A new launcher for each case, so the count below starts at zero.
        TestLauncher starts;
        EXPECT_TRUE(systemReboot().reboot());
        ASSERT_EQ(starts.starts.size(), 1u);
        EXPECT_EQ(QStringList{starts.starts[0].program} + starts.starts[0].arguments, c.command);
        starts.result = false;  // refused
        EXPECT_FALSE(systemReboot().reboot());
    }
}

}  // namespace
}  // namespace snv
