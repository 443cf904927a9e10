#include "Store/SearchResults.h"

namespace corvane {

SearchRequest SearchRequest::make(const QString& query, SearchScope scope) {
    return {query.trimmed(), scope};
}

void SearchResults::answer(QHash<QString, CallSearchMatch> newMatches, const SearchRequest& to) {
    if (to != request)
        return;
    matches = std::move(newMatches);
    answered = to;
}

QList<CallRecord> SearchResults::visible(const QList<CallRecord>& calls) const {
    if (request.query.isEmpty() || answered.query.isEmpty())
        return calls;
    QList<CallRecord> shown;
    for (const CallRecord& call : calls) {
        if (matches.contains(call.id()))
            shown.append(call);
    }
    return shown;
}

} // namespace corvane
