#pragma once

#include "Store/SearchIndex.h"
#include "Store/TextFolding.h"

#include <QString>

namespace corvane::SearchSnippet {

// The longest sentence shown whole, and how much of a long one comes before the hit.
inline constexpr qsizetype windowLength = 120;
inline constexpr qsizetype leadLength = 40;

// A short piece of the unit's sentence around the hit of the query, cut at white space, with "…"
// where the sentence goes on; a transcript line is prefixed with its speaker and ": ".
QString make(const SearchUnit& unit, const QString& query);
QString make(const SearchUnit& unit, const QString& query, const QString& foldedQuery);

// The first sentence of the text whose range holds the position (its end counted as inside), with
// trailing white space left out; the whole text when none does.
TextRange sentenceRange(qsizetype containing, const QString& text);

// The window of the sentence around the hit, counted in characters (grapheme clusters), with the
// ellipses.
QString trimmed(TextRange sentence, TextRange around, const QString& text);

} // namespace corvane::SearchSnippet
