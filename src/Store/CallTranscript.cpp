#include "Store/CallTranscript.h"

#include "Store/JsonArrays.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>

namespace corvane {

double CallTranscript::Segment::id() const {
    return track == QStringLiteral("mic") ? start + 0.0001 : start;
}

QString CallTranscript::Segment::displaySpeaker(const QString& speaker, bool systemTrack,
                                                const QString& others) {
    return systemTrack && speaker == QLatin1String("Others") ? others : speaker;
}

QString CallTranscript::Segment::displaySpeaker() const {
    const bool systemTrack = track == QLatin1String("system");
    return displaySpeaker(speaker, systemTrack, systemTrack ? L10n::text("Others") : QString());
}

std::expected<CallTranscript::Segment, QString> CallTranscript::Segment::fromJson(const QJsonObject& object,
                                                                                  const QString& path) {
    JsonReader reader(object, path);
    Segment segment;
    const auto start = reader.optionalNumber("start");
    const auto end = reader.optionalNumber("end");
    if (!reader.failed() && (!start || !end))
        reader.fail(reader.pathOf(QLatin1String(start ? "end" : "start")) + QStringLiteral(": missing"));
    segment.start = start.value_or(0);
    segment.end = end.value_or(0);
    segment.speaker = reader.string("speaker");
    segment.track = reader.string("track");
    segment.text = reader.string("text");
    return reader.result(std::move(segment));
}

std::optional<QString> CallTranscript::speaker(double at) const {
    if (segments.isEmpty())
        return std::nullopt;
    qsizetype low = 0;
    qsizetype high = segments.size();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (segments[middle].start > at)
            high = middle;
        else
            low = middle + 1;
    }
    return segments[std::max<qsizetype>(low - 1, 0)].displaySpeaker();
}

std::expected<CallTranscript, QString> CallTranscript::decode(const QByteArray& bytes) {
    const auto object = JsonReader::document(bytes);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

std::expected<CallTranscript, QString> CallTranscript::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    CallTranscript transcript;
    transcript.language = reader.optionalString("language");
    transcript.backend = reader.optionalString("backend");
    transcript.model = reader.optionalString("model");
    transcript.segments = JsonArrays::objects<Segment>(reader, "segments", &Segment::fromJson);
    return reader.result(std::move(transcript));
}

} // namespace corvane
