#pragma once

#include "Platform/FileStamp.h"
#include "Store/SearchIndex.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QFile;

namespace corvane {

// The transcripts' side of the search index, kept in one file rather than on the heap: for every
// call, the folded text of its segments and speakers, scanned whole by a plain substring search,
// and beside it what it takes to get each segment's text back for the snippet. The file is little
// more than the folded text; only a small directory stays in memory.
//
// A call's entry is stamped with what survives a copy of the calls folder: the transcript's size,
// its modification time and a hash of its contents. An entry whose size and time still match is
// current; one whose time changed (or was too recent to vouch for the contents) is confirmed by
// reading the file once and comparing the hash, without indexing it again.
//
// The file is a cache: entries are appended, a damaged or cut-off tail is dropped, and one that is
// missing, of another layout (also the former SQLite index beside it) or built with another name
// for "Others" or another Qt is started afresh. An empty path, or a file that cannot be written,
// gives a private temporary index.
//
// Confined to one thread at a time (the store's queue); prepare() runs on any thread.
class TranscriptIndex {
public:
    // What the file held when it was read for indexing.
    struct Stamp {
        std::int64_t size = 0;
        std::int64_t modifiedNanos = 0;
        bool operator==(const Stamp&) const = default;
    };

    // One call's transcript to bring up to date.
    struct Job {
        QString call;
        QString path;
        // The hash the index holds for a file of this size, to confirm it by reading alone.
        std::optional<std::uint64_t> knownHash;
        std::int64_t knownSize = -1;
        // The display name of the call audio's "Others".
        QString others;
        // A file last modified before this instant (nanoseconds since the epoch) is old enough that
        // its stamp alone can vouch for its contents later on.
        std::int64_t settledBefore = 0;
        // The file's stamp when the job was made; read anew when absent.
        std::optional<FileStamp> seen;
        // Grows with every job, so that an outcome older than one taken in already is dropped.
        std::uint64_t generation = 0;
    };

    struct Outcome {
        enum class Kind { absent, confirmed, indexed };
        QString call;
        Kind kind = Kind::absent;
        Stamp stamp;
        bool settled = false;
        // The entry as it goes to the file (indexed only).
        QByteArray record;
        // Indexed although the job expected to confirm it: its contents changed without its size.
        bool unexpected = false;
        std::uint64_t generation = 0;
    };

    // Reads the call's transcript and gives what the index should hold for it; a confirmation when
    // its contents are the ones the job knows. Any thread.
    static Outcome prepare(const Job& job);

    enum class Freshness {
        // The entry matches the file's size and time, and was old enough when read.
        current,
        // Same size, but the time differs or could not vouch: read it to confirm.
        unconfirmed,
        // No entry, or another size: index it.
        stale,
    };

    explicit TranscriptIndex(QString path = {});
    ~TranscriptIndex();

    TranscriptIndex(const TranscriptIndex&) = delete;
    TranscriptIndex& operator=(const TranscriptIndex&) = delete;

    // The display name of "Others" the index is built with.
    const QString& others() const { return others_; }

    bool contains(const QString& call) const { return entries_.contains(call); }
    // How the entry compares with the transcript file's stamp now (absent: no file).
    Freshness freshness(const QString& call, const std::optional<FileStamp>& now) const;
    // A job for the call, with what the index knows of it.
    Job job(const QString& call, const QString& path, std::int64_t settledBefore) const;
    // Takes a prepared outcome in; true when the call's searchable text changed.
    bool apply(const Outcome& outcome);
    // Forgets the call (its transcript is gone).
    void remove(const QString& call);
    // Forgets every call that is not in the set.
    void retain(const QSet<QString>& calls);

    // For every call with a transcript unit whose folded text or folded speaker contains the folded
    // query, the first such unit, rebuilt as it was indexed.
    QHash<QString, SearchUnit> firstUnits(const QString& foldedQuery);

    // Whether the index lives in the file it was given (false: a temporary one).
    bool isOnDisk() const { return onDisk_; }
    // Whether it has a file at all; without one it holds nothing.
    bool isUsable() const { return file_ != nullptr; }
    // How often a failed write made it start again, empty.
    int losses() const { return losses_; }
    // Writes the entries that wait in memory (after each batch, so that the file is whole between
    // them).
    void flush();
    // The file's size in bytes, everything written.
    std::int64_t fileSize();

private:
    struct Entry {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::int64_t payloadOffset = 0;
        std::int64_t foldedBytes = 0;
        std::int64_t payloadBytes = 0;
        std::uint32_t speakers = 0;
        std::uint32_t units = 0;
        std::uint64_t contentHash = 0;
        std::uint64_t headHash = 0;
        std::int64_t stampOffset = 0;
        Stamp stamp;
        bool settled = false;
        // The job that gave the entry (in memory only).
        std::uint64_t generation = 0;
    };

    // An entry as its record's head (written or read back at `offset`) describes it.
    static Entry entryFromHead(const char* head, std::int64_t offset);
    bool open(const QString& path);
    bool openTemporary();
    bool load();
    bool startAfresh();
    // New entries wait in memory until a chunk's worth is there, or the file is read.
    bool append(const QByteArray& bytes, std::int64_t& offset);
    bool write();
    void writeRemoval(const QString& call);
    void restamp(Entry& entry, const Stamp& stamp, bool settled);
    void compactIfWasteful();
    // After a failed write: the index goes on in a temporary file, empty.
    void fail(const QString& what);
    const std::vector<std::pair<const QString*, const Entry*>>& byOffset();

    QString path_;
    std::unique_ptr<QFile> file_;
    bool onDisk_ = false;
    int losses_ = 0;
    QString others_;
    QString key_;
    std::int64_t headerBytes_ = 0;
    std::int64_t deadBytes_ = 0;
    std::int64_t liveBytes_ = 0;
    QHash<QString, Entry> entries_;
    std::vector<std::pair<const QString*, const Entry*>> byOffset_;
    bool byOffsetIsCurrent_ = false;
    QByteArray buffer_;
    QByteArray unwritten_;
    // The end of what is in the file; unwritten_ follows it.
    std::int64_t written_ = 0;
};

} // namespace corvane
