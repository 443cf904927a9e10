#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

namespace corvane {

// A 16-bit PCM WAV file read into memory, as the tone players take it.
struct WaveData {
    std::uint32_t sampleRate = 0;
    std::uint16_t channels = 0;
    std::vector<std::int16_t> samples; // interleaved

    // Fails with a text for people on anything but well-formed 16-bit PCM.
    static std::expected<WaveData, QString> parse(const QByteArray& bytes);
    std::uint32_t frames() const { return channels ? std::uint32_t(samples.size() / channels) : 0; }
};

} // namespace corvane
