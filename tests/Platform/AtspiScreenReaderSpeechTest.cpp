// The accessibility-bus speech on a private bus: the application's connection speaks, a fake
// registry says who listens for what, and readers hear the events and read the objects back.
#include "MockBus.h"
#include "TestSupport.h"

#include "Platform/Linux/AtspiScreenReaderSpeech.h"
#include "Platform/Simulated/SimulatedScreenReaderStatus.h"
#include "Support/Foundation/ManualClock.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

using namespace corvane;
using Urgency = ScreenReaderSpeech::Urgency;

namespace {
struct Listener {
    QString bus;
    QString event;
};
QDBusArgument& operator<<(QDBusArgument& argument, const Listener& listener) {
    argument.beginStructure();
    argument << listener.bus << listener.event;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, Listener& listener) {
    argument.beginStructure();
    argument >> listener.bus >> listener.event;
    argument.endStructure();
    return argument;
}
} // namespace

Q_DECLARE_METATYPE(Listener)

namespace {
QDBusConnection connectionTo(const QString& address) {
    return QDBusConnection::connectToBus(address, QUuid::createUuid().toString());
}

// org.a11y.atspi.Registry's list of listeners, as the test sets it.
class FakeRegistry final : public QDBusVirtualObject {
public:
    explicit FakeRegistry(const QString& address) : bus_(connectionTo(address)) {
        qDBusRegisterMetaType<Listener>();
        qDBusRegisterMetaType<QList<Listener>>();
        bus_.registerService("org.a11y.atspi.Registry");
        bus_.registerVirtualObject("/org/a11y/atspi/registry", this);
    }
    ~FakeRegistry() override { QDBusConnection::disconnectFromBus(bus_.name()); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("GetRegisteredEvents"))
            return false;
        ++calls;
        return connection.send(message.createReply(QVariant::fromValue(listeners)));
    }

    // The registry's signal that a listener came.
    void listenerRegistered(const Listener& listener) {
        auto signal = QDBusMessage::createSignal("/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                                                 "EventListenerRegistered");
        signal << listener.bus << listener.event;
        bus_.send(signal);
    }

    QList<Listener> listeners;
    int calls = 0;

private:
    QDBusConnection bus_;
};

struct Heard {
    QString member;
    QString kind;
    int detail = 0;
    QString data;
    QString path;
    QString sender;
};

// A reader on the bus: every Event.Object signal addressed to it or to everyone.
class Reader : public QObject {
    Q_OBJECT

public:
    explicit Reader(const QString& address) : bus(connectionTo(address)) {
        for (const char* member : {"StateChanged", "Announcement"})
            bus.connect({}, {}, "org.a11y.atspi.Event.Object", member, this, SLOT(heard(QDBusMessage)));
    }
    ~Reader() override { QDBusConnection::disconnectFromBus(bus.name()); }

    QDBusMessage ask(const Heard& event, const QString& interface, const QString& member,
                     const QVariantList& arguments = {}) {
        auto message = QDBusMessage::createMethodCall(event.sender, event.path, interface, member);
        message.setArguments(arguments);
        // The application answers on this thread: the call keeps the event loop running.
        return bus.call(message, QDBus::BlockWithGui, 5000);
    }
    QVariant property(const Heard& event, const QString& interface, const QString& name) {
        const QDBusMessage reply = ask(event, "org.freedesktop.DBus.Properties", "Get", {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // The spoken ones: showing turned on, or announcements.
    QStringList spoken() const {
        QStringList names;
        for (const Heard& event : events)
            if (event.member == "Announcement" || event.detail == 1)
                names << event.member + " " + (event.member == "Announcement" ? event.data : event.path);
        return names;
    }

    QDBusConnection bus;
    QList<Heard> events;

public slots:
    void heard(const QDBusMessage& message) {
        const QVariantList arguments = message.arguments();
        events.append({message.member(), arguments.value(0).toString(), arguments.value(1).toInt(),
                       arguments.value(3).value<QDBusVariant>().variant().toString(), message.path(),
                       message.service()});
    }
};

class AtspiScreenReaderSpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<test::MockBus>();
        ASSERT_FALSE(bus->address().isEmpty());
        application = connectionTo(bus->address());
        ASSERT_TRUE(application.isConnected());
    }
    void TearDown() override {
        if (bus)
            QDBusConnection::disconnectFromBus(application.name());
    }

    AtspiScreenReaderSpeech::Connection connection() {
        return [this]() -> std::optional<QDBusConnection> {
            ++connectionsAsked;
            return application;
        };
    }

    std::unique_ptr<test::MockBus> bus;
    QDBusConnection application{QString()};
    SimulatedScreenReaderStatus screenReader{true};
    ManualClock clock;
    int connectionsAsked = 0;
};

TEST_F(AtspiScreenReaderSpeechTest, EachSentenceIsANotificationThatShowsInOrderAndGoesAfterItsHold) {
    Reader reader(bus->address());
    AtspiScreenReaderSpeech speech(screenReader, clock, connection());
    speech.speak("Recording stopped", Urgency::polite);
    speech.speak("Call Notes Failed", Urgency::assertive);
    ASSERT_TRUE(test::processEventsUntil([&] { return reader.events.size() == 2; }, 10'000));

    // Without a registry's answer everyone gets the notification form, each its own object.
    ASSERT_EQ(reader.events[0].member, "StateChanged");
    EXPECT_EQ(reader.events[0].kind, "showing");
    EXPECT_EQ(reader.events[0].detail, 1);
    EXPECT_EQ(reader.events[0].sender, application.baseService()) << "in the application's name";
    EXPECT_NE(reader.events[0].path, reader.events[1].path);
    const QStringList sentences{"Recording stopped", "Call Notes Failed"};
    for (int i = 0; i < 2; ++i) {
        const Heard& event = reader.events[i];
        EXPECT_EQ(reader.property(event, "org.a11y.atspi.Accessible", "Name").toString(), sentences[i]);
        EXPECT_EQ(reader.ask(event, "org.a11y.atspi.Accessible", "GetRole").arguments().value(0).toUInt(),
                  101u)
            << "notification";
        EXPECT_EQ(
            reader.ask(event, "org.a11y.atspi.Text", "GetText", {0, -1}).arguments().value(0).toString(),
            sentences[i]);
    }
    const Heard first = reader.events[0];
    // Shown to the reader, never to the eye or the keyboard, and a child of nothing.
    const auto states = qdbus_cast<QList<uint>>(reader.ask(first, "org.a11y.atspi.Accessible", "GetState")
                                                    .arguments()
                                                    .value(0)
                                                    .value<QDBusArgument>());
    ASSERT_EQ(states.size(), 2);
    EXPECT_TRUE(states[0] & (1u << 25)) << "showing";
    EXPECT_TRUE(states[0] & (1u << 30)) << "visible";
    EXPECT_FALSE(states[0] & (1u << 11)) << "focusable";
    EXPECT_FALSE(states[0] & (1u << 12)) << "focused";
    EXPECT_EQ(reader.property(first, "org.a11y.atspi.Accessible", "ChildCount").toInt(), 0);
    EXPECT_EQ(reader.ask(first, "org.a11y.atspi.Accessible", "GetIndexInParent").arguments().value(0).toInt(),
              -1);
    EXPECT_EQ(reader.ask(first, "org.a11y.atspi.Component", "GetExtents", {0u}).type(),
              QDBusMessage::ErrorMessage)
        << "no place on screen";

    // After the hold both are hidden and gone.
    clock.advance(AtspiScreenReaderSpeech::holdSeconds);
    ASSERT_TRUE(test::processEventsUntil([&] { return reader.events.size() == 4; }, 10'000));
    EXPECT_EQ(reader.events[2].detail, 0);
    EXPECT_EQ(reader.events[3].detail, 0);
    EXPECT_EQ(reader.ask(first, "org.a11y.atspi.Accessible", "GetRole").type(), QDBusMessage::ErrorMessage);
}

TEST_F(AtspiScreenReaderSpeechTest, WithNoScreenReaderNothingIsCreated) {
    Reader reader(bus->address());
    screenReader.setRunning(false);
    FakeRegistry registry(bus->address());
    registry.listeners = {{reader.bus.baseService(), "Object:StateChanged:Showing"}};
    AtspiScreenReaderSpeech speech(screenReader, clock, connection());
    speech.speak("Recording stopped", Urgency::assertive);
    EXPECT_EQ(connectionsAsked, 0) << "not even the bus";
    EXPECT_EQ(clock.pendingTimers(), 0);
    // A reader that later starts gets the next sentence: the one before it left nothing behind.
    screenReader.setRunning(true);
    ASSERT_TRUE(test::processEventsUntil([&] { return speech.knowsListeners(); }, 10'000));
    reader.events.clear();
    speech.speak("Call Notes Failed", Urgency::assertive);
    ASSERT_TRUE(test::processEventsUntil([&] { return !reader.events.isEmpty(); }, 10'000));
    EXPECT_EQ(reader.events.size(), 1);
    EXPECT_EQ(reader.events[0].path, "/org/a11y/atspi/announcement/1") << "the first object made";
    EXPECT_EQ(connectionsAsked, 1);
}

TEST_F(AtspiScreenReaderSpeechTest, EachListenerHearsTheOneFormItAskedFor) {
    Reader older(bus->address());     // Orca 43: showing events only
    Reader newer(bus->address());     // Orca 45: announcements too
    Reader bystander(bus->address()); // registered for nothing of ours
    FakeRegistry registry(bus->address());
    registry.listeners = {{older.bus.baseService(), "Object:StateChanged:Showing"},
                          {newer.bus.baseService(), "Object:StateChanged:Showing"},
                          {newer.bus.baseService(), "Object:Announcement:"},
                          {bystander.bus.baseService(), "Window:Activate:"}};
    AtspiScreenReaderSpeech speech(screenReader, clock, connection());
    ASSERT_TRUE(test::processEventsUntil([&] { return speech.knowsListeners(); }, 10'000));

    speech.speak("Recording Zoom", Urgency::polite);
    speech.speak("Call Notes Failed", Urgency::assertive);
    ASSERT_TRUE(test::processEventsUntil([&] { return older.events.size() == 2 && newer.events.size() == 2; },
                                         10'000));
    EXPECT_EQ(older.spoken(), (QStringList{"StateChanged /org/a11y/atspi/announcement/1",
                                           "StateChanged /org/a11y/atspi/announcement/2"}));
    EXPECT_EQ(newer.spoken(), (QStringList{"Announcement Recording Zoom", "Announcement Call Notes Failed"}));
    EXPECT_EQ(newer.events[0].detail, 1) << "polite";
    EXPECT_EQ(newer.events[1].detail, 2) << "assertive";
    // The announcement's source answers as the notification does.
    EXPECT_EQ(newer.property(newer.events[1], "org.a11y.atspi.Accessible", "Name").toString(),
              "Call Notes Failed");
    EXPECT_TRUE(bystander.events.isEmpty());

    // A listener that comes or goes is read again.
    registry.listeners = {{older.bus.baseService(), "Object:Announcement:"}};
    const int calls = registry.calls;
    registry.listenerRegistered(registry.listeners[0]);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return registry.calls > calls && speech.knowsListeners(); }, 10'000));
    older.events.clear();
    newer.events.clear();
    speech.speak("Listening for Zoom", Urgency::polite);
    ASSERT_TRUE(test::processEventsUntil([&] { return !older.events.isEmpty(); }, 10'000));
    EXPECT_EQ(older.spoken(), QStringList{"Announcement Listening for Zoom"});
    EXPECT_TRUE(newer.events.isEmpty()) << "no longer listed";
}

TEST_F(AtspiScreenReaderSpeechTest, WithoutTheBridgesConnectionTheSentenceIsOnlyLogged) {
    AtspiScreenReaderSpeech speech(screenReader, clock, [] { return std::optional<QDBusConnection>(); });
    speech.speak("Recording stopped", Urgency::polite);
    speech.speak("Recording stopped", Urgency::polite);
    EXPECT_FALSE(speech.knowsListeners());
    EXPECT_EQ(clock.pendingTimers(), 0) << "nothing held";
}

} // namespace

#include "AtspiScreenReaderSpeechTest.moc"
