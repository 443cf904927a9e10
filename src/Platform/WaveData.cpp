#include "Platform/WaveData.h"

#include <QtEndian>

namespace corvane {

namespace {
std::uint32_t le32(const char* p) {
    return qFromLittleEndian<std::uint32_t>(p);
}
std::uint16_t le16(const char* p) {
    return qFromLittleEndian<std::uint16_t>(p);
}
} // namespace

std::expected<WaveData, QString> WaveData::parse(const QByteArray& bytes) {
    const auto unreadable = [](const char* why) {
        return std::unexpected(
            QStringLiteral("The sound is not a readable WAV file (%1)").arg(QLatin1String(why)));
    };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return unreadable("no RIFF WAVE header");
    WaveData wave;
    bool haveFormat = false;
    qsizetype offset = 12;
    while (offset + 8 <= bytes.size()) {
        const char* chunk = bytes.constData() + offset;
        const QByteArray id(chunk, 4);
        const std::uint32_t size = le32(chunk + 4);
        const qsizetype body = offset + 8;
        if (size > std::uint32_t(bytes.size() - body))
            return unreadable("a chunk runs past the end");
        if (id == "fmt ") {
            if (size < 16)
                return unreadable("short format chunk");
            const char* f = bytes.constData() + body;
            if (le16(f) != 1 || le16(f + 14) != 16)
                return unreadable("not 16-bit PCM");
            wave.channels = le16(f + 2);
            wave.sampleRate = le32(f + 4);
            if (wave.channels == 0 || wave.sampleRate == 0)
                return unreadable("no channels or no rate");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return unreadable("data before format");
            const char* d = bytes.constData() + body;
            wave.samples.resize(size / 2);
            for (std::size_t i = 0; i < wave.samples.size(); ++i)
                wave.samples[i] = std::int16_t(le16(d + 2 * i));
            wave.samples.resize(wave.frames() * wave.channels);
            return wave;
        }
        offset = body + qsizetype(size) + (size & 1); // chunks are padded to even sizes
    }
    return unreadable(haveFormat ? "no data chunk" : "no format chunk");
}

} // namespace corvane
