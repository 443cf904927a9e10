#pragma once

#include "Store/CallRecord.h"
#include "Store/SearchIndex.h"
#include "Store/SearchScope.h"

#include <QHash>
#include <QList>
#include <QString>

namespace corvane {

// What the user asked for; the query is always kept trimmed.
struct SearchRequest {
    QString query;
    SearchScope scope = SearchScope::all;

    static SearchRequest make(const QString& query, SearchScope scope);
    static SearchRequest none() { return {}; }
    bool operator==(const SearchRequest&) const = default;
};

// The latest request and the last answer, which may be to an older request.
struct SearchResults {
    SearchRequest request;
    // Call id to match; only matching calls have an entry.
    QHash<QString, CallSearchMatch> matches;
    SearchRequest answered;

    // Takes the matches only when they answer the current request; an older answer is dropped.
    void answer(QHash<QString, CallSearchMatch> matches, const SearchRequest& to);
    // All calls while there is no query or nothing was answered yet; otherwise the matching ones,
    // in the given order.
    QList<CallRecord> visible(const QList<CallRecord>& calls) const;

    bool operator==(const SearchResults&) const = default;
};

} // namespace corvane
