#include "Platform/Linux/LogindSleepMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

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
    const int request = ++request_;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Corvane")
         << QStringLiteral("Stopping the recording before sleep") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
                if (reply.isError()) {
                    emit holdFailed(reply.error().message());
                    return;
                }
                // A release that came first wins: the descriptor closes as the reply goes.
                if (wanted_ && request == request_)
                    inhibitor_ = reply.value();
            });
}

void LogindSleepMonitor::releaseSleep() {
    wanted_ = false;
    ++request_;
    inhibitor_.reset(); // closing our copy of the descriptor releases the inhibitor
}

void LogindSleepMonitor::onPrepareForSleep(bool start) {
    if (start)
        emit willSleep();
    else
        emit didWake();
}

} // namespace corvane
