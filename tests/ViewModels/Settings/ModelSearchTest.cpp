// Filtering, naming and the keyboard of the model search popup.
#include "UI/ViewModels/Settings/ModelSearch.h"

#include <gtest/gtest.h>

using namespace corvane;
using Key = ModelSearchPanelController::Key;

TEST(ModelSearch, TokensMatchAnywhereAndModelNamesStartingWithTheFirstLead) {
    const QStringList models{"gpt-open",      "openlab/gpt-x", "Other/Model-10", "other/model-9",
                             "vendor/mini-4", "mini/large-4",  "provider-b/x1",  "provider-a/x1"};
    struct Case {
        const char* query;
        QStringList expected;
    };
    const Case cases[] = {
        {"", models},
        {" \n\t ", models},
        {"open gpt", {"gpt-open", "openlab/gpt-x"}},
        {"GPT OPEN", {"gpt-open", "openlab/gpt-x"}},
        {"Mini 4", {"vendor/mini-4", "mini/large-4"}},
        {"model", {"other/model-9", "Other/Model-10"}},
        {"x1", {"provider-a/x1", "provider-b/x1"}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelSearch::models(models, c.query), c.expected) << c.query;
}

TEST(ModelSearch, NameAndProviderSplitAtSlashesDroppingEmptyPieces) {
    struct Case {
        const char* identifier;
        const char* name;
        std::optional<QString> provider;
    };
    const Case cases[] = {
        {"a/b/c", "c", "a/b"},    {"a//b/", "b", "a"},    {"solo", "solo", std::nullopt},
        {"/", "/", std::nullopt}, {"", "", std::nullopt}, {"/x", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModelSearch::modelName(c.identifier), c.name) << c.identifier;
        EXPECT_EQ(ModelSearch::provider(c.identifier), c.provider) << c.identifier;
    }
}

TEST(ModelSearchPanel, ArrowsClampAndPassOnWithoutMatches) {
    ModelSearchPanelController panel({"a/one", "a/two", "a/three"}, "a/two");
    EXPECT_EQ(panel.highlighted(), 0);
    EXPECT_TRUE(panel.key(Key::up));
    EXPECT_EQ(panel.highlighted(), 0);
    EXPECT_TRUE(panel.key(Key::down));
    EXPECT_TRUE(panel.key(Key::down));
    EXPECT_TRUE(panel.key(Key::down));
    EXPECT_EQ(panel.highlighted(), 2);
    panel.hover(1);
    EXPECT_EQ(panel.highlighted(), 1);
    panel.setQuery("t");
    EXPECT_EQ(panel.highlighted(), 0) << "an edit resets the highlight";
    panel.setQuery("zzz");
    EXPECT_FALSE(panel.key(Key::down));
    EXPECT_FALSE(panel.key(Key::up));
}

TEST(ModelSearchPanel, ReturnPicksTheHighlightElseTheTrimmedQueryElseNothing) {
    ModelSearchPanelController panel({"openlab/gpt-x", "gpt-open"}, {});
    QStringList picked;
    int dismissed = 0;
    QObject::connect(&panel, &ModelSearchPanelController::picked, [&](const QString& id) { picked << id; });
    QObject::connect(&panel, &ModelSearchPanelController::dismissed, [&] { ++dismissed; });

    panel.setQuery("gpt");
    panel.key(Key::down);
    panel.key(Key::enter);
    EXPECT_EQ(picked, QStringList{"openlab/gpt-x"});

    panel.setQuery(" my-model ");
    EXPECT_EQ(panel.typedOffer(), "my-model");
    panel.key(Key::enter);
    EXPECT_EQ(picked, (QStringList{"openlab/gpt-x", "my-model"}));

    panel.setQuery("   ");
    EXPECT_EQ(panel.typedOffer(), std::nullopt) << "a blank query lists everything";
    ModelSearchPanelController empty({}, {});
    int emptyPicked = 0;
    QObject::connect(&empty, &ModelSearchPanelController::picked, [&] { ++emptyPicked; });
    empty.setQuery("  ");
    EXPECT_EQ(empty.typedOffer(), std::nullopt);
    empty.key(Key::enter);
    EXPECT_EQ(emptyPicked, 0);

    EXPECT_TRUE(panel.key(Key::escape));
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(picked.size(), 2) << "escape picks nothing";
}
