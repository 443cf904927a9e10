#include "Store/CallScanCache.h"

#include "Store/CallFolder.h"
#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"
#include "Store/TextFolding.h"
#include "Support/Foundation/Timestamps.h"
#include "Support/Locks/RecordingLease.h"

#include <QFile>

#include <algorithm>

namespace corvane {

namespace {
constexpr double settlingSeconds = 3;
constexpr std::array<const char*, 4> watchedFiles{CallFolder::meta, CallFolder::summary,
                                                  CallFolder::processingLock, CallFolder::recordingLock};
enum WatchedFile { metaFile, summaryFile, processingLockFile, recordingLockFile };

bool isSettledAndTrashable(const CallRecord& record) {
    return isSettled(record.meta.status) && record.canMoveToTrash;
}
} // namespace

CallScanCache::CallScanCache(QString callsDirectory, LockFile::Lookup lookup, HeldTokens holdsToken,
                             const Clock* clock, QString indexPath)
    : callsDirectory_(std::move(callsDirectory)), lookup_(std::move(lookup)),
      holdsToken_(holdsToken ? std::move(holdsToken) : HeldTokens(&RecordingLease::holdsToken)),
      clock_(clock ? *clock : Clock::system()), indexPath_(std::move(indexPath)) {}

CallScanCache::~CallScanCache() = default;

TranscriptIndex& CallScanCache::transcripts() {
    if (!transcripts_)
        transcripts_ = std::make_unique<TranscriptIndex>(indexPath_);
    return *transcripts_;
}

void CallScanCache::markChanged(const QSet<QString>& folderNames) {
    marked_.unite(folderNames);
}

void CallScanCache::markAllChanged() {
    allMarked_ = true;
}

QString CallScanCache::folderPath(const QString& folderName) const {
    return callsDirectory_ + QLatin1Char('/') + folderName;
}

QString CallScanCache::path(const QString& folderName, const char* file) const {
    return callsDirectory_ + QLatin1Char('/') + folderName + QLatin1Char('/') + QLatin1String(file);
}

std::vector<DirectoryEntry> CallScanCache::callFolders() const {
    // Every entry that is not hidden counts; a plain file simply never has a meta.json.
    return visibleEntries(callsDirectory_);
}

void CallScanCache::listFolders(std::int64_t settledBefore, bool relist) {
    const FolderFiles calls(callsDirectory_);
    // Taken before the listing, so a change made while it is read gives the next scan a new stamp.
    const std::optional<FileStamp> stamp = calls.ownStamp();
    if (!relist && stamp && listingIsSettled_ && stamp == listingStamp_) {
        // Nothing was created, removed or renamed in the calls folder: the same folders, restamped.
        for (Listed& listed : listing_)
            listed.stamp = calls.stamp(listed.nativeName.constData());
        return;
    }
    ++counters_.listings;
    std::vector<DirectoryEntry> folders = callFolders();
    listingStamp_ = stamp;
    listingIsSettled_ = stamp && std::max(stamp->modifiedNanos, stamp->changedNanos) < settledBefore;
    listing_.clear();
    listing_.reserve(folders.size());
    for (DirectoryEntry& folder : folders) {
        QByteArray nativeName = QFile::encodeName(folder.name);
        listing_.push_back({std::move(folder.name), std::move(nativeName), folder.stamp, std::nullopt});
    }
}

CallScanCache::Stamps CallScanCache::stampsOf(const FolderFiles& files) {
    Stamps stamps;
    for (std::size_t i = 0; i < watchedFiles.size(); ++i)
        stamps[i] = files.stamp(watchedFiles[i]);
    return stamps;
}

QHash<QString, std::optional<FileStamp>> CallScanCache::folderStampsAtTheLastScan() const {
    QHash<QString, std::optional<FileStamp>> stamps = otherFolderStamps_;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        stamps.insert(it.key(), it->folderStamp);
    return stamps;
}

QHash<QString, std::optional<FileStamp>> CallScanCache::folderStampsNow() const {
    QHash<QString, std::optional<FileStamp>> stamps;
    for (const DirectoryEntry& entry : callFolders())
        stamps.insert(entry.name, entry.stamp);
    return stamps;
}

QList<CallScanCache::Refusal> CallScanCache::takeRefusals() {
    return std::exchange(refusals_, {});
}

QHash<QString, CallRecord> CallScanCache::records() const {
    QHash<QString, CallRecord> result;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        result.insert(it.key(), it->record);
    return result;
}

QList<CallRecord> CallScanCache::scan() {
    lastScanChanged_ = false;
    // Timestamps are coarse (a clock tick, or seconds on some file systems): a folder touched this
    // recently could change again without its stamp changing, so it is examined in full.
    const std::int64_t settledBefore =
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.now().time_since_epoch()).count() -
        std::int64_t(settlingSeconds * 1e9);
    const QSet<QString> marked = std::exchange(marked_, {});
    const bool allMarked = std::exchange(allMarked_, false);
    listFolders(settledBefore, allMarked);
    // Only folders listed before can be gone; counting the ones seen again tells whether any is.
    const qsizetype entriesBefore = entries_.size();
    const qsizetype othersBefore = otherFolderStamps_.size();
    qsizetype entriesSeen = 0;
    qsizetype othersSeen = 0;
    QHash<QString, std::optional<FileStamp>> others;
    lastScanWasFullRead_ = true;

    for (Listed& folder : listing_) {
        const QString& name = folder.name;
        const std::optional<FileStamp>& folderStamp = folder.stamp;
        if (folder.quietAt && folder.quietAt == folderStamp && !marked.contains(name)) {
            ++entriesSeen;
            lastScanWasFullRead_ = false;
            continue;
        }
        folder.quietAt.reset();
        const bool folderSettled =
            folderStamp && std::max(folderStamp->modifiedNanos, folderStamp->changedNanos) < settledBefore;
        auto existing = entries_.find(name);
        if (existing != entries_.end()) {
            ++entriesSeen;
            const bool trusted = existing->folderStampIsSettled && folderStamp &&
                                 existing->folderStamp == folderStamp && !allMarked && !marked.contains(name);
            const std::optional<FolderFiles> files =
                trusted ? std::nullopt : std::optional<FolderFiles>(std::in_place, folderPath(name));
            const Stamps stamps = trusted ? existing->stamps : stampsOf(*files);
            lastScanWasFullRead_ = lastScanWasFullRead_ && !trusted;
            if (trusted || existing->stamps == stamps) {
                existing->folderStamp = folderStamp;
                existing->folderStampIsSettled = folderSettled;
                existing->examined = !trusted;
                if (trusted && isSettledAndTrashable(existing->record))
                    folder.quietAt = folderStamp;
                if (!isSettledAndTrashable(existing->record)) {
                    CallRecord updated = withOwnership(existing->record, &stamps);
                    if (updated != existing->record) {
                        existing->record = std::move(updated);
                        existing->revision = ++revisions_;
                        lastScanChanged_ = true;
                    }
                }
                continue;
            }
            if (auto record = decode(name, stamps, *files)) {
                if (existing->record != *record)
                    lastScanChanged_ = true;
                *existing =
                    Entry{stamps, std::move(*record), {}, folderStamp, folderSettled, true, ++revisions_};
                existing->sortKey = Timestamps::date(existing->record.meta.startedAt).value_or(Date::min());
            } else {
                // The old record stays, its files' stamps too, so the next scan tries again.
                existing->folderStamp = folderStamp;
                existing->folderStampIsSettled = false;
                existing->examined = true;
            }
            continue;
        }
        othersSeen += otherFolderStamps_.contains(name) ? 1 : 0;
        const FolderFiles files(folderPath(name));
        const Stamps stamps = stampsOf(files);
        if (auto record = decode(name, stamps, files)) {
            lastScanChanged_ = true;
            const Date sortKey = Timestamps::date(record->meta.startedAt).value_or(Date::min());
            entries_.emplace(name,
                             Entry{stamps, std::move(*record), sortKey, folderStamp, folderSettled, true});
        } else {
            others.insert(name, folderStamp);
        }
    }
    otherFolderStamps_ = std::move(others);

    if (entriesSeen < entriesBefore || othersSeen < othersBefore) {
        QSet<QString> listed;
        for (const Listed& folder : listing_)
            listed.insert(folder.name);
        const auto gone = [&](const auto& item) { return !listed.contains(item.key()); };
        lastScanChanged_ = entries_.removeIf(gone) > 0 || lastScanChanged_;
        indexes_.removeIf(gone);
        indexedRecords_.removeIf(gone);
        indexedRevisions_.removeIf(gone);
        rejected_.removeIf(gone);
    }
    if (!lastScanChanged_ && sorted_)
        return *sorted_;

    std::vector<const Entry*> ordered;
    ordered.reserve(entries_.size());
    for (const Entry& entry : entries_)
        ordered.push_back(&entry);
    // Newest first; equal start times (also all unparsable ones) by id, then by folder name.
    std::sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        if (a->sortKey != b->sortKey)
            return a->sortKey > b->sortKey;
        if (a->record.meta.id != b->record.meta.id)
            return a->record.meta.id < b->record.meta.id;
        return a->record.folderName < b->record.folderName;
    });
    // A copied folder carries its original's id; operations find a call by id, so only one folder
    // per id is listed: the one named after the id, else the first folder name.
    QHash<QString, const Entry*> keeper;
    for (const Entry* entry : ordered) {
        const QString& id = entry->record.meta.id;
        const Entry*& kept = keeper[id];
        const auto rank = [&id](const Entry* e) {
            return std::pair(e->record.folderName != id, e->record.folderName);
        };
        if (!kept || rank(entry) < rank(kept))
            kept = entry;
    }
    QSet<QString> duplicates;
    QList<CallRecord> result;
    result.reserve(qsizetype(ordered.size()));
    for (const Entry* entry : ordered) {
        const Entry* kept = keeper.value(entry->record.meta.id);
        if (kept == entry) {
            result.append(entry->record);
            continue;
        }
        const QString& name = entry->record.folderName;
        duplicates.insert(name);
        if (!duplicateFolders_.contains(name))
            refusals_.append({name, QStringLiteral("its meta.json names the call id \"%1\", which the "
                                                   "folder \"%2\" already has")
                                        .arg(entry->record.meta.id, kept->record.folderName)});
    }
    duplicateFolders_ = std::move(duplicates);
    sorted_ = result;
    return result;
}

std::optional<CallRecord> CallScanCache::decode(const QString& name, const Stamps& stamps,
                                                const FolderFiles& files) {
    const auto rejected = rejected_.constFind(name);
    if (rejected != rejected_.constEnd() && *rejected == stamps)
        return std::nullopt;
    std::optional<CallMeta> meta;
    if (stamps[metaFile]) {
        if (const auto bytes = files.read(CallFolder::meta)) {
            ++counters_.metaDecodes;
            if (auto decoded = CallMeta::decode(*bytes))
                meta = std::move(*decoded);
        }
    }
    if (!meta) {
        rejected_.insert(name, stamps);
        return std::nullopt;
    }
    if (!CallFolder::isSafeComponent(meta->id)) {
        rejected_.insert(name, stamps);
        refusals_.append(
            {name, QStringLiteral("its meta.json names the call id \"%1\", which is not one plain "
                                  "folder name")
                       .arg(meta->id)});
        return std::nullopt;
    }
    rejected_.remove(name);

    CallRecord record;
    if (stamps[summaryFile]) {
        if (const auto bytes = files.read(CallFolder::summary)) {
            ++counters_.summaryDecodes;
            if (auto decoded = CallSummary::decode(*bytes))
                record.summary = std::move(*decoded);
        }
    }
    record.meta = std::move(*meta);
    record.folderName = name;
    return withOwnership(std::move(record), &stamps);
}

OwnerState CallScanCache::judge(const QString& folderName, const char* file,
                                const std::optional<FileStamp>* stamp, LockFile::Contents* read) const {
    // A lock that the scan just found absent is not looked for again.
    if (stamp && !*stamp)
        return OwnerState::none;
    const QString lockPath = path(folderName, file);
    const auto contents = LockFile::read(lockPath);
    if (read)
        *read = contents;
    std::optional<Date> touched;
    if (contents.kind() == LockFile::Contents::Kind::malformed) {
        const auto fileDate = stamp ? **stamp : fileStamp(lockPath);
        if (fileDate)
            touched = fileDate->modified();
    }
    return LockFile::judge(contents, touched, lookup_, clock_.now());
}

CallRecord CallScanCache::withOwnership(CallRecord record, const Stamps* known) const {
    const auto stampOf = [&](int index) { return known ? &(*known)[std::size_t(index)] : nullptr; };
    const auto held = [](OwnerState state) {
        return state == OwnerState::live || state == OwnerState::unknown;
    };
    const OwnerState processing =
        judge(record.folderName, CallFolder::processingLock, stampOf(processingLockFile));
    if (isSettled(record.meta.status)) {
        record.canMoveToTrash = !held(processing) && !held(judge(record.folderName, CallFolder::recordingLock,
                                                                 stampOf(recordingLockFile)));
        return record;
    }
    record.processingOwner = processing;
    if (record.meta.status != CallStatus::recording) {
        record.recordingOwnership = RecordingOwnership::none;
        return record;
    }
    LockFile::Contents recording = LockFile::Contents::missing();
    switch (judge(record.folderName, CallFolder::recordingLock, stampOf(recordingLockFile), &recording)) {
    case OwnerState::none:
        record.recordingOwnership = RecordingOwnership::none;
        break;
    case OwnerState::stale:
        record.recordingOwnership = RecordingOwnership::stale;
        break;
    case OwnerState::unknown:
        record.recordingOwnership = RecordingOwnership::unknown;
        break;
    case OwnerState::live:
        if (const LockOwner& owner = *recording.owner(); owner.pid != ProcessIdentity::current().pid)
            record.recordingOwnership = RecordingOwnership::liveElsewhere;
        else if (owner.token && holdsToken_(*owner.token))
            record.recordingOwnership = RecordingOwnership::ownedHere;
        else
            record.recordingOwnership = RecordingOwnership::stale;
        break;
    }
    return record;
}

bool CallScanCache::ownershipChangedSinceTheLastScan() const {
    for (const Entry& entry : entries_) {
        if (isSettledAndTrashable(entry.record))
            continue;
        if (!entry.stamps[processingLockFile] && !entry.stamps[recordingLockFile])
            continue;
        if (withOwnership(entry.record, &entry.stamps) != entry.record)
            return true;
    }
    return false;
}

QSet<QString> CallScanCache::foldersWithChangedFiles(const QSet<QString>& folderNames) const {
    QSet<QString> changed;
    for (const QString& name : folderNames) {
        const Stamps now = stampsOf(FolderFiles(folderPath(name)));
        if (const auto entry = entries_.constFind(name); entry != entries_.constEnd()) {
            if (entry->stamps != now)
                changed.insert(name);
        } else if (const auto rejected = rejected_.constFind(name);
                   rejected != rejected_.constEnd() && *rejected != now) {
            // A folder the last scan did not list (a hidden one, or one made since) is the listing's
            // business, not this check's.
            changed.insert(name);
        }
    }
    return changed;
}

QSet<QString> CallScanCache::foldersAtTheLastScan() const {
    QSet<QString> names;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        names.insert(it.key());
    for (auto it = otherFolderStamps_.begin(); it != otherFolderStamps_.end(); ++it)
        names.insert(it.key());
    return names;
}

void CallScanCache::setBuilder(std::shared_ptr<TranscriptIndexBuilder> builder) {
    builder_ = std::move(builder);
}

bool CallScanCache::take(const TranscriptIndex::Outcome& outcome) {
    if (outcome.kind == TranscriptIndex::Outcome::Kind::indexed)
        ++counters_.transcriptDecodes;
    else if (outcome.kind == TranscriptIndex::Outcome::Kind::confirmed)
        ++counters_.transcriptConfirmations;
    const bool changed = transcripts().apply(outcome);
    const auto waiting = pending_.constFind(outcome.call);
    if (waiting != pending_.constEnd() && waiting->generation <= outcome.generation)
        pending_.erase(waiting);
    return changed && outcome.unexpected;
}

bool CallScanCache::absorbPrepared() {
    bool unexpected = false;
    if (builder_)
        for (const auto& outcome : builder_->takeOutcomes())
            unexpected = take(outcome) || unexpected;
    settleIndex();
    return unexpected;
}

void CallScanCache::settleIndex() {
    transcripts().flush();
    // A build's worth of jobs leaves a large table behind.
    if (pending_.isEmpty())
        pending_ = {};
}

void CallScanCache::requeueLostEntries() {
    TranscriptIndex& index = transcripts();
    if (index.losses() == indexLosses_)
        return;
    indexLosses_ = index.losses();
    for (auto it = indexedRecords_.constBegin(); it != indexedRecords_.constEnd(); ++it) {
        if (auto entry = entries_.find(it.key()); entry != entries_.end())
            entry->transcriptIsCurrent = false;
        if (pending_.contains(it.key()))
            continue;
        TranscriptIndex::Job job = index.job(it.key(), path(it.key(), CallFolder::transcript), 0);
        job.generation = ++generations_;
        pending_.insert(it.key(), job);
    }
}

void CallScanCache::prepareWaiting() {
    absorbPrepared();
    requeueLostEntries();
    if (pending_.isEmpty())
        return;
    if (builder_)
        builder_->takeQueued();
    // Copied first: taking an outcome in removes its job.
    const QList<TranscriptIndex::Job> jobs = pending_.values();
    for (const auto& job : jobs)
        take(TranscriptIndex::prepare(job));
    settleIndex();
}

bool CallScanCache::updateIndexes(const QList<CallRecord>& records) {
    bool changed = false;
    TranscriptIndex& index = transcripts();
    changed = absorbPrepared();
    const std::int64_t settledBefore =
        std::chrono::duration_cast<std::chrono::nanoseconds>(clock_.now().time_since_epoch()).count() -
        std::int64_t(settlingSeconds * 1e9);
    QList<TranscriptIndex::Job> jobs;
    QSet<QString> listed;
    listed.reserve(records.size());
    for (const CallRecord& record : records) {
        const QString& name = record.folderName;
        listed.insert(name);
        // A folder the scan trusted unexamined had no file replaced or written in it, and an index
        // built from the entry's present revision was built from this very record.
        const auto entry = entries_.find(name);
        if (entry != entries_.end() && !entry->examined && entry->record.meta.id == record.meta.id &&
            entry->transcriptIsCurrent) {
            const auto built = indexedRevisions_.constFind(name);
            if (built != indexedRevisions_.constEnd() && *built == entry->revision)
                continue;
        }
        const QString transcriptPath = path(name, CallFolder::transcript);
        const auto stamp = fileStamp(transcriptPath);
        switch (index.freshness(name, stamp)) {
        case TranscriptIndex::Freshness::current:
            if (entry != entries_.end())
                entry->transcriptIsCurrent = true;
            if (pending_.remove(name) > 0)
                changed = true;
            break;
        case TranscriptIndex::Freshness::stale:
        case TranscriptIndex::Freshness::unconfirmed: {
            if (entry != entries_.end())
                entry->transcriptIsCurrent = false;
            if (!stamp) {
                // Gone: the call has no transcript units any more.
                index.remove(name);
                pending_.remove(name);
                changed = true;
                break;
            }
            if (!pending_.contains(name)) {
                TranscriptIndex::Job job = index.job(name, transcriptPath, settledBefore);
                job.seen = stamp;
                job.generation = ++generations_;
                pending_.insert(name, job);
                jobs.append(job);
                // A file to confirm is expected to read as it was indexed.
                changed = changed || !job.knownHash || job.knownSize != stamp->size;
            }
            break;
        }
        }
        const auto built = indexedRecords_.constFind(name);
        if (built != indexedRecords_.constEnd() && *built == record && indexes_.contains(name)) {
            if (entry != entries_.end() && entry->record == record)
                indexedRevisions_.insert(name, entry->revision);
            continue;
        }
        indexes_.insert(name, SearchIndex(record, SearchableTranscript::empty()));
        indexedRecords_.insert(name, record);
        if (entry != entries_.end() && entry->record == record)
            indexedRevisions_.insert(name, entry->revision);
        else
            indexedRevisions_.remove(name);
        changed = true;
    }
    const auto gone = [&](const auto& item) { return !listed.contains(item.key()); };
    pending_.removeIf(gone);
    index.retain(listed);

    if (builder_) {
        builder_->submit(jobs);
        settleIndex();
        return changed;
    }
    int read = 0;
    for (const CallRecord& record : records) {
        if (transcriptBatch_ > 0 && read >= transcriptBatch_)
            break;
        const auto job = pending_.constFind(record.folderName);
        if (job == pending_.constEnd())
            continue;
        ++read;
        changed = take(TranscriptIndex::prepare(*job)) || changed;
    }
    settleIndex();
    return changed;
}

QHash<QString, CallSearchMatch> CallScanCache::match(const QString& query, SearchScope scope) {
    const QString folded = TextFolding::folded(query);
    QHash<QString, CallSearchMatch> matches;
    if (folded.isEmpty())
        return matches;
    const bool inTranscripts = scope == SearchScope::all || scope == SearchScope::transcripts;
    QHash<QString, SearchUnit> transcriptHits;
    if (inTranscripts && transcripts().isUsable()) {
        // What is not indexed yet is searched all the same: read and indexed now.
        prepareWaiting();
        transcriptHits = transcripts().firstUnits(folded);
    } else if (inTranscripts) {
        // No file for an index at all: every transcript is read for this search.
        for (auto it = indexes_.constBegin(); it != indexes_.constEnd(); ++it) {
            std::optional<CallTranscript> decoded;
            if (const auto bytes = readWholeFile(path(it.key(), CallFolder::transcript)))
                if (auto transcript = CallTranscript::decode(*bytes))
                    decoded = std::move(*transcript);
            const SearchableTranscript transcript(decoded);
            if (const SearchUnit* unit = transcript.field.firstUnit(folded))
                transcriptHits.insert(it.key(), *unit);
        }
    }
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        const auto hit = transcriptHits.constFind(it.key());
        auto found = it->match(query, folded, scope, hit == transcriptHits.constEnd() ? nullptr : &*hit);
        const auto record = indexedRecords_.constFind(it.key());
        if (found && record != indexedRecords_.constEnd())
            matches.insert(record->meta.id, std::move(*found));
    }
    return matches;
}

const SearchIndex* CallScanCache::index(const QString& folderName) const {
    const auto it = indexes_.constFind(folderName);
    return it == indexes_.constEnd() ? nullptr : &*it;
}

} // namespace corvane
