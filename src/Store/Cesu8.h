#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace corvane {

// Folded texts are stored one UTF-16 unit at a time, each as UTF-8 would store that value (CESU-8):
// a UTF-16 substring is then exactly a byte substring, lone surrogates included. The counts stored
// beside them are variable-length (seven bits a byte, low bits first).
namespace Cesu8 {

// Writes one unit at `out` (room for three bytes) and moves past it.
inline void put(char*& out, char16_t unit) {
    if (unit < 0x80) {
        *out++ = char(unit);
    } else if (unit < 0x800) {
        *out++ = char(0xC0 | (unit >> 6));
        *out++ = char(0x80 | (unit & 0x3F));
    } else {
        *out++ = char(0xE0 | (unit >> 12));
        *out++ = char(0x80 | ((unit >> 6) & 0x3F));
        *out++ = char(0x80 | (unit & 0x3F));
    }
}

inline void append(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char* p = out.data() + start;
    for (const QChar c : text)
        put(p, c.unicode());
    out.resize(p - out.data());
}

// The units back; a cut-off unit at the end is dropped.
inline QString decode(const char* p, const char* end) {
    QString text;
    text.reserve(end - p);
    while (p < end) {
        const auto lead = std::uint8_t(*p);
        if (lead < 0x80) {
            text.append(QChar(char16_t(lead)));
            p += 1;
        } else if (lead < 0xE0 && end - p >= 2) {
            text.append(QChar(char16_t(((lead & 0x1F) << 6) | (std::uint8_t(p[1]) & 0x3F))));
            p += 2;
        } else if (end - p >= 3) {
            text.append(QChar(char16_t(((lead & 0x0F) << 12) | ((std::uint8_t(p[1]) & 0x3F) << 6) |
                                       (std::uint8_t(p[2]) & 0x3F))));
            p += 3;
        } else {
            break;
        }
    }
    return text;
}

inline void appendNumber(QByteArray& out, std::uint64_t value) {
    char bytes[10];
    int length = 0;
    while (value >= 0x80) {
        bytes[length++] = char(value | 0x80);
        value >>= 7;
    }
    bytes[length++] = char(value);
    out.append(bytes, length);
}

// A count read at `p`, which moves past it; absent when the bytes end first.
inline std::optional<std::uint64_t> readNumber(const char*& p, const char* end) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && p < end; shift += 7) {
        const auto byte = std::uint8_t(*p++);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

} // namespace Cesu8

} // namespace corvane
