#include "Platform/Linux/AtspiScreenReaderStatus.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int timeoutMs = 1000;
} // namespace

AtspiScreenReaderStatus::AtspiScreenReaderStatus(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    bus_.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged()));
    running_ = read();
}

bool AtspiScreenReaderStatus::read() {
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    message << statusInterface << QStringLiteral("ScreenReaderEnabled");
    const QDBusMessage reply = bus_.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

void AtspiScreenReaderStatus::propertiesChanged() {
    const bool now = read();
    if (now == running_)
        return;
    running_ = now;
    emit changed();
}

} // namespace corvane
