#pragma once

#include "Platform/SleepNotifications.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <optional>

namespace corvane {

// logind's PrepareForSleep signal on the system bus. While awake it holds a "delay" inhibitor
// lock, so that the system waits (up to its InhibitDelayMaxSec) until willSleep has run and the
// lock is given back; after the wake it takes a new one.
class LogindSleepNotifications : public QObject, public SleepNotifications {
    Q_OBJECT
public:
    LogindSleepNotifications();
    void observe(std::function<void()> willSleep, std::function<void()> didWake) override;

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    void takeDelayLock();

    std::function<void()> willSleep_;
    std::function<void()> didWake_;
    std::optional<QDBusUnixFileDescriptor> delayLock_;
};

} // namespace corvane
