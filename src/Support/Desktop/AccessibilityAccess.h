#pragma once

#include "Platform/AccessibilityTrust.h"

#include <QObject>

#include <functional>
#include <memory>

namespace corvane {

class Timer;
class TimerScheduler;

// Whether this application may read other applications' interfaces (for the speakers of Slack
// huddles), kept current while the user changes it. Main thread only.
class AccessibilityAccess : public QObject {
    Q_OBJECT

public:
    static AccessibilityAccess& shared();

    AccessibilityAccess(AccessibilityTrust& trust, TimerScheduler& timers, QObject* parent = nullptr);
    ~AccessibilityAccess() override;

    // False until the first refresh.
    bool isTrusted() const { return isTrusted_; }

    // Re-reads the trust: CORVANE_TEST_ACCESSIBILITY "on" or "off" when set, else the system.
    void refresh();
    // Asks the system; in QA mode only logs the refusal.
    void request();

signals:
    void isTrustedChanged();

private:
    void publish(bool trusted, bool always);

    AccessibilityTrust& trust_;
    TimerScheduler& timers_;
    std::unique_ptr<Timer> pendingRefresh_;
    bool isTrusted_ = false;
};

} // namespace corvane
