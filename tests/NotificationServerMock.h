#pragma once

#include "MockBus.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantList>

namespace corvane::test {

// python3-dbusmock's notification daemon on a private bus, and a second connection that plays
// any other process on that bus.
class NotificationServerMock {
public:
    // An empty capabilities text starts no server at all. Without a bus address, on a private bus
    // of its own.
    explicit NotificationServerMock(const QString& capabilities, const QString& busAddress = {})
        : bus_(busAddress) {
        if (!capabilities.isEmpty())
            bus_.startMock({"--template", "notification_daemon", "-p",
                            QString(R"({"capabilities": "%1"})").arg(capabilities)},
                           "DBUS_SESSION_BUS_ADDRESS");
        client_ = QDBusConnection::connectToBus(bus_.address(), "corvane-client");
        other_ = QDBusConnection::connectToBus(bus_.address(), "corvane-other");
        if (!capabilities.isEmpty())
            processEventsUntil([&] { return client_.interface()->isServiceRegistered(service).value(); },
                               20'000);
    }
    ~NotificationServerMock() {
        QDBusConnection::disconnectFromBus("corvane-client");
        QDBusConnection::disconnectFromBus("corvane-other");
    }

    bool isReady() const { return client_.isConnected() && other_.isConnected(); }
    // The connection the application under test uses.
    QDBusConnection client() const { return client_; }

    // The arguments of each call of the method so far.
    QList<QVariantList> calls(const QString& name) const {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Mock", "GetMethodCalls");
        get << name;
        const QDBusMessage reply = other_.call(get);
        QList<QVariantList> calls;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            quint64 time = 0;
            QVariantList arguments;
            list.beginStructure();
            list >> time >> arguments;
            list.endStructure();
            for (QVariant& argument : arguments) {
                if (argument.canConvert<QDBusVariant>())
                    argument = argument.value<QDBusVariant>().variant();
            }
            calls << arguments;
        }
        list.endArray();
        return calls;
    }

    // ActionInvoked as the server sends it.
    void serverInvokes(uint id, const QString& key) const {
        QDBusMessage emitSignal =
            QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Mock", "EmitSignal");
        emitSignal << QString(service) << QString("ActionInvoked") << QString("us")
                   << QVariantList{QVariant::fromValue(QDBusVariant(id)),
                                   QVariant::fromValue(QDBusVariant(key))};
        other_.call(emitSignal);
    }
    // The same signal from a process that is not the server.
    void otherInvokes(uint id, const QString& key) const {
        QDBusMessage signal = QDBusMessage::createSignal(path, service, "ActionInvoked");
        signal << id << key;
        other_.send(signal);
        // A round trip, so that the signal has been routed before the test looks.
        other_.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "GetId"));
    }

    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";

private:
    MockBus bus_;
    QDBusConnection client_{QString()};
    QDBusConnection other_{QString()};
};

} // namespace corvane::test
