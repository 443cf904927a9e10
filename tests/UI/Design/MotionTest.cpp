// The motion table, the reduce-motion policy for views, and the motion policy for windows.
#include "TestSupport.h"

#include "Platform/Simulated/SimulatedDisplaySettings.h"
#include "UI/Design/Motion.h"
#include "UI/Design/MotionPolicy.h"

#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace corvane;

TEST(Motion, SpringsLastUntilTheySettleAndTheirEasingFollowsTheSpring) {
    // A critically damped spring settles within 0.1 % after about 1.47 responses.
    EXPECT_NEAR(Motion::state.duration(), 0.25 * 1.469, 0.005);
    EXPECT_GT(Motion::arrive.duration(), Motion::state.duration());
    // An underdamped one overshoots, and its easing curve with it.
    double peak = 0;
    const QEasingCurve enter = Motion::enter.toEasing();
    for (int i = 0; i <= 200; ++i) {
        const double progress = i / 200.0;
        peak = std::max(peak, Motion::enter.valueAt(progress));
        EXPECT_NEAR(enter.valueForProgress(progress), Motion::enter.valueAt(progress), 0.01) << progress;
    }
    EXPECT_GT(peak, 1.005);
    EXPECT_NEAR(enter.valueForProgress(1.0), 1.0, 1e-6);
    for (const Motion& spring : {Motion::feedback, Motion::exit, Motion::celebrate, Motion::release}) {
        const double last = spring.valueAt(0.999);
        EXPECT_NEAR(last, 1.0, 0.0011);
    }
}

TEST(Motion, CurvesKeepTheirDurationsAndControlPoints) {
    EXPECT_EQ(Motion::reduced.duration(), 0.15);
    EXPECT_EQ(Motion::reduced.milliseconds(), 150);
    EXPECT_EQ(Motion::reduced.curve, (Motion::Curve{{0, 0}, {0.58, 1}}));
    EXPECT_EQ(Motion::pop.curve, (Motion::Curve{{0.23, 1}, {0.32, 1}}));
    EXPECT_EQ(Motion::listChange.curve, Motion::pop.curve);
    EXPECT_EQ(Motion::listChange.milliseconds(), 200);
    EXPECT_EQ(Motion::drain.toEasing().type(), QEasingCurve::Linear);
    EXPECT_EQ(Motion::drain.milliseconds(), 1000);
    EXPECT_EQ(Motion::onScreenCurve, (Motion::Curve{{0.77, 0}, {0.175, 1}}));
    // Ease-out starts at full speed and ends slowly.
    const QEasingCurve easeOut = Motion::reduced.toEasing();
    EXPECT_GT(easeOut.valueForProgress(0.25), 0.25);
    EXPECT_GT(easeOut.valueForProgress(0.9), 0.98);
}

TEST(Motion, ReducedMotionFadesEvenWhenNothingWasWantedAndDropsNumberRolls) {
    EXPECT_EQ(Motion::policy(std::nullopt, true), Motion::reduced);
    EXPECT_EQ(Motion::policy(std::nullopt, false), std::nullopt);
    EXPECT_EQ(Motion::policy(Motion::enter, true), Motion::reduced);
    EXPECT_EQ(Motion::policy(Motion::enter, false), Motion::enter);
    EXPECT_EQ(Motion::numericTransition(true), std::nullopt);
    EXPECT_TRUE(Motion::numericTransition(false).has_value());
}

TEST(MotionPolicy, SignalsOncePerRealChangeAndTakesButtonShapesFromTheForcedValueOnly) {
    SimulatedDisplaySettings desktop;
    MotionPolicy policy(desktop, DisplayOptions{});
    int changes = 0;
    QObject::connect(&policy, &MotionPolicy::optionsChanged, [&] { ++changes; });

    desktop.setReducesMotion(true);
    EXPECT_EQ(changes, 1);
    desktop.notify();
    desktop.setReducesMotion(true);
    EXPECT_EQ(changes, 1);
    desktop.setReducesMotion(false);
    EXPECT_EQ(changes, 2);
    desktop.setReducesTransparency(true);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(policy.options().reducesTransparency);

    desktop.setShowsButtonShapes(true);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(policy.options().showsButtonShapes);
    MotionPolicy forced(desktop, DisplayOptions{.showsButtonShapes = true});
    EXPECT_TRUE(forced.options().showsButtonShapes);

    policy.makeShared();
    EXPECT_EQ(&MotionPolicy::shared(), &policy);
}

TEST(MotionPolicy, ChoosesTheSpringPerWindowMotionAndNoneWhenReducedOrInstant) {
    EXPECT_EQ(MotionPolicy::motionFor(WindowMotion::pillResize, false), Motion::makeSpring(0.25, 1));
    EXPECT_EQ(MotionPolicy::motionFor(WindowMotion::promptCollapse, false), Motion::makeSpring(0.3, 1));
    EXPECT_EQ(MotionPolicy::motionFor(WindowMotion::follow, false), Motion::follow);
    EXPECT_EQ(MotionPolicy::motionFor(WindowMotion::instant, false), std::nullopt);
    for (WindowMotion motion : {WindowMotion::pillResize, WindowMotion::promptCollapse, WindowMotion::follow})
        EXPECT_EQ(MotionPolicy::motionFor(motion, true), std::nullopt);
}

TEST(MotionPolicy, AppliesChangesAndCompletesBeforeReturningWithoutAnAnimation) {
    SimulatedDisplaySettings desktop;
    MotionPolicy policy(desktop, DisplayOptions{});
    const auto run = [&](WindowMotion motion) {
        std::vector<QString> steps;
        QVariantAnimation* animation = policy.animate(
            motion, [&](double progress) { steps.push_back(QString::number(progress)); },
            [&] { steps.push_back("done"); });
        return std::pair{animation, steps};
    };
    auto [instant, instantSteps] = run(WindowMotion::instant);
    EXPECT_EQ(instant, nullptr);
    EXPECT_EQ(instantSteps, (std::vector<QString>{"1", "done"}));

    desktop.setReducesMotion(true);
    auto [reduced, reducedSteps] = run(WindowMotion::pillResize);
    EXPECT_EQ(reduced, nullptr);
    EXPECT_EQ(reducedSteps, (std::vector<QString>{"1", "done"}));

    QWidget window;
    window.setGeometry(10, 10, 100, 50);
    bool alongside = false;
    EXPECT_EQ(
        policy.animateFrame(&window, QRect(40, 20, 300, 80), WindowMotion::follow, [&] { alongside = true; }),
        nullptr);
    EXPECT_EQ(window.geometry(), QRect(40, 20, 300, 80));
    EXPECT_TRUE(alongside);
}

TEST(MotionPolicy, AnimatesWithTheChosenSpringAndCompletesOnceEvenWhenTakenOver) {
    SimulatedDisplaySettings desktop;
    MotionPolicy policy(desktop, DisplayOptions{});
    QWidget window;
    window.setGeometry(0, 0, 100, 50);
    int firstDone = 0;
    QVariantAnimation* first = policy.animate(WindowMotion::promptCollapse, {}, [&] { ++firstDone; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->duration(), Motion::makeSpring(0.3, 1).milliseconds());
    EXPECT_EQ(firstDone, 0);

    QVariantAnimation* move = policy.animateFrame(&window, QRect(0, 0, 400, 50), WindowMotion::pillResize);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->duration(), Motion::makeSpring(0.25, 1).milliseconds());
    QVariantAnimation* takeover =
        policy.animateFrame(&window, QRect(0, 0, 200, 50), WindowMotion::pillResize);
    ASSERT_NE(takeover, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return window.geometry() == QRect(0, 0, 200, 50); }));
    EXPECT_TRUE(test::processEventsUntil([&] { return firstDone == 1; }));
    EXPECT_EQ(firstDone, 1);
}
