#include "Audio/AudioCheckTone.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace corvane::AudioCheckTone {

namespace {

void appendLE32(QByteArray& bytes, std::uint32_t value) {
    char buffer[4];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 4);
}

void appendLE16(QByteArray& bytes, std::uint16_t value) {
    char buffer[2];
    qToLittleEndian(value, buffer);
    bytes.append(buffer, 2);
}

std::int16_t pcm16(float value) {
    if (!(value < 1.0f))
        return value >= 1.0f ? 32767 : 0;                   // NaN as silence
    return std::int16_t(std::max(value, -1.0f) * 32767.0f); // truncates toward zero
}

} // namespace

std::vector<float> samples(double rate) {
    if (!(rate > 0) || !std::isfinite(rate))
        return {};
    const auto total = std::int64_t(rate * lengthSeconds);
    const double fade = std::floor(rate * fadeSeconds);
    const std::int64_t half = total / 2;
    std::vector<float> result;
    result.reserve(std::size_t(half * 2));
    for (double frequency : frequencies) {
        for (std::int64_t i = 0; i < half; ++i) {
            // A rate under 100 Hz has no fade samples; its envelope is then flat.
            const double envelope =
                fade > 0 ? std::min({double(i) / fade, double(half - 1 - i) / fade, 1.0}) : 1.0;
            const double phase = 2.0 * std::numbers::pi * frequency * double(i) / rate;
            result.push_back(float(double(amplitude) * envelope * std::sin(phase)));
        }
    }
    return result;
}

QByteArray wave(double rate) {
    const std::vector<float> values = samples(rate);
    const auto dataBytes = std::uint32_t(values.size() * 2);
    const auto rateField = std::uint32_t(rate > 0 && std::isfinite(rate) ? rate : 0);
    QByteArray bytes;
    bytes.reserve(int(44 + dataBytes));
    bytes.append("RIFF", 4);
    appendLE32(bytes, 36 + dataBytes);
    bytes.append("WAVEfmt ", 8);
    appendLE32(bytes, 16);
    appendLE16(bytes, 1); // PCM
    appendLE16(bytes, 1); // mono
    appendLE32(bytes, rateField);
    appendLE32(bytes, rateField * 2);
    appendLE16(bytes, 2);
    appendLE16(bytes, 16);
    bytes.append("data", 4);
    appendLE32(bytes, dataBytes);
    for (float value : values)
        appendLE16(bytes, std::uint16_t(pcm16(value)));
    return bytes;
}

} // namespace corvane::AudioCheckTone
