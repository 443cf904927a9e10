#include "Support/Foundation/TimerScheduler.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

TEST(TimerScheduler, IntervalsOutsideAnIntOfMillisecondsAreClamped) {
    const struct {
        const char* label;
        double seconds;
        bool firesAtOnce;
    } cases[] = {
        {"NaN", std::nan(""), true},
        {"negative", -5, true},
        {"minus infinity", -std::numeric_limits<double>::infinity(), true},
        {"beyond an int of milliseconds", 1e12, false},
        {"infinity", std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        bool fired = false;
        const auto timer = TimerScheduler::main().once(c.seconds, [&fired] { fired = true; });
        if (c.firesAtOnce) {
            EXPECT_TRUE(test::processEventsUntil([&fired] { return fired; })) << c.label;
        } else {
            EXPECT_FALSE(test::processEventsUntil([&fired] { return fired; }, 100)) << c.label;
            EXPECT_TRUE(timer->isActive()) << c.label;
        }
    }
}
