#include "TestSupport.h"

#include "Huddle/HuddleTile.h"
#include "Platform/Simulated/SimulatedAccessibility.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace corvane;
using Node = SimulatedAccessibility::Node;
using NodePtr = std::shared_ptr<Node>;

namespace {
NodePtr load(const QString& name) {
    auto node = Node::fromJson(QJsonDocument::fromJson(test::readFile(test::fixture(name))).object());
    EXPECT_TRUE(node.has_value());
    return node ? *node : std::make_shared<Node>();
}

NodePtr node(QStringList classes = {}, std::optional<QString> role = QStringLiteral("AXGroup")) {
    auto n = std::make_shared<Node>();
    n->classList = std::move(classes);
    n->roleText = std::move(role);
    return n;
}

// A chain of `levels` nodes below the start; returns the start and the deepest node.
std::pair<NodePtr, NodePtr> chain(int levels) {
    NodePtr start = node({HuddleTileClass::tile});
    NodePtr last = start;
    for (int i = 0; i < levels; ++i) {
        auto child = node();
        last->childNodes.push_back(child);
        last = child;
    }
    return {start, last};
}
} // namespace

TEST(HuddleTile, ReadsTheFixtureTiles) {
    const NodePtr window = load("huddle/tiles.json");
    HuddleSurvey<Node> survey;
    HuddleTile::collect(*window, 20'000, survey);
    std::map<QString, HuddleTile> read;
    for (const Node* tile : survey.tiles)
        read[tile->id] = HuddleTile::read(*tile);

    struct Case {
        const char* id;
        HuddleTile expected;
    };
    const Case cases[] = {
        {"self", {"Me", true, false}},
        {"pronouns", {"Ann", false, false}},   // the pronouns' text is passed over
        {"unverified", {"Bob", false, false}}, // so are the label and a text of spaces
        {"profile", {"Cy O'Neil", false, false}},
        {"mismatch", {std::nullopt, false, false}},
        {"speaking", {"Eve", false, true}},
        {"fallback", {"Fay", false, false}}, // an overlay without text, and without a role
    };
    ASSERT_EQ(survey.tiles.size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(read[c.id], c.expected) << c.id;

    EXPECT_EQ(survey.huddleClasses, (QSet<QString>{"p-huddle_window", "p-huddle_window__grid"}))
        << "classes of tiles themselves are not gathered";
    EXPECT_EQ(survey.visited, 3 + 7) << "a tile's inside is not walked";
}

TEST(HuddleTile, SearchesInsideATileStopTwentyThreeLevelsDown) {
    for (const auto& [levels, found] : {std::pair{23, true}, std::pair{24, false}}) {
        auto [tile, deepest] = chain(levels);
        deepest->classList = {HuddleTileClass::activeSpeaker};
        EXPECT_EQ(HuddleTile::read(*tile).isSpeaking, found) << levels;

        deepest->classList = {HuddleTileClass::videoOrAvatarContainer};
        EXPECT_EQ(HuddleTile::speakingProbes(*tile).size(), found ? 1u : 0u) << levels;
    }
}

TEST(HuddleTile, SpeakingProbesIncludeNestedOnes) {
    auto tile = node({HuddleTileClass::tile});
    auto container = node({HuddleTileClass::videoOrAvatarContainer});
    auto overlay = node({HuddleTileClass::nameOverlay});
    auto nested = node({HuddleTileClass::videoOrAvatarContainer});
    overlay->childNodes.push_back(nested);
    tile->childNodes = {container, overlay};
    EXPECT_EQ(HuddleTile::speakingProbes(*tile),
              (std::vector<const Node*>{container.get(), overlay.get(), nested.get()}));
}

TEST(HuddleTile, CollectionStopsAtItsBudget) {
    // 30,000 elements in one window, the tile last in pre-order.
    auto window = node({}, QStringLiteral("AXWindow"));
    for (int i = 0; i < 29'998; ++i)
        window->childNodes.push_back(node());
    window->childNodes.push_back(node({HuddleTileClass::tile}));

    HuddleSurvey<Node> limited;
    HuddleTile::collect(*window, 20'000, limited);
    EXPECT_TRUE(limited.tiles.empty());
    EXPECT_EQ(limited.visited, 20'000);

    HuddleSurvey<Node> enough;
    HuddleTile::collect(*window, 30'000, enough);
    EXPECT_EQ(enough.tiles.size(), 1u);
    EXPECT_EQ(enough.visited, 30'000);
}

TEST(HuddleTile, CollectionWalksDeepTreesAndKeepsAtMostFortyHuddleClasses) {
    auto root = node();
    auto last = root;
    for (int i = 0; i < 50; ++i) {
        auto child = node({QStringLiteral("p-huddle_part_%1").arg(i), QStringLiteral("c-Huddle-%1").arg(i)});
        last->childNodes.push_back(child);
        last = child;
    }
    // Far deeper than any tile search may go; the collection has no depth bound.
    for (int i = 0; i < 10'000; ++i) {
        auto child = node();
        last->childNodes.push_back(child);
        last = child;
    }
    last->childNodes.push_back(node({HuddleTileClass::tile}));
    HuddleSurvey<Node> survey;
    HuddleTile::collect(*root, 20'000, survey);
    EXPECT_EQ(survey.huddleClasses.size(), 40);
    EXPECT_TRUE(survey.huddleClasses.contains("p-huddle_part_39"));
    EXPECT_FALSE(survey.huddleClasses.contains("p-huddle_part_40"));
    EXPECT_FALSE(survey.huddleClasses.contains("c-Huddle-0")) << "the match is case-sensitive";
    EXPECT_EQ(survey.tiles.size(), 1u);
}

TEST(HuddleTile, StructureOutlinesATileInAtMostItsLineLimit) {
    auto tile = node({HuddleTileClass::tile, "p-x"});
    tile->description = QStringLiteral("View Ann's profile");
    auto text = node({}, QStringLiteral("AXStaticText"));
    text->valueText = QStringLiteral("Ann \"A\"");
    auto unnamed = node({}, std::nullopt);
    unnamed->title = QString();
    tile->childNodes = {text, unnamed};
    EXPECT_EQ(HuddleTile::structure(*tile, 80),
              (QStringList{
                  "AXGroup p-huddle_peer_tile.p-x label=\"View Ann's profile\"",
                  "  AXStaticText  \"Ann \"A\"\"",
                  "  ?  label=\"\"",
              }));

    auto big = node({HuddleTileClass::tile});
    for (int i = 0; i < 200; ++i)
        big->childNodes.push_back(node());
    EXPECT_EQ(HuddleTile::structure(*big, 80).size(), 80);
}
