#include "Store/CallSummary.h"

#include "Store/JsonArrays.h"
#include "Support/Foundation/L10n.h"

#include <QFile>
#include <QStringDecoder>

namespace corvane {

std::expected<CallSummary::Note, QString> CallSummary::Note::fromJson(const QJsonObject& object,
                                                                      const QString& path) {
    JsonReader reader(object, path);
    Note note;
    note.topic = reader.string("topic");
    note.points = JsonArrays::strings(reader, "points");
    return reader.result(std::move(note));
}

std::expected<CallSummary::ActionItem, QString> CallSummary::ActionItem::fromJson(const QJsonObject& object,
                                                                                  const QString& path) {
    JsonReader reader(object, path);
    ActionItem item;
    item.owner = reader.string("owner");
    item.task = reader.string("task");
    item.due = reader.optionalString("due");
    return reader.result(std::move(item));
}

QString CallSummary::ActionItem::displayOwner() const {
    return owner == QStringLiteral("Unassigned") ? L10n::text("Unassigned") : owner;
}

QStringList CallSummary::participantsOwnerFirst(const QString& ownerName) const {
    const auto isOwner = [&](const QString& name) {
        return QString::compare(name, ownerName, Qt::CaseInsensitive) == 0;
    };
    const auto owner = std::find_if(participants.begin(), participants.end(), isOwner);
    if (owner == participants.end())
        return participants;
    QStringList ordered{*owner};
    for (const QString& name : participants) {
        if (!isOwner(name))
            ordered.append(name);
    }
    return ordered;
}

std::expected<CallSummary, QString> CallSummary::decode(const QByteArray& bytes) {
    const auto object = JsonReader::document(bytes);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

std::expected<CallSummary, QString> CallSummary::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    CallSummary summary;
    summary.title = reader.string("title");
    summary.overview = reader.string("overview");
    summary.participants = JsonArrays::strings(reader, "participants");
    summary.notes = JsonArrays::objects<Note>(reader, "notes", &Note::fromJson);
    summary.decisions = JsonArrays::strings(reader, "decisions");
    summary.actionItems = JsonArrays::objects<ActionItem>(reader, "actionItems", &ActionItem::fromJson);
    summary.openQuestions = JsonArrays::strings(reader, "openQuestions");
    return reader.result(std::move(summary));
}

std::optional<QString> readSummaryMarkdown(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace corvane
