// The player of the views' animations on a manual clock: frames only while something animates,
// each completion exactly once, nothing for a hidden or destroyed widget.
#include "UI/ManualMotion.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace corvane;

namespace {
struct Playing : testing::Test {
    test::ManualMotion motion;
    QWidget widget;
    std::vector<double> values;
    int completions = 0;

    void SetUp() override {
        widget.resize(40, 20);
        widget.show();
    }
    bool run(const QByteArray& channel = "look", double delay = 0) {
        return motion.player.run(
            &widget, channel, MotionTiming::of(Motion::reduced, delay),
            [this](double v) { values.push_back(v); }, [this] { ++completions; });
    }
};
} // namespace

TEST_F(Playing, StepsOnFramesAndStopsItsTimerWhenTheLastAnimationEnds) {
    ASSERT_TRUE(run());
    EXPECT_EQ(values, std::vector<double>{0});
    EXPECT_TRUE(motion.player.isTicking());
    EXPECT_EQ(motion.player.running(), 1);
    motion.clock.advance(Motion::reduced.duration() / 2);
    ASSERT_GT(values.size(), 2u);
    EXPECT_GT(values.back(), 0.5) << "ease-out is past half way at half time";
    EXPECT_LT(values.back(), 1);
    EXPECT_EQ(completions, 0);
    motion.clock.advance(Motion::reduced.duration());
    EXPECT_EQ(values.back(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(motion.player.running(), 0);
    EXPECT_FALSE(motion.player.isTicking());
    EXPECT_EQ(motion.clock.pendingTimers(), 0) << "nothing of the motion layer runs once motion has ended";
}

TEST_F(Playing, EveryEndCompletesExactlyOnce) {
    struct Case {
        const char* name;
        std::function<void(Playing&)> end;
        double lastValue; // -1: where it was
    };
    const Case cases[] = {
        {"replaced", [](Playing& p) { p.run(); }, -1},
        {"finished early", [](Playing& p) { p.motion.player.finish(&p.widget, "look"); }, 1},
        {"stopped", [](Playing& p) { p.motion.player.stop(&p.widget, "look"); }, -1},
        {"its widget hidden",
         [](Playing& p) {
             p.widget.hide();
             p.motion.clock.advance(TransitionPlayer::frameInterval);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget.show();
        values.clear();
        completions = 0;
        run();
        motion.clock.advance(0.05);
        const double before = values.back();
        c.end(*this);
        EXPECT_EQ(completions, 1);
        if (c.lastValue >= 0) {
            EXPECT_EQ(values.back(), c.lastValue);
        } else if (std::string(c.name) != "replaced") {
            EXPECT_EQ(values.back(), before);
        }
        motion.settle();
        motion.clock.advance(1);
        EXPECT_EQ(completions, std::string(c.name) == "replaced" ? 2 : 1)
            << "the replacement ends on its own";
        EXPECT_EQ(motion.clock.pendingTimers(), 0);
    }
}

TEST_F(Playing, AHiddenWidgetTakesTheEndAtOnceAndADestroyedOneIsDropped) {
    widget.hide();
    EXPECT_FALSE(run());
    EXPECT_EQ(values, std::vector<double>{1});
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(motion.player.isTicking()) << "nothing animates in a hidden window";

    auto doomed = std::make_unique<QWidget>();
    doomed->show();
    int doomedCompletions = 0;
    motion.player.run(doomed.get(), "look", MotionTiming::of(Motion::state), {},
                      [&] { ++doomedCompletions; });
    EXPECT_EQ(motion.player.running(doomed.get()), 1);
    doomed.reset();
    EXPECT_EQ(motion.player.running(), 0);
    motion.clock.advance(1);
    EXPECT_EQ(doomedCompletions, 0) << "nothing is left to complete";
    EXPECT_EQ(motion.clock.pendingTimers(), 0);
}

TEST_F(Playing, ADelayHoldsTheStartAndChannelsRunSideBySide) {
    std::vector<double> bounce;
    run("look", 0.1);
    motion.player.run(&widget, "bounce", MotionTiming::of(Motion::reduced),
                      [&](double v) { bounce.push_back(v); });
    EXPECT_EQ(motion.player.running(&widget), 2);
    motion.clock.advance(0.09);
    EXPECT_GT(bounce.back(), 0);
    EXPECT_EQ(values.back(), 0) << "still waiting for its delay";
    motion.clock.advance(0.03);
    EXPECT_GT(values.back(), 0);
    motion.settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(values.back(), 1);
    EXPECT_EQ(bounce.back(), 1);
    // A negative delay as long as the animation leaves nothing to animate.
    EXPECT_FALSE(run("look", -Motion::reduced.duration()));
    EXPECT_EQ(completions, 2);
}

TEST_F(Playing, AnAnimationOfFewStepsSleepsBetweenThemAndAnotherWakesItEveryFrame) {
    MotionTiming timing = MotionTiming::of(Motion::state);
    timing.steps = 8;
    int frames = 0;
    QObject::connect(&motion.player, &TransitionPlayer::framed, [&frames] { ++frames; });
    ASSERT_TRUE(motion.player.run(
        &widget, "roll", timing, [this](double v) { values.push_back(v); }, [this] { ++completions; }));
    const double everyFrame = timing.seconds / TransitionPlayer::frameInterval;
    motion.settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(values.back(), 1);
    EXPECT_LE(frames, 8 + 2) << "a frame only where the value reaches another of its steps";
    EXPECT_LT(frames, everyFrame / 2);
    for (std::size_t i = 1; i + 1 < values.size(); ++i)
        EXPECT_NE(std::lround(values[i] * 8), std::lround(values[i - 1] * 8)) << "frame " << i;
    EXPECT_FALSE(motion.player.isTicking());

    // Beside an animation that wants every frame, the stepped one is asked at every frame too.
    values.clear();
    ASSERT_TRUE(motion.player.run(&widget, "roll", timing, [this](double v) { values.push_back(v); }));
    motion.clock.advance(TransitionPlayer::frameInterval);
    ASSERT_TRUE(run());
    const std::size_t before = values.size();
    int plainFrames = 0;
    while (completions < 2 && plainFrames < 100) {
        motion.clock.advance(TransitionPlayer::frameInterval);
        ++plainFrames;
    }
    EXPECT_GE(plainFrames, int(Motion::reduced.duration() / TransitionPlayer::frameInterval) - 1);
    // The plain animation's values went to the same list: two a frame.
    EXPECT_GE(values.size() - before, std::size_t(2 * (plainFrames - 1)));
    motion.settle();
    EXPECT_FALSE(motion.player.isTicking());
}
