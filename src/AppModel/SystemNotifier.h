#pragma once

#include "AppModel/Surfaces.h"
#include "Support/Notices/NoticeDeduplicator.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>

namespace corvane {

class AppPreferences;
class Clock;
class NotificationCenter;
struct NotificationServerStatus;

// The application's notices as desktop notifications, over the session's notification server,
// and the in-app hand-off for the toast. Actions are routed by this process's own record of what
// each server id was about; nothing from the bus but the id and the action's key is believed.
class SystemNotifier : public QObject, public Notifier {
    Q_OBJECT
    Q_PROPERTY(bool serverAvailable READ serverAvailable NOTIFY serverStatusChanged)

public:
    struct Environment {
        // Whether a screen reader runs; empty: none.
        std::function<bool()> screenReaderRunning;
        // Whether no global shortcut reaches the app (off, or none could be grabbed); empty: one does.
        std::function<bool()> shortcutMissing;
    };

    SystemNotifier(NotificationCenter& center, Clock& clock, AppPreferences& preferences,
                   Environment environment, QObject* parent = nullptr);
    ~SystemNotifier() override;

    void setHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }
    void registerCategories() override {}
    void requestAuthorization() override;
    void post(const NoticeEvent& event, std::optional<QString> callID, std::optional<QString> eventID,
              std::optional<NoticeAction> action) override;
    void postCallDetected(const QString& appID, const QString& appName, bool accessibilityEnabled,
                          std::function<void(bool delivered)> completion) override;
    void withdrawCallDetected(const QString& appID) override;
    void withdrawAllCallDetected() override;

    // "corvane." and the lowercase hex SHA-256 of category, NUL, reference, NUL, title.
    static QString identifier(Category category, const QString& reference, const QString& title);

    NotificationServerStatus serverStatus() const;
    bool serverAvailable() const;

signals:
    void serverStatusChanged();

private:
    // What one shown notification was about, by the server's id.
    struct Route {
        QString identifier;
        std::optional<QString> callID;
        std::optional<QString> appID;
    };
    struct Prompt {
        QUuid generation;
        std::optional<uint> serverID;
    };

    void route(uint serverID, const QString& actionKey);
    void forget(uint serverID);
    bool suppressed(const std::optional<QString>& callID) const;

    NotificationCenter& center_;
    Clock& clock_;
    AppPreferences& preferences_;
    Environment environment_;
    Handlers handlers_;
    NoticeDeduplicator deduplicator_;
    QHash<QString, Prompt> prompts_;
    QHash<uint, Route> routes_;
    QHash<QString, uint> shownByIdentifier_;
    bool reportedUnauthorized_ = false;
};

} // namespace corvane
