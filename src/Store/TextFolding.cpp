#include "Store/TextFolding.h"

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

} // namespace TextFolding

} // namespace corvane
