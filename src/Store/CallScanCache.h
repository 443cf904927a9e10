#pragma once

#include "Platform/FileStamp.h"
#include "Platform/FolderFiles.h"
#include "Store/CallRecord.h"
#include "Store/SearchIndex.h"
#include "Store/TranscriptIndex.h"
#include "Store/TranscriptIndexBuilder.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Date.h"
#include "Support/Locks/LockOwner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
        // The folder's own stamp when `stamps` were last read, and whether it was old enough then
        // that any later change of the folder's entries must give it a new one.
        std::optional<FileStamp> folderStamp;
        bool folderStampIsSettled = false;
        // Whether the last scan read the folder's stamps rather than trusting its folder's.
        bool examined = true;
        // Grows whenever `record` changes.
        std::uint64_t revision = 0;
        // Whether the last look found the transcript indexed as it is.
        bool transcriptIsCurrent = false;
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
        // Transcripts read and indexed, and those read only to confirm by their hash that their
        // contents were the ones indexed.
        int transcriptDecodes = 0;
        int transcriptConfirmations = 0;
        // Reads of the calls folder's entries.
        int listings = 0;
    };

    // Whether this process holds a recording lease with the token.
    using HeldTokens = std::function<bool(const QString& token)>;

    // indexPath: the file of the transcripts' search index (a cache); empty for a temporary one.
    explicit CallScanCache(QString callsDirectory, LockFile::Lookup lookup = LockFile::lookup(),
                           HeldTokens holdsToken = {}, const Clock* clock = nullptr, QString indexPath = {});
    ~CallScanCache();

    const QString& callsDirectory() const { return callsDirectory_; }
    const LockFile::Lookup& lookup() const { return lookup_; }
    const Clock& clock() const { return clock_; }

    // Lists, refreshes and returns every cached call, newest first. A folder whose own stamp is
    // unchanged since it was last read (and was old enough then) had no file created, removed or
    // renamed in it, so its four files are not examined again unless it was marked as changed.
    QList<CallRecord> scan();
    // Folders in which a file may have been written in place (reported by file events); the next
    // scan examines their files whatever their folder's stamp says.
    void markChanged(const QSet<QString>& folderNames);
    void markAllChanged();
    // Whether the last scan added, changed or removed any record.
    bool lastScanChangedRecords() const { return lastScanChanged_; }
    // Whether the last scan examined every folder's files rather than trusting an unchanged folder.
    bool lastScanWasFullRead() const { return lastScanWasFullRead_; }
    // The folders left out since the last call, each reported once per change of its files.
    QList<Refusal> takeRefusals();

    // The decoded record of every folder, by folder name.
    QHash<QString, CallRecord> records() const;

    // Whether judging the lock files again would change any call that is not settled and movable
    // to the Trash; only calls whose folder held a lock file at the last scan are judged (a lock
    // that appears changes its folder's files). Stores nothing.
    bool ownershipChangedSinceTheLastScan() const;
    // Those of the named folders that the last scan listed whose watched files changed since, a
    // file rewritten in place included. Costs four attribute reads per folder.
    QSet<QString> foldersWithChangedFiles(const QSet<QString>& folderNames) const;
    // Every folder the last scan listed.
    QSet<QString> foldersAtTheLastScan() const;
    // A fresh listing with each folder's own stamp, and the one the last scan saw.
    QHash<QString, std::optional<FileStamp>> folderStampsNow() const;
    QHash<QString, std::optional<FileStamp>> folderStampsAtTheLastScan() const;

    // Rebuilds the search index of every record whose record changed, and brings the transcripts'
    // index up to date with every "transcript.json" whose size, time or contents changed; true when
    // any index was built or rebuilt, or any transcript is to be indexed again. Transcripts go to
    // an index on disk; only titles and notes stay in memory. With a builder, transcripts are
    // prepared there and taken in later (absorbPrepared); without one, here.
    bool updateIndexes(const QList<CallRecord>& records);
    // Without a builder, at most this many transcripts are read by one updateIndexes (0: no
    // limit); the rest wait for a later one, or for a search.
    void setTranscriptBatch(int transcripts) { transcriptBatch_ = transcripts; }
    // Hands the transcripts to prepare to the builder from now on (null: prepared here).
    void setBuilder(std::shared_ptr<TranscriptIndexBuilder> builder);
    // Takes in what the builder prepared; true when a transcript expected unchanged had changed
    // (a search shown before may be out of date).
    bool absorbPrepared();
    // Whether every listed call's transcript is indexed as it is on disk now.
    bool indexIsComplete() const { return pending_.isEmpty(); }
    // Matches every index; the matching calls by call id. Transcripts not indexed yet are read and
    // indexed first, so the answer is always complete.
    QHash<QString, CallSearchMatch> match(const QString& query, SearchScope scope);
    // The transcripts' index (tests and the developer tool).
    TranscriptIndex& transcriptIndex() { return transcripts(); }
    // The index of a folder (its title and notes), when one was built.
    const SearchIndex* index(const QString& folderName) const;

    const Counters& counters() const { return counters_; }

private:
    TranscriptIndex& transcripts();
    // Takes a prepared transcript in (the index drops one older than it has); true when it was
    // expected unchanged and had changed.
    bool take(const TranscriptIndex::Outcome& outcome);
    // Prepares and takes in every transcript still waiting, here and now.
    void prepareWaiting();
    // After a batch: the index's file whole, nothing kept that the batch needed.
    void settleIndex();
    // After the index lost its entries to a failed write: every call's transcript waits again.
    void requeueLostEntries();

    std::vector<DirectoryEntry> callFolders() const;
    // Brings `listing_` up to date with every call folder's stamp now; the last listing's names are
    // kept when the calls folder's own stamp is unchanged since then and was old enough then.
    void listFolders(std::int64_t settledBefore, bool relist);
    QString folderPath(const QString& folderName) const;
    QString path(const QString& folderName, const char* file) const;
    static Stamps stampsOf(const FolderFiles& files);
    // The folder's call from its files; absent when meta.json is unreadable or refused.
    std::optional<CallRecord> decode(const QString& folderName, const Stamps& stamps,
                                     const FolderFiles& files);
    // known: the stamps just read, so that absent locks need no reading.
    CallRecord withOwnership(CallRecord record, const Stamps* known = nullptr) const;
    // The lock's owner by the judgement the tool shares; `stamp` is the file's, when known.
    OwnerState judge(const QString& folderName, const char* file, const std::optional<FileStamp>* stamp,
                     LockFile::Contents* read = nullptr) const;

    QString callsDirectory_;
    LockFile::Lookup lookup_;
    HeldTokens holdsToken_;
    const Clock& clock_;
    QSet<QString> marked_;
    bool allMarked_ = false;
    // The last scan's answer, handed out again while nothing changed.
    std::optional<QList<CallRecord>> sorted_;
    QHash<QString, Entry> entries_;
    // The calls folder's stamp when it was last listed, whether it was old enough then that any
    // later entry created, removed or renamed in it must give it a new one, and that listing.
    struct Listed {
        QString name;
        QByteArray nativeName;
        std::optional<FileStamp> stamp;
        // The folder's stamp when the last scan trusted it and its call needed no judging of its
        // locks: while its stamp stays so, a scan has nothing to do for it.
        std::optional<FileStamp> quietAt;
    };
    std::optional<FileStamp> listingStamp_;
    bool listingIsSettled_ = false;
    std::vector<Listed> listing_;
    QHash<QString, SearchIndex> indexes_;
    // Opened on first use, on the store's queue.
    QString indexPath_;
    std::unique_ptr<TranscriptIndex> transcripts_;
    QHash<QString, CallRecord> indexedRecords_;
    // The entry revision each index was built from, where it was built from the entry's record.
    QHash<QString, std::uint64_t> indexedRevisions_;
    std::uint64_t revisions_ = 0;
    // The last scan's stamps of the listed folders that have no entry (the others are in theirs).
    QHash<QString, std::optional<FileStamp>> otherFolderStamps_;
    // Folders whose meta.json was unreadable or refused, with the stamps it was judged at, so an
    // unchanged one is neither decoded nor reported again.
    QHash<QString, Stamps> rejected_;
    QList<Refusal> refusals_;
    // Folders left out because another listed folder has their call id, reported once.
    QSet<QString> duplicateFolders_;
    bool lastScanChanged_ = false;
    bool lastScanWasFullRead_ = true;
    int transcriptBatch_ = 0;
    std::shared_ptr<TranscriptIndexBuilder> builder_;
    // Transcripts to index or confirm, by folder name, with the job that does it.
    QHash<QString, TranscriptIndex::Job> pending_;
    std::uint64_t generations_ = 0;
    int indexLosses_ = 0;
    Counters counters_;
};

} // namespace corvane
