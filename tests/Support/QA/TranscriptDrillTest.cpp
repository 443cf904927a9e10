#include "Support/QA/TranscriptDrill.h"
#include "Support/Foundation/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;

TEST(DecimalTextTest, ShortestFormReadsBackWithPointOnWholeNumbers) {
    EXPECT_EQ(shortestDecimal(12.5), "12.5");
    EXPECT_EQ(shortestDecimal(100), "100.0");
    EXPECT_EQ(shortestDecimal(-3), "-3.0");
    EXPECT_EQ(shortestDecimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(shortestDecimal(1e300), "1e+300");
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::infinity()), "inf");
}

TEST(TranscriptDrillTest, DescriptionNamesEachFieldOrNone) {
    EXPECT_EQ(TranscriptDrill{}.description(), "seek=none play=false hover=none stopsFollowing=false");
    const TranscriptDrill drill{.seek = 30, .play = true, .hover = -1, .stopsFollowing = true};
    EXPECT_EQ(drill.description(), "seek=30.0 play=true hover=-1 stopsFollowing=true");
    EXPECT_TRUE(TranscriptDrill{}.isEmpty());
    EXPECT_FALSE(drill.isEmpty());
}
