// Whether a widget's window can be seen, reported on changes only.
#include "TestSupport.h"

#include "UI/Panels/WindowVisibilityReader.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace corvane;

TEST(WindowVisibilityReader, ReportsTheFirstValueInAWindowThenOnlyChanges) {
    QWidget window;
    auto* view = new QWidget(&window);
    std::vector<bool> reports;
    auto* reader = new WindowVisibilityReader(view, [&](bool visible) { reports.push_back(visible); });
    EXPECT_TRUE(reports.empty()) << "no assumption before the window is shown";

    window.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<bool>{true});

    window.hide();
    window.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return reports.size() >= 3; }));
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));

    // Replacing the callback reports nothing.
    std::vector<bool> later;
    reader->setChanged([&](bool visible) { later.push_back(visible); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.empty());

    // Into another shown window: the same value is not reported again; the new window is followed.
    QWidget other;
    other.show();
    ASSERT_TRUE(
        test::processEventsUntil([&] { return other.windowHandle() && other.windowHandle()->isExposed(); }));
    view->setParent(&other);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.empty());
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.empty()) << "the old window no longer counts";
    other.hide();
    ASSERT_TRUE(test::processEventsUntil([&] { return !later.empty(); }));
    EXPECT_EQ(later, std::vector<bool>{false});

    // Into a hidden window: the differing value is reported.
    other.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return later.size() >= 2; }));
    view->setParent(&window);
    ASSERT_TRUE(test::processEventsUntil([&] { return later.size() >= 3; }));
    EXPECT_EQ(later, (std::vector<bool>{false, true, false}));
}

TEST(WindowVisibilityReader, AMinimizedWindowIsNotVisible) {
    // Outlives the window, whose closing still reports.
    std::vector<bool> reports;
    QWidget window;
    new WindowVisibilityReader(new QWidget(&window), [&](bool visible) { reports.push_back(visible); });
    window.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return reports == std::vector<bool>{true}; }));
    window.showMinimized();
    ASSERT_TRUE(test::processEventsUntil([&] { return reports.back() == false; }));
    window.showNormal();
    ASSERT_TRUE(test::processEventsUntil([&] { return reports.back() == true; }));
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_NE(reports[i], reports[i - 1]) << "only changes are reported";
}
