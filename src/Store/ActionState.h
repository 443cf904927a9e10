#pragma once

#include "Store/CallSummary.h"
#include "Support/Foundation/Date.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace corvane {

// "actions.json": which of a summary's action items the user ticked off, keyed by the items'
// identities (owner "|" task). The application is its only writer.
struct ActionState {
    struct Item {
        QString key;
        bool done = false;
        // Internet date-time in UTC without fractional seconds; only on done items.
        std::optional<QString> doneAt;

        static std::expected<Item, QString> fromJson(const QJsonObject& object, const QString& path = {});
        QJsonObject toJson() const;
        bool operator==(const Item&) const = default;
    };

    // Any integer is accepted and written back as read.
    int version = 1;
    QList<Item> items;

    // The done value of the first stored item with the key.
    bool isDone(const QString& key) const;
    QSet<QString> completedKeys(const QList<CallSummary::ActionItem>& among) const;

    // Drops every item whose key is not valid or is about to change, then appends one item per
    // valid key to change, in order, with the new done value.
    void set(const QStringList& keys, bool done, const QSet<QString>& validKeys, Date now);

    // The items as a markdown checklist, one line each: "- [x] Owner: Task (Due)".
    QString checklist(const QList<CallSummary::ActionItem>& items) const;

    static std::expected<ActionState, QString> decode(const QByteArray& bytes);
    static std::expected<ActionState, QString> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    // Pretty-printed with sorted keys, as the file is written.
    QByteArray encode() const;

    bool operator==(const ActionState&) const = default;
};

} // namespace corvane
