#include "TestSupport.h"

#include "Platform/QuitSignals.h"

#include <csignal>

#include <gtest/gtest.h>

using namespace corvane;

TEST(QuitSignals, TerminateAndInterruptArriveOnTheMainThread) {
    QuitSignals installed;
    ASSERT_TRUE(installed.isInstalled());
    QuitSignals second;
    EXPECT_FALSE(second.isInstalled()) << "one per process";

    std::vector<int> asked;
    QObject::connect(&installed, &QuitSignals::quitRequested, [&](int number) { asked.push_back(number); });
    ::raise(SIGTERM);
    EXPECT_TRUE(asked.empty()) << "never inside the signal handler";
    EXPECT_TRUE(test::processEventsUntil([&] { return asked.size() == 1; }));
    ::raise(SIGINT);
    EXPECT_TRUE(test::processEventsUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(asked, (std::vector<int>{SIGTERM, SIGINT}));
}
