#include "Platform/Linux/AtspiScreenReaderSpeech.h"

#include "Platform/Linux/AtspiNotificationObjects.h"
#include "Platform/ScreenReaderStatus.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>

namespace corvane {

namespace {
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString registryInterface = QStringLiteral("org.a11y.atspi.Registry");

// AtspiLive of at-spi2-core 2.50: the politeness of an announcement.
constexpr int polite = 1;
constexpr int assertive = 2;

using Hearing = AtspiScreenReaderSpeech::Hearing;

// An event name as the registry keeps it ("Object:StateChanged:Showing", "Object:Announcement:")
// or as clients write it ("object:state-changed:showing"), in parts, lower case, without dashes.
QStringList eventParts(QString name) {
    name = name.toLower().remove(QLatin1Char('-'));
    QStringList parts = name.split(QLatin1Char(':'));
    while (parts.size() < 3)
        parts << QString();
    return parts;
}

// GetRegisteredEvents' a(ss): for each listener's bus name, what it hears. A listener for every
// object event hears the notification's showing but is no sign that it knows announcements.
std::optional<std::map<QString, Hearing>> hearings(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ss)"))
        return std::nullopt;
    std::map<QString, Hearing> result;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString bus;
        QString event;
        argument.beginStructure();
        argument >> bus >> event;
        argument.endStructure();
        const QStringList parts = eventParts(event);
        if (parts[0] != QLatin1String("object"))
            continue;
        Hearing& hearing = result[bus];
        if (parts[1] == QLatin1String("announcement"))
            hearing.announcement = true;
        if (parts[1].isEmpty() || (parts[1] == QLatin1String("statechanged") &&
                                   (parts[2].isEmpty() || parts[2] == QLatin1String("showing"))))
            hearing.showing = true;
    }
    argument.endArray();
    return result;
}
} // namespace

AtspiScreenReaderSpeech::AtspiScreenReaderSpeech(const ScreenReaderStatus& status, TimerScheduler& timers,
                                                 Connection connection)
    : status_(status), timers_(timers), connection_(std::move(connection)) {
    // The listeners are read as soon as a reader runs, so that its first sentence has its form.
    connect(&status_, &ScreenReaderStatus::changed, this, [this] {
        if (status_.isRunning())
            connectToBus();
    });
    if (status_.isRunning())
        connectToBus();
}

bool AtspiScreenReaderSpeech::connectToBus() {
    if (objects_)
        return true;
    bus_ = connection_();
    if (!bus_)
        return false;
    objects_ = std::make_unique<AtspiNotificationObjects>(*bus_);
    watchListeners();
    return true;
}

AtspiScreenReaderSpeech::~AtspiScreenReaderSpeech() {
    held_.clear();
    objects_.reset();
}

AtspiScreenReaderSpeech::Connection AtspiScreenReaderSpeech::bridgeConnection() {
    return []() -> std::optional<QDBusConnection> {
        QDBusConnection bridge(QStringLiteral("a11y"));
        if (!bridge.isConnected())
            return std::nullopt;
        return bridge;
    };
}

void AtspiScreenReaderSpeech::speak(const QString& sentence, Urgency urgency) {
    // The objects live on the connection's thread, the main one.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, sentence, urgency] { speak(sentence, urgency); }, Qt::QueuedConnection);
        return;
    }
    if (!status_.isRunning() || sentence.isEmpty())
        return;
    if (!connectToBus()) {
        if (!loggedNoBus_)
            Log::info(QStringLiteral("screen reader: no accessibility connection, so announcements are only "
                                     "logged"));
        loggedNoBus_ = true;
        return;
    }
    const QString path = objects_->add(sentence);
    if (path.isEmpty()) {
        Log::error(QStringLiteral("screen reader: the announcing object could not be registered"));
        return;
    }
    const int politeness = urgency == Urgency::assertive ? assertive : polite;
    if (!listeners_) {
        send(path, QStringLiteral("StateChanged"), QStringLiteral("showing"), 1, 0);
    } else {
        // Each listener hears one form: a reader that knows the event would speak both.
        for (const auto& [bus, hearing] : *listeners_) {
            if (hearing.announcement)
                send(path, QStringLiteral("Announcement"), QString(), politeness, sentence, bus);
            else if (hearing.showing)
                send(path, QStringLiteral("StateChanged"), QStringLiteral("showing"), 1, 0, bus);
        }
    }
    held_[path] = timers_.once(holdSeconds, [this, path] { retire(path); });
}

void AtspiScreenReaderSpeech::retire(const QString& path) {
    send(path, QStringLiteral("StateChanged"), QStringLiteral("showing"), 0, 0);
    objects_->remove(path);
    held_.erase(path);
}

void AtspiScreenReaderSpeech::send(const QString& path, const QString& member, const QString& kind,
                                   int detail, const QVariant& data, const QString& listener) {
    bus_->send(objects_->event(path, member, kind, detail, data, listener));
}

void AtspiScreenReaderSpeech::watchListeners() {
    for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"})
        bus_->connect(registryService, registryPath, registryInterface, QLatin1String(signal), this,
                      SLOT(listenersChanged()));
    listenersChanged();
}

void AtspiScreenReaderSpeech::listenersChanged() {
    // Until the registry answers, the notification form goes to everyone.
    listeners_.reset();
    const auto message = QDBusMessage::createMethodCall(registryService, registryPath, registryInterface,
                                                        QStringLiteral("GetRegisteredEvents"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message, 2'000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        listeners_ = hearings(call->reply());
    });
}

} // namespace corvane
