// The display options: what the test variables force, and how they combine with the desktop.
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/FillRole.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> variables) {
    QProcessEnvironment result;
    for (const auto& [name, value] : variables)
        result.insert(name, value);
    return result;
}
} // namespace

TEST(DisplayOptions, OnlyTheValueOneForcesAnOption) {
    const struct {
        const char* value;
        bool forces;
    } values[] = {{"1", true}, {"true", false}, {"01", false}, {"", false}, {" 1", false}, {"0", false}};
    const char* const names[] = {"CORVANE_TEST_REDUCE_MOTION", "CORVANE_TEST_INCREASE_CONTRAST",
                                 "CORVANE_TEST_REDUCE_TRANSPARENCY", "CORVANE_TEST_BUTTON_SHAPES"};
    for (int option = 0; option < 4; ++option) {
        for (const auto& v : values) {
            const DisplayOptions forced = DisplayOptions::forcedBy(environment({{names[option], v.value}}));
            const bool fields[] = {forced.reducesMotion, forced.increasesContrast, forced.reducesTransparency,
                                   forced.showsButtonShapes};
            for (int field = 0; field < 4; ++field)
                EXPECT_EQ(fields[field], field == option && v.forces)
                    << names[option] << "=\"" << v.value << "\"";
        }
    }
    EXPECT_EQ(DisplayOptions::forcedBy(QProcessEnvironment()), DisplayOptions{});
    // The test executable runs without the variables; setting one later changes nothing.
    const DisplayOptions before = DisplayOptions::forced();
    qputenv("CORVANE_TEST_REDUCE_MOTION", "1");
    EXPECT_EQ(DisplayOptions::forced(), before);
    qunsetenv("CORVANE_TEST_REDUCE_MOTION");
}

TEST(DisplayOptions, DifferInAnySingleField) {
    const DisplayOptions none;
    for (bool DisplayOptions::*field :
         {&DisplayOptions::reducesMotion, &DisplayOptions::increasesContrast,
          &DisplayOptions::reducesTransparency, &DisplayOptions::showsButtonShapes}) {
        DisplayOptions one;
        one.*field = true;
        EXPECT_NE(one, none);
    }
}

TEST(DisplayOptionsSource, IsTheDesktopOrForcedAndSignalsOnlyRealChanges) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{.reducesMotion = true});
    source.makeCurrent();
    int changes = 0;
    QObject::connect(&source, &DisplayOptionsSource::changed, [&] { ++changes; });
    EXPECT_TRUE(DisplayOptions::current().reducesMotion);

    // A desktop setting cannot turn a forced option off, nor a variable a desktop setting.
    desktop.setReducesMotion(true);
    desktop.setReducesMotion(false);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(DisplayOptions::current().reducesMotion);

    desktop.setIncreasesContrast(true);
    desktop.notify();
    desktop.setIncreasesContrast(true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(DisplayOptions::current().increasesContrast);
    desktop.setShowsButtonShapes(true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(DisplayOptions::current(), (DisplayOptions{true, true, false, true}));
}

TEST(FillRole, TurnsFromQuaternaryToTertiaryUnderIncreasedContrast) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{});
    source.makeCurrent();
    QPalette palette;
    palette.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(FillRole::style(DisplayOptions::current()), HierarchicalStyle::quaternary);
    EXPECT_NEAR(FillRole::color(palette).alphaF(), 0.12, 0.01);
    desktop.setIncreasesContrast(true);
    EXPECT_EQ(FillRole::style(DisplayOptions::current()), HierarchicalStyle::tertiary);
    EXPECT_NEAR(FillRole::color(palette).alphaF(), 0.3, 0.01);
}

namespace {
// Paints with the fill of the options current at paint time, and counts its paintings.
class FillSwatch : public QWidget {
public:
    int paints = 0;
    QColor painted;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        painted = FillRole::color(palette());
    }
};
} // namespace

TEST(DisplayOptionsSource, AChangeRepaintsOpenWidgetsWithTheNewOptions) {
    SimulatedDisplaySettings desktop;
    DisplayOptionsSource source(desktop, DisplayOptions{});
    source.makeCurrent();
    FillSwatch swatch;
    swatch.resize(20, 20);
    swatch.show();
    ASSERT_TRUE(test::processEventsUntil([&] { return swatch.paints > 0; }));
    EXPECT_NEAR(swatch.painted.alphaF(), 0.12, 0.01);
    const int before = swatch.paints;
    desktop.setIncreasesContrast(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return swatch.paints > before; }));
    EXPECT_NEAR(swatch.painted.alphaF(), 0.3, 0.01);
}
