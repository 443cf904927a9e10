#include "Platform/Linux/AtspiStatusProperty.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane::AtspiStatusProperty {

bool read(QDBusConnection& bus, const char* property) {
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    message << statusInterface << QString::fromLatin1(property);
    const QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}

} // namespace corvane::AtspiStatusProperty
