#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// Where one side of the call is: its raw track ("mic.caf", "system.caf"), or one channel of the
// archived playback file once the raw tracks are gone.
struct CallAudioTrack {
    QString track; // "mic" or "system"
    QString path;
    // The channel of a multi-channel file to take; -1 mixes every channel down.
    int channel = -1;
    // Where the track begins on the call's time line, in seconds from the call's start.
    double offsetSeconds = 0;
    bool operator==(const CallAudioTrack&) const = default;
};

// A side of the call that could not be used, and why.
struct CallAudioProblem {
    QString track; // "mic" or "system"
    QString file;
    QString reason;
    QJsonObject toJson() const;
};

// A call's audio as the tool and the player both find it: the raw tracks while they exist (each at
// its offset from the call's start), else the archive's two channels (0 the microphone, 1 the call).
class CallAudioSource {
public:
    // The playback file that archiving writes.
    static inline const QString archiveName = QStringLiteral("audio.ogg");

    // Only plain names inside the folder count; a symbolic link is not this call's own file and is
    // left alone, noted in `skipped`.
    static CallAudioSource locate(const QString& folder, const QJsonObject& meta,
                                  QList<CallAudioProblem>* skipped = nullptr);
    // One file read as it is, every channel kept.
    static CallAudioSource file(const QString& path);

    const QList<CallAudioTrack>& tracks() const { return tracks_; }
    bool isEmpty() const { return tracks_.isEmpty(); }
    // The file to read as it is, when the source is one file: the archive, or a file named directly.
    std::optional<QString> singleFile() const;
    // The first file's address; empty without tracks.
    QUrl url() const;

    bool operator==(const CallAudioSource&) const = default;

private:
    QList<CallAudioTrack> tracks_;
    bool whole_ = false;
};

} // namespace corvane
