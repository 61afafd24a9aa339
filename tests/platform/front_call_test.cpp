// A later copy of a program brings the running one to the front.
#include "platform/front_call.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <future>

#include "tests/support/env_guard.h"
#include "tests/support/real_time.h"

namespace snv {
namespace {

// The later copy calls from a thread of its own, as from another process:
// the running copy answers in its event loop.
bool callFromLaterCopy(const QString& program) {
    std::future<bool> answered = std::async(std::launch::async, [program] { return callToFront(program); });
    testing::waitReal([&] { return answered.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                      5000);
    return answered.get();
}

TEST(FrontCallTest, ALaterCopyBringsTheRunningOneOfItsInstallFolderToTheFront) {
    QTemporaryDir first, second;
    int calls = 0;
    {
        EnvGuard home("SNV_HOME", first.path().toUtf8());
        EXPECT_FALSE(callFromLaterCopy("snvst")) << "no copy runs yet";
        ASSERT_TRUE(listenForFrontCalls("snvst", [&] { ++calls; }));
        EXPECT_TRUE(callFromLaterCopy("snvst"));
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(callFromLaterCopy("snv1")) << "another program";
    }
    {
        EnvGuard home("SNV_HOME", second.path().toUtf8());
        EXPECT_FALSE(callFromLaterCopy("snvst")) << "the copy of another install folder";
    }
    EXPECT_EQ(calls, 1);
    stopFrontCalls();
    EnvGuard home("SNV_HOME", first.path().toUtf8());
    EXPECT_FALSE(callFromLaterCopy("snvst")) << "the copy has ended";
}

}  // namespace
}  // namespace snv
