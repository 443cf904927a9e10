#include "TestSupport.h"

#include "Support/Config/ConfigNotifications.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace corvane;

TEST(ConfigNotifications, ArriveOnTheMainThreadFromAnyThread) {
    std::vector<QThread*> threads;
    QObject::connect(&ConfigNotifications::shared(), &ConfigNotifications::configChanged,
                     [&] { threads.push_back(QThread::currentThread()); });
    ConfigNotifications::shared().postConfigChanged();
    EXPECT_EQ(threads.size(), 1u) << "posted on the main thread, delivered at once";

    std::thread([] { ConfigNotifications::shared().postConfigChanged(); }).join();
    ASSERT_TRUE(test::processEventsUntil([&] { return threads.size() == 2; }));
    EXPECT_EQ(threads[1], QThread::currentThread());
    EXPECT_EQ(ConfigNotifications::name(), "corvane.configChanged");
}
