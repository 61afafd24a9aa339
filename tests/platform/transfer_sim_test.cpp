// The simulated transfer control on virtual time: the states of a scripted
// success and failure, the busy refusal and a cancelled request's silence.

#include "platform/transfer_sim.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/scheduler.h"

namespace snv {
namespace {

TEST(SimTransfer, StatesFollowTheScriptAndACancelledRequestSaysNothingMore) {
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    SimTransfer t;
    std::vector<int> states;
    t.StateChanged = [&](int s) { states.push_back(s); };
    const TransferRequest r{{QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p")},
                            TransferVerb::Send,
                            QStringLiteral("/tmp/x"),
                            QStringLiteral("FM1/x"),
                            {}};
    // Each accepted Execute takes the next entry. As the checks below show, the first ends with
    // code 0 after 500 ms, and the second stops at state 5 and fails with 530 by 200 ms.
    t.script = {{0, {}, 7, 500, 7}, {530, QStringLiteral("denied"), 7, 200, 5}, {0, {}, 7, -1, 7}};

    t.Execute(r);
    scheduler.settle();
    EXPECT_EQ(states, std::vector<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(t.StillExecuting());
    // A busy control refuses by throwing and uses up no script entry: the next accepted request
    // still gets the 530 one.
    EXPECT_THROW(t.Execute(r), TransferError);
    scheduler.runFor(500);
    EXPECT_EQ(states, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}));
    EXPECT_FALSE(t.StillExecuting());
    EXPECT_EQ(t.ResponseCode(), 0);

    states.clear();
    t.Execute(r);
    scheduler.runFor(200);
    EXPECT_EQ(states, std::vector<int>({1, 2, 3, 4, 5, 11}));
    EXPECT_EQ(t.ResponseCode(), 530);
    EXPECT_EQ(t.ResponseInfo(), "denied");

    states.clear();
    t.Execute(r);
    // Cancelled before the scheduler runs, so even state 1 must not arrive; this holds only
    // because Execute reports no state from inside its own call.
    t.Cancel();
    scheduler.runFor(60000);
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(t.StillExecuting());
    EXPECT_EQ(t.cancels, 1);
    // Execute was called four times, but the refused call is not recorded.
    EXPECT_EQ(t.requests.size(), 3u);
}

}  // namespace
}  // namespace snv
