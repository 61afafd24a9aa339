// The event queue with events posted from other threads (the transfer
// control's own): each thread's events run on the user-interface thread, all
// of them, in the order that thread posted them.

#include "platform/event_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <thread>
#include <vector>

#include "tests/support/real_time.h"

namespace snv {
namespace {

TEST(EventQueueThreads, EventsPostedByOtherThreadsRunOnTheWindowThreadEachThreadsInOrder) {
    ASSERT_FALSE(EventQueue::manualDelivery());
    constexpr int kThreads = 4, kEach = 500;
    int sources[kThreads] = {};
    std::vector<std::vector<int>> ran(kThreads);
    int elsewhere = 0;
    QThread* const window = QThread::currentThread();
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                EventQueue::post(&sources[t], [&, t, i] {
                    if (QThread::currentThread() != window) ++elsewhere;
                    ran[t].push_back(i);
                });
        });
    // The window thread delivers while they post.
    const auto all = [&] {
        size_t n = 0;
        for (const auto& r : ran) n += r.size();
        return n == size_t(kThreads) * kEach;
    };
    EXPECT_TRUE(testing::waitReal(all, 120000));
    for (std::thread& p : posters) p.join();
    EXPECT_TRUE(testing::waitReal(all, 120000));
    EXPECT_EQ(elsewhere, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ran[t].size(), size_t(kEach)) << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(ran[t][i], i) << t;
    }
    EXPECT_EQ(EventQueue::pending(), 0u);
}

}  // namespace
}  // namespace snv
