#pragma once

#include "Store/CallRecord.h"
#include "Store/CallTranscript.h"
#include "Store/SearchScope.h"
#include "Store/TextFolding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// One searchable line, kept with its folded form.
struct SearchUnit {
    QString text;
    FoldedText folded;
    // The display speaker of a transcript line; absent for title and notes lines.
    std::optional<QString> speaker;
    std::optional<QString> foldedSpeaker;

    explicit SearchUnit(QString text, std::optional<QString> speaker = std::nullopt);
    // With the speaker already folded (transcripts fold each speaker once).
    SearchUnit(QString text, std::optional<QString> speaker, std::optional<QString> foldedSpeaker);

    // The text or the speaker contains the folded query.
    bool matches(const QString& foldedQuery) const;
    // Where the folded query lies in `text`; absent when only the speaker holds it.
    std::optional<TextRange> locate(const QString& foldedQuery) const;

    bool operator==(const SearchUnit&) const = default;
};

struct SearchField {
    QList<SearchUnit> units;

    SearchField() = default;
    // One unit per line, in order, empty lines kept.
    explicit SearchField(const QStringList& lines);

    // The first unit whose text or speaker contains the folded query.
    const SearchUnit* firstUnit(const QString& foldedQuery) const;

    bool operator==(const SearchField&) const = default;
};

struct SearchableTranscript {
    SearchField field;

    SearchableTranscript() = default;
    // One unit per segment, with the segment's display speaker.
    explicit SearchableTranscript(const std::optional<CallTranscript>& transcript);
    static SearchableTranscript empty() { return {}; }

    bool operator==(const SearchableTranscript&) const = default;
};

// The hit of one call.
struct CallSearchMatch {
    // Shown under the call's title; absent when only the title matched.
    std::optional<QString> snippet;
    // The matched part of the line as written there, or the query when only a speaker matched.
    QString matchedText;
    // The hit lies in the transcript and neither the title nor the notes matched.
    bool transcriptOnly = false;

    bool operator==(const CallSearchMatch&) const = default;
};

// Everything one call can be found by, folded in advance so that a search is a substring test.
struct SearchIndex {
    // The display title and the source application's name.
    SearchField title;
    // The summary's overview, participants, decisions, open questions, topics with their points,
    // and action items' owners and tasks (not their due dates, not the summary's title).
    SearchField notes;
    SearchableTranscript transcript;

    SearchIndex(const CallRecord& record, SearchableTranscript transcript);

    // query: trimmed as the store keeps it, not folded.
    std::optional<CallSearchMatch> match(const QString& query, SearchScope scope) const;
    // The same with the query folded once by the caller, for a pass over many calls.
    std::optional<CallSearchMatch> match(const QString& query, const QString& foldedQuery,
                                         SearchScope scope) const;
    // The same with the transcript's first matching unit found elsewhere (the transcripts' index
    // on disk); null when the transcript has none. `transcript` is not looked at.
    std::optional<CallSearchMatch> match(const QString& query, const QString& foldedQuery, SearchScope scope,
                                         const SearchUnit* transcriptHit) const;

    bool operator==(const SearchIndex&) const = default;
};

} // namespace corvane
