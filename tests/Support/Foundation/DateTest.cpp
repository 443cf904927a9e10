#include "Support/Foundation/Date.h"
#include "Support/Foundation/Timestamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {
Date at(const char* text) {
    const auto date = Timestamps::date(QString::fromLatin1(text));
    EXPECT_TRUE(date) << text;
    return date.value_or(Date{});
}
} // namespace

// Dates read from files can lie further apart, or be moved further, than the clock can count.
TEST(Date, ArithmeticBeyondTheClocksRangeNeitherWrapsNorOverflows) {
    const double year = 365.2425 * 86400;
    const double farApart = 204535.0 * 86400; // the days from 1700 to 2260
    EXPECT_DOUBLE_EQ(secondsBetween(at("1700-01-01T00:00:00Z"), at("2260-01-01T00:00:00Z")), farApart);
    EXPECT_DOUBLE_EQ(secondsBetween(at("2260-01-01T00:00:00Z"), at("1700-01-01T00:00:00Z")), -farApart);
    EXPECT_EQ(secondsBetween(at("2026-03-04T09:15:02Z"), at("2026-03-04T09:15:03.5Z")), 1.5);

    struct Case {
        const char* from;
        double seconds;
        Date expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case c : {Case{"2026-03-04T09:15:02Z", 1.5, at("2026-03-04T09:15:03.5Z")},
                         Case{"2026-03-04T09:15:02Z", -86400, at("2026-03-03T09:15:02Z")},
                         Case{"2260-01-01T00:00:00Z", 10 * year, Date::max()},
                         Case{"1700-01-01T00:00:00Z", -100 * year, Date::min()},
                         Case{"2026-03-04T09:15:02Z", 1e300, Date::max()},
                         Case{"2026-03-04T09:15:02Z", -infinity, Date::min()},
                         Case{"2026-03-04T09:15:02Z", std::nan(""), at("2026-03-04T09:15:02Z")}}) {
        EXPECT_EQ(addingSeconds(at(c.from), c.seconds), c.expected) << c.from << " + " << c.seconds;
    }
}
