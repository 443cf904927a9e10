#pragma once

#include "Platform/Linux/PortalSettingsReader.h"
#include "Platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QHash>
#include <QSet>

namespace corvane {

// org.freedesktop.Notifications on the session bus. Signals count only when they come from the
// unique name that owns the server's name, for ids this process got back from Notify; a new owner
// forgets every id (the old server's notifications are gone with it). Do Not Disturb is the
// server's Inhibited property where it publishes one (KDE), and GNOME's show-banners switched
// off, read through the settings portal (GNOME's server publishes no property).
class FreedesktopNotificationCenter : public NotificationCenter, protected QDBusContext {
    Q_OBJECT

public:
    explicit FreedesktopNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(),
                                           int timeoutMilliseconds = 5000, QObject* parent = nullptr);

    NotificationServerStatus status() const override;
    void refreshStatus(StatusCompletion completion) override;
    void add(const NotificationRequest& request, AddCompletion completion) override;
    void close(uint serverID) override;

    // The unique name the signals are taken from; empty while none is known.
    QString owner() const { return owner_; }

private slots:
    void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void onActionInvoked(uint id, const QString& actionKey);
    void onActivationToken(uint id, const QString& token);
    void onNotificationClosed(uint id, uint reason);

private:
    void call(QDBusMessage message, std::function<void(const QDBusMessage& reply)> done);
    void follow(const QString& owner);
    bool fromOwner(uint id) const;
    void setStatus(NotificationServerStatus status);

    QDBusConnection bus_;
    int timeout_;
    QString owner_;
    NotificationServerStatus status_;
    // Bumped whenever the owner changes, so late replies of the old server are recognised.
    quint64 generation_ = 0;
    QSet<uint> issued_;
    QHash<uint, QString> tokens_;
    PortalSettingsReader banners_;
};

} // namespace corvane
