#include "Audio/LaneState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {

const Date t0 = dateFromSecondsSince1970(1'800'000'000.0);
constexpr std::int64_t host0 = 5'000'000'000'000;

std::int64_t hostAt(double seconds) {
    return host0 + std::int64_t(std::llround(seconds * 1e9));
}

float linearFromDecibels(float dB) {
    return std::pow(10.0f, dB / 20.0f);
}

// A sample whose latest buffer arrived `age` seconds before a poll `pollAt` seconds after host0.
AudioLaneSample bufferedSample(float level, double age, double pollAt = 0) {
    AudioLaneSample sample;
    sample.level = level;
    sample.lastBufferAt = hostAt(pollAt - age);
    return sample;
}

} // namespace

TEST(LaneState, MapsLinearLevelsOntoTheFiftyDecibelScale) {
    const struct {
        float linear;
        double mapped;
    } cases[] = {
        {0.0f, 0.0},       {0.001f, 0.0}, // -60 dBFS, below the floor
        {0.0031623f, 0.0}, {0.1f, 0.6},   {0.5f, 0.87959},
        {1.0f, 1.0},       {4.0f, 1.0},   {std::numeric_limits<float>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LaneState::mapped(c.linear), c.mapped, 1e-4) << c.linear;
}

TEST(LaneState, ARecorderWithoutABufferForHalfASecondReadsAsSilence) {
    const struct {
        double age;
        double level;
        int segments;
    } cases[] = {
        {0.49, 0.6, 4}, {0.5, 0.0, 0}, {-0.2, 0.6, 4}, // a buffer stamped after the poll counts as fresh
    };
    for (const auto& c : cases) {
        LaneState lane;
        lane.segments = 4;
        lane.advance(bufferedSample(0.1f, c.age), 0, t0, host0);
        EXPECT_NEAR(lane.level, c.level, 1e-6) << c.age;
        EXPECT_NEAR(lane.history.back(), c.level, 1e-6) << c.age;
        EXPECT_EQ(lane.segments, c.segments) << c.age;
    }

    LaneState withoutBuffers;
    AudioLaneSample noBuffer;
    noBuffer.level = 0.9f;
    withoutBuffers.advance(noBuffer, 0, t0, host0);
    EXPECT_EQ(withoutBuffers.level, 0.0);
}

TEST(LaneState, LevelDecaysBetweenPollsAndAPollKeepsTheDecayedLevel) {
    LaneState lane;
    lane.advance(bufferedSample(1.0f, 0), 0, t0, host0);
    ASSERT_EQ(lane.level, 1.0);
    EXPECT_NEAR(lane.levelAt(addingSeconds(t0, 0.3)), std::exp(-1.0), 1e-9);
    EXPECT_EQ(lane.levelAt(addingSeconds(t0, -1)), 1.0); // drawing before the sample: no decay

    lane.advance(bufferedSample(0.0f, 0, 0.1), 0, addingSeconds(t0, 0.1), hostAt(0.1));
    EXPECT_NEAR(lane.level, std::exp(-1.0 / 3.0), 1e-9);
    EXPECT_EQ(lane.sampledAt, addingSeconds(t0, 0.1));
}

TEST(LaneState, PeakHoldStaysOneSecondThenFallsInFourTenths) {
    const float loud = 0.3f;
    const double m = LaneState::mapped(loud);
    LaneState lane;
    lane.advance(bufferedSample(loud, 0), 0, t0, host0);
    ASSERT_EQ(lane.peakHold, m);
    const struct {
        double at;
        double factor;
    } fall[] = {{0.5, 1.0}, {1.0, 1.0}, {1.2, 0.5}, {1.4, 0.0}, {3.0, 0.0}};
    for (const auto& c : fall)
        EXPECT_NEAR(lane.peakHoldAt(addingSeconds(t0, c.at)), m * c.factor, 1e-9) << c.at;

    // The same level half a second later renews the hold; a quieter one does not.
    LaneState renewed = lane;
    renewed.advance(bufferedSample(loud, 0, 0.5), 0, addingSeconds(t0, 0.5), hostAt(0.5));
    EXPECT_EQ(renewed.peakHeldAt, addingSeconds(t0, 0.5));
    EXPECT_NEAR(renewed.peakHoldAt(addingSeconds(t0, 1.2)), m, 1e-9);

    LaneState quieter = lane;
    quieter.advance(bufferedSample(0.1f, 0, 0.5), 0, addingSeconds(t0, 0.5), hostAt(0.5));
    EXPECT_EQ(quieter.peakHeldAt, t0);
    EXPECT_EQ(quieter.peakHold, m);
}

TEST(LaneState, SegmentsRiseAtOnceAndFallOnlyThreeDecibelsBelowTheLitEdge) {
    const struct {
        int previous;
        float dB;
        int expected;
    } cases[] = {
        {3, -32.0f, 3},                                // within 3 dB of the lit segment's edge (-30): stays
        {3, -33.5f, 2},                                // below the threshold (-33): falls to the target
        {3, -65.0f, 0},                                // falls several segments at once
        {0, -9.0f, 5},                                 // rises straight to five
        {0, -49.0f, 1},                                // above -50 lights one
        {0, -50.0f, 0},                                // -50 itself lights none
        {2, -25.0f, 3},                                // rises by one
        {5, -12.0f, 5},                                // within 3 dB below -10
        {5, -13.5f, 4}, {0, 0.0f, 5}, {4, -200.0f, 0}, // below the -100 dB floor
    };
    for (const auto& c : cases)
        EXPECT_EQ(LaneState::segmentsAfter(c.previous, linearFromDecibels(c.dB)), c.expected)
            << c.previous << " at " << c.dB << " dB";
    EXPECT_EQ(LaneState::segmentsAfter(3, 0.0f), 0);
}

TEST(LaneState, HistoryKeepsThirtyPollsNewestLast) {
    LaneState lane;
    for (int i = 1; i <= 45; ++i) {
        const float level = linearFromDecibels(-50.0f + float(i)); // m = i / 50
        lane.advance(bufferedSample(level, 0, 0.1 * i), 0, addingSeconds(t0, 0.1 * i), hostAt(0.1 * i));
    }
    ASSERT_EQ(lane.history.size(), 30u);
    EXPECT_NEAR(lane.history.front(), 16 / 50.0, 1e-5);
    EXPECT_NEAR(lane.history.back(), 45 / 50.0, 1e-5);
}

TEST(LaneState, CaptureAndSilenceTimesComeFromTheHostClock) {
    LaneState lane;
    lane.advance(std::nullopt, 12.5, t0, host0);
    EXPECT_FALSE(lane.heardAnything);
    EXPECT_FALSE(lane.silentFor);
    EXPECT_EQ(lane.capturedFor, 12.5);

    AudioLaneSample sample = bufferedSample(0.2f, 0);
    sample.startedAt = hostAt(-40);
    sample.lastAudioAt = hostAt(-1.5);
    lane.advance(sample, 12.5, t0, host0);
    EXPECT_TRUE(lane.heardAnything);
    EXPECT_NEAR(lane.silentFor.value_or(-1), 1.5, 1e-9);
    EXPECT_NEAR(lane.capturedFor, 40.0, 1e-9);

    // A first buffer stamped after the poll gives 0, not a negative time; none gives the fallback.
    sample.startedAt = hostAt(2);
    sample.lastAudioAt = hostAt(1);
    lane.advance(sample, 12.5, t0, host0);
    EXPECT_EQ(lane.capturedFor, 0.0);
    EXPECT_EQ(lane.silentFor, 0.0);
    sample.startedAt.reset();
    lane.advance(sample, 7.0, t0, host0);
    EXPECT_EQ(lane.capturedFor, 7.0);
}

TEST(LaneState, WordsAndSpokenValuesAtTheirTimes) {
    using Word = LaneState::Word;
    using Spoken = LaneState::SpokenValue::Kind;
    using Attention = LaneState::Attention;
    const struct {
        const char* name;
        std::optional<double> heardAgo; // absent: nothing heard yet
        double capturedFor;
        float level;
        bool muted;
        Attention attention;
        std::optional<Word> word;
        Spoken spoken;
    } cases[] = {
        {"heard 2.9 s ago", 2.9, 0, 0.1f, false, {}, std::nullopt, Spoken::level},
        {"heard 3.0 s ago", 3.0, 0, 0.1f, false, {}, Word::silent, Spoken::quiet},
        {"heard just now, latest poll silent", 0.2, 0, 0.0f, false, {}, std::nullopt, Spoken::quiet},
        {"nothing for 29.9 s", std::nullopt, 29.9, 0.0f, false, {}, std::nullopt, Spoken::nothingHeard},
        {"nothing for 30 s", std::nullopt, 30.0, 0.0f, false, {}, Word::silent, Spoken::nothingHeard},
        {"muted", 0.1, 0, 0.1f, true, {}, Word::muted, Spoken::muted},
        {"capture error before muted", 0.1, 0, 0.1f, true, Attention::captureError("gone"), Word::unavailable,
         Spoken::unavailable},
        {"empty capture error", 0.1, 0, 0.1f, false, Attention::captureError(""), Word::unavailable,
         Spoken::unavailable},
        {"microphone denied", std::nullopt, 0, 0.0f, true, Attention::microphoneDenied(), Word::unavailable,
         Spoken::unavailable},
    };
    for (const auto& c : cases) {
        AudioLaneSample sample = bufferedSample(c.level, 0);
        sample.startedAt = hostAt(-c.capturedFor);
        if (c.heardAgo)
            sample.lastAudioAt = hostAt(-*c.heardAgo);
        LaneState lane;
        lane.advance(sample, 0, t0, host0);
        lane.muted = c.muted;
        lane.attention = c.attention;
        EXPECT_EQ(lane.wordBesideLane(), c.word) << c.name;
        EXPECT_EQ(lane.spokenValue().kind, c.spoken) << c.name;
        if (c.spoken == Spoken::level) {
            EXPECT_NEAR(lane.spokenValue().level, 0.6, 1e-6) << c.name;
        }
    }
}

TEST(LaneState, CollapsedLaneFadesOutWithAQuadraticEase) {
    LaneState lane;
    lane.advance(bufferedSample(1.0f, 0), 0, t0, host0);
    lane.collapsedAt = addingSeconds(t0, 0.2);
    const Date collapsed = *lane.collapsedAt;

    EXPECT_EQ(lane.peakHoldAt(addingSeconds(collapsed, -0.1)), 1.0);
    EXPECT_EQ(lane.historyAt(addingSeconds(collapsed, -0.1)), lane.history);
    EXPECT_NEAR(lane.peakHoldAt(addingSeconds(collapsed, 0.175)), 0.25, 1e-9);
    EXPECT_NEAR(lane.historyAt(addingSeconds(collapsed, 0.175)).back(), 0.25, 1e-9);
    EXPECT_EQ(lane.peakHoldAt(addingSeconds(collapsed, 0.35)), 0.0);
    EXPECT_FALSE(lane.isIdle(addingSeconds(collapsed, 0.175)));
    EXPECT_TRUE(lane.isIdle(addingSeconds(collapsed, 0.35)));

    // Later polls bring sound, but the collapsed lane stays dark.
    lane.advance(bufferedSample(1.0f, 0, 1), 0, addingSeconds(t0, 1), hostAt(1));
    EXPECT_TRUE(lane.isIdle(addingSeconds(t0, 1)));
}

TEST(LaneState, WordingOfWordsAndSpokenValues) {
    EXPECT_EQ(LaneState::text(LaneState::Word::muted, "Zoom"), "Muted in Zoom");
    EXPECT_EQ(LaneState::text(LaneState::Word::silent, "Zoom"), "Silent");
    EXPECT_EQ(LaneState::text({LaneState::SpokenValue::Kind::level, 0.604}, "Zoom"), "60%");
    EXPECT_EQ(LaneState::text({LaneState::SpokenValue::Kind::nothingHeard}, "Zoom"), "No audio yet");
}
