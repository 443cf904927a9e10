#pragma once

#include "Platform/ScreenReaderSpeech.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace corvane {

class AtspiNotificationObjects;
class Timer;

// Speech through the accessibility bus, from the application's own AT-SPI connection so that the
// reader takes each sentence for this application's. Each sentence becomes an object of role
// notification that turns showing: Orca 43 speaks those as it speaks desktop notifications
// (at-spi2-core 2.46 has no announcement event). A listener that has registered for
// object:announcement (at-spi2-core 2.50 and later, Orca 45 and later) is sent that event
// instead, polite or assertive; each listener gets its form addressed to it alone, as the
// registry's list of listeners says, and everyone the notification's until the registry answers.
// The reader reads the object after the event, so it stays for a while, then goes; it is never a
// child in the application's tree.
class AtspiScreenReaderSpeech final : public QObject, public ScreenReaderSpeech {
    Q_OBJECT

public:
    // The connection to speak on, asked for each sentence: Qt's bridge connects only once
    // accessibility is on.
    using Connection = std::function<std::optional<QDBusConnection>()>;

    AtspiScreenReaderSpeech(const ScreenReaderStatus& status, TimerScheduler& timers,
                            Connection connection = bridgeConnection());
    ~AtspiScreenReaderSpeech() override;

    void speak(const QString& sentence, Urgency urgency) override;

    // Qt's accessibility bridge's connection (its name is "a11y"), while it is connected.
    static Connection bridgeConnection();

    // How long an announcing object stays for the reader to read it after its event.
    static constexpr double holdSeconds = 10;

    // Whether the registry has said who listens for what (until then everyone gets the notification).
    bool knowsListeners() const { return listeners_.has_value(); }

    // What one listener on the bus hears, by the events it registered for.
    struct Hearing {
        bool announcement = false;
        bool showing = false;
    };

private slots:
    void listenersChanged();

private:
    // Takes the connection the first time it is there; whether there is one.
    bool connectToBus();
    void watchListeners();
    void retire(const QString& path);
    // To the listener's bus name alone, or to everyone without one.
    void send(const QString& path, const QString& member, const QString& kind, int detail,
              const QVariant& data, const QString& listener = {});

    const ScreenReaderStatus& status_;
    TimerScheduler& timers_;
    Connection connection_;
    std::optional<QDBusConnection> bus_;
    std::unique_ptr<AtspiNotificationObjects> objects_;
    std::map<QString, std::unique_ptr<Timer>> held_;
    // By bus name; absent until the registry has answered.
    std::optional<std::map<QString, Hearing>> listeners_;
    bool loggedNoBus_ = false;
};

} // namespace corvane
