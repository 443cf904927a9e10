#pragma once

#include <QByteArray>

#include <array>
#include <vector>

namespace corvane::AudioCheckTone {

// The audio check's test tone: two 150 ms notes, each with its own 10 ms linear fades, at -20 dBFS.
inline constexpr std::array<double, 2> frequencies{660.0, 880.0};
inline constexpr float amplitude = 0.1f;
inline constexpr double lengthSeconds = 0.3;
inline constexpr double fadeSeconds = 0.01;
inline constexpr int lengthMilliseconds = 300;
inline constexpr int levelDecibels = -20;
inline constexpr double sampleRate = 48000.0;

// The tone's samples (first note, then the second): 14,400 at 48 kHz.
std::vector<float> samples(double sampleRate = AudioCheckTone::sampleRate);
// The tone as a 16-bit mono PCM WAV file in memory: 28,844 bytes at 48 kHz.
QByteArray wave(double sampleRate = AudioCheckTone::sampleRate);

} // namespace corvane::AudioCheckTone
