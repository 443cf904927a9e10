// Where the menu-bar panel opens, how high it may grow, what it lists and its quit title.
#include "UI/ViewModels/MenuBar/MenuBarPanelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;
using MenuBarPanelLayout::Screen;

namespace {
// A 1920 × 1080 primary with a 24 px bar at the top, a 2560 × 1440 one to its right with a
// 40 px dock at the bottom.
const QList<Screen> screens = {{QRectF(0, 0, 1920, 1080), QRectF(0, 24, 1920, 1056)},
                               {QRectF(1920, 0, 2560, 1440), QRectF(1920, 0, 2560, 1400)}};
} // namespace

TEST(MenuBarPanelLayout, OpensAtTheTrayIconOrTheTopRightOfThePointersScreen) {
    const QSizeF size(340, 400);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        QRectF tray;
        QPointF pointer;
        std::optional<double> forced;
        QRectF expected;
    };
    const Case cases[] = {
        {"icon in the top bar: below it, right edges aligned",
         {1800, 0, 24, 24},
         {},
         {},
         {1484, 32, 340, 400}},
        {"icon at the bottom of the second screen: above it",
         {3000, 1410, 24, 24},
         {},
         {},
         {2684, 992, 340, 400}},
        {"icon at the right edge: kept on screen", {1890, 0, 24, 24}, {}, {}, {1572, 32, 340, 400}},
        {"no icon rect: the pointer's screen", {}, {2500, 700}, {}, {4132, 8, 340, 400}},
        {"no icon rect, pointer nowhere: the first screen", {}, {-50, -50}, {}, {1572, 32, 340, 400}},
        {"forced height", {1800, 0, 24, 24}, {}, 300, {1484, 32, 340, 300}},
        {"a forced height that is no height", {}, {2500, 700}, nan, {4132, 8, 340, 400}},
    };
    for (const Case& c : cases) {
        const QRectF got = MenuBarPanelLayout::place(c.tray, screens, c.pointer, size, c.forced);
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.x() << "," << got.y() << " " << got.width() << "x"
                                   << got.height();
    }

    const QRectF tall = MenuBarPanelLayout::place({}, screens, {100, 100}, {340, 2000}, std::nullopt);
    EXPECT_EQ(tall.height(), 1056 - 16) << "the available height less 16";
    for (const double bad : {nan, 0.0, -5.0, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(MenuBarPanelLayout::maximumHeight(QRectF(0, 0, 100, 500), bad), 484);
    EXPECT_EQ(MenuBarPanelLayout::maximumHeight(QRectF(0, 0, 100, 500), 1e300), 16777215)
        << "a huge override still sizes a widget";
    EXPECT_EQ(MenuBarPanelLayout::place({}, {}, {}, {340, 100}, std::nullopt), QRectF(0, 0, 340, 100));
}

TEST(MenuBarPanelLayout, ListsTheFiveMostRecentCallsAndNamesTheQuit) {
    QList<CallRecord> calls;
    for (int i = 0; i < 7; ++i) {
        CallRecord record;
        record.meta.id = QString::number(i);
        calls << record;
    }
    const auto recent = MenuBarPanelLayout::recentCalls(calls);
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent.first().id(), "0");
    EXPECT_EQ(recent.last().id(), "4");
    EXPECT_EQ(MenuBarPanelLayout::recentCalls(calls.mid(0, 2)).size(), 2);
    EXPECT_EQ(MenuBarPanelLayout::quitTitle(false), "Quit Corvane");
    EXPECT_EQ(MenuBarPanelLayout::quitTitle(true), "Stop Recording and Quit");
}
