#include "UI/ViewModels/Setup/SetupDemoTimeline.h"

#include "Support/Foundation/ManualClock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using Phase = SetupDemoTimeline::Phase;

TEST(SetupDemoTimeline, PlaysEachPhaseOnScheduleAndAReplayStartsOver) {
    ManualClock clock;
    SetupDemoTimeline demo(clock, clock);
    demo.play(false, std::nullopt);
    struct Step {
        double at;
        Phase phase;
        bool callIDArrived;
        int bounces;
    };
    const Step steps[] = {{0, Phase::prompt, false, 0},       {1.5, Phase::handoff, false, 0},
                          {1.65, Phase::recording, false, 0}, {2.0, Phase::recording, true, 0},
                          {4.0, Phase::stopped, true, 0},     {4.15, Phase::saved, true, 0},
                          {4.3, Phase::saved, true, 1},       {4.5, Phase::summary, true, 1}};
    double now = 0;
    for (const Step& s : steps) {
        clock.advance(s.at - now + 1e-6);
        now = s.at + 1e-6;
        EXPECT_EQ(demo.phase(), s.phase) << s.at;
        EXPECT_EQ(demo.callIDArrived(), s.callIDArrived) << s.at;
        EXPECT_EQ(demo.savedBounces(), s.bounces) << s.at;
        EXPECT_EQ(demo.track().sample().has_value(), s.phase == Phase::recording) << s.at;
    }
    EXPECT_EQ(clock.pendingTimers(), 0);

    // A replay mid-run empties the stage at once and follows its own schedule only.
    SetupDemoTimeline again(clock, clock);
    again.play(false, std::nullopt);
    clock.advance(2.5);
    again.replay(false, std::nullopt);
    EXPECT_EQ(again.phase(), Phase::prompt);
    EXPECT_FALSE(again.track().sample());
    clock.advance(1.4);
    EXPECT_EQ(again.phase(), Phase::prompt);
    clock.advance(3.2);
    EXPECT_EQ(again.phase(), Phase::summary);
    EXPECT_EQ(again.savedBounces(), 1);
}

TEST(SetupDemoTimeline, HoldsANamedQAPhaseUnlessMotionIsReduced) {
    ManualClock clock;
    struct Case {
        std::optional<QString> held;
        bool reduceMotion;
        std::optional<Phase> holds;
    };
    for (const Case& c : {Case{"recording", false, Phase::recording}, Case{"summary", false, Phase::summary},
                          Case{" summary", false, std::nullopt}, Case{"Recording", false, std::nullopt},
                          Case{"", false, std::nullopt}, Case{"recording", true, std::nullopt}}) {
        SetupDemoTimeline demo(clock, clock);
        QStringList log;
        QObject::connect(&demo, &SetupDemoTimeline::logLine, [&](const QString& line) { log.append(line); });
        demo.play(c.reduceMotion, c.held);
        if (c.holds) {
            EXPECT_EQ(log, QStringList({"qa hooks: holding the setup demo at " + *c.held}));
            EXPECT_EQ(demo.phase(), *c.holds);
            EXPECT_EQ(demo.savedBounces(), 0);
            EXPECT_NEAR(secondsBetween(demo.recordingStartedAt(), clock.now()), 12, 1e-9);
            EXPECT_EQ(demo.track().sample().has_value(), *c.holds == Phase::recording);
        } else {
            EXPECT_TRUE(log.isEmpty()) << c.held.value_or("unset").toStdString();
            EXPECT_EQ(demo.phase(), c.reduceMotion ? Phase::idle : Phase::prompt);
        }
        demo.cancel();
    }
}

TEST(DemoLevelTrack, TwoOffsetLanesOfBurstsWithAFlutter) {
    EXPECT_FLOAT_EQ(DemoLevelTrack::level(0, 0), 0.03f);
    const double t = M_PI / 4.2; // the burst's crest on the microphone lane
    EXPECT_FLOAT_EQ(DemoLevelTrack::level(t, 0), float((0.6 + 0.4 * std::sin(23 * t)) * 0.45 + 0.03));
    for (double s = 0; s < 6; s += 0.01) {
        EXPECT_GE(DemoLevelTrack::level(s, 1.7), 0.03f);
        EXPECT_LE(DemoLevelTrack::level(s, 1.7), 0.48f + 1e-6f);
    }
    ManualClock clock;
    DemoLevelTrack track(clock);
    track.start();
    clock.advance(1.0);
    const auto sample = track.sample();
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->callID, "demo");
    EXPECT_NEAR(sample->elapsed, 1.0, 1e-9);
    EXPECT_FLOAT_EQ(sample->microphone->level, DemoLevelTrack::level(1.0, 0));
    EXPECT_FLOAT_EQ(sample->system->level, DemoLevelTrack::level(1.0, 1.7));
    EXPECT_EQ(sample->system->lastAudioAt, clock.hostTimeNanos());
    track.stop();
    EXPECT_FALSE(track.sample());
}
