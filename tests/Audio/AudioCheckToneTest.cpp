#include "Audio/AudioCheckTone.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace corvane;

namespace {
std::uint32_t le32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}
std::uint16_t le16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}
std::int16_t sampleAt(const QByteArray& bytes, int index) {
    return qFromLittleEndian<std::int16_t>(bytes.constData() + 44 + 2 * index);
}
} // namespace

TEST(AudioCheckTone, TwoNotesWithTheirOwnFades) {
    const std::vector<float> tone = AudioCheckTone::samples(48000);
    ASSERT_EQ(tone.size(), 14400u);
    for (int start : {0, 7200}) {
        const double hz = start == 0 ? 660.0 : 880.0;
        EXPECT_EQ(tone[start], 0.0f);
        EXPECT_EQ(tone[start + 7199], 0.0f); // each note fades to nothing at its end
        // Half-way through the 480-sample fade-in the envelope is one half.
        const double expected = 0.1 * 0.5 * std::sin(2 * std::numbers::pi * hz * 240 / 48000);
        EXPECT_NEAR(tone[start + 240], expected, 1e-6) << hz;
        const double full = 0.1 * std::sin(2 * std::numbers::pi * hz * 3000 / 48000);
        EXPECT_NEAR(tone[start + 3000], full, 1e-6) << hz;
    }
    float loudest = 0;
    for (float v : tone)
        loudest = std::max(loudest, std::abs(v));
    EXPECT_LE(loudest, 0.1f);
    EXPECT_GT(loudest, 0.099f);

    EXPECT_TRUE(AudioCheckTone::samples(1).empty()); // under two samples: both halves empty
    EXPECT_TRUE(AudioCheckTone::samples(0).empty());
}

TEST(AudioCheckTone, WaveFileLayout) {
    const QByteArray wave = AudioCheckTone::wave(48000);
    ASSERT_EQ(wave.size(), 28844);
    EXPECT_EQ(wave.left(4), "RIFF");
    EXPECT_EQ(le32(wave, 4), 28836u);
    EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wave, 16), 16u);
    EXPECT_EQ(le16(wave, 20), 1u);
    EXPECT_EQ(le16(wave, 22), 1u);
    EXPECT_EQ(le32(wave, 24), 48000u);
    EXPECT_EQ(le32(wave, 28), 96000u);
    EXPECT_EQ(le16(wave, 32), 2u);
    EXPECT_EQ(le16(wave, 34), 16u);
    EXPECT_EQ(wave.mid(36, 4), "data");
    EXPECT_EQ(le32(wave, 40), 28800u);

    // Samples are scaled by 32767 and truncated toward zero.
    const std::vector<float> tone = AudioCheckTone::samples(48000);
    for (int index : {0, 240, 3000, 3001, 7199, 7200, 7440, 14399})
        EXPECT_EQ(sampleAt(wave, index), std::int16_t(tone[index] * 32767.0f)) << index;
    EXPECT_EQ(sampleAt(wave, 3003), std::int16_t(std::trunc(tone[3003] * 32767.0f)));

    const QByteArray empty = AudioCheckTone::wave(1);
    EXPECT_EQ(empty.size(), 44);
    EXPECT_EQ(le32(empty, 4), 36u);
}
