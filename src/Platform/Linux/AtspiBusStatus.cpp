#include "Platform/Linux/AtspiBusStatus.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int timeoutMs = 1000;

bool enabled(QDBusConnection& bus, const char* property) {
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    message << statusInterface << QString::fromLatin1(property);
    const QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().front().value<QDBusVariant>().variant().toBool();
}
} // namespace

AccessibilityTrust& AccessibilityTrust::system() {
    static auto* status = new AtspiBusStatus();
    return *status;
}

AtspiBusStatus::AtspiBusStatus(QDBusConnection bus) : bus_(std::move(bus)) {}

bool AtspiBusStatus::isTrusted() {
    if (!bus_.isConnected())
        return false;
    return enabled(bus_, "IsEnabled") || enabled(bus_, "ScreenReaderEnabled");
}

bool AtspiBusStatus::requestTrust() {
    if (!bus_.isConnected())
        return false;
    auto message = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
    message << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    bus_.call(message, QDBus::Block, timeoutMs);
    return isTrusted();
}

void AtspiBusStatus::observeChanges(std::function<void()> changed) {
    changed_ = std::move(changed);
    if (subscribed_ || !changed_ || !bus_.isConnected())
        return;
    subscribed_ = bus_.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                               SLOT(propertiesChanged()));
}

void AtspiBusStatus::propertiesChanged() {
    if (changed_)
        changed_();
}

} // namespace corvane
