#include "Store/CallStore.h"

#include "Platform/FolderFiles.h"
#include "Store/CallFolder.h"
#include "Store/CallSummary.h"
#include "Store/StoreQAHooks.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/QA/QAHooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>

namespace corvane {

namespace {
constexpr double eventLatencySeconds = 0.5;
constexpr double shortestRefreshSeconds = 30;
constexpr double searchPauseSeconds = 0.15;

const QSet<QString>& filesTheStoreReads() {
    static const QSet<QString> names{
        QLatin1String(CallFolder::meta),           QLatin1String(CallFolder::summary),
        QLatin1String(CallFolder::transcript),     QLatin1String(CallFolder::actions),
        QLatin1String(CallFolder::processingLock), QLatin1String(CallFolder::recordingLock),
    };
    return names;
}

bool asksForRescan(const StoreFileEvent& event) {
    if (event.has(FileEvent::mustRescan))
        return true;
    if (event.has(FileEvent::isDirectory))
        return event.has(FileEvent::created) || event.has(FileEvent::removed) ||
               event.has(FileEvent::renamed);
    const qsizetype slash = event.path.lastIndexOf(QLatin1Char('/'));
    return filesTheStoreReads().contains(event.path.mid(slash + 1));
}

QString waitMessage() {
    return L10n::text("Wait for recording and processing to finish before moving this call to the Trash.");
}

QString withReason(const char* format, const QString& reason) {
    return L10n::text(format).replace(QStringLiteral("%@"), reason);
}

template <class T> std::optional<T> decodeFile(const QString& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    auto decoded = T::decode(*bytes);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}
} // namespace

// One move to the Trash as its undo step knows it; redo moves it again and updates it.
struct CallStore::TrashMove {
    QString callID;
    QString folder;
    QString trashedPath;
};

CallStore::CallStore(std::shared_ptr<CallScanCache> cache, QObject* parent)
    : CallStore(std::move(cache), Services{}, parent) {}

CallStore::CallStore(std::shared_ptr<CallScanCache> cache, Services services, QObject* parent)
    : QObject(parent), cache_(std::move(cache)), services_(services),
      scanQueue_(std::make_unique<SerialQueue>(QStringLiteral("dev.tavlo.corvane.store"))) {
    // Transcripts are prepared at idle priority and taken in on the queue, a few at a time.
    QPointer<CallStore> self(this);
    builder_ = std::make_shared<TranscriptIndexBuilder>(
        [queue = scanQueue_.get(), cache = std::weak_ptr(cache_), progress = indexProgress_, self] {
            queue->async([cache, progress, self] {
                const auto locked = cache.lock();
                if (!locked)
                    return;
                const bool changed = locked->absorbPrepared();
                noteIndexProgress(*locked, *progress);
                if (changed)
                    MainThread::post([self] {
                        if (self && !self->results_.request.query.isEmpty())
                            self->search(self->results_.request.query, self->results_.request.scope);
                    });
            });
        });
    scanQueue_->async([cache = cache_, builder = builder_] { cache->setBuilder(builder); });
}

CallStore::~CallStore() {
    eventStream_.reset();
    refreshTimer_.reset();
    searchTimer_.reset();
    // The builder goes first: it hands its work to the queue.
    scanQueue_->sync([cache = cache_] { cache->setBuilder(nullptr); });
    builder_.reset();
    // The queues finish what they hold; whatever they post back finds no store.
    scanQueue_.reset();
    readQueue_.reset();
}

void CallStore::setLastError(std::optional<QString> error) {
    if (lastError_ == error)
        return;
    lastError_ = std::move(error);
    emit lastErrorChanged();
}

// MARK: refresh

void CallStore::startRefreshing(double seconds) {
    if (refreshTimer_)
        return;
    reload();
    QPointer<CallStore> self(this);
    eventStream_ = services_.fileEvents->watch(cache_->callsDirectory(), eventLatencySeconds,
                                               [self](const QList<FileEvent>& batch) {
                                                   if (self)
                                                       self->handle(batch);
                                               });
    refreshTimer_ = services_.timers->repeating(std::max(seconds, shortestRefreshSeconds), [self] {
        if (self)
            self->reloadIfAnEventWasMissed();
    });
}

void CallStore::handle(const QList<StoreFileEvent>& events) {
    if (!std::any_of(events.begin(), events.end(), asksForRescan))
        return;
    // Files written in place leave their folder's stamp alone; the scan looks into these folders.
    const QString prefix = cache_->callsDirectory() + QLatin1Char('/');
    for (const StoreFileEvent& event : events) {
        if (event.has(FileEvent::mustRescan) || !event.path.startsWith(prefix)) {
            markAllFolders_ = true;
            continue;
        }
        const QString relative = event.path.mid(prefix.size());
        markedFolders_.insert(relative.section(QLatin1Char('/'), 0, 0));
    }
    reload();
}

void CallStore::settle() {
    // A check may post a reload, which queues a scan, which posts its publication: three rounds.
    for (int round = 0; round < 3; ++round) {
        builder_->waitUntilIdle();
        scanQueue_->sync([] {});
        if (readQueue_)
            readQueue_->sync([] {});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void CallStore::reloadIfAnEventWasMissed() {
    if (scanIsRunning_)
        return;
    // Only what the event stream cannot tell: folders without a watch (all of them when there is
    // no stream), and lock holders that may have died without touching a file.
    const bool watched = eventStream_ != nullptr;
    std::optional<QSet<QString>> unwatched;
    if (watched)
        unwatched = eventStream_->unwatchedSubfolders();
    QPointer<CallStore> self(this);
    scanQueue_->async([cache = cache_, self, unwatched] {
        const bool listingChanged =
            !unwatched && cache->folderStampsNow() != cache->folderStampsAtTheLastScan();
        QSet<QString> changed =
            cache->foldersWithChangedFiles(unwatched.value_or(cache->foldersAtTheLastScan()));
        if (!listingChanged && changed.isEmpty() && !cache->ownershipChangedSinceTheLastScan())
            return;
        MainThread::post([self, listingChanged, changed = std::move(changed)] {
            if (!self)
                return;
            self->markedFolders_.unite(changed);
            self->markAllFolders_ = self->markAllFolders_ || listingChanged;
            self->reload();
        });
    });
}

void CallStore::reload() {
    if (scanIsRunning_) {
        scanWasRequestedAgain_ = true;
        return;
    }
    scanIsRunning_ = true;
    ++scansStarted_;
    QPointer<CallStore> self(this);
    scanQueue_->async([cache = cache_, self, progress = indexProgress_,
                       marked = std::exchange(markedFolders_, {}),
                       markAll = std::exchange(markAllFolders_, false)] {
        if (markAll)
            cache->markAllChanged();
        cache->markChanged(marked);
        QElapsedTimer scanTime;
        scanTime.start();
        QList<CallRecord> records = cache->scan();
        Log::info(
            QStringLiteral("scan finished: %1 calls in %2 ms (%3)")
                .arg(records.size())
                .arg(scanTime.elapsed())
                .arg(cache->lastScanWasFullRead() ? QStringLiteral("full read") : QStringLiteral("rescan")));
        const bool recordsChanged = cache->lastScanChangedRecords();
        for (const auto& refusal : cache->takeRefusals())
            Log::error(QStringLiteral("Left the call folder \"%1\" out of the list: %2")
                           .arg(Log::value(refusal.folderName), Log::value(refusal.reason)));
        MainThread::post([self, records] {
            if (self)
                self->publish(records);
        });
        if (!progress->running) {
            progress->running = true;
            progress->decodesAtStart = cache->counters().transcriptDecodes;
            progress->since.start();
        }
        progress->calls = records.size();
        const bool indexesChanged = cache->updateIndexes(records);
        noteIndexProgress(*cache, *progress);
        MainThread::post([self, recordsChanged, indexesChanged] {
            if (self)
                self->finish(recordsChanged, indexesChanged);
        });
    });
}

void CallStore::noteIndexProgress(CallScanCache& cache, IndexProgress& progress) {
    if (!progress.running || !cache.indexIsComplete())
        return;
    progress.running = false;
    const int indexed = cache.counters().transcriptDecodes - progress.decodesAtStart;
    // Once a start, and whenever something was indexed again.
    if (progress.announced && indexed == 0)
        return;
    progress.announced = true;
    Log::info(QStringLiteral("search index ready: %1 calls, %2 indexed in %3 ms")
                  .arg(progress.calls)
                  .arg(indexed)
                  .arg(progress.since.elapsed()));
}

void CallStore::publish(const QList<CallRecord>& records) {
    QList<CallRecord> published = QAHooks::withholdingSummaries(records);
    if (published == calls_)
        return;
    calls_ = std::move(published);
    emit callsChanged();
    publishVisibleCalls(true);
}

void CallStore::finish(bool recordsChanged, bool indexesChanged) {
    if ((recordsChanged || indexesChanged) && !results_.request.query.isEmpty())
        search(results_.request.query, results_.request.scope);
    scanIsRunning_ = false;
    emit scanFinished();
    if (scanWasRequestedAgain_) {
        scanWasRequestedAgain_ = false;
        reload();
    }
}

std::optional<CallRecord> CallStore::record(const QString& id) const {
    for (const CallRecord& call : calls_) {
        if (call.id() == id)
            return call;
    }
    return std::nullopt;
}

// MARK: search

void CallStore::publishVisibleCalls(bool rowsMayArrive) {
    QList<CallRecord> visible = results_.visible(calls_);
    if (searchMatches_ != results_.matches) {
        searchMatches_ = results_.matches;
        emit searchMatchesChanged();
    }
    if (activeQuery_ != results_.request.query) {
        activeQuery_ = results_.request.query;
        emit activeQueryChanged();
    }
    if (visibleCalls_ != visible) {
        visibleCalls_ = std::move(visible);
        emit visibleCallsChanged(rowsMayArrive);
    }
}

void CallStore::setSearching(bool searching) {
    if (searching_ == searching)
        return;
    searching_ = searching;
    emit searchingChanged();
}

void CallStore::search(const QString& query, SearchScope scope) {
    const SearchRequest request = SearchRequest::make(query, scope);
    results_.request = request;
    if (request.query.isEmpty()) {
        results_.matches.clear();
        results_.answered = SearchRequest::none();
    }
    publishVisibleCalls(false);
    const quint64 generation = ++searchGeneration_;
    searchTimer_.reset();
    if (request.query.isEmpty()) {
        setSearching(false);
        return;
    }
    setSearching(true);
    QPointer<CallStore> self(this);
    searchTimer_ = services_.timers->once(searchPauseSeconds, [self, request, generation] {
        if (!self)
            return;
        ++self->searchPassesStarted_;
        self->scanQueue_->async(
            [cache = self->cache_, self, request, generation, progress = self->indexProgress_] {
                auto matches = cache->match(request.query, request.scope);
                noteIndexProgress(*cache, *progress);
                MainThread::post([self, request, generation, matches = std::move(matches)]() mutable {
                    if (!self || self->searchGeneration_ != generation)
                        return;
                    self->results_.answer(std::move(matches), request);
                    self->publishVisibleCalls(false);
                    self->setSearching(false);
                });
            });
    });
}

// MARK: folder operations

std::optional<QString> CallStore::folderOf(const QString& id) const {
    if (const auto listed = record(id))
        return cache_->callsDirectory() + QLatin1Char('/') + listed->folderName;
    if (!CallFolder::isSafeComponent(id))
        return std::nullopt;
    return cache_->callsDirectory() + QLatin1Char('/') + id;
}

bool CallStore::saveActions(const ActionState& state, const QString& id) {
    const auto folder = folderOf(id);
    const auto fail = [&](const QString& reason) {
        setLastError(withReason("Could not save the checklist: %@", reason));
        return false;
    };
    if (!folder)
        return fail(QStringLiteral("\"%1\" is not the name of a call folder.").arg(id));
    const QString path = *folder + QLatin1Char('/') + QLatin1String(CallFolder::actions);
    // The checklist replaces a file of its own, never one that a link elsewhere stands for.
    if (QFileInfo(path).isSymLink())
        return fail(QStringLiteral("actions.json is a symbolic link."));
    if (auto written = AtomicFile::write(path, state.encode()); !written)
        return fail(written.error());
    setLastError(std::nullopt);
    return true;
}

std::optional<QUrl> CallStore::audioURL(const CallRecord& record) const {
    if (!record.meta.audioFile || !CallFolder::isSafeComponent(*record.meta.audioFile) ||
        !CallFolder::isSafeComponent(record.folderName))
        return std::nullopt;
    const QString path = cache_->callsDirectory() + QLatin1Char('/') + record.folderName + QLatin1Char('/') +
                         *record.meta.audioFile;
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<CallAudioSource> CallStore::audioSource(const CallRecord& record) const {
    if (!CallFolder::isSafeComponent(record.folderName))
        return std::nullopt;
    const QString folder = cache_->callsDirectory() + QLatin1Char('/') + record.folderName;
    QFile file(folder + QStringLiteral("/meta.json"));
    // A meta.json is a few kilobytes; anything far larger is not one.
    constexpr qint64 largestMeta = 4 * 1024 * 1024;
    if (file.size() > largestMeta || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument meta = QJsonDocument::fromJson(file.readAll());
    if (!meta.isObject())
        return std::nullopt;
    CallAudioSource source = CallAudioSource::locate(folder, meta.object());
    if (source.isEmpty())
        return std::nullopt;
    return source;
}

bool CallStore::locksAreFree(const QString& folder) const {
    const Date now = cache_->clock().now();
    const auto held = [&](const char* file) {
        const OwnerState owner =
            LockFile::judge(folder + QLatin1Char('/') + QLatin1String(file), cache_->lookup(), now);
        return owner == OwnerState::live || owner == OwnerState::unknown;
    };
    return !held(CallFolder::processingLock) && !held(CallFolder::recordingLock);
}

std::expected<QString, QString> CallStore::trash(const QString& id, QString& folder) {
    const auto listed = record(id);
    if (!listed || !isSettled(listed->meta.status))
        return std::unexpected(waitMessage());
    folder = cache_->callsDirectory() + QLatin1Char('/') + listed->folderName;
    if (!locksAreFree(folder))
        return std::unexpected(waitMessage());
    auto trashed = services_.trash->moveToTrash(folder);
    if (!trashed)
        return std::unexpected(withReason("Could not move the call to the Trash: %@", trashed.error()));
    return trashed;
}

CallStore::TrashOutcome CallStore::moveToTrash(const QString& id, UndoStack* undoStack,
                                               std::function<void()> onRestore) {
    QString folder;
    const auto trashed = trash(id, folder);
    if (!trashed) {
        setLastError(trashed.error());
        return {};
    }
    TrashOutcome outcome{true, std::nullopt};
    if (undoStack) {
        auto move = std::make_shared<TrashMove>(TrashMove{id, folder, *trashed});
        QPointer<CallStore> self(this);
        outcome.undoStep = undoStack->record({
            L10n::text("Move to Trash"),
            [self, move, onRestore] { return self && self->restore(*move, onRestore); },
            [self, move] { return self && self->trashAgain(*move); },
        });
    }
    setLastError(std::nullopt);
    reload();
    return outcome;
}

bool CallStore::restore(TrashMove& move, const std::function<void()>& onRestore) {
    const auto restored = services_.trash->restore(move.trashedPath, move.folder);
    if (!restored) {
        setLastError(withReason("Could not restore the call: %@", restored.error()));
        return false;
    }
    reload();
    if (onRestore)
        onRestore();
    return true;
}

bool CallStore::trashAgain(TrashMove& move) {
    QString folder;
    const auto trashed = trash(move.callID, folder);
    if (!trashed) {
        setLastError(trashed.error());
        return false;
    }
    move.folder = folder;
    move.trashedPath = *trashed;
    setLastError(std::nullopt);
    reload();
    return true;
}

template <class T>
CallStore::Lookup<T> CallStore::lookUp(QHash<QString, FileRead<T>>& cache, const QString& id,
                                       const char* file) {
    const auto folder = folderOf(id);
    if (!folder)
        return {{}, std::nullopt, std::optional<T>()};
    Lookup<T> found{*folder + QLatin1Char('/') + QLatin1String(file), {}, std::nullopt};
    found.modified = fileStamp(found.path);
    const auto cached = cache.constFind(id);
    if (cached != cache.constEnd() && cached->modified == found.modified) {
        found.known = cached->value;
    } else if (!found.modified) {
        cache.insert(id, FileRead<T>{std::nullopt, std::nullopt});
        found.known = std::optional<T>();
    }
    return found;
}

template <class T>
std::optional<T> CallStore::readOncePerChange(QHash<QString, FileRead<T>>& cache, const QString& id,
                                              const char* file) {
    auto found = lookUp(cache, id, file);
    if (found.known)
        return std::move(*found.known);
    std::optional<T> value = decodeFile<T>(found.path);
    cache.insert(id, FileRead<T>{found.modified, value});
    return value;
}

std::optional<CallTranscript> CallStore::readTranscript(const QString& id) {
    return readOncePerChange(readTranscripts_, id, CallFolder::transcript);
}

void CallStore::readTranscript(const QString& id, QObject* context,
                               std::function<void(std::optional<CallTranscript>)> done) {
    auto found = lookUp(readTranscripts_, id, CallFolder::transcript);
    if (found.known)
        return done(std::move(*found.known));
    if (!readQueue_)
        readQueue_ = std::make_unique<SerialQueue>(QStringLiteral("dev.tavlo.corvane.store.reads"));
    readQueue_->async([path = found.path, id, modified = found.modified, self = QPointer(this),
                       context = QPointer(context), done = std::move(done)]() mutable {
        std::optional<CallTranscript> value = decodeFile<CallTranscript>(path);
        MainThread::post([id, modified, self = std::move(self), context = std::move(context),
                          done = std::move(done), value = std::move(value)]() mutable {
            // A file changed while it was read carries another stamp by now: it is read again.
            if (self)
                self->readTranscripts_.insert(id, FileRead<CallTranscript>{modified, value});
            if (context)
                done(std::move(value));
        });
    });
}

std::optional<ActionState> CallStore::readActions(const QString& id) {
    return readOncePerChange(readActions_, id, CallFolder::actions);
}

std::optional<QString> CallStore::summaryMarkdown(const QString& id) const {
    const auto folder = folderOf(id);
    if (!folder)
        return std::nullopt;
    return readSummaryMarkdown(*folder + QLatin1Char('/') + QLatin1String(CallFolder::summaryMarkdown));
}

QString CallStore::titleOnDisk(const QString& id) {
    if (!CallFolder::isSafeComponent(id))
        return id;
    const QString folder = CorvanePaths::callsDirectory() + QLatin1Char('/') + id + QLatin1Char('/');
    const auto summary = decodeFile<CallSummary>(folder + QLatin1String(CallFolder::summary));
    if (const auto meta = decodeFile<CallMeta>(folder + QLatin1String(CallFolder::meta)))
        return displayTitle(*meta, summary, false);
    return summary ? summary->title : id;
}

NoticeEvent CallStore::notesReadyEventOnDisk(const QString& id) {
    std::optional<CallSummary> summary;
    std::optional<CallMeta> meta;
    if (CallFolder::isSafeComponent(id)) {
        const QString folder = CorvanePaths::callsDirectory() + QLatin1Char('/') + id + QLatin1Char('/');
        summary = decodeFile<CallSummary>(folder + QLatin1String(CallFolder::summary));
        meta = decodeFile<CallMeta>(folder + QLatin1String(CallFolder::meta));
    }
    if (meta) {
        CallRecord record;
        record.meta = *meta;
        record.summary = summary;
        return NoticeEvent::notesReady(record);
    }
    return NoticeEvent::notesReady(summary ? summary->title : id,
                                   summary ? int(summary->actionItems.size()) : 0, std::nullopt);
}

} // namespace corvane
