#pragma once

#include "Support/Foundation/RawValue.h"
#include "Support/Setup/Failure.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace corvane {

struct CallRecord;

// The system notification categories; their raw values name them to the notification server.
enum class NoticeCategory { ready, failure, status, callDetected };
QString rawValue(NoticeCategory category);
template <> std::optional<NoticeCategory> fromRaw<NoticeCategory>(const QString& raw);

// A notice the application posts. Further kinds join the variant as they are needed.
struct NoticeEvent {
    // A call's notes are ready.
    struct NotesReady {
        QString title;
        int actionItemCount = 0;
        // Absent when unknown.
        std::optional<double> durationSeconds;
        // Which track could not be read, when the notes come from one side only.
        std::optional<QString> unreadableTrack = std::nullopt;
        bool operator==(const NotesReady&) const = default;
    };

    // Starting a recording failed; the explanation is the error's description.
    struct RecordingFailed {
        QString explanation;
        bool operator==(const RecordingFailed&) const = default;
    };
    struct RecordingStoppedAfterSilence {
        int minutes = 0;
        bool operator==(const RecordingStoppedAfterSilence&) const = default;
    };
    struct RecordingStoppedAtLimit {
        int hours = 0;
        bool operator==(const RecordingStoppedAtLimit&) const = default;
    };
    struct RecordingNotFinalized {
        QString reason;
        bool operator==(const RecordingNotFinalized&) const = default;
    };
    struct NotEnoughSpace {
        bool operator==(const NotEnoughSpace&) const = default;
    };
    struct FinishingAudioCheck {
        bool operator==(const FinishingAudioCheck&) const = default;
    };
    struct AudioCheckStopping {
        bool operator==(const AudioCheckStopping&) const = default;
    };

    // The processing road's notices.
    struct AudioSaved {
        bool operator==(const AudioSaved&) const = default;
    };
    struct ProcessingPaused {
        bool operator==(const ProcessingPaused&) const = default;
    };
    struct ProcessingCouldNotStart {
        std::optional<QString> reason;
        bool operator==(const ProcessingCouldNotStart&) const = default;
    };
    struct RecordingRecovered {
        QString text;
        bool operator==(const RecordingRecovered&) const = default;
    };
    struct ImportFailed {
        std::optional<QString> reason;
        bool operator==(const ImportFailed&) const = default;
    };
    struct NotesFailed {
        Failure failure;
        bool operator==(const NotesFailed&) const = default;
    };

    using Value = std::variant<NotesReady, RecordingFailed, RecordingStoppedAfterSilence,
                               RecordingStoppedAtLimit, RecordingNotFinalized, NotEnoughSpace,
                               FinishingAudioCheck, AudioCheckStopping, AudioSaved, ProcessingPaused,
                               ProcessingCouldNotStart, RecordingRecovered, ImportFailed, NotesFailed>;
    Value value;

    static NoticeEvent notesReady(QString title, int actionItemCount, std::optional<double> durationSeconds,
                                  std::optional<QString> unreadableTrack = std::nullopt) {
        return {NotesReady{std::move(title), actionItemCount, durationSeconds, std::move(unreadableTrack)}};
    }
    static NoticeEvent recordingFailed(QString explanation) {
        return {RecordingFailed{std::move(explanation)}};
    }
    static NoticeEvent recordingStoppedAfterSilence(int minutes) {
        return {RecordingStoppedAfterSilence{minutes}};
    }
    static NoticeEvent recordingStoppedAtLimit(int hours) { return {RecordingStoppedAtLimit{hours}}; }
    static NoticeEvent recordingNotFinalized(QString reason) {
        return {RecordingNotFinalized{std::move(reason)}};
    }
    static NoticeEvent notEnoughSpace() { return {NotEnoughSpace{}}; }
    static NoticeEvent finishingAudioCheck() { return {FinishingAudioCheck{}}; }
    static NoticeEvent audioCheckStopping() { return {AudioCheckStopping{}}; }
    static NoticeEvent audioSaved() { return {AudioSaved{}}; }
    static NoticeEvent processingPaused() { return {ProcessingPaused{}}; }
    static NoticeEvent processingCouldNotStart(std::optional<QString> reason) {
        return {ProcessingCouldNotStart{std::move(reason)}};
    }
    static NoticeEvent recordingRecovered(QString text) { return {RecordingRecovered{std::move(text)}}; }
    static NoticeEvent importFailed(std::optional<QString> reason) {
        return {ImportFailed{std::move(reason)}};
    }
    static NoticeEvent notesFailed(Failure failure) { return {NotesFailed{std::move(failure)}}; }

    // The notes-ready event of a call, titled as the call list titles it.
    static NoticeEvent notesReady(const CallRecord& record);

    // The English title; also its key in the string table.
    const char* titleKey() const;
    // The body; localize turns a fixed English text into the shown one. Payload texts pass unchanged.
    QString body(const std::function<QString(const QString&)>& localize, const QLocale& locale) const;
    // The body through the string table in the current locale.
    QString body() const;
    NoticeCategory category() const;
    // "45 sec" below a minute, else hours and minutes only ("1 hr, 2 min"); fractions dropped.
    static QString spokenDuration(double seconds, const QLocale& locale = {});

    template <class T> const T* as() const { return std::get_if<T>(&value); }

    bool operator==(const NoticeEvent&) const = default;

private:
    // counted gives a counted text ("%lld action items") for its number.
    QString bodyWith(const std::function<QString(const QString&)>& localize,
                     const std::function<QString(const char*, long long)>& counted) const;
};

} // namespace corvane
