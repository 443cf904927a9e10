#include "Store/ActionState.h"

#include "Store/JsonArrays.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace corvane {

std::expected<ActionState::Item, QString> ActionState::Item::fromJson(const QJsonObject& object,
                                                                      const QString& path) {
    JsonReader reader(object, path);
    Item item;
    item.key = reader.string("key");
    const auto done = reader.optionalBool("done");
    if (!reader.failed() && !done)
        reader.fail(reader.pathOf(QStringLiteral("done")) + QStringLiteral(": missing"));
    item.done = done.value_or(false);
    item.doneAt = reader.optionalString("doneAt");
    return reader.result(std::move(item));
}

QJsonObject ActionState::Item::toJson() const {
    QJsonObject object{{QStringLiteral("key"), key}, {QStringLiteral("done"), done}};
    if (doneAt)
        object.insert(QStringLiteral("doneAt"), *doneAt);
    return object;
}

bool ActionState::isDone(const QString& key) const {
    for (const Item& item : items) {
        if (item.key == key)
            return item.done;
    }
    return false;
}

QSet<QString> ActionState::completedKeys(const QList<CallSummary::ActionItem>& among) const {
    QSet<QString> keys;
    for (const auto& item : among) {
        if (isDone(item.id()))
            keys.insert(item.id());
    }
    return keys;
}

void ActionState::set(const QStringList& keys, bool done, const QSet<QString>& validKeys, Date now) {
    items.removeIf(
        [&](const Item& item) { return !validKeys.contains(item.key) || keys.contains(item.key); });
    std::optional<QString> doneAt;
    if (done) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        doneAt = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
    }
    for (const QString& key : keys) {
        if (validKeys.contains(key))
            items.append(Item{key, done, doneAt});
    }
}

QString ActionState::checklist(const QList<CallSummary::ActionItem>& actionItems) const {
    QStringList lines;
    for (const auto& item : actionItems) {
        QString line = QStringLiteral("- [") + (isDone(item.id()) ? QLatin1Char('x') : QLatin1Char(' ')) +
                       QStringLiteral("] ") + item.owner + QStringLiteral(": ") + item.task;
        if (item.due)
            line += QStringLiteral(" (") + *item.due + QLatin1Char(')');
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

std::expected<ActionState, QString> ActionState::decode(const QByteArray& bytes) {
    const auto object = JsonReader::document(bytes);
    if (!object)
        return std::unexpected(object.error());
    return fromJson(*object);
}

std::expected<ActionState, QString> ActionState::fromJson(const QJsonObject& object) {
    JsonReader reader(object);
    ActionState state;
    const auto version = reader.optionalNumber("version");
    if (!reader.failed()) {
        if (!version)
            reader.fail(QStringLiteral("version: missing"));
        else if (*version != std::trunc(*version) || std::abs(*version) > 2147483647.0)
            reader.fail(QStringLiteral("version: expected an integer"));
        else
            state.version = int(*version);
    }
    state.items = JsonArrays::objects<Item>(reader, "items", &Item::fromJson);
    return reader.result(std::move(state));
}

QJsonObject ActionState::toJson() const {
    QJsonArray array;
    for (const Item& item : items)
        array.append(item.toJson());
    return {{QStringLiteral("items"), array}, {QStringLiteral("version"), version}};
}

QByteArray ActionState::encode() const {
    // QJsonObject keeps its keys sorted, so the indented form is the sorted one. "/" occurs only
    // inside strings in JSON text, where it is written escaped, as the platform's encoder writes it.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented).replace('/', "\\/");
}

} // namespace corvane
