#pragma once

#include "Platform/FileEventStream.h"
#include "Platform/FileStamp.h"
#include "Platform/Trash.h"
#include "Platform/UndoStack.h"
#include "Store/ActionState.h"
#include "Store/CallAudioSource.h"
#include "Store/CallRecord.h"
#include "Store/CallScanCache.h"
#include "Store/CallTranscript.h"
#include "Store/SearchResults.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/Notices/NoticeEvent.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class SerialQueue;

// One file-system event as the store judges it.
using StoreFileEvent = FileEvent;

// The call library as the rest of the application sees it: every call folder under <home>/calls,
// newest first, and the ones the current search shows. File events and a slow timer keep the
// lists current; scans, index updates and matching run on the store's queue, and their results
// are published on the main thread. Every member is called on the main thread unless it says
// otherwise.
class CallStore : public QObject {
    Q_OBJECT
public:
    struct Services {
        TimerScheduler* timers = &TimerScheduler::main();
        FileEventSource* fileEvents = &FileEventSource::system();
        Trash* trash = &Trash::system();
    };

    // What moveToTrash did; converts to true when the call was moved.
    struct TrashOutcome {
        bool moved = false;
        // The undo step of the move, when an undo stack was given.
        std::optional<UndoStack::StepID> undoStep;
        explicit operator bool() const { return moved; }
    };

    // Starts nothing: no scan, no event stream, no timer.
    explicit CallStore(std::shared_ptr<CallScanCache> cache, Services services, QObject* parent = nullptr);
    explicit CallStore(std::shared_ptr<CallScanCache> cache, QObject* parent = nullptr);
    ~CallStore() override;

    // Published state.
    const QList<CallRecord>& calls() const { return calls_; }
    const QList<CallRecord>& visibleCalls() const { return visibleCalls_; }
    const QHash<QString, CallSearchMatch>& searchMatches() const { return searchMatches_; }
    const QString& activeQuery() const { return activeQuery_; }
    bool searching() const { return searching_; }
    // The message of the last failed folder operation. The Calls window clears it when the user
    // dismisses it and puts its own import failures there.
    const std::optional<QString>& lastError() const { return lastError_; }
    void setLastError(std::optional<QString> error);

    // Starts the refresh once: a scan now, the event stream over the calls folder, and a timer
    // every `seconds` (at least 30) that catches what the stream missed.
    void startRefreshing(double seconds);
    // Asks for a rescan; requests made while one runs lead to exactly one more.
    void reload();
    // The first listed call with the id.
    std::optional<CallRecord> record(const QString& id) const;
    // Rescans once when any event of the batch is about a file the store reads, a call folder that
    // came, went or moved, or lost events.
    void handle(const QList<StoreFileEvent>& events);
    // The timer's check: rescans when the calls folder or a lock holder changed since the last scan.
    void reloadIfAnEventWasMissed();

    // Runs a matching pass 150 ms after the last change of query or scope and publishes it unless a
    // newer request came meanwhile. A query of white space shows every call.
    void search(const QString& query, SearchScope scope);

    // Writes the call's "actions.json" (pretty-printed, sorted keys, atomically); false with
    // lastError set when it cannot.
    bool saveActions(const ActionState& state, const QString& id);
    // The call's playable audio file, when meta.json names one inside the folder and it exists.
    std::optional<QUrl> audioURL(const CallRecord& record) const;
    // What the player reads: the raw tracks while they exist, else the archive, found by the same
    // rule as the tool's. None when the folder has neither or its meta.json cannot be read.
    std::optional<CallAudioSource> audioSource(const CallRecord& record) const;
    // Moves a settled call whose locks are free to the Trash. With an undo stack, the step undoes
    // exactly this move (onRestore runs after a restore) and redoes it while the call is listed.
    TrashOutcome moveToTrash(const QString& id, UndoStack* undoStack = nullptr,
                             std::function<void()> onRestore = {});
    // "transcript.json" and "actions.json", read again only when the file changed. An absent
    // checklist reads as an empty state of version 1 where it is shown.
    std::optional<CallTranscript> readTranscript(const QString& id);
    // The same read, its decoding off the main thread: `done` gets the transcript on the main
    // thread, at once when the file did not change since it was last read, else once a worker has
    // decoded it (not when `context` is gone by then).
    void readTranscript(const QString& id, QObject* context,
                        std::function<void(std::optional<CallTranscript>)> done);
    std::optional<ActionState> readActions(const QString& id);
    // The call's "summary.md" as UTF-8 text.
    std::optional<QString> summaryMarkdown(const QString& id) const;

    // From the files of <home>/calls/<id>; any thread.
    static QString titleOnDisk(const QString& id);
    static NoticeEvent notesReadyEventOnDisk(const QString& id);

    // For tests: how many scans and matching passes started.
    int scansStarted() const { return scansStarted_; }
    // Runs until the store's queue and the main thread have nothing of the store's left to do: what
    // a timer check, an event or a reload set going has ended (tests and tools; main thread only).
    void settle();
    int searchPassesStarted() const { return searchPassesStarted_; }
    bool isRefreshing() const { return refreshTimer_ != nullptr; }

signals:
    void callsChanged();
    // rowsMayArrive: the change came with new calls (animate), not from typing a query.
    void visibleCallsChanged(bool rowsMayArrive);
    void searchMatchesChanged();
    void activeQueryChanged();
    void searchingChanged();
    void lastErrorChanged();
    // After the finish step of every scan (tests and tools wait on it).
    void scanFinished();

private:
    template <class T> struct FileRead {
        std::optional<FileStamp> modified;
        std::optional<T> value;
    };
    struct TrashMove;

    void publish(const QList<CallRecord>& records);
    void finish(bool recordsChanged, bool indexesChanged);
    void publishVisibleCalls(bool rowsMayArrive);
    void setSearching(bool searching);
    std::optional<QString> folderOf(const QString& id) const;
    bool locksAreFree(const QString& folder) const;
    std::expected<QString, QString> trash(const QString& id, QString& folder);
    bool restore(TrashMove& move, const std::function<void()>& onRestore);
    bool trashAgain(TrashMove& move);
    // Where a call's file is and its stamp; `known` holds the value when nothing needs reading (no
    // such call or file, or a read of this same stamp).
    template <class T> struct Lookup {
        QString path;
        std::optional<FileStamp> modified;
        std::optional<std::optional<T>> known;
    };
    template <class T>
    Lookup<T> lookUp(QHash<QString, FileRead<T>>& cache, const QString& id, const char* file);
    template <class T>
    std::optional<T> readOncePerChange(QHash<QString, FileRead<T>>& cache, const QString& id,
                                       const char* file);

    std::shared_ptr<CallScanCache> cache_;
    Services services_;
    std::unique_ptr<SerialQueue> scanQueue_;
    // Decodes what a detail reads, never behind a scan; made with the first such read.
    std::unique_ptr<SerialQueue> readQueue_;

    QList<CallRecord> calls_;
    QList<CallRecord> visibleCalls_;
    QHash<QString, CallSearchMatch> searchMatches_;
    QString activeQuery_;
    bool searching_ = false;
    std::optional<QString> lastError_;

    QSet<QString> markedFolders_;
    bool markAllFolders_ = false;
    bool scanIsRunning_ = false;
    bool scanWasRequestedAgain_ = false;
    // The search index's way to complete, told in the log when it gets there; only on the store
    // queue.
    struct IndexProgress {
        bool announced = false;
        bool running = false;
        qsizetype calls = 0;
        int decodesAtStart = 0;
        QElapsedTimer since;
    };
    // After the queue's work that may have completed the index.
    static void noteIndexProgress(CallScanCache& cache, IndexProgress& progress);
    std::shared_ptr<IndexProgress> indexProgress_ = std::make_shared<IndexProgress>();
    std::shared_ptr<TranscriptIndexBuilder> builder_;
    std::unique_ptr<Timer> refreshTimer_;
    std::unique_ptr<FileEventStream> eventStream_;
    std::unique_ptr<Timer> searchTimer_;
    quint64 searchGeneration_ = 0;
    SearchResults results_;
    QHash<QString, FileRead<CallTranscript>> readTranscripts_;
    QHash<QString, FileRead<ActionState>> readActions_;

    int scansStarted_ = 0;
    int searchPassesStarted_ = 0;
};

} // namespace corvane
