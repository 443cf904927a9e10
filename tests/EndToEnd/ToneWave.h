#pragma once

// A WAV file's bytes for end-to-end calls with audio: a 440 Hz tone, 16-bit mono at 16 kHz.
#include <QByteArray>

#include <cmath>

namespace corvane::test {

inline QByteArray toneWave(int seconds = 30) {
    constexpr int rate = 16000;
    QByteArray samples;
    for (int i = 0; i < seconds * rate; ++i) {
        const qint16 value = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    }
    QByteArray header("RIFF");
    const auto le32 = [](quint32 v) {
        const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
        return QByteArray(bytes, 4);
    };
    const auto le16 = [](quint16 v) {
        const char bytes[] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(bytes, 2);
    };
    header += le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(rate) +
              le32(rate * 2) + le16(2) + le16(16) + "data" + le32(samples.size());
    return header + samples;
}

} // namespace corvane::test
