#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// What the session's notification server offers; absent when no server answers.
struct NotificationServerStatus {
    bool available = false;
    QString serverName;
    QStringList capabilities;
    // Do Not Disturb, where the server publishes it.
    std::optional<bool> inhibited;

    bool has(const QString& capability) const { return capabilities.contains(capability); }
    bool operator==(const NotificationServerStatus&) const = default;
};

struct NotificationAction {
    QString key;
    QString label;
    bool operator==(const NotificationAction&) const = default;
};

struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    QList<NotificationAction> actions;
    QVariantMap hints;
    // The server's id of the notification this one replaces.
    std::optional<uint> replaces;
};

// The desktop's notification server. Everything runs on the thread the object lives on; a missing
// server is a status, never an error.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using AddCompletion = std::function<void(std::expected<uint, QString> serverID)>;
    using StatusCompletion = std::function<void(std::expected<NotificationServerStatus, QString>)>;

    using QObject::QObject;

    // The session bus's notification server.
    static std::unique_ptr<NotificationCenter> session();

    // The status last learnt.
    virtual NotificationServerStatus status() const = 0;
    // Asks the server again; the completion runs once with the fresh status or the bus's error.
    virtual void refreshStatus(StatusCompletion completion) = 0;
    virtual void add(const NotificationRequest& request, AddCompletion completion) = 0;
    virtual void close(uint serverID) = 0;

    // Only for notifications this process added and the server still shows, sent by that server.
    std::function<void(uint serverID, const QString& actionKey, const QString& activationToken)>
        actionInvoked;
    std::function<void(uint serverID)> closed;

signals:
    void statusChanged();
};

} // namespace corvane
