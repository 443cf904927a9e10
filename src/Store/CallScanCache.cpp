#include "Store/CallScanCache.h"

#include "Audio/RecordingLease.h"
#include "Store/CallFolder.h"
#include "Store/CallSummary.h"
#include "Store/CallTranscript.h"
#include "Store/TextFolding.h"
#include "Support/Timestamps.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace corvane {

namespace {
constexpr std::array<const char*, 4> watchedFiles{CallFolder::meta, CallFolder::summary,
                                                  CallFolder::processingLock, CallFolder::recordingLock};
enum WatchedFile { metaFile, summaryFile, processingLockFile, recordingLockFile };

std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool isSettledAndTrashable(const CallRecord& record) {
    return isSettled(record.meta.status) && record.canMoveToTrash;
}
} // namespace

CallScanCache::CallScanCache(QString callsDirectory, LockFile::Lookup lookup, HeldTokens holdsToken)
    : callsDirectory_(std::move(callsDirectory)), lookup_(std::move(lookup)),
      holdsToken_(holdsToken ? std::move(holdsToken) : HeldTokens(&RecordingLease::holdsToken)) {}

QString CallScanCache::path(const QString& folderName, const char* file) const {
    return callsDirectory_ + QLatin1Char('/') + folderName + QLatin1Char('/') + QLatin1String(file);
}

QStringList CallScanCache::callFolders() const {
    // Every entry that is not hidden counts; a plain file simply never has a meta.json.
    QStringList names;
    QDirIterator it(callsDirectory_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    return names;
}

CallScanCache::Stamps CallScanCache::stampsOf(const QString& folderName) const {
    Stamps stamps;
    const QByteArray folder = QFile::encodeName(callsDirectory_ + QLatin1Char('/') + folderName) + '/';
    for (std::size_t i = 0; i < watchedFiles.size(); ++i)
        stamps[i] = fileStamp(folder + watchedFiles[i]);
    return stamps;
}

QHash<QString, std::optional<FileStamp>> CallScanCache::folderStampsNow() const {
    QHash<QString, std::optional<FileStamp>> stamps;
    for (const QString& name : callFolders())
        stamps.insert(name, fileStamp(callsDirectory_ + QLatin1Char('/') + name));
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
    const QStringList folders = callFolders();
    folderStamps_.clear();
    for (const QString& name : folders)
        folderStamps_.insert(name, fileStamp(callsDirectory_ + QLatin1Char('/') + name));

    const auto listed = [&](const QString& name) { return folderStamps_.contains(name); };
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (listed(it.key())) {
            ++it;
        } else {
            it = entries_.erase(it);
            lastScanChanged_ = true;
        }
    }
    indexes_.removeIf([&](const auto& item) { return !listed(item.key()); });
    transcripts_.removeIf([&](const auto& item) { return !listed(item.key()); });
    indexedRecords_.removeIf([&](const auto& item) { return !listed(item.key()); });
    rejected_.removeIf([&](const auto& item) { return !listed(item.key()); });

    for (const QString& name : folders) {
        const Stamps stamps = stampsOf(name);
        auto existing = entries_.find(name);
        if (existing != entries_.end() && existing->stamps == stamps) {
            if (!isSettledAndTrashable(existing->record)) {
                CallRecord updated = withOwnership(existing->record);
                if (updated != existing->record) {
                    existing->record = std::move(updated);
                    lastScanChanged_ = true;
                }
            }
            continue;
        }
        const auto rejected = rejected_.constFind(name);
        if (rejected != rejected_.constEnd() && *rejected == stamps)
            continue;

        std::optional<CallMeta> meta;
        if (stamps[metaFile]) {
            if (const auto bytes = readWhole(path(name, CallFolder::meta))) {
                ++counters_.metaDecodes;
                if (auto decoded = CallMeta::decode(*bytes))
                    meta = std::move(*decoded);
            }
        }
        if (!meta) {
            rejected_.insert(name, stamps);
            continue;
        }
        if (!CallFolder::isSafeComponent(meta->id)) {
            rejected_.insert(name, stamps);
            refusals_.append(
                {name, QStringLiteral("its meta.json names the call id \"%1\", which is not one plain "
                                      "folder name")
                           .arg(meta->id)});
            continue;
        }
        rejected_.remove(name);

        CallRecord record;
        if (stamps[summaryFile]) {
            if (const auto bytes = readWhole(path(name, CallFolder::summary))) {
                ++counters_.summaryDecodes;
                if (auto decoded = CallSummary::decode(*bytes))
                    record.summary = std::move(*decoded);
            }
        }
        const Date sortKey = Timestamps::date(meta->startedAt).value_or(Date::min());
        record.meta = std::move(*meta);
        record.folderName = name;
        record = withOwnership(std::move(record));
        if (existing == entries_.end() || existing->record != record)
            lastScanChanged_ = true;
        entries_.insert(name, Entry{stamps, std::move(record), sortKey});
    }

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
    QList<CallRecord> result;
    result.reserve(qsizetype(ordered.size()));
    for (const Entry* entry : ordered)
        result.append(entry->record);
    return result;
}

OwnerState CallScanCache::judge(const LockFile::Contents& contents) const {
    switch (contents.kind()) {
    case LockFile::Contents::Kind::missing:
        return OwnerState::none;
    case LockFile::Contents::Kind::malformed:
        return OwnerState::unknown;
    case LockFile::Contents::Kind::owner:
        break;
    }
    return LockFile::liveness(*contents.owner(), lookup_);
}

CallRecord CallScanCache::withOwnership(CallRecord record) const {
    const OwnerState processing = judge(LockFile::read(path(record.folderName, CallFolder::processingLock)));
    if (isSettled(record.meta.status)) {
        if (processing == OwnerState::live || processing == OwnerState::unknown) {
            record.canMoveToTrash = false;
            return record;
        }
        const auto recording = LockFile::read(path(record.folderName, CallFolder::recordingLock));
        switch (recording.kind()) {
        case LockFile::Contents::Kind::missing:
            record.canMoveToTrash = true;
            break;
        case LockFile::Contents::Kind::malformed:
            record.canMoveToTrash = false;
            break;
        case LockFile::Contents::Kind::owner:
            record.canMoveToTrash = LockFile::liveness(*recording.owner(), lookup_) == OwnerState::stale;
            break;
        }
        return record;
    }
    record.processingOwner = processing;
    if (record.meta.status != CallStatus::recording) {
        record.recordingOwnership = RecordingOwnership::none;
        return record;
    }
    const auto recording = LockFile::read(path(record.folderName, CallFolder::recordingLock));
    switch (recording.kind()) {
    case LockFile::Contents::Kind::missing:
        record.recordingOwnership = RecordingOwnership::none;
        return record;
    case LockFile::Contents::Kind::malformed:
        record.recordingOwnership = RecordingOwnership::unknown;
        return record;
    case LockFile::Contents::Kind::owner:
        break;
    }
    const LockOwner& owner = *recording.owner();
    switch (LockFile::liveness(owner, lookup_)) {
    case OwnerState::stale:
    case OwnerState::none:
        record.recordingOwnership = RecordingOwnership::stale;
        break;
    case OwnerState::unknown:
        record.recordingOwnership = RecordingOwnership::unknown;
        break;
    case OwnerState::live:
        if (owner.pid != ProcessIdentity::current().pid)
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
        if (withOwnership(entry.record) != entry.record)
            return true;
    }
    return false;
}

bool CallScanCache::updateIndexes(const QList<CallRecord>& records) {
    bool changed = false;
    for (const CallRecord& record : records) {
        const QString& name = record.folderName;
        const QString transcriptPath = path(name, CallFolder::transcript);
        const auto stamp = fileStamp(transcriptPath);
        auto indexed = transcripts_.find(name);
        const bool transcriptChanged = indexed == transcripts_.end() || indexed->modified != stamp;
        if (transcriptChanged) {
            std::optional<CallTranscript> transcript;
            if (stamp) {
                if (const auto bytes = readWhole(transcriptPath)) {
                    ++counters_.transcriptDecodes;
                    if (auto decoded = CallTranscript::decode(*bytes))
                        transcript = std::move(*decoded);
                }
            }
            indexed = transcripts_.insert(name, IndexedTranscript{stamp, SearchableTranscript(transcript)});
        } else {
            const auto built = indexedRecords_.constFind(name);
            if (built != indexedRecords_.constEnd() && *built == record && indexes_.contains(name))
                continue;
        }
        indexes_.insert(name, SearchIndex(record, indexed->searchable));
        indexedRecords_.insert(name, record);
        changed = true;
    }
    return changed;
}

QHash<QString, CallSearchMatch> CallScanCache::match(const QString& query, SearchScope scope) const {
    const QString folded = TextFolding::folded(query);
    QHash<QString, CallSearchMatch> matches;
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        if (auto found = it->match(query, folded, scope))
            matches.insert(indexedRecords_.value(it.key()).meta.id, std::move(*found));
    }
    return matches;
}

const SearchIndex* CallScanCache::index(const QString& folderName) const {
    const auto it = indexes_.constFind(folderName);
    return it == indexes_.constEnd() ? nullptr : &*it;
}

} // namespace corvane
