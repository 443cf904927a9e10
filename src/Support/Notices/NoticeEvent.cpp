#include "Support/Notices/NoticeEvent.h"

#include "Support/Foundation/L10n.h"

#include <QStringList>

#include <cmath>
#include <cstdint>

namespace corvane {

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };

// The unit texts of Durations::spoken, with the localize of the caller.
QString unit(const std::function<QString(const QString&)>& localize, const char* text, std::int64_t value) {
    return localize(QString::fromLatin1(text)).arg(value);
}

QString spoken(double seconds, const std::function<QString(const QString&)>& localize) {
    const std::int64_t s =
        std::isfinite(seconds) && seconds > 0 ? std::int64_t(std::trunc(std::min(seconds, 1e15))) : 0;
    if (s < 60)
        return unit(localize, "%1 sec", s);
    QStringList parts;
    if (s / 3600 > 0)
        parts << unit(localize, "%1 hr", s / 3600);
    if (s / 60 % 60 > 0)
        parts << unit(localize, "%1 min", s / 60 % 60);
    return parts.join(QStringLiteral(", "));
}

QString formatted(const std::function<QString(const QString&)>& localize, const char* format,
                  long long number) {
    QString text = localize(QString::fromLatin1(format));
    return text.replace(QStringLiteral("%lld"), QString::number(number));
}

QString formatted(const std::function<QString(const QString&)>& localize, const char* format,
                  const QString& value) {
    QString text = localize(QString::fromLatin1(format));
    const qsizetype at = text.indexOf(QStringLiteral("%@"));
    return at < 0 ? text : text.replace(at, 2, value);
}
} // namespace

QString rawValue(NoticeCategory category) {
    switch (category) {
    case NoticeCategory::ready:
        return QStringLiteral("corvane.notes.ready");
    case NoticeCategory::failure:
        return QStringLiteral("corvane.notes.failure");
    case NoticeCategory::status:
        return QStringLiteral("corvane.status");
    case NoticeCategory::callDetected:
        return QStringLiteral("corvane.call.detected");
    }
    return {};
}

template <> std::optional<NoticeCategory> fromRaw<NoticeCategory>(const QString& raw) {
    for (NoticeCategory category : {NoticeCategory::ready, NoticeCategory::failure, NoticeCategory::status,
                                    NoticeCategory::callDetected}) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

const char* NoticeEvent::titleKey() const {
    return std::visit(Overloaded{
                          [](const NotesReady&) { return "Call Notes Ready"; },
                          [](const NotesFailed&) { return "Call Notes Failed"; },
                          [](const RecordingFailed&) { return "Recording Failed"; },
                          [](const RecordingStoppedAfterSilence&) { return "Recording Stopped"; },
                          [](const RecordingStoppedAtLimit&) { return "Recording Stopped"; },
                          [](const RecordingRecovered&) { return "Recording Recovered"; },
                          [](const RecordingNotFinalized&) { return "Recording Not Finalized"; },
                          [](const ProcessingCouldNotStart&) { return "Processing Could Not Start"; },
                          [](const ImportFailed&) { return "Import Failed"; },
                          [](const NotEnoughSpace&) { return "Not Enough Space to Record"; },
                          [](const AudioSaved&) { return "Audio Saved"; },
                          [](const ProcessingPaused&) { return "Processing Paused"; },
                          [](const FinishingAudioCheck&) { return "Finishing the Audio Check"; },
                          [](const AudioCheckStopping&) { return "Audio Check Stopping"; },
                      },
                      value);
}

QString NoticeEvent::body(const std::function<QString(const QString&)>& localize,
                          const QLocale& locale) const {
    Q_UNUSED(locale)
    return bodyWith(
        localize, [&](const char* format, long long number) { return formatted(localize, format, number); });
}

QString NoticeEvent::bodyWith(const std::function<QString(const QString&)>& localize,
                              const std::function<QString(const char*, long long)>& counted) const {
    const auto fixed = [&](const char* text) { return localize(QString::fromLatin1(text)); };
    return std::visit(
        Overloaded{
            [&](const NotesReady& ready) {
                QStringList parts{ready.title};
                if (ready.actionItemCount == 1)
                    parts << fixed("1 action item");
                else if (ready.actionItemCount > 1)
                    parts << counted("%lld action items", ready.actionItemCount);
                if (ready.durationSeconds && *ready.durationSeconds > 0)
                    parts << spoken(*ready.durationSeconds, localize);
                QString text = parts.join(QStringLiteral("\u00A0\u00B7 "));
                // The notes of one side only say so on a line of their own.
                if (ready.unreadableTrack)
                    text += QLatin1Char('\n') + *ready.unreadableTrack;
                return text;
            },
            [&](const NotesFailed& failed) { return localize(failed.failure.title); },
            [&](const RecordingFailed& failed) { return failed.explanation; },
            [&](const RecordingStoppedAfterSilence& stopped) {
                return counted("No audio for %lld minutes. Notes are being written.", stopped.minutes);
            },
            [&](const RecordingStoppedAtLimit& stopped) {
                return counted("Recording stopped after %lld hours. Notes are being written.", stopped.hours);
            },
            [&](const RecordingRecovered& recovered) { return recovered.text; },
            [&](const RecordingNotFinalized& failed) {
                return formatted(localize,
                                 "Your audio is safe. Corvane could not finish saving the recording, so "
                                 "the notes are pending: %@",
                                 failed.reason);
            },
            [&](const ProcessingCouldNotStart& failed) {
                return failed.reason ? formatted(localize, "Your audio is safe. %@", *failed.reason)
                                     : fixed("Your audio is safe. Open the pipeline log for details.");
            },
            [&](const ImportFailed& failed) {
                return failed.reason ? *failed.reason : fixed("Open the pipeline log for details.");
            },
            [&](const NotEnoughSpace&) { return fixed("Less than 500 MB is free."); },
            [&](const AudioSaved&) {
                return fixed("Finish setup to transcribe this call and write its notes.");
            },
            [&](const ProcessingPaused&) {
                return fixed("Your audio is safe. Resume processing from this call.");
            },
            [&](const FinishingAudioCheck&) {
                return fixed(
                    "Corvane will start recording once the check stops, if this call is still in progress.");
            },
            [&](const AudioCheckStopping&) {
                return fixed("Start recording again when the audio check has finished.");
            },
        },
        value);
}

QString NoticeEvent::body() const {
    // Counted texts take their plural form from the table.
    return bodyWith([](const QString& text) { return L10n::text(text); }, &L10n::count);
}

NoticeCategory NoticeEvent::category() const {
    return std::visit(Overloaded{
                          [](const NotesReady&) { return NoticeCategory::ready; },
                          [](const NotesFailed&) { return NoticeCategory::failure; },
                          [](const RecordingFailed&) { return NoticeCategory::failure; },
                          [](const RecordingNotFinalized&) { return NoticeCategory::failure; },
                          [](const ImportFailed&) { return NoticeCategory::failure; },
                          [](const auto&) { return NoticeCategory::status; },
                      },
                      value);
}

QString NoticeEvent::spokenDuration(double seconds, const QLocale& locale) {
    Q_UNUSED(locale)
    return spoken(seconds, [](const QString& text) { return L10n::text(text); });
}

} // namespace corvane
