#include "Audio/RecordingJournal.h"

#include "Store/CallFolder.h"
#include "Support/Foundation/AtomicFile.h"
#include "Support/Foundation/Timestamps.h"

#include <QDir>

#include <algorithm>

namespace corvane {

RecordingJournal::RecordingJournal(QString callID, QString directory, Date startedAt, QString sourceName,
                                   std::optional<QString> bundleID, Writer write)
    : callID_(std::move(callID)), directory_(std::move(directory)), startedAt_(startedAt),
      sourceName_(std::move(sourceName)), bundleID_(std::move(bundleID)), write_(std::move(write)) {}

std::expected<void, PlatformError> RecordingJournal::atomicWrite(const QByteArray& bytes,
                                                                 const QString& path) {
    auto written = AtomicFile::write(path, bytes);
    if (written)
        return {};
    return std::unexpected(
        PlatformError{written.error(), QStringLiteral("writing %1: %2").arg(path, written.error())});
}

QString RecordingJournal::metaPath() const {
    return QDir(directory_).filePath(QLatin1String(CallFolder::meta));
}

void RecordingJournal::registerTrack(RecordedTrack track, std::optional<QString> device) {
    tracks_[track].device = std::move(device);
}

void RecordingJournal::noteFirstBuffer(RecordedTrack track, Date at) {
    const auto entry = tracks_.find(track);
    if (entry != tracks_.end() && !entry->second.firstBufferAt)
        entry->second.firstBufferAt = at;
}

std::expected<void, PlatformError> RecordingJournal::publishFirstBuffer(RecordedTrack track, Date at) {
    const auto entry = tracks_.find(track);
    if (ending_ || entry == tracks_.end() || entry->second.firstBufferAt)
        return {};
    noteFirstBuffer(track, at);
    return writeMeta(CallStatus::recording);
}

std::expected<void, PlatformError> RecordingJournal::writeRecording() {
    return writeMeta(CallStatus::recording);
}

std::expected<void, PlatformError> RecordingJournal::finalize(Date endedAt, const QString& endedBy,
                                                              std::optional<Date> tracksEndedAt) {
    if (!ending_)
        ending_ = Ending{endedAt, endedBy, tracksEndedAt};
    return retryFinalization();
}

std::expected<void, PlatformError> RecordingJournal::retryFinalization() {
    if (finalized_ || !ending_)
        return {};
    if (auto written = writeMeta(CallStatus::recorded); !written)
        return written;
    finalized_ = true;
    if (lease_) {
        lease_->release();
        lease_.reset();
    }
    return {};
}

void RecordingJournal::abandon() {
    if (lease_) {
        lease_->release();
        lease_.reset();
    }
    QDir(directory_).removeRecursively();
}

RecordedCallMeta RecordingJournal::meta(CallStatus status) const {
    RecordedCallMeta meta;
    meta.id = callID_;
    meta.source = {sourceName_, bundleID_};
    meta.startedAt = Timestamps::string(startedAt_);
    if (ending_) {
        meta.endedAt = Timestamps::string(ending_->endedAt);
        const Date heldUntil =
            ending_->tracksEndedAt && secondsBetween(*ending_->tracksEndedAt, ending_->endedAt) > 0
                ? *ending_->tracksEndedAt
                : ending_->endedAt;
        meta.durationSeconds = std::max(0.0, secondsBetween(startedAt_, heldUntil));
        meta.endedBy = ending_->endedBy;
    }
    for (const auto& [track, entry] : tracks_) {
        RecordedCallMeta::Track written{
            fileName(track), Timestamps::string(entry.firstBufferAt.value_or(startedAt_)), entry.device};
        (track == RecordedTrack::mic ? meta.tracks.mic : meta.tracks.system) = std::move(written);
    }
    meta.status = status;
    return meta;
}

std::expected<void, PlatformError> RecordingJournal::writeMeta(CallStatus status) {
    return write_(meta(status).encode(), metaPath());
}

} // namespace corvane
