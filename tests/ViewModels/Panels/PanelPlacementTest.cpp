// Placement rules of floating panels in panel coordinates (y up), on made-up displays.
#include "TestSupport.h"

#include "Support/Foundation/Log.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Panels/PanelPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using Occupant = FloatingPanels::Occupant;

namespace {
// A 1440 × 900 primary display with a 25 px bar at the top, and a second one to its right.
ScreenSet twoDisplays(QPointF pointer) {
    ScreenSet set;
    set.screens = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
                   {QRectF(1440, 0, 1920, 1080), QRectF(1440, 40, 1920, 1040)}};
    set.primary = 0;
    set.pointer = pointer;
    return set;
}

ScreenSet oneDisplay(QRectF visible) {
    ScreenSet set;
    set.screens = {{QRectF(0, 0, 1440, 900), visible}};
    set.primary = 0;
    return set;
}
} // namespace

TEST(PanelPlacement, ClampedMovesIntoTheAreaAndPinsWhatDoesNotFitAtTheLowMargin) {
    const QRectF area(100, 50, 400, 300);
    struct Case {
        const char* what;
        QRectF rect;
        QPointF expected;
    };
    const Case cases[] = {
        {"fits, untouched", {200, 100, 100, 50}, {200, 100}},
        {"beyond the right and top", {480, 330, 100, 50}, {384, 284}},
        {"beyond the left and bottom", {0, 0, 100, 50}, {116, 66}},
        {"too wide and too tall", {300, 100, 500, 400}, {116, 66}},
    };
    for (const Case& c : cases) {
        const QRectF result = PanelPlacement::clamped(c.rect, area, 16);
        EXPECT_EQ(result.topLeft(), c.expected) << c.what;
        EXPECT_EQ(result.size(), c.rect.size()) << c.what;
    }
}

TEST(PanelPlacement, OriginFollowsTheQADisplayThenThePointerThenThePrimary) {
    const QSizeF size(220, 36);
    // Pointer on the second display: 16 px from its work area's bottom-right.
    EXPECT_EQ(FloatingPanels::origin(size, twoDisplays({2000, 500})),
              QPointF(1440 + 1920 - 220 - 16, 40 + 16));
    // The QA display wins wherever the pointer is.
    ScreenSet qa = twoDisplays({2000, 500});
    qa.qaScreen = 0;
    EXPECT_EQ(FloatingPanels::origin(size, qa), QPointF(1440 - 220 - 16, 16));
    // Pointer on no display: the primary.
    EXPECT_EQ(FloatingPanels::origin(size, twoDisplays({-500, -500})), QPointF(1204, 16));
    // No display at all: the 1440 × 900 rectangle.
    EXPECT_EQ(FloatingPanels::origin(size, ScreenSet{}), QPointF(1204, 16));
    // A 300 px high work area keeps a tall panel at the bottom margin.
    EXPECT_EQ(FloatingPanels::origin(QSizeF(300, 400), oneDisplay({0, 100, 1440, 300})), QPointF(1124, 116));
    // A panel wider than a 900 × 650 work area is pinned at its left margin.
    EXPECT_EQ(FloatingPanels::origin(QSizeF(1000, 100), oneDisplay({0, 0, 900, 650})), QPointF(16, 16));
}

TEST(PanelPlacement, KeptOnScreenUsesTheScreenItMeetsOrThePrimary) {
    const ScreenSet set = twoDisplays({0, 0});
    // On the second display, beyond its right edge.
    EXPECT_EQ(FloatingPanels::keptOnScreen({3300, 500, 100, 50}, 8, set).topLeft(),
              QPointF(3360 - 100 - 8, 500));
    // On no display: onto the primary.
    EXPECT_EQ(FloatingPanels::keptOnScreen({-5000, 5000, 100, 50}, 16, set).topLeft(),
              QPointF(16, 875 - 50 - 16));
    // No display: unchanged.
    EXPECT_EQ(FloatingPanels::keptOnScreen({-5000, 5000, 100, 50}, 16, ScreenSet{}),
              QRectF(-5000, 5000, 100, 50));
}

TEST(PanelPlacement, PlacedAboveOccupantsLiftsAboveTheHighestItMeets) {
    FloatingPanels panels;
    const QRectF pill(1204, 16, 220, 36);
    const QRectF notice(1124, 16, 300, 74);
    EXPECT_EQ(panels.placedAboveOccupants(notice, std::nullopt, 8), notice) << "no occupants";

    panels.occupantFrames[Occupant::pill] = pill;
    EXPECT_EQ(panels.placedAboveOccupants(notice, std::nullopt, 8).y(), 16 + 36 + 8);
    // A frame far away is not moved.
    EXPECT_EQ(panels.placedAboveOccupants({100, 500, 300, 74}, std::nullopt, 8), QRectF(100, 500, 300, 74));

    const QRectF compact(1124, 60, 300, 74);
    panels.occupantFrames[Occupant::compactNotice] = compact;
    const QRectF lifted = panels.placedAboveOccupants(notice, std::nullopt, 8);
    EXPECT_EQ(lifted.y(), 60 + 74 + 8) << "above the higher of the two stacked";
    EXPECT_EQ(lifted.x(), notice.x());
    EXPECT_EQ(lifted.size(), notice.size());
    // The compact card placed again: its own recorded frame does not push it.
    EXPECT_EQ(panels.placedAboveOccupants(notice, Occupant::compactNotice, 8).y(), 60);
}

TEST(PanelPlacement, TheLogLineWritesWholeNumbersAndItsLevelFollowsVisibility) {
    const ScreenSet set = oneDisplay({0, 0, 1440, 875});
    struct Case {
        QRectF rect;
        const char* level;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{1204.6, 40, 220, 36}, "INFO", "recording pill panel at x=1204 y=40 220x36 fullyVisible=true"},
        {{1204, 40, 220, 0}, "ERROR", "recording pill panel at x=1204 y=40 220x0 fullyVisible=false"},
        {{-10.7, 40, 220, 36}, "ERROR", "recording pill panel at x=-10 y=40 220x36 fullyVisible=false"},
        {{nan, inf, 220, 36}, "ERROR", "recording pill panel at x=0 y=0 220x36 fullyVisible=false"},
        {{1e300, -1e300, 220, 36},
         "ERROR",
         "recording pill panel at x=9223372036854775807 y=-9223372036854775808 220x36 fullyVisible=false"},
    };
    for (const Case& c : cases) {
        const auto line = FloatingPanels::presentationLine(c.rect, "recording pill", set);
        EXPECT_EQ(line.level, c.level) << c.message;
        EXPECT_EQ(line.message, c.message);
    }
    EXPECT_EQ(FloatingPanels::presentationLine({0, 0, 10, 10}, "notice", ScreenSet{}).message,
              "notice panel at x=0 y=0 10x10 fullyVisible=false")
        << "no screen";
}

TEST(PanelPlacement, LogPresentationLandsInTheAppLogAndTheQASeamNamesItsDisplay) {
    const auto line = FloatingPanels::logPresentation({10, 10, 100, 50}, "notice");
    EXPECT_EQ(line.level, "INFO");
    Log::waitUntilWritten();
    const QString log = QString::fromUtf8(test::readFile(QDir(test::home()).filePath("logs/app.log")));
    EXPECT_TRUE(log.contains("INFO notice panel at x=10 y=10 100x50 fullyVisible=true")) << log.toStdString();

    EXPECT_FALSE(FloatingPanels::screens().qaScreen);
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    FloatingPanels::setQAScreen([primary] { return std::optional<QScreen*>(primary); });
    const ScreenSet set = FloatingPanels::screens();
    FloatingPanels::setQAScreen({});
    ASSERT_TRUE(set.qaScreen);
    EXPECT_EQ(set.qaScreen, set.primary);
    // Panel coordinates: the primary screen's bottom-left is the origin.
    EXPECT_EQ(set.primaryScreen()->frame.topLeft(), QPointF(0, 0));
    EXPECT_EQ(set.toQt(set.fromQt({5, 7, 20, 30})), QRectF(5, 7, 20, 30));
}
