#include "TestSupport.h"

#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/ManualClock.h"
#include "Support/Foundation/SerialQueue.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using namespace corvane;

TEST(SerialQueue, RunsInOrderAndSyncReturnsResults) {
    SerialQueue queue("dev.tavlo.corvane.test");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue.async([&order, i] { order.push_back(i); });
    const auto size = queue.sync([&] { return order.size(); });
    EXPECT_EQ(size, 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    // sync from the queue itself runs inline
    EXPECT_EQ(queue.sync([&] { return queue.sync([&] { return queue.isCurrent() ? 7 : 0; }); }), 7);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructorRunsWhatIsQueued) {
    std::atomic<int> ran = 0;
    {
        SerialQueue queue("dev.tavlo.corvane.test");
        for (int i = 0; i < 50; ++i)
            queue.async([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 50);
}

TEST(MainThread, PostReturnsToMainAndDropsForDestroyedContext) {
    SerialQueue queue("dev.tavlo.corvane.test");
    bool onMain = false;
    bool ranForDead = false;
    auto* context = new QObject;
    queue.sync([&] {
        MainThread::post([&] { onMain = MainThread::isCurrent(); });
        MainThread::post(context, [&] { ranForDead = true; });
    });
    delete context;
    EXPECT_TRUE(test::processEventsUntil([&] { return onMain; }));
    EXPECT_FALSE(ranForDead);
}

TEST(ManualClock, FiresDueTimersInOrderAndCancels) {
    ManualClock clock;
    const Date start = clock.now();
    std::vector<std::pair<int, double>> fired;
    auto a = clock.once(2.0, [&] { fired.push_back({1, secondsBetween(start, clock.now())}); });
    auto b = clock.repeating(1.0, [&] { fired.push_back({2, secondsBetween(start, clock.now())}); });
    auto c = clock.once(1.5, [&] { fired.push_back({3, 0}); });
    c.reset(); // destroyed before it fires
    EXPECT_EQ(clock.advance(2.5), 3);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(2, 1.0));
    EXPECT_EQ(fired[1].first, 1); // both due at 2.0: the earlier-scheduled first
    EXPECT_EQ(fired[2].first, 2);
    EXPECT_DOUBLE_EQ(secondsBetween(start, clock.now()), 2.5);
    EXPECT_FALSE(a->isActive());
    b->cancel();
    EXPECT_EQ(clock.advance(10), 0);
    EXPECT_EQ(clock.hostTimeNanos() - 1'000'000'000, 12'500'000'000);
}

TEST(SerialQueue, DestroyedFromItsOwnTaskFinishesTheRestSafely) {
    auto* queue = new SerialQueue("dev.tavlo.corvane.test");
    std::promise<void> bothQueued;
    std::promise<void> lastRan;
    queue->async([queue, queued = bothQueued.get_future().share()] {
        queued.wait();
        delete queue;
    });
    queue->async([&lastRan] { lastRan.set_value(); });
    bothQueued.set_value();
    EXPECT_EQ(lastRan.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
