#include "Store/SearchSnippet.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace corvane::SearchSnippet {

namespace {
const QString ellipsis = QStringLiteral("\u2026");

// The positions where the text's grapheme clusters begin, and its end.
std::vector<qsizetype> graphemeBoundaries(QStringView text) {
    std::vector<qsizetype> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.push_back(at);
    if (boundaries.back() != text.size())
        boundaries.push_back(text.size());
    return boundaries;
}

// The index of the last boundary at or before the position.
qsizetype clusterAtOrBefore(const std::vector<qsizetype>& boundaries, qsizetype position) {
    const auto it = std::upper_bound(boundaries.begin(), boundaries.end(), position);
    return std::max<qsizetype>(0, (it - boundaries.begin()) - 1);
}

// The index of the first boundary at or after the position.
qsizetype clusterAtOrAfter(const std::vector<qsizetype>& boundaries, qsizetype position) {
    const auto it = std::lower_bound(boundaries.begin(), boundaries.end(), position);
    return std::min<qsizetype>(qsizetype(boundaries.size()) - 1, it - boundaries.begin());
}
} // namespace

TextRange sentenceRange(qsizetype containing, const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        qsizetype trimmedEnd = end;
        while (trimmedEnd > start && text.at(trimmedEnd - 1).isSpace())
            --trimmedEnd;
        if (start <= containing && containing <= trimmedEnd)
            return {start, trimmedEnd - start};
        start = end;
    }
    return {0, text.size()};
}

QString trimmed(TextRange sentence, TextRange around, const QString& text) {
    const QStringView part = QStringView(text).mid(sentence.start, sentence.length);
    const auto boundaries = graphemeBoundaries(part);
    const qsizetype length = qsizetype(boundaries.size()) - 1;
    const auto isSpace = [&](qsizetype cluster) { return part.at(boundaries[cluster]).isSpace(); };

    const qsizetype hitStart =
        clusterAtOrBefore(boundaries, std::clamp<qsizetype>(around.start - sentence.start, 0, part.size()));
    const qsizetype hitEnd = std::max(
        hitStart,
        clusterAtOrAfter(boundaries, std::clamp<qsizetype>(around.end() - sentence.start, 0, part.size())));

    qsizetype start = 0;
    qsizetype end = length;
    if (length > windowLength) {
        start = std::max<qsizetype>(0, hitStart - leadLength);
        end = std::max(std::min(start + windowLength, length), hitEnd);
        if (start > 0 && start < hitStart) {
            while (start < hitStart && !isSpace(start - 1))
                ++start;
        }
        if (end < length) {
            while (end > hitEnd && !isSpace(end - 1))
                --end;
        }
    }
    QString snippet = part.mid(boundaries[start], boundaries[end] - boundaries[start]).trimmed().toString();
    if (start > 0)
        snippet.prepend(ellipsis);
    if (end < length)
        snippet.append(ellipsis);
    return snippet;
}

QString make(const SearchUnit& unit, const QString& query) {
    return make(unit, query, TextFolding::folded(query));
}

QString make(const SearchUnit& unit, const QString&, const QString& foldedQuery) {
    const auto located = unit.locate(foldedQuery);
    TextRange hit = located.value_or(TextRange{0, 0});
    const TextRange sentence = sentenceRange(hit.start, unit.text);
    if (!located)
        hit = {sentence.start, 0};
    const QString snippet = trimmed(sentence, hit, unit.text);
    if (unit.speaker)
        return *unit.speaker + QStringLiteral(": ") + snippet;
    return snippet;
}

} // namespace corvane::SearchSnippet
