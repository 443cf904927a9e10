#include "Pipeline/RecoveryEvent.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace corvane {

namespace {
constexpr std::array<const char*, 7> kindRawValues{"recovered", "ready", "queued",           "progress",
                                                   "complete",  "error", "ownership-unknown"};

std::optional<QJsonObject> object(const QString& line) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(line.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> text(const QJsonObject& object, const char* key) {
    const auto value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}
} // namespace

std::optional<RecoveryEvent> RecoveryEvent::parse(const QString& line) {
    const auto json = object(line);
    if (!json)
        return std::nullopt;
    const auto event = text(*json, "event");
    const auto kind = event ? fromRaw<Kind>(*event) : std::nullopt;
    if (!kind)
        return std::nullopt;
    RecoveryEvent result;
    result.kind = *kind;
    result.id = text(*json, "id");
    result.source = text(*json, "source");
    const auto duration = json->value(QLatin1String("durationSeconds"));
    if (duration.isDouble())
        result.durationSeconds = duration.toDouble();
    result.waitingFor = text(*json, "waitingFor");
    result.message = text(*json, "message");
    if (!result.message)
        result.message = text(*json, "reason");
    return result;
}

std::optional<ImportEvent> ImportEvent::parse(const QString& line) {
    const auto json = object(line);
    if (!json || text(*json, "event") != QStringLiteral("imported"))
        return std::nullopt;
    auto id = text(*json, "id");
    if (!id)
        return std::nullopt;
    return ImportEvent{std::move(*id)};
}

QString rawValue(RecoveryEvent::Kind kind) {
    return QLatin1String(kindRawValues[static_cast<std::size_t>(kind)]);
}

template <> std::optional<RecoveryEvent::Kind> fromRaw<RecoveryEvent::Kind>(const QString& raw) {
    for (std::size_t i = 0; i < kindRawValues.size(); ++i) {
        if (raw == QLatin1String(kindRawValues[i]))
            return static_cast<RecoveryEvent::Kind>(i);
    }
    return std::nullopt;
}

} // namespace corvane
