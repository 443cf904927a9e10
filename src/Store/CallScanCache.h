#pragma once

#include "Platform/FileStamp.h"
#include "Store/CallRecord.h"
#include "Store/SearchIndex.h"
#include "Support/Date.h"
#include "Support/LockOwner.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace corvane {

// Turns <home>/calls into the list of calls, keeping what it decoded between scans: a call's
// "meta.json" and "summary.json" are read again only when one of its four watched files changed.
// Confined to the store's queue; it takes no locks of its own.
class CallScanCache {
public:
    // The watched files, in this order: "meta.json", "summary.json", ".processing.lock",
    // ".recording.lock". A stamp is absent where the file does not exist.
    using Stamps = std::array<std::optional<FileStamp>, 4>;

    struct Entry {
        Stamps stamps;
        CallRecord record;
        // meta.startedAt as a date; the distant past when it does not parse.
        Date sortKey;
    };

    // A folder left out of the list for a reason worth an error line (an unsafe call id).
    struct Refusal {
        QString folderName;
        QString reason;
        bool operator==(const Refusal&) const = default;
    };

    // How often files were decoded, for tests and the developer tool.
    struct Counters {
        int metaDecodes = 0;
        int summaryDecodes = 0;
        int transcriptDecodes = 0;
    };

    // Whether this process holds a recording lease with the token.
    using HeldTokens = std::function<bool(const QString& token)>;

    explicit CallScanCache(QString callsDirectory, LockFile::Lookup lookup = LockFile::lookup(),
                           HeldTokens holdsToken = {});

    const QString& callsDirectory() const { return callsDirectory_; }
    const LockFile::Lookup& lookup() const { return lookup_; }

    // Lists, refreshes and returns every cached call, newest first.
    QList<CallRecord> scan();
    // Whether the last scan added, changed or removed any record.
    bool lastScanChangedRecords() const { return lastScanChanged_; }
    // The folders left out since the last call, each reported once per change of its files.
    QList<Refusal> takeRefusals();

    // The decoded record of every folder, by folder name.
    QHash<QString, CallRecord> records() const;

    // Whether judging the lock files again would change any call that is not settled and movable
    // to the Trash. Stores nothing.
    bool ownershipChangedSinceTheLastScan() const;
    // A fresh listing with each folder's own stamp, and the one the last scan saw.
    QHash<QString, std::optional<FileStamp>> folderStampsNow() const;
    const QHash<QString, std::optional<FileStamp>>& folderStampsAtTheLastScan() const {
        return folderStamps_;
    }

    // Rebuilds the search index of every record whose record or "transcript.json" changed; true when
    // any index was built or rebuilt.
    bool updateIndexes(const QList<CallRecord>& records);
    // Matches every index; the matching calls by call id.
    QHash<QString, CallSearchMatch> match(const QString& query, SearchScope scope) const;
    // The index of a folder, when one was built.
    const SearchIndex* index(const QString& folderName) const;

    const Counters& counters() const { return counters_; }

private:
    struct IndexedTranscript {
        std::optional<FileStamp> modified;
        SearchableTranscript searchable;
    };

    QStringList callFolders() const;
    QString path(const QString& folderName, const char* file) const;
    Stamps stampsOf(const QString& folderName) const;
    CallRecord withOwnership(CallRecord record) const;
    OwnerState judge(const LockFile::Contents& contents) const;

    QString callsDirectory_;
    LockFile::Lookup lookup_;
    HeldTokens holdsToken_;
    QHash<QString, Entry> entries_;
    QHash<QString, SearchIndex> indexes_;
    QHash<QString, IndexedTranscript> transcripts_;
    QHash<QString, CallRecord> indexedRecords_;
    QHash<QString, std::optional<FileStamp>> folderStamps_;
    // Folders whose meta.json was unreadable or refused, with the stamps it was judged at, so an
    // unchanged one is neither decoded nor reported again.
    QHash<QString, Stamps> rejected_;
    QList<Refusal> refusals_;
    bool lastScanChanged_ = false;
    Counters counters_;
};

} // namespace corvane
