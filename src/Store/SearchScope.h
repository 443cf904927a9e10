#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane {

// Which fields of a call a search looks at.
enum class SearchScope { all, titles, notes, transcripts };

inline constexpr std::array<SearchScope, 4> allSearchScopes{SearchScope::all, SearchScope::titles,
                                                            SearchScope::notes, SearchScope::transcripts};

// "All", "Titles", "Notes", "Transcripts".
QString rawValue(SearchScope scope);
template <> std::optional<SearchScope> fromRaw<SearchScope>(const QString& raw);

} // namespace corvane
