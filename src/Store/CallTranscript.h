#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace corvane {

// "transcript.json": what was said, by whom, when and on which track.
struct CallTranscript {
    struct Segment {
        double start = 0;
        double end = 0;
        QString speaker;
        // "mic" for the user's microphone, "system" for the call audio.
        QString track;
        QString text;

        // The start, plus 0.0001 on the microphone track, so that two tracks starting at the same
        // second stay apart.
        double id() const;
        // The speaker, with the generic "Others" of the call audio shown in the user's language.
        QString displaySpeaker() const;
        // The same for a speaker read apart from its segment, with "Others" already looked up.
        static QString displaySpeaker(const QString& speaker, bool systemTrack, const QString& others);

        static std::expected<Segment, QString> fromJson(const QJsonObject& object, const QString& path = {});
        bool operator==(const Segment&) const = default;
    };

    std::optional<QString> language;
    std::optional<QString> backend;
    std::optional<QString> model;
    // In ascending start order.
    QList<Segment> segments;

    // The display speaker of the last segment starting at or before the time, or of the first
    // segment before it; absent only without segments.
    std::optional<QString> speaker(double at) const;

    static std::expected<CallTranscript, QString> decode(const QByteArray& bytes);
    static std::expected<CallTranscript, QString> fromJson(const QJsonObject& object);

    bool operator==(const CallTranscript&) const = default;
};

} // namespace corvane
