#include "TestSupport.h"

#include "Huddle/HuddleTile.h"
#include "Huddle/LiveAccessibilityNode.h"
#include "Platform/Simulated/SimulatedAccessibility.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = SimulatedAccessibility::Request::Kind;

TEST(SimulatedAccessibility, RejectsDamagedTrees) {
    const char* damaged[] = {
        "not json",
        "[]",
        R"({"applications": [{"pid": 1}]})",
        R"({"applications": [{"identifier": "a", "windows": [3]}]})",
        R"({"applications": [{"identifier": "a", "windows": [{"classes": "p-huddle_peer_tile"}]}]})",
        R"({"applications": [{"identifier": "a", "windows": [{"classes": [1]}]}]})",
        R"({"applications": [{"identifier": "a", "windows": [{"role": 5}]}]})",
        R"({"applications": [{"identifier": "a", "windows": [{"children": {}}]}]})",
    };
    for (const char* document : damaged)
        EXPECT_FALSE(SimulatedAccessibility::fromJson(document).has_value()) << document;
    EXPECT_FALSE(SimulatedAccessibility::load(test::home() + "/missing.json").has_value());
}

TEST(SimulatedAccessibility, AnswersFromTheTreeAndFailsWhereTheHookSays) {
    auto loaded = SimulatedAccessibility::load(test::fixture("huddle/slack-huddle.json"));
    ASSERT_TRUE(loaded.has_value());
    auto& accessibility = **loaded;
    const auto slack = accessibility.applications("com.tinyspeck.slackmacgap");
    ASSERT_EQ(slack.size(), 1u);
    EXPECT_EQ(slack[0].pid, 4242);
    EXPECT_TRUE(accessibility.applications("com.tinyspeck").empty());
    EXPECT_EQ(accessibility.manualAccessibility(slack[0].element), false);

    const auto windows = accessibility.windows(slack[0].element);
    ASSERT_TRUE(windows.has_value());
    ASSERT_EQ(windows->size(), 3u);
    const auto huddle = accessibility.attributes((*windows)[1]);
    ASSERT_TRUE(huddle.has_value());
    EXPECT_EQ(huddle->title, "Huddle");
    EXPECT_EQ(huddle->children->size(), 1u);
    EXPECT_FALSE(accessibility.windows((*windows)[0]).has_value()) << "a window is not an application";

    accessibility.setHook(
        [](const SimulatedAccessibility::Request& request) -> std::optional<AccessibilityError> {
            if (request.kind == Kind::attributes && request.id == "huddle")
                return AccessibilityError::timedOut;
            return std::nullopt;
        });
    EXPECT_EQ(accessibility.attributes((*windows)[1]).error(), AccessibilityError::timedOut);
    EXPECT_TRUE(accessibility.attributes((*windows)[0]).has_value());

    // A node that was replaced is gone for good.
    ASSERT_TRUE(accessibility.setWindows("com.tinyspeck.slackmacgap", "[]"));
    EXPECT_EQ(accessibility.attributes((*windows)[0]).error(), AccessibilityError::failed);
    EXPECT_EQ(accessibility.windows(slack[0].element)->size(), 0u);
}

TEST(SimulatedAccessibility, ALiveWalkCostsOneRequestPerElementItReaches) {
    auto loaded = SimulatedAccessibility::load(test::fixture("huddle/slack-huddle.json"));
    ASSERT_TRUE(loaded.has_value());
    auto& accessibility = **loaded;
    const auto windows =
        *accessibility.windows(accessibility.applications("com.tinyspeck.slackmacgap")[0].element);

    const LiveAccessibilityNode huddle(accessibility, windows[1]);
    HuddleSurvey<LiveAccessibilityNode> survey;
    HuddleTile::collect(huddle, 3, survey);
    EXPECT_EQ(survey.visited, 3);
    EXPECT_EQ(accessibility.requests(Kind::attributes), 3) << "siblings beyond the budget cost nothing";

    const LiveAccessibilityNode whole(accessibility, windows[1]);
    HuddleSurvey<LiveAccessibilityNode> all;
    HuddleTile::collect(whole, 20'000, all);
    ASSERT_EQ(all.tiles.size(), 3u);
    EXPECT_EQ(HuddleTile::read(*all.tiles[0]), (HuddleTile{"Me", true, false}));
    // The walk: window, group and three tiles; the read: the tile's avatar, overlay and text, once each.
    EXPECT_EQ(accessibility.requests(Kind::attributes), 3 + 5 + 3);
}
