// QA mode's rules as values: the window size, the display choice, the announcement and the focus
// sentinel's decisions.
#include "GateTestLog.h"

#include "Support/QA/QAMode.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(QAMode, ReadsTheWindowSizeStrictly) {
    const struct {
        const char* text;
        std::optional<QSizeF> size;
    } cases[] = {
        {"1280x800", QSizeF(1280, 800)},
        {"1280xx800", QSizeF(1280, 800)},
        {"x1280x800x", QSizeF(1280, 800)},
        {"1280.5x8e2", QSizeF(1280.5, 800)},
        {"1280X800", std::nullopt},
        {"1280x800x600", std::nullopt},
        {" 1280x800", std::nullopt},
        {"1280 x 800", std::nullopt},
        {"1280", std::nullopt},
        {"", std::nullopt},
        {"widexhigh", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QAMode::requestedSize(c.text), c.size) << c.text;
}

TEST(QAMode, ChoosesTheSmallestDisplayAwayFromThePointerUnlessOneIsNamed) {
    const Display builtIn{"Built-in Retina Display", {0, 0, 1512, 982}, {0, 25, 1512, 957}};
    const Display big{"DELL U2720Q", {1512, 0, 2560, 1440}, {1512, 0, 2560, 1440}};
    const Display small{"Sidecar", {4072, 0, 1366, 1024}, {4072, 0, 1366, 1024}};
    const std::vector two{builtIn, big};
    const std::vector three{builtIn, big, small};
    const std::vector same{big, Display{"Twin", {4072, 0, 2560, 1440}, {4072, 0, 2560, 1440}}};

    EXPECT_EQ(QAMode::chooseScreen(two, QPoint(100, 100), {}), 1u)
        << "away from the pointer, whatever its size";
    EXPECT_EQ(QAMode::chooseScreen(two, QPoint(2000, 100), {}), 0u);
    EXPECT_EQ(QAMode::chooseScreen(three, QPoint(100, 100), {}), 2u) << "the smaller of the two";
    EXPECT_EQ(QAMode::chooseScreen(same, QPoint(100, 100), {}), 0u) << "equal areas: the first listed";
    EXPECT_EQ(QAMode::chooseScreen({builtIn}, QPoint(100, 100), {}), 0u) << "only the pointer's: that one";
    EXPECT_EQ(QAMode::chooseScreen(three, std::nullopt, {}), 2u) << "no pointer: the smallest of all";
    EXPECT_EQ(QAMode::chooseScreen({}, QPoint(0, 0), {}), std::nullopt);
    EXPECT_EQ(QAMode::chooseScreen(three, QPoint(100, 100), "built"), 0u) << "contains, in any case";
    EXPECT_TRUE(test::appLogLines().isEmpty());

    EXPECT_EQ(QAMode::chooseScreen(three, QPoint(100, 100), "Projector"), 2u) << "no match: the default";
    EXPECT_EQ(test::appLogLines(),
              QStringList{"ERROR qa mode: no display matches \"Projector\", choose from: "
                          "Built-in Retina Display, DELL U2720Q, Sidecar"});
}

TEST(QAMode, AnnouncesWhyAndWhere) {
    const QString refrains =
        ", so this instance never activates, never takes the keyboard, never opens another app, "
        "registers no global shortcut, stays out of the Dock, writes no preference, and keeps "
        "every window and panel on ";
    EXPECT_EQ(QAMode::announcement(true, "/home/ana/Corvane", QString("Sidecar")),
              "qa mode: CORVANE_TEST_ variables are set" + refrains + "Sidecar");
    EXPECT_EQ(QAMode::announcement(false, "/home/ana/Corvane", std::nullopt),
              "qa mode: CORVANE_HOME points away from /home/ana/Corvane" + refrains + "the only display");
    EXPECT_EQ(QAMode::frameText(QRectF(100, 50, 1200, 800)), "(100.0, 50.0, 1200.0, 800.0)");
    EXPECT_EQ(QAMode::frameText(QRectF(-0.5, 12.25, 1e21, 0)), "(-0.5, 12.25, 1e+21, 0.0)");
}

TEST(QAMode, TheSentinelHandsTheFocusBackOnlyWhenTheOwnerIsKnownAndNobodyAskedForIt) {
    const QString purpose = "the owner clicked it on purpose";
    const QString drill = "AppKit does not report it active, so this was the in-process drill";
    const struct {
        bool owner, active, input;
        QAMode::SentinelDecision decision;
    } cases[] = {
        {true, true, false, {true, {}}},
        {true, true, true, {false, purpose}},
        {true, false, false, {false, drill}},
        {true, false, true, {false, drill}},
        {false, true, true, {false, purpose}},
        {false, true, false, {false, "no other app has been seen in front"}},
        {false, false, false, {false, drill}},
        {false, false, true, {false, drill}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QAMode::decideActivation(c.owner, c.active, c.input), c.decision)
            << c.owner << c.active << c.input;
}
