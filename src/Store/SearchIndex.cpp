#include "Store/SearchIndex.h"

#include "Store/SearchSnippet.h"

#include <QHash>

namespace corvane {

SearchUnit::SearchUnit(QString unitText, std::optional<QString> unitSpeaker)
    : SearchUnit(std::move(unitText), unitSpeaker,
                 unitSpeaker ? std::optional(TextFolding::folded(*unitSpeaker)) : std::nullopt) {}

SearchUnit::SearchUnit(QString unitText, std::optional<QString> unitSpeaker,
                       std::optional<QString> foldedUnitSpeaker)
    : text(std::move(unitText)), speaker(std::move(unitSpeaker)),
      foldedSpeaker(std::move(foldedUnitSpeaker)) {
    folded = TextFolding::fold(this->text);
    // Lines that are already folded (lower-case ASCII) share one buffer.
    if (folded.isOneToOne() && folded.folded == this->text)
        folded.folded = this->text;
}

bool SearchUnit::matches(const QString& foldedQuery) const {
    return folded.folded.contains(foldedQuery) || (foldedSpeaker && foldedSpeaker->contains(foldedQuery));
}

std::optional<TextRange> SearchUnit::locate(const QString& foldedQuery) const {
    const qsizetype at = folded.folded.indexOf(foldedQuery);
    if (at < 0)
        return std::nullopt;
    return folded.original(text, {at, foldedQuery.size()});
}

SearchField::SearchField(const QStringList& lines) {
    units.reserve(lines.size());
    for (const QString& line : lines)
        units.append(SearchUnit(line));
}

const SearchUnit* SearchField::firstUnit(const QString& foldedQuery) const {
    for (const SearchUnit& unit : units) {
        if (unit.matches(foldedQuery))
            return &unit;
    }
    return nullptr;
}

SearchableTranscript::SearchableTranscript(const std::optional<CallTranscript>& transcript) {
    if (!transcript)
        return;
    // A call has few speakers and many segments: fold each name once and share it.
    QHash<QString, std::pair<QString, QString>> speakers;
    field.units.reserve(transcript->segments.size());
    for (const auto& segment : transcript->segments) {
        const QString shown = segment.displaySpeaker();
        auto it = speakers.find(shown);
        if (it == speakers.end())
            it = speakers.insert(shown, {shown, TextFolding::folded(shown)});
        field.units.append(SearchUnit(segment.text, it->first, it->second));
    }
}

namespace {
QStringList notesLines(const std::optional<CallSummary>& summary) {
    if (!summary)
        return {};
    QStringList lines{summary->overview};
    lines += summary->participants;
    lines += summary->decisions;
    lines += summary->openQuestions;
    for (const auto& note : summary->notes) {
        lines.append(note.topic);
        lines += note.points;
    }
    for (const auto& item : summary->actionItems) {
        lines.append(item.owner);
        lines.append(item.task);
    }
    return lines;
}

bool covers(SearchScope scope, SearchScope field) {
    return scope == SearchScope::all || scope == field;
}
} // namespace

SearchIndex::SearchIndex(const CallRecord& record, SearchableTranscript searchable)
    : title(QStringList{record.displayTitle(), record.meta.source.name}), notes(notesLines(record.summary)),
      transcript(std::move(searchable)) {}

std::optional<CallSearchMatch> SearchIndex::match(const QString& query, SearchScope scope) const {
    return match(query, TextFolding::folded(query), scope);
}

std::optional<CallSearchMatch> SearchIndex::match(const QString& query, const QString& foldedQuery,
                                                  SearchScope scope) const {
    return match(query, foldedQuery, scope, transcript.field.firstUnit(foldedQuery));
}

std::optional<CallSearchMatch> SearchIndex::match(const QString& query, const QString& foldedQuery,
                                                  SearchScope scope, const SearchUnit* transcriptHit) const {
    // A query of nothing but accents folds to nothing, which every line would contain.
    if (foldedQuery.isEmpty())
        return std::nullopt;
    const SearchUnit* titleHit = covers(scope, SearchScope::titles) ? title.firstUnit(foldedQuery) : nullptr;
    const SearchUnit* notesHit = covers(scope, SearchScope::notes) ? notes.firstUnit(foldedQuery) : nullptr;
    if (!covers(scope, SearchScope::transcripts))
        transcriptHit = nullptr;

    const SearchUnit* chosen = notesHit ? notesHit : transcriptHit ? transcriptHit : titleHit;
    if (!chosen)
        return std::nullopt;
    CallSearchMatch match;
    if (chosen != titleHit)
        match.snippet = SearchSnippet::make(*chosen, query, foldedQuery);
    match.transcriptOnly = !notesHit && transcriptHit && !titleHit;
    const auto located = chosen->locate(foldedQuery);
    match.matchedText = located ? chosen->text.mid(located->start, located->length) : query;
    return match;
}

} // namespace corvane
