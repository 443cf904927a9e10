#include "Platform/Linux/AtspiBusStatus.h"

#include "Platform/Linux/AtspiStatusProperty.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane {

using namespace AtspiStatusProperty;

AccessibilityTrust& AccessibilityTrust::system() {
    static auto* status = new AtspiBusStatus();
    return *status;
}

AtspiBusStatus::AtspiBusStatus(QDBusConnection bus) : bus_(std::move(bus)) {}

bool AtspiBusStatus::isTrusted() {
    if (!bus_.isConnected())
        return false;
    return read(bus_, "IsEnabled") || read(bus_, "ScreenReaderEnabled");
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
