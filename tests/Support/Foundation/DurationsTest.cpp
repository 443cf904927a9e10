#include "Support/Foundation/Durations.h"
#include "Audio/AudibleFloor.h"
#include "Support/App/WatchedAppNames.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Case {
    double seconds;
    const char* text;
};
} // namespace

TEST(Durations, Clock) {
    for (const Case c :
         {Case{0, "00:00"}, Case{7.9, "00:07"}, Case{75, "01:15"}, Case{3599.99, "59:59"},
          Case{3600, "1:00:00"}, Case{3725.5, "1:02:05"}, Case{360000, "100:00:00"}, Case{-4, "00:00"},
          Case{notANumber, "00:00"}, Case{infinity, "00:00"}, Case{-infinity, "00:00"}})
        EXPECT_EQ(Durations::clock(c.seconds), c.text) << c.seconds;
    // Beyond any call, still a clock and not undefined behaviour.
    EXPECT_TRUE(QRegularExpression("^\\d+:\\d\\d:\\d\\d$").match(Durations::clock(1e300)).hasMatch());
}

TEST(Durations, SpokenUsesAtMostTwoAbbreviatedUnits) {
    for (const Case c :
         {Case{0, "0 sec"}, Case{1, "1 sec"}, Case{45, "45 sec"}, Case{59.9, "59 sec"}, Case{60, "1 min"},
          Case{125, "2 min, 5 sec"}, Case{3600, "1 hr"}, Case{3725, "1 hr, 2 min"}, Case{3605, "1 hr"},
          Case{7322, "2 hr, 2 min"}, Case{-5, "0 sec"}, Case{infinity, ""}, Case{notANumber, ""}})
        EXPECT_EQ(Durations::spoken(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(Durations::spoken(std::nullopt), "");
}

TEST(Durations, ApproximateUsesWideUnitsAndSecondsOnlyBelowAMinute) {
    for (const Case c :
         {Case{0, "0 seconds"}, Case{1, "1 second"}, Case{45, "45 seconds"}, Case{59.9, "59 seconds"},
          Case{60, "1 minute"}, Case{119, "1 minute"}, Case{600, "10 minutes"}, Case{3600, "1 hour"},
          Case{3720, "1 hour, 2 minutes"}, Case{7260, "2 hours, 1 minute"}, Case{90061, "25 hours, 1 minute"},
          Case{-3, "0 seconds"}, Case{notANumber, "0 seconds"}, Case{infinity, "0 seconds"}})
        EXPECT_EQ(Durations::approximate(c.seconds), c.text) << c.seconds;
}

TEST(Durations, LineJoinsThePresentNonEmptyParts) {
    EXPECT_EQ(Durations::line({"14:05", std::nullopt, "", "12 min"}), "14:05 \u00B7 12 min");
    EXPECT_EQ(Durations::line({Durations::spoken(std::nullopt), std::nullopt}), "");
    EXPECT_EQ(Durations::line({}), "");
    EXPECT_EQ(Durations::line({"only"}), "only");
}

TEST(WatchedAppNames, ListsTheEnabledNames) {
    const WatchedApp slack{"Slack", "com.tinyspeck.slackmacgap"};
    const WatchedApp zoom{"Zoom", "us.zoom"};
    const WatchedApp teams{"Teams", "com.microsoft.teams"};
    const WatchedApp off{"Discord", "com.hnc.Discord", false};
    const WatchedApp odd{"%1 %2", "odd"};
    struct ListCase {
        QList<WatchedApp> apps;
        const char* text;
    };
    for (const auto& c : {ListCase{{}, "calls"}, ListCase{{off}, "calls"}, ListCase{{slack, off}, "Slack"},
                          ListCase{{slack, zoom}, "Slack and Zoom"},
                          ListCase{{slack, off, zoom, teams}, "Slack, Zoom, and Teams"},
                          ListCase{{odd, slack}, "%1 %2 and Slack"}})
        EXPECT_EQ(WatchedAppNames::list(c.apps), c.text);
}

TEST(DesignMeter, DisplayFloorIsMinusFiftyDecibels) {
    EXPECT_NEAR(20 * std::log10(AudibleFloor::amplitude), -50.0, 1e-4);
}
