#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace corvane {

// "summary.json": the notes the command line tool wrote for a call. Every key is required.
struct CallSummary {
    struct Note {
        QString topic;
        QStringList points;

        const QString& id() const { return topic; }
        static std::expected<Note, QString> fromJson(const QJsonObject& object, const QString& path = {});
        bool operator==(const Note&) const = default;
    };

    struct ActionItem {
        QString owner;
        QString task;
        // Free text as the summary gives it; never read as a date.
        std::optional<QString> due;

        // owner + "|" + task; also the key of the item's done state in "actions.json".
        QString id() const { return owner + QLatin1Char('|') + task; }
        // The owner, with "Unassigned" shown in the user's language.
        QString displayOwner() const;
        static std::expected<ActionItem, QString> fromJson(const QJsonObject& object,
                                                           const QString& path = {});
        bool operator==(const ActionItem&) const = default;
    };

    QString title;
    QString overview;
    QStringList participants;
    QList<Note> notes;
    QStringList decisions;
    QList<ActionItem> actionItems;
    QStringList openQuestions;

    // The participants with the owner first and once: the first participant equal to the owner's
    // name (ignoring case) in its own spelling, then every participant that is not the owner.
    QStringList participantsOwnerFirst(const QString& ownerName) const;

    static std::expected<CallSummary, QString> decode(const QByteArray& bytes);
    static std::expected<CallSummary, QString> fromJson(const QJsonObject& object);

    bool operator==(const CallSummary&) const = default;
};

// The whole "summary.md" as UTF-8 text; absent when it is missing, unreadable or not valid UTF-8.
std::optional<QString> readSummaryMarkdown(const QString& path);

} // namespace corvane
