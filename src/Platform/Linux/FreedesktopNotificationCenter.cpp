#include "Platform/Linux/FreedesktopNotificationCenter.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString busService = QStringLiteral("org.freedesktop.DBus");

QDBusMessage method(const QString& name) {
    return QDBusMessage::createMethodCall(service, path, interface, name);
}

// No server, or none that can be started: a status, not a failure.
bool meansNoServer(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.Spawn.ServiceNotFound");
}

QString describe(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

QString escaped(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}
} // namespace

std::unique_ptr<NotificationCenter> NotificationCenter::session() {
    return std::make_unique<FreedesktopNotificationCenter>();
}

FreedesktopNotificationCenter::FreedesktopNotificationCenter(QDBusConnection bus, int timeoutMilliseconds,
                                                             QObject* parent)
    : NotificationCenter(parent), bus_(std::move(bus)), timeout_(timeoutMilliseconds),
      banners_(bus_, {{QStringLiteral("org.gnome.desktop.notifications"), QStringLiteral("show-banners")}}) {
    connect(&banners_, &PortalSettingsReader::changed, this, &NotificationCenter::statusChanged);
    bus_.connect(busService, QStringLiteral("/org/freedesktop/DBus"), busService,
                 QStringLiteral("NameOwnerChanged"), {service}, QString(), this,
                 SLOT(onNameOwnerChanged(QString, QString, QString)));
}

void FreedesktopNotificationCenter::call(QDBusMessage message,
                                         std::function<void(const QDBusMessage& reply)> done) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, timeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, done = std::move(done)](QDBusPendingCallWatcher*) {
                watcher->deleteLater();
                done(watcher->reply());
            });
}

NotificationServerStatus FreedesktopNotificationCenter::status() const {
    NotificationServerStatus status = status_;
    const auto banners = banners_.value(0);
    if (banners && banners->metaType() == QMetaType::fromType<bool>() && !banners->toBool())
        status.inhibited = true;
    return status;
}

void FreedesktopNotificationCenter::refreshStatus(StatusCompletion completion) {
    QPointer self(this);
    // Asking for the capabilities starts an activatable server; only then has the name an owner.
    call(method(QStringLiteral("GetCapabilities")), [self, completion](const QDBusMessage& reply) {
        if (!self)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (!meansNoServer(reply))
                return completion(std::unexpected(describe(reply)));
            self->follow({});
            self->setStatus({});
            return completion(self->status_);
        }
        NotificationServerStatus status;
        status.available = true;
        status.capabilities = reply.arguments().value(0).toStringList();
        QDBusMessage owner = QDBusMessage::createMethodCall(
            busService, QStringLiteral("/org/freedesktop/DBus"), busService, QStringLiteral("GetNameOwner"));
        owner << service;
        self->call(owner, [self, status, completion](const QDBusMessage& ownerReply) mutable {
            if (!self)
                return;
            if (ownerReply.type() != QDBusMessage::ReplyMessage) {
                self->follow({});
                self->setStatus({});
                return completion(self->status_);
            }
            self->follow(ownerReply.arguments().value(0).toString());
            self->call(method(QStringLiteral("GetServerInformation")),
                       [self, status, completion](const QDBusMessage& information) mutable {
                           if (!self)
                               return;
                           if (information.type() == QDBusMessage::ReplyMessage)
                               status.serverName = information.arguments().value(0).toString();
                           QDBusMessage get = QDBusMessage::createMethodCall(
                               service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                               QStringLiteral("Get"));
                           get << interface << QStringLiteral("Inhibited");
                           self->call(get, [self, status, completion](const QDBusMessage& inhibited) mutable {
                               if (!self)
                                   return;
                               // Only some servers (KDE's) publish it.
                               if (inhibited.type() == QDBusMessage::ReplyMessage) {
                                   const QVariant value =
                                       inhibited.arguments().value(0).value<QDBusVariant>().variant();
                                   if (value.typeId() == QMetaType::Bool)
                                       status.inhibited = value.toBool();
                               }
                               self->setStatus(status);
                               completion(status);
                           });
                       });
        });
    });
}

void FreedesktopNotificationCenter::setStatus(NotificationServerStatus status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    emit statusChanged();
}

void FreedesktopNotificationCenter::add(const NotificationRequest& request, AddCompletion completion) {
    if (owner_.isEmpty())
        return completion(std::unexpected(QStringLiteral("no notification server is running")));
    // Titles and bodies come from files and the summary model. The summary is plain text on every
    // server; a server that renders markup in the body must not see the body's.
    const bool markup = status_.has(QStringLiteral("body-markup"));
    QStringList actions;
    for (const NotificationAction& action : request.actions)
        actions << action.key << action.label;
    QVariantMap hints = request.hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvane"));
    QDBusMessage notify = method(QStringLiteral("Notify"));
    notify << QStringLiteral("Corvane") << uint(request.replaces.value_or(0)) << QStringLiteral("corvane")
           << request.title << (markup ? escaped(request.body) : request.body) << actions << hints << int(-1);
    QPointer self(this);
    const quint64 generation = generation_;
    call(notify, [self, generation, completion](const QDBusMessage& reply) {
        if (!self)
            return;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return completion(std::unexpected(describe(reply)));
        if (generation != self->generation_)
            return completion(std::unexpected(QStringLiteral("the notification server changed")));
        const uint id = reply.arguments().value(0).toUInt();
        self->issued_.insert(id);
        completion(id);
    });
}

void FreedesktopNotificationCenter::close(uint serverID) {
    if (!issued_.contains(serverID))
        return;
    QDBusMessage message = method(QStringLiteral("CloseNotification"));
    message << serverID;
    call(message, [](const QDBusMessage&) {});
}

void FreedesktopNotificationCenter::follow(const QString& owner) {
    if (owner == owner_)
        return;
    const auto subscribe = [&](bool on, const QString& sender) {
        const std::pair<const char*, const char*> signals_[] = {
            {"ActionInvoked", SLOT(onActionInvoked(uint, QString))},
            {"ActivationToken", SLOT(onActivationToken(uint, QString))},
            {"NotificationClosed", SLOT(onNotificationClosed(uint, uint))},
        };
        for (const auto& [name, slot] : signals_) {
            if (on)
                bus_.connect(sender, path, interface, QString::fromLatin1(name), this, slot);
            else
                bus_.disconnect(sender, path, interface, QString::fromLatin1(name), this, slot);
        }
    };
    if (!owner_.isEmpty())
        subscribe(false, owner_);
    owner_ = owner;
    ++generation_;
    issued_.clear();
    tokens_.clear();
    if (!owner_.isEmpty())
        subscribe(true, owner_);
}

void FreedesktopNotificationCenter::onNameOwnerChanged(const QString& name, const QString&,
                                                       const QString& newOwner) {
    if (name != service || message().service() != busService)
        return;
    follow(newOwner);
    if (newOwner.isEmpty())
        setStatus({});
    else
        refreshStatus([](const auto&) {});
}

bool FreedesktopNotificationCenter::fromOwner(uint id) const {
    return !owner_.isEmpty() && message().service() == owner_ && issued_.contains(id);
}

void FreedesktopNotificationCenter::onActivationToken(uint id, const QString& token) {
    if (fromOwner(id))
        tokens_.insert(id, token);
}

void FreedesktopNotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    if (!fromOwner(id))
        return;
    const QString token = tokens_.take(id);
    if (actionInvoked)
        actionInvoked(id, actionKey, token);
}

void FreedesktopNotificationCenter::onNotificationClosed(uint id, uint) {
    if (!fromOwner(id))
        return;
    issued_.remove(id);
    tokens_.remove(id);
    if (closed)
        closed(id);
}

} // namespace corvane
