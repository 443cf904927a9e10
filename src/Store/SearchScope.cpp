#include "Store/SearchScope.h"

namespace corvane {

QString rawValue(SearchScope scope) {
    switch (scope) {
    case SearchScope::all:
        return QStringLiteral("All");
    case SearchScope::titles:
        return QStringLiteral("Titles");
    case SearchScope::notes:
        return QStringLiteral("Notes");
    case SearchScope::transcripts:
        return QStringLiteral("Transcripts");
    }
    return {};
}

template <> std::optional<SearchScope> fromRaw<SearchScope>(const QString& raw) {
    for (SearchScope scope : allSearchScopes) {
        if (rawValue(scope) == raw)
            return scope;
    }
    return std::nullopt;
}

} // namespace corvane
