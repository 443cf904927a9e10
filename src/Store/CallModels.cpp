#include "Store/CallModels.h"

#include "Support/Foundation/Durations.h"
#include "Support/Foundation/JsonReader.h"
#include "Support/Foundation/L10n.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

namespace {
constexpr std::array<std::pair<CallStatus, const char*>, 6> statusTexts{{
    {CallStatus::recording, "recording"},
    {CallStatus::recorded, "recorded"},
    {CallStatus::transcribing, "transcribing"},
    {CallStatus::summarizing, "summarizing"},
    {CallStatus::done, "done"},
    {CallStatus::failed, "failed"},
}};

// A JSON object whose members keep the order they were added in, written the way
// QJsonDocument::Indented writes (four spaces, "key": value), which QJsonObject cannot do.
struct OrderedObject {
    struct Member;
    std::vector<Member> members;

    OrderedObject& add(const char* key, QJsonValue value);
    OrderedObject& add(const char* key, OrderedObject value);
    template <class T> OrderedObject& addIfPresent(const char* key, const std::optional<T>& value) {
        if (value)
            add(key, *value);
        return *this;
    }

    void write(QByteArray& out, int depth) const;
};

struct OrderedObject::Member {
    QByteArray key;
    std::variant<QJsonValue, OrderedObject> value;
};

OrderedObject& OrderedObject::add(const char* key, QJsonValue value) {
    members.push_back({key, std::move(value)});
    return *this;
}

OrderedObject& OrderedObject::add(const char* key, OrderedObject value) {
    members.push_back({key, std::move(value)});
    return *this;
}

// One scalar in Qt's own JSON spelling: its string escapes (slashes left alone) and number form.
QByteArray scalar(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

void OrderedObject::write(QByteArray& out, int depth) const {
    if (members.empty()) {
        out += "{}";
        return;
    }
    const QByteArray inner((depth + 1) * 4, ' ');
    out += "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& member = members[i];
        out += inner + scalar(QJsonValue(QString::fromUtf8(member.key))) + ": ";
        if (const auto* object = std::get_if<OrderedObject>(&member.value))
            object->write(out, depth + 1);
        else
            out += scalar(std::get<QJsonValue>(member.value));
        out += i + 1 < members.size() ? ",\n" : "\n";
    }
    out += QByteArray(depth * 4, ' ') + "}";
}

OrderedObject trackObject(const RecordedCallMeta::Track& track) {
    OrderedObject object;
    object.add("file", track.file).add("startedAt", track.startedAt).addIfPresent("device", track.device);
    return object;
}
} // namespace

QString rawValue(CallStatus status) {
    for (const auto& [value, text] : statusTexts) {
        if (value == status)
            return QString::fromLatin1(text);
    }
    return {};
}

template <> std::optional<CallStatus> fromRaw<CallStatus>(const QString& raw) {
    for (const auto& [value, text] : statusTexts) {
        if (raw == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}

QString label(CallStatus status) {
    switch (status) {
    case CallStatus::recording:
        return L10n::text("Recording");
    case CallStatus::recorded:
        return L10n::text("Queued");
    case CallStatus::transcribing:
        return L10n::text("Transcribing");
    case CallStatus::summarizing:
        return L10n::text("Writing notes");
    case CallStatus::done:
        return L10n::text("Done");
    case CallStatus::failed:
        return L10n::text("Failed");
    }
    return {};
}

bool isSettled(CallStatus status) {
    return status == CallStatus::done || status == CallStatus::failed;
}

QByteArray RecordedCallMeta::encode() const {
    OrderedObject sourceObject;
    sourceObject.add("name", source.name).addIfPresent("bundleId", source.bundleId);
    OrderedObject tracksObject;
    if (tracks.mic)
        tracksObject.add("mic", trackObject(*tracks.mic));
    if (tracks.system)
        tracksObject.add("system", trackObject(*tracks.system));

    // Qt spells a number that is not finite as null; such a length is no length at all.
    const auto finiteDuration =
        durationSeconds && std::isfinite(*durationSeconds) ? durationSeconds : std::nullopt;
    OrderedObject root;
    root.add("id", id)
        .add("source", std::move(sourceObject))
        .addIfPresent("title", title)
        .add("startedAt", startedAt)
        .addIfPresent("endedAt", endedAt)
        .addIfPresent("durationSeconds", finiteDuration)
        .add("tracks", std::move(tracksObject))
        .add("status", rawValue(status))
        .addIfPresent("endedBy", endedBy);
    QByteArray out;
    root.write(out, 0);
    out += '\n';
    return out;
}

std::expected<CallMeta, QString> CallMeta::decode(const QByteArray& bytes) {
    const auto object = JsonReader::document(bytes);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

std::expected<CallMeta, QString> CallMeta::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    CallMeta meta;
    meta.id = reader.string("id");
    JsonReader source = reader.nested("source");
    meta.source.name = source.string("name");
    reader.adopt(source);
    meta.title = reader.optionalString("title");
    meta.startedAt = reader.string("startedAt");
    meta.durationSeconds = reader.optionalNumber("durationSeconds");
    const QString status = reader.string("status");
    if (!reader.failed()) {
        if (const auto known = fromRaw<CallStatus>(status))
            meta.status = *known;
        else
            reader.fail(QStringLiteral("status: unknown value \"%1\"").arg(status));
    }
    meta.endedBy = reader.optionalString("endedBy");
    meta.timingIsEstimated = reader.optionalBool("timingIsEstimated");
    meta.waitingFor = reader.optionalString("waitingFor");
    meta.processingRun = reader.optionalString("processingRun");
    meta.error = reader.optionalString("error");
    meta.audioFile = reader.optionalString("audioFile");
    for (const QJsonValue& entry : object.value(QLatin1String("diagnostics")).toArray()) {
        const QString track = entry.toObject().value(QLatin1String("track")).toString();
        if (!track.isEmpty() && !meta.unreadableTracks.contains(track))
            meta.unreadableTracks.append(track);
    }
    return reader.result(std::move(meta));
}

std::optional<QString> unreadableTrackNotice(const CallMeta& meta) {
    const bool mic = meta.unreadableTracks.contains(QLatin1String("mic"));
    const bool system = meta.unreadableTracks.contains(QLatin1String("system"));
    if (meta.status != CallStatus::done || mic == system)
        return std::nullopt;
    return mic ? L10n::text("The microphone track could not be read, so the notes cover only the call side.")
               : L10n::text("The call audio track could not be read, so the notes cover only your side.");
}

std::optional<Interruption> fromEndedBy(const std::optional<QString>& endedBy) {
    if (endedBy == QStringLiteral("sleep"))
        return Interruption::sleep;
    if (endedBy == QStringLiteral("interruption"))
        return Interruption::interruption;
    return std::nullopt;
}

QString disclosure(Interruption interruption, std::optional<double> durationSeconds) {
    if (interruption == Interruption::sleep)
        return L10n::text("The Mac went to sleep, so this recording stops there.");
    if (!durationSeconds)
        return L10n::text(
            "Corvane stopped unexpectedly during this recording. The notes cover what was saved.");
    return L10n::text(
               "Corvane stopped unexpectedly about %@ into this recording. The notes cover what was saved.")
        .replace(QStringLiteral("%@"), Durations::approximate(*durationSeconds));
}

} // namespace corvane
