#pragma once

#include "ProcessStop.h"
#include "Store/CallAudioSource.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <thread>

namespace corvane::cli {

// One side of the call, and a side that could not be used: the model's types, so the tool and the
// player always find the same files.
using TrackSource = CallAudioTrack;
using TrackProblem = CallAudioProblem;

namespace CallAudio {

// The playback file that archiving writes.
inline const QString archiveName = CallAudioSource::archiveName;
// The rate of every converted track and of the archive.
inline constexpr int sampleRate = 16000;

// The sides of the call that have a file, microphone first. Raw tracks win; without any, the
// archive's channels (0 the microphone, 1 the call) as "meta.json"'s "audioFile" names it. A file
// that is a symbolic link is not this call's own and is left alone, noted in `skipped`.
QList<TrackSource> locate(const QString& folder, const QJsonObject& meta,
                          QList<TrackProblem>* skipped = nullptr);

// Converts one side to 16 kHz mono 16-bit WAV for an engine, with libsndfile (and ffmpeg for
// what libsndfile cannot read). Gives the frames written; 0 for a track without audio.
Step<std::int64_t> convertToWav(const TrackSource& source, const QString& wavPath,
                                const QMap<QString, QString>& binaryOverrides);

// Writes both sides into one two-channel Ogg Opus file (channel 0 the microphone, channel 1 the
// call), each placed at its offset, and reads it back whole. Gives the frames of the file.
// Gives up with "stopped" once `cancelled` is set or a stop signal came.
std::expected<std::int64_t, QString> writeArchive(const QList<TrackSource>& sources, const QString& path,
                                                  const std::atomic<bool>* cancelled = nullptr);

} // namespace CallAudio

// The archive written on a thread of its own, so that it costs no time beside a transcription
// engine. Leaving it unfinished cancels it and removes the partial file.
class ArchiveJob {
public:
    ArchiveJob(QList<TrackSource> sources, QString path);
    ~ArchiveJob();
    ArchiveJob(const ArchiveJob&) = delete;
    ArchiveJob& operator=(const ArchiveJob&) = delete;

    const QList<TrackSource>& sources() const { return sources_; }
    // Waits for the file; the frames written or why it could not be.
    std::expected<std::int64_t, QString> wait();

private:
    QList<TrackSource> sources_;
    QString path_;
    std::atomic<bool> cancelled_ = false;
    std::expected<std::int64_t, QString> result_ = std::unexpected(QString());
    std::thread thread_;
    bool waited_ = false;
};

} // namespace corvane::cli
