#pragma once

#include "Platform/SleepMonitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <optional>

namespace corvane {

// logind's PrepareForSleep, with a "delay" inhibitor as the hold: logind waits for its release (up
// to its InhibitDelayMaxSec, 5 s by default) before the machine sleeps.
class LogindSleepMonitor : public SleepMonitor {
    Q_OBJECT

public:
    explicit LogindSleepMonitor(QDBusConnection bus = QDBusConnection::systemBus(),
                                QObject* parent = nullptr);

    void holdSleep() override;
    void releaseSleep() override;
    // Wanted, whether or not logind has answered yet.
    bool isHoldingSleep() const override { return wanted_; }
    // logind has handed out the inhibitor and we keep it.
    bool hasInhibitor() const { return inhibitor_.has_value(); }

private slots:
    void onPrepareForSleep(bool start);
    void takeInhibitor(const QDBusMessage& reply);
    void inhibitFailed(const QDBusError& error);

private:
    QDBusConnection bus_;
    bool wanted_ = false;
    int sent_ = 0; // Inhibit calls made
    int answered_ = 0;
    std::optional<QDBusUnixFileDescriptor> inhibitor_;
};

} // namespace corvane
