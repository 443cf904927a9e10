#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace corvane {

// A range of UTF-16 positions in a text.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
    bool operator==(const TextRange&) const = default;
};

// A text folded for search, with the way back to the text it came from.
struct FoldedText {
    QString folded;
    // For every UTF-16 unit of `folded`, where its code point starts in the original text. Empty
    // when folding kept the text unit for unit (plain case changes), which is the common case.
    std::vector<std::int32_t> origins;

    bool isOneToOne() const { return origins.empty(); }
    // The part of the original text that the folded range came from, widened over the combining
    // marks that folding dropped.
    TextRange original(QStringView text, TextRange foldedRange) const;

    bool operator==(const FoldedText&) const = default;
};

// Folding that ignores case, diacritics and character width: each code point is decomposed for
// compatibility (NFKD, which also turns full-width forms into their plain ones), its non-spacing
// marks are dropped and the rest is case folded. Locale-independent, so a folded query and a
// folded line always agree.
namespace TextFolding {

FoldedText fold(QStringView text);
// The folded text without the way back (queries).
QString folded(QStringView text);

} // namespace TextFolding

} // namespace corvane
