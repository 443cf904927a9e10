#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace corvane {

// The system's sleep and wake, and a hold that makes the system wait before it sleeps (for as long
// as its own limit allows). Signals arrive on the main thread; while willSleep's handlers run, the
// system waits for a held hold. Main thread only.
class SleepMonitor : public QObject {
    Q_OBJECT

public:
    enum class Event { willSleep, didWake };

    using QObject::QObject;

    // The name the system gives the event, for log lines.
    static QString eventName(Event event);

    // Asks the system to wait for us before sleeping, until releaseSleep(). Repeated holds are one.
    virtual void holdSleep() = 0;
    virtual void releaseSleep() = 0;
    virtual bool isHoldingSleep() const = 0;

    // Delivers an event as if the system had sent it.
    void post(Event event);

    // logind on the system bus.
    static std::unique_ptr<SleepMonitor> system();

signals:
    void willSleep();
    void didWake();
    // The system refused the hold; sleep will not wait.
    void holdFailed(const QString& message);
};

} // namespace corvane
