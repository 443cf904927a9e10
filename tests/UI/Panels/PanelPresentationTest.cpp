// A panel's entry and exit on a manual clock.
#include "UI/Panels/PanelPresentation.h"
#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "Support/Foundation/ManualClock.h"
#include "UI/Design/MotionPolicy.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;
using Phase = PanelPresentation::Phase;

namespace {
struct Presenting : testing::Test {
    ManualClock clock;
    SimulatedDisplaySettings desktop;
    MotionPolicy policy{desktop, DisplayOptions{}};
    QWidget window;
    PanelPresentation presentation{clock, clock};
    void SetUp() override { policy.makeShared(); }
};
} // namespace

TEST_F(Presenting, EnterShowsAtOnceAndSettlesOnTheNextTurn) {
    presentation.enter(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(presentation.phase(), Phase::start);
    EXPECT_EQ(presentation.currentLook(), (PanelPresentation::Look{0, 0.96, 8}));

    clock.advance(0);
    EXPECT_EQ(presentation.phase(), Phase::settled);
    EXPECT_EQ(presentation.motion(), Motion::enter);
    EXPECT_TRUE(presentation.isTransitioning());
    clock.advance(0.05);
    const auto midway = presentation.currentLook();
    EXPECT_GT(midway.opacity, 0);
    EXPECT_LT(midway.opacity, 1);
    EXPECT_GT(midway.scale, 0.96);
    EXPECT_LT(midway.yOffset, 8);
    EXPECT_GT(midway.yOffset, 0);
    clock.advance(Motion::enter.duration());
    EXPECT_FALSE(presentation.isTransitioning());
    EXPECT_EQ(presentation.currentLook(), (PanelPresentation::Look{1, 1, 0}));
    EXPECT_EQ(clock.pendingTimers(), 0) << "the shadow refresh stops at its deadline";
}

TEST_F(Presenting, LeaveCompletesExactlyOnceWhicheverEndComesFirst) {
    presentation.enter(&window);
    clock.advance(2);
    int completions = 0;
    presentation.leave(&window, [&] { ++completions; });
    EXPECT_EQ(presentation.phase(), Phase::exit);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(completions, 0);
    clock.advance(Motion::exit.duration());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(window.isVisible());
    clock.advance(1.0);
    EXPECT_EQ(completions, 1) << "the 1.0 s fallback finds the work done";
    EXPECT_EQ(presentation.currentLook().opacity, 0);
}

TEST_F(Presenting, LeaveOnAHiddenWindowCompletesAtOnceAndShowsNothing) {
    int completions = 0;
    presentation.leave(&window, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(window.isVisible());
    clock.advance(2);
    EXPECT_EQ(completions, 1);
    presentation.leave(nullptr, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
}

TEST_F(Presenting, EnterThenLeaveBeforeTheNextTurnSkipsTheEntry) {
    presentation.enter(&window);
    int completions = 0;
    presentation.leave(&window, [&] { ++completions; });
    clock.advance(0);
    EXPECT_EQ(presentation.phase(), Phase::exit) << "the deferred entry found the phase no longer start";
    clock.advance(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(window.isVisible());
    // Entering again starts over.
    presentation.enter(&window);
    EXPECT_EQ(presentation.phase(), Phase::start);
    clock.advance(0);
    EXPECT_EQ(presentation.phase(), Phase::settled);
}

TEST_F(Presenting, UnderReducedMotionThePanelOnlyFades) {
    desktop.setReducesMotion(true);
    presentation.enter(&window);
    EXPECT_EQ(presentation.currentLook(), (PanelPresentation::Look{0, 1, 0}));
    clock.advance(0);
    EXPECT_EQ(presentation.motion(), Motion::reduced);
    clock.advance(Motion::reduced.duration() / 2);
    const auto midway = presentation.currentLook();
    EXPECT_GT(midway.opacity, 0);
    EXPECT_LT(midway.opacity, 1);
    EXPECT_EQ(midway.scale, 1);
    EXPECT_EQ(midway.yOffset, 0);
    clock.advance(1);
    presentation.leave(&window);
    EXPECT_EQ(presentation.motion(), Motion::reduced);
    EXPECT_EQ(PanelPresentation::look(Phase::exit, true), (PanelPresentation::Look{0, 1, 0}));
    EXPECT_EQ(PanelPresentation::look(Phase::exit, false), (PanelPresentation::Look{0, 0.98, 4}));
}

TEST_F(Presenting, AnEntryDuringALeaveCompletesThatLeaveOnceAndKeepsTheWindow) {
    presentation.enter(&window);
    clock.advance(1);
    int completions = 0;
    presentation.leave(&window, [&] {
        ++completions;
        EXPECT_TRUE(window.isVisible()) << "the completion sees the window kept";
    });
    clock.advance(Motion::exit.duration() / 3);
    presentation.enter(&window);
    EXPECT_EQ(completions, 1);
    clock.advance(2);
    EXPECT_EQ(completions, 1) << "neither the exit's end nor the fallback runs it again";
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(presentation.phase(), Phase::settled);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A second leave over a first one ends the first; the last one hides.
    int first = 0;
    int second = 0;
    presentation.leave(&window, [&] { ++first; });
    presentation.leave(&window, [&] { ++second; });
    EXPECT_EQ(first, 1);
    clock.advance(2);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(window.isVisible());
}
