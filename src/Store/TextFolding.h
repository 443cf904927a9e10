#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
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

// Folds as fold() does and appends to `restore` what it takes to get the text back from the folded
// form: for every code point that folding changed, the count of folded UTF-16 units kept as they
// are before it, then the code point (both as variable-length integers). Mostly capitals and
// accented letters, so the way back is a small fraction of the text.
QString foldReversibly(QStringView text, QByteArray& restore);
// The same, with the folded text appended to `folded` one UTF-16 unit at a time, each unit as UTF-8
// would write its value (CESU-8), the way the transcripts' index stores it.
void foldReversiblyAsCesu8(QStringView text, QByteArray& folded, QByteArray& restore);
// The text back from its folded form and its `restore`; absent when the two do not fit together.
std::optional<QString> unfold(QStringView folded, QByteArrayView restore);

} // namespace TextFolding

} // namespace corvane
