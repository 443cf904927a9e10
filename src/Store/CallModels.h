#pragma once

#include "Support/Foundation/RawValue.h"
#include "Support/Setup/Prerequisite.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace corvane {

// Where a call is in its life, as "meta.json" says it.
enum class CallStatus { recording, recorded, transcribing, summarizing, done, failed };

QString rawValue(CallStatus status);
template <> std::optional<CallStatus> fromRaw<CallStatus>(const QString& raw);

// The status word shown to the user ("recorded" reads as "Queued").
QString label(CallStatus status);

// A settled call is finished with: it may go to the Trash and counts as complete for notices.
bool isSettled(CallStatus status);

// "meta.json" as the recorder writes it. Times are already in the text form of Timestamps::string.
struct RecordedCallMeta {
    struct Source {
        QString name;
        std::optional<QString> bundleId;
        bool operator==(const Source&) const = default;
    };
    struct Track {
        QString file;
        QString startedAt;
        std::optional<QString> device;
        bool operator==(const Track&) const = default;
    };
    struct Tracks {
        std::optional<Track> mic;
        std::optional<Track> system;
        bool operator==(const Tracks&) const = default;
    };

    QString id;
    Source source;
    std::optional<QString> title;
    QString startedAt;
    std::optional<QString> endedAt;
    std::optional<double> durationSeconds;
    Tracks tracks;
    CallStatus status = CallStatus::recording;
    std::optional<QString> endedBy;

    // Pretty-printed, keys in declaration order, absent fields left out (never null), slashes as is.
    QByteArray encode() const;

    bool operator==(const RecordedCallMeta&) const = default;
};

// "meta.json" as the application reads it back, from the recorder's or the command line tool's hand.
struct CallMeta {
    struct Source {
        QString name;
        bool operator==(const Source&) const = default;
    };

    QString id;
    Source source;
    std::optional<QString> title;
    QString startedAt; // kept as written; parse with Timestamps::date where a date is needed
    std::optional<double> durationSeconds;
    CallStatus status = CallStatus::recording;
    std::optional<QString> endedBy;
    std::optional<bool> timingIsEstimated;
    std::optional<QString> waitingFor;
    std::optional<QString> processingRun;
    std::optional<QString> error;
    std::optional<QString> audioFile;
    // The sides of the call that the tool could not read and left out ("mic", "system", or "both"
    // for the playback file), from "diagnostics". Read leniently: a damaged list never hides a call.
    QStringList unreadableTracks;

    // Strict: a missing or mistyped required key, a mistyped optional key or an unknown status is an
    // error naming the key. Null optional keys read as absent; unknown keys are ignored.
    static std::expected<CallMeta, QString> decode(const QByteArray& bytes);
    static std::expected<CallMeta, QString> fromJson(const QJsonObject& object);

    bool operator==(const CallMeta&) const = default;
};

// What a call whose notes were written from one side only tells the user: which track could not be
// read. Absent when every side was read, or none (the call then failed and says so itself).
std::optional<QString> unreadableTrackNotice(const CallMeta& meta);

// Why a recording ended early.
enum class Interruption { sleep, interruption };

// "sleep" and "interruption" (written by the command line tool); any other reason is none.
std::optional<Interruption> fromEndedBy(const std::optional<QString>& endedBy);

// The note shown above an interrupted recording.
QString disclosure(Interruption interruption, std::optional<double> durationSeconds);

} // namespace corvane
