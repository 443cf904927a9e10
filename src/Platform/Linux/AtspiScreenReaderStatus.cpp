#include "Platform/Linux/AtspiScreenReaderStatus.h"

#include "Platform/Linux/AtspiStatusProperty.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane {

using namespace AtspiStatusProperty;

AtspiScreenReaderStatus::AtspiScreenReaderStatus(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    bus_.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged()));
    running_ = read();
}

bool AtspiScreenReaderStatus::read() {
    return AtspiStatusProperty::read(bus_, "ScreenReaderEnabled");
}

void AtspiScreenReaderStatus::propertiesChanged() {
    const bool now = read();
    if (now == running_)
        return;
    running_ = now;
    emit changed();
}

} // namespace corvane
