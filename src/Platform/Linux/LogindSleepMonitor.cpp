#include "Platform/Linux/LogindSleepMonitor.h"

#include <QDBusError>
#include <QDBusMessage>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

std::unique_ptr<SleepMonitor> SleepMonitor::system() {
    return std::make_unique<LogindSleepMonitor>();
}

LogindSleepMonitor::LogindSleepMonitor(QDBusConnection bus, QObject* parent)
    : SleepMonitor(parent), bus_(std::move(bus)) {
    if (bus_.isConnected())
        bus_.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(bool)));
}

void LogindSleepMonitor::holdSleep() {
    if (wanted_)
        return;
    wanted_ = true;
    if (!bus_.isConnected())
        return;
    ++sent_;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Corvane")
         << QStringLiteral("Stopping the recording before sleep") << QStringLiteral("delay");
    // The reply message, and with it logind's descriptor, goes as soon as the slot returns.
    bus_.callWithCallback(call, this, SLOT(takeInhibitor(QDBusMessage)), SLOT(inhibitFailed(QDBusError)));
}

void LogindSleepMonitor::takeInhibitor(const QDBusMessage& reply) {
    // Only the answer to the latest request of a hold still wanted is kept; D-Bus answers in order.
    if (++answered_ == sent_ && wanted_)
        inhibitor_ = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
}

void LogindSleepMonitor::inhibitFailed(const QDBusError& error) {
    ++answered_;
    emit holdFailed(error.message());
}

void LogindSleepMonitor::releaseSleep() {
    wanted_ = false;
    inhibitor_.reset(); // closing our copy of the descriptor releases the inhibitor
}

void LogindSleepMonitor::onPrepareForSleep(bool start) {
    if (start)
        emit willSleep();
    else
        emit didWake();
}

} // namespace corvane
