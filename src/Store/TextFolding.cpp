#include "Store/TextFolding.h"

#include "Store/Cesu8.h"

#include <QChar>
#include <QHash>

namespace corvane {

namespace {

// The folding of one code point outside ASCII; cached per thread, since the same accented letters
// come back line after line.
const QString& foldCodePoint(char32_t codePoint) {
    thread_local QHash<char32_t, QString> cache;
    auto it = cache.constFind(codePoint);
    if (it != cache.constEnd())
        return *it;
    const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t part = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size()
                                  ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
                                  : decomposed.at(i).unicode();
        const qsizetype width = part > 0xFFFF ? 2 : 1;
        if (QChar::category(part) != QChar::Mark_NonSpacing)
            kept.append(QStringView(decomposed).mid(i, width));
        i += width;
    }
    return *cache.insert(codePoint, kept.toCaseFolded());
}

bool isNonSpacingMarkAt(QStringView text, qsizetype at, qsizetype& width) {
    const QChar unit = text.at(at);
    char32_t codePoint = unit.unicode();
    width = 1;
    if (unit.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(unit, text.at(at + 1));
        width = 2;
    }
    return QChar::category(codePoint) == QChar::Mark_NonSpacing;
}

} // namespace

TextRange FoldedText::original(QStringView text, TextRange range) const {
    qsizetype start = range.start;
    qsizetype end = range.end();
    if (!isOneToOne()) {
        const auto count = qsizetype(origins.size());
        start = range.start < count ? origins[range.start] : text.size();
        if (range.length == 0) {
            end = start;
        } else {
            const qsizetype last = origins[std::min(range.end(), count) - 1];
            end = last + (text.at(last).isHighSurrogate() && last + 1 < text.size() ? 2 : 1);
        }
    }
    start = std::clamp<qsizetype>(start, 0, text.size());
    end = std::clamp<qsizetype>(end, start, text.size());
    qsizetype width = 1;
    while (range.length > 0 && end < text.size() && isNonSpacingMarkAt(text, end, width))
        end += width;
    return {start, end - start};
}

namespace TextFolding {

FoldedText fold(QStringView text) {
    FoldedText result;
    const qsizetype size = text.size();
    result.folded.resize(size);
    QChar* out = result.folded.data();
    qsizetype written = 0;
    qsizetype capacity = size;
    bool oneToOne = true;

    const auto append = [&](QStringView part, qsizetype origin) {
        if (written + part.size() > capacity) {
            capacity = std::max(capacity * 2, written + part.size());
            result.folded.resize(capacity);
            out = result.folded.data();
        }
        for (QChar unit : part) {
            out[written++] = unit;
            if (!oneToOne)
                result.origins.push_back(std::int32_t(origin));
        }
    };
    const auto leaveOneToOne = [&] {
        oneToOne = false;
        result.origins.reserve(size);
        for (qsizetype i = 0; i < written; ++i)
            result.origins.push_back(std::int32_t(i));
    };

    for (qsizetype i = 0; i < size;) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            const QChar lower = (unit >= 'A' && unit <= 'Z') ? QChar(char16_t(unit + 32)) : QChar(unit);
            append(QStringView(&lower, 1), i);
            ++i;
            continue;
        }
        qsizetype width = 1;
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            width = 2;
        }
        const QString& part = foldCodePoint(codePoint);
        if (oneToOne && part.size() != width)
            leaveOneToOne();
        append(part, i);
        i += width;
    }
    result.folded.resize(written);
    return result;
}

QString folded(QStringView text) {
    return fold(text).folded;
}

namespace {

// Where folded units go: into a QString, or as CESU-8 bytes written in place (a build of the index
// writes a hundred million of them). Room for three bytes per unit of the text is made first, so
// only a code point that folds to more units than it had needs a check.
struct TextSink {
    QString& text;
    void reserve(qsizetype units) { text.reserve(text.size() + units); }
    void ascii(char16_t unit) { text.append(QChar(unit)); }
    void part(const QString& folded, qsizetype) { text.append(folded); }
    void finish() {}
};

class Cesu8Sink {
public:
    explicit Cesu8Sink(QByteArray& bytes) : bytes_(bytes) {}
    void reserve(qsizetype units) { grow(bytes_.size(), units * 3); }
    void ascii(char16_t unit) { *out_++ = char(unit); }
    // remaining: the units of the text after this code point, whose room is kept.
    void part(const QString& folded, qsizetype remaining) {
        if (end_ - out_ < 3 * (folded.size() + remaining))
            grow(out_ - base_, 3 * (folded.size() + remaining));
        for (const QChar c : folded)
            Cesu8::put(out_, c.unicode());
    }
    void finish() { bytes_.resize(out_ - base_); }

private:
    void grow(qsizetype used, qsizetype more) {
        bytes_.resize(used + more);
        base_ = bytes_.data();
        out_ = base_ + used;
        end_ = base_ + bytes_.size();
    }

    QByteArray& bytes_;
    char* base_ = nullptr;
    char* out_ = nullptr;
    char* end_ = nullptr;
};

template <class Sink> void foldReversiblyInto(QStringView text, Sink& sink, QByteArray& restore) {
    const qsizetype size = text.size();
    sink.reserve(size);
    // Folded units written since the last code point that folding changed.
    qsizetype kept = 0;
    const auto change = [&](char32_t codePoint) {
        Cesu8::appendNumber(restore, std::uint32_t(kept));
        Cesu8::appendNumber(restore, std::uint32_t(codePoint));
        kept = 0;
    };
    const char16_t* const units = text.utf16();
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (char16_t(unit - 'A') < 26) {
                change(unit);
                sink.ascii(char16_t(unit + 32));
            } else {
                sink.ascii(unit);
                ++kept;
            }
            ++i;
            continue;
        }
        qsizetype width = 1;
        char32_t codePoint = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            codePoint = QChar::surrogateToUcs4(unit, units[i + 1]);
            width = 2;
        }
        const QString& part = foldCodePoint(codePoint);
        if (part.size() == width && QStringView(part) == text.mid(i, width))
            kept += width;
        else
            change(codePoint);
        sink.part(part, size - i - width);
        i += width;
    }
    sink.finish();
}

} // namespace

QString foldReversibly(QStringView text, QByteArray& restore) {
    QString folded;
    TextSink sink{folded};
    foldReversiblyInto(text, sink, restore);
    return folded;
}

void foldReversiblyAsCesu8(QStringView text, QByteArray& folded, QByteArray& restore) {
    Cesu8Sink sink(folded);
    foldReversiblyInto(text, sink, restore);
}

std::optional<QString> unfold(QStringView folded, QByteArrayView restore) {
    QString text;
    text.reserve(folded.size());
    qsizetype at = 0;
    const char* read = restore.data();
    const char* const end = read + restore.size();
    while (read < end) {
        const auto kept = Cesu8::readNumber(read, end);
        const auto codePoint = kept ? Cesu8::readNumber(read, end) : std::nullopt;
        if (!codePoint || *kept > std::uint64_t(folded.size() - at) || *codePoint > 0x10FFFF)
            return std::nullopt;
        text.append(folded.mid(at, *kept));
        at += *kept;
        const char32_t c = *codePoint;
        const qsizetype foldedWidth = c < 0x80 ? 1 : foldCodePoint(c).size();
        if (foldedWidth > folded.size() - at)
            return std::nullopt;
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(char16_t(c)));
        }
        at += foldedWidth;
    }
    text.append(folded.mid(at));
    return text;
}

} // namespace TextFolding

} // namespace corvane
