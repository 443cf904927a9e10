#pragma once

#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"
#include "Store/CallModels.h"
#include "Support/Foundation/Date.h"
#include "Support/Locks/RecordingLease.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvane {

// The only writer of a call folder's "meta.json" while it records. It remembers what the recording
// produced so far, rewrites the file whole at every step, and at the end marks the call "recorded"
// and gives the lease back. A failed final write keeps everything for a retry.
// Every operation runs on the capture queue.
class RecordingJournal {
public:
    using Writer =
        std::function<std::expected<void, PlatformError>(const QByteArray& bytes, const QString& path)>;

    RecordingJournal(QString callID, QString directory, Date startedAt, QString sourceName,
                     std::optional<QString> bundleID, Writer write = atomicWrite);

    // Writes through a temporary file moved over the target, so no reader sees half a file.
    static std::expected<void, PlatformError> atomicWrite(const QByteArray& bytes, const QString& path);

    const QString& callID() const { return callID_; }
    const QString& directory() const { return directory_; }
    QString metaPath() const;

    void setLease(std::unique_ptr<RecordingLease> lease) { lease_ = std::move(lease); }
    const RecordingLease* lease() const { return lease_.get(); }

    // Makes or replaces the track's entry, keeping a first-buffer time it already had.
    void registerTrack(RecordedTrack track, std::optional<QString> device);
    // Notes the first buffer of a registered track once; does not write.
    void noteFirstBuffer(RecordedTrack track, Date at);
    // While the recording runs: notes a registered track's first buffer and writes "recording".
    // Does nothing once ended or when the first buffer was already noted.
    std::expected<void, PlatformError> publishFirstBuffer(RecordedTrack track, Date at);
    // Writes "recording" with the tracks so far.
    std::expected<void, PlatformError> writeRecording();
    // Sets the ending unless one is set (the first stays in force), then retryFinalization().
    // tracksEndedAt: when every track had stopped on its own before the stop; the duration then
    // says what the tracks hold, not how long the recording was kept open.
    std::expected<void, PlatformError> finalize(Date endedAt, const QString& endedBy,
                                                std::optional<Date> tracksEndedAt = std::nullopt);
    // Writes "recorded" with the ending and releases the lease; a failure changes nothing.
    // Does nothing when already finalized or never ended.
    std::expected<void, PlatformError> retryFinalization();
    // Releases the lease and deletes the call folder; only for a start that failed before any
    // track ran, in a folder this recording created.
    void abandon();

    bool hasEnded() const { return ending_.has_value(); }
    bool isFinalized() const { return finalized_; }

    // The "meta.json" record of a write with the status.
    RecordedCallMeta meta(CallStatus status) const;

private:
    struct TrackEntry {
        std::optional<Date> firstBufferAt;
        std::optional<QString> device;
    };
    struct Ending {
        Date endedAt;
        QString endedBy;
        std::optional<Date> tracksEndedAt;
    };

    std::expected<void, PlatformError> writeMeta(CallStatus status);

    QString callID_;
    QString directory_;
    Date startedAt_;
    QString sourceName_;
    std::optional<QString> bundleID_;
    Writer write_;
    std::unique_ptr<RecordingLease> lease_;
    std::map<RecordedTrack, TrackEntry> tracks_;
    std::optional<Ending> ending_;
    bool finalized_ = false;
};

} // namespace corvane
