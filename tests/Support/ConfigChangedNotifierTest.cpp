#include "Support/ConfigChangedNotifier.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace corvane;

TEST(ConfigChangedNotifier, NotifiesOnTheMainThreadWhoeverPosts) {
    auto& notifier = ConfigChangedNotifier::shared();
    EXPECT_STREQ(ConfigChangedNotifier::name, "corvane.configChanged");
    std::vector<bool> onMainThread;
    const auto connection = QObject::connect(&notifier, &ConfigChangedNotifier::configChanged, [&] {
        onMainThread.push_back(QThread::currentThread() == qApp->thread());
    });

    notifier.post();
    EXPECT_EQ(onMainThread, std::vector<bool>{true}); // at once on the main thread

    std::thread([&] { ConfigChangedNotifier::shared().post(); }).join();
    EXPECT_EQ(onMainThread.size(), 1u);
    ASSERT_TRUE(test::processEventsUntil([&] { return onMainThread.size() == 2; }));
    EXPECT_TRUE(onMainThread[1]);
    QObject::disconnect(connection);
}
