#include "Store/TranscriptLines.h"

#include "Store/CallTranscript.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace corvane {

namespace {

// A strict reader of one JSON document of the transcript's shape. It accepts only what the JSON
// grammar allows and what Qt's parser reads the same way; whatever it is not sure of (escapes it
// does not decode, exponents, control characters, repeated keys, a type the decoder would refuse,
// deep nesting) ends the attempt, and the decoder reads the file instead.
class Scanner {
public:
    Scanner(const QByteArray& json, const QString& others)
        : p_(reinterpret_cast<const unsigned char*>(json.constData())), end_(p_ + json.size()),
          others_(others) {}

    std::optional<TranscriptLines> read() {
        TranscriptLines result;
        if (!document(result))
            return std::nullopt;
        return result;
    }

private:
    static constexpr int deepest = 64;

    bool space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
        return p_ < end_;
    }

    bool take(unsigned char c) {
        if (!space() || *p_ != c)
            return false;
        ++p_;
        return true;
    }

    bool peek(unsigned char c) { return space() && *p_ == c; }

    // One UTF-8 sequence of more than one byte, well formed (no overlong form, no surrogate, no
    // code point past U+10FFFF).
    bool multibyte() {
        const unsigned char lead = *p_;
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end_ - p_ < length || p_[1] < low || p_[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (p_[i] < 0x80 || p_[i] > 0xBF)
                return false;
        p_ += length;
        return true;
    }

    static int hexDigit(unsigned char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::optional<char32_t> hex4() {
        if (end_ - p_ < 4)
            return std::nullopt;
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(p_[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + char32_t(digit);
        }
        p_ += 4;
        return value;
    }

    static void appendUtf8(QByteArray& out, char32_t c) {
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }

    // A string at the reader's position, its UTF-8 bytes put in `out` when one is given.
    bool string(QByteArray* out) {
        if (!take('"'))
            return false;
        escaped_ = false;
        if (out)
            out->clear();
        for (;;) {
            const unsigned char* run = p_;
            while (p_ < end_ && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '"' && *p_ != '\\')
                ++p_;
            if (out)
                out->append(reinterpret_cast<const char*>(run), p_ - run);
            if (p_ == end_)
                return false;
            const unsigned char c = *p_;
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c >= 0x80) {
                const unsigned char* start = p_;
                if (!multibyte())
                    return false;
                if (out)
                    out->append(reinterpret_cast<const char*>(start), p_ - start);
                continue;
            }
            if (c != '\\' || ++p_ == end_)
                return false;
            escaped_ = true;
            const unsigned char escape = *p_++;
            char32_t decoded = 0;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                decoded = escape;
                break;
            case 'b':
                decoded = '\b';
                break;
            case 'f':
                decoded = '\f';
                break;
            case 'n':
                decoded = '\n';
                break;
            case 'r':
                decoded = '\r';
                break;
            case 't':
                decoded = '\t';
                break;
            case 'u': {
                const auto unit = hex4();
                if (!unit || *unit == 0 || (*unit >= 0xDC00 && *unit <= 0xDFFF))
                    return false;
                decoded = *unit;
                if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        return false;
                    p_ += 2;
                    const auto second = hex4();
                    if (!second || *second < 0xDC00 || *second > 0xDFFF)
                        return false;
                    decoded = QChar::surrogateToUcs4(char16_t(*unit), char16_t(*second));
                }
                break;
            }
            default:
                return false;
            }
            if (out)
                appendUtf8(*out, decoded);
        }
    }

    // A string's UTF-8 bytes: where they stand in the file when nothing in them is escaped (most
    // texts), else decoded into `scratch`.
    bool string(QByteArrayView& view, QByteArray& scratch) {
        const unsigned char* before = p_;
        if (!space())
            return false;
        const unsigned char* quote = p_;
        if (!string(nullptr))
            return false;
        if (!escaped_) {
            view = QByteArrayView(reinterpret_cast<const char*>(quote + 1), p_ - quote - 2);
            return true;
        }
        p_ = before;
        if (!string(&scratch))
            return false;
        view = scratch;
        return true;
    }

    // A number without an exponent and with few enough digits that every reader agrees on it.
    bool number() {
        space();
        const unsigned char* start = p_;
        if (p_ < end_ && *p_ == '-')
            ++p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9')
            return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
        }
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            const unsigned char* fraction = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            if (p_ == fraction)
                return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E' || (*p_ >= '0' && *p_ <= '9')))
            return false;
        return p_ - start <= 17;
    }

    bool word(const char* text) {
        const std::size_t length = std::strlen(text);
        if (!space() || std::size_t(end_ - p_) < length || std::memcmp(p_, text, length) != 0)
            return false;
        p_ += length;
        return true;
    }

    enum class Kind { string, number, literal, null, container };

    // Any value, checked and passed over; its kind in `kind`.
    bool value(Kind& kind, int depth) {
        if (!space() || depth > deepest)
            return false;
        switch (*p_) {
        case '"':
            kind = Kind::string;
            return string(nullptr);
        case '{':
            kind = Kind::container;
            return members(depth + 1, [this, depth](QByteArrayView) {
                Kind ignored;
                return value(ignored, depth + 1);
            });
        case '[':
            kind = Kind::container;
            return elements(depth + 1, [this, depth] {
                Kind ignored;
                return value(ignored, depth + 1);
            });
        case 't':
            kind = Kind::literal;
            return word("true");
        case 'f':
            kind = Kind::literal;
            return word("false");
        case 'n':
            kind = Kind::null;
            return word("null");
        default:
            kind = Kind::number;
            return number();
        }
    }

    template <class Member> bool members(int depth, Member member) {
        if (depth > deepest || !take('{'))
            return false;
        if (peek('}'))
            return take('}');
        QByteArrayView key;
        QByteArray scratch;
        do {
            if (!string(key, scratch) || !take(':') || !member(key))
                return false;
        } while (take(','));
        return take('}');
    }

    template <class Element> bool elements(int depth, Element element) {
        if (depth > deepest || !take('['))
            return false;
        if (peek(']'))
            return take(']');
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }

    // A key read at most once per object; a repeated one is left to the decoder.
    static bool once(bool& seen) {
        if (seen)
            return false;
        seen = true;
        return true;
    }

    const QString& speakerText(QByteArrayView bytes) {
        for (const auto& known : speakers_)
            if (known.first == bytes)
                return known.second;
        speakers_.emplace_back(bytes.toByteArray(), QString::fromUtf8(bytes));
        return speakers_.back().second;
    }

    bool segment(TranscriptLines& result) {
        bool seenStart = false, seenEnd = false, seenSpeaker = false, seenTrack = false, seenText = false;
        bool systemTrack = false;
        QByteArray speaker;
        QString text;
        QByteArrayView view;
        const bool read = members(2, [&](QByteArrayView key) {
            Kind kind;
            if (key == "start" || key == "end") {
                if (!once(key == "start" ? seenStart : seenEnd))
                    return false;
                return value(kind, 3) && kind == Kind::number;
            }
            if (key == "speaker") {
                if (!once(seenSpeaker) || !peek('"') || !string(view, scratch_))
                    return false;
                speaker = view.toByteArray();
                return true;
            }
            if (key == "track") {
                if (!once(seenTrack) || !peek('"') || !string(view, scratch_))
                    return false;
                systemTrack = view == "system";
                return true;
            }
            if (key == "text") {
                if (!once(seenText) || !peek('"') || !string(view, scratch_))
                    return false;
                text = QString::fromUtf8(view);
                return true;
            }
            return value(kind, 3);
        });
        if (!read || !seenStart || !seenEnd || !seenSpeaker || !seenTrack || !seenText)
            return false;
        result.lines.append(
            {CallTranscript::Segment::displaySpeaker(speakerText(speaker), systemTrack, others_),
             std::move(text)});
        return true;
    }

    bool document(TranscriptLines& result) {
        bool seenSegments = false, seenLanguage = false, seenBackend = false, seenModel = false;
        const bool read = members(1, [&](QByteArrayView key) {
            Kind kind;
            if (key == "segments") {
                if (!once(seenSegments) || !peek('['))
                    return false;
                return elements(2, [&] { return peek('{') && segment(result); });
            }
            if (key == "language" || key == "backend" || key == "model") {
                if (!once(key == "language" ? seenLanguage : key == "backend" ? seenBackend : seenModel))
                    return false;
                return value(kind, 2) && (kind == Kind::string || kind == Kind::null);
            }
            return value(kind, 2);
        });
        return read && seenSegments && !space();
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    const QString& others_;
    QByteArray scratch_;
    bool escaped_ = false;
    std::vector<std::pair<QByteArray, QString>> speakers_;
};

} // namespace

TranscriptLines TranscriptLines::read(const QByteArray& json, const QString& others) {
    if (auto scanned = Scanner(json, others).read())
        return std::move(*scanned);
    return decoded(json, others);
}

TranscriptLines TranscriptLines::decoded(const QByteArray& json, const QString& others) {
    TranscriptLines result;
    const auto transcript = CallTranscript::decode(json);
    if (!transcript)
        return result;
    result.lines.reserve(transcript->segments.size());
    for (const auto& segment : transcript->segments)
        result.lines.append({CallTranscript::Segment::displaySpeaker(
                                 segment.speaker, segment.track == QLatin1String("system"), others),
                             segment.text});
    return result;
}

} // namespace corvane
