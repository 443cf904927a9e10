#include "Support/Foundation/Timestamps.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Timestamps, AcceptsTheTwoInternetForms) {
    const auto base = Timestamps::date("2026-03-04T09:15:02Z");
    ASSERT_TRUE(base);
    struct Case {
        const char* text;
        double offsetFromBase;
    };
    for (const Case c : {Case{"2026-03-04T09:15:02.345Z", 0.345}, Case{"2026-03-04T10:15:02+01:00", 0},
                         Case{"2026-03-04T04:15:02.5-05:00", 0.5}}) {
        const auto parsed = Timestamps::date(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_NEAR(secondsBetween(*base, *parsed), c.offsetFromBase, 1e-6) << c.text;
    }
}

TEST(Timestamps, RefusesOtherForms) {
    for (const char* text : {"2026-03-04", "2026-03-04T09:15:02", "09:15:02Z", "2026-03-04 09:15:02Z",
                             "2026-02-30T09:15:02Z", "2026-03-04T24:00:00Z", "2026-03-04T09:15:02.Z",
                             "2026-03-04T09:15:02+0100", " 2026-03-04T09:15:02Z", "", "garbage",
                             // Well formed, but beyond what the clock can hold.
                             "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z", "2262-04-12T00:00:00Z"}) {
        EXPECT_FALSE(Timestamps::date(text)) << text;
    }
}

TEST(Timestamps, WritesUtcWithThreeDigitsAndRoundTrips) {
    const auto date = Timestamps::date("2026-03-04T10:15:02.345+01:00");
    ASSERT_TRUE(date);
    EXPECT_EQ(Timestamps::string(*date), "2026-03-04T09:15:02.345Z");
    EXPECT_EQ(Timestamps::string(dateFromSecondsSince1970(0)), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(Timestamps::string(dateFromSecondsSince1970(951782400.0)), "2000-02-29T00:00:00.000Z");
}
