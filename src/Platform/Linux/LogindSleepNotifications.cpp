#include "Platform/Linux/LogindSleepNotifications.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

std::unique_ptr<SleepNotifications> SleepNotifications::system() {
    return std::make_unique<LogindSleepNotifications>();
}

LogindSleepNotifications::LogindSleepNotifications() = default;

void LogindSleepNotifications::observe(std::function<void()> willSleep, std::function<void()> didWake) {
    willSleep_ = std::move(willSleep);
    didWake_ = std::move(didWake);
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    takeDelayLock();
}

void LogindSleepNotifications::takeDelayLock() {
    QDBusInterface login(service, path, manager, QDBusConnection::systemBus());
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        login.call(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Corvane"),
                   QStringLiteral("A recording is stopped and saved before sleep"), QStringLiteral("delay"));
    if (reply.isValid())
        delayLock_ = reply.value();
}

void LogindSleepNotifications::prepareForSleep(bool goingToSleep) {
    if (goingToSleep) {
        if (willSleep_)
            willSleep_();
        // Giving the lock back lets the sleep go on.
        delayLock_.reset();
        return;
    }
    takeDelayLock();
    if (didWake_)
        didWake_();
}

} // namespace corvane
