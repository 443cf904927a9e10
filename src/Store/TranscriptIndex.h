#pragma once

#include "Platform/FileStamp.h"
#include "Store/SearchIndex.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

struct sqlite3;

namespace corvane {

// The transcripts' side of the search index, kept on disk rather than on the heap: every segment's
// folded text and speaker in an SQLite FTS5 table with the trigram tokenizer (substring matching,
// case kept, so that our own folding decides), with the original text and speaker beside them for
// snippets. A library's transcripts grow without bound; only a small page cache stays in memory.
//
// The file is a cache: one that is missing, damaged, of another layout or built with another name
// for "Others" is rebuilt from the transcripts. An empty path, or a file that cannot be opened at
// all, gives a private temporary index that SQLite removes when it closes.
//
// Confined to one thread at a time (the store's queue).
class TranscriptIndex {
public:
    explicit TranscriptIndex(QString path = {});
    ~TranscriptIndex();

    TranscriptIndex(const TranscriptIndex&) = delete;
    TranscriptIndex& operator=(const TranscriptIndex&) = delete;

    // The transcript stamp each indexed call was indexed at; absent where the call had no
    // transcript file then.
    const QHash<QString, std::optional<FileStamp>>& stamps() const { return stamps_; }

    // Groups the writes between them into one transaction (a first build writes thousands).
    void beginWrites();
    void endWrites();
    // Replaces the units of a call's transcript.
    void replace(const QString& call, const std::optional<FileStamp>& stamp,
                 const SearchableTranscript& transcript);
    // Forgets every call that is not in the set.
    void retain(const QSet<QString>& calls);

    // For every call with a transcript unit whose folded text or folded speaker contains the folded
    // query, the first such unit, rebuilt as it was indexed.
    QHash<QString, SearchUnit> firstUnits(const QString& foldedQuery);

    // Whether the index lives in the file it was given (false: a temporary one).
    bool isOnDisk() const { return onDisk_; }

private:
    bool open(const QString& path);
    bool prepare();
    void close();
    // After a failure that may mean a damaged file: starts again with an empty index.
    void recover(int status);
    bool exec(const char* sql);

    QString path_;
    sqlite3* db_ = nullptr;
    bool onDisk_ = false;
    int writeDepth_ = 0;
    QHash<QString, std::optional<FileStamp>> stamps_;
    QHash<QString, qint64> callIds_;
};

} // namespace corvane
