// The logind backend against python3-dbusmock's logind on a private bus of our own.
#include "MockBus.h"
#include "TestSupport.h"

#include "Platform/Linux/LogindSleepMonitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
using test::dbusmockIsMissing;

class FakeLogind {
public:
    FakeLogind() { bus_.startMock({"--template", "logind"}, "DBUS_SYSTEM_BUS_ADDRESS"); }

    QDBusConnection connect() const {
        QDBusConnection connection = QDBusConnection::connectToBus(bus_.address(), bus_.address());
        test::processEventsUntil(
            [&] { return connection.interface()->isServiceRegistered("org.freedesktop.login1").value(); },
            20'000);
        return connection;
    }

    void prepareForSleep(const QDBusConnection& connection, bool start) const {
        QDBusMessage emitSignal = QDBusMessage::createMethodCall(
            "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "EmitSignal");
        emitSignal << QString("org.freedesktop.login1.Manager") << QString("PrepareForSleep") << QString("b")
                   << QVariantList{QVariant::fromValue(QDBusVariant(start))};
        connection.call(emitSignal);
    }

    static int delayInhibitors(const QDBusConnection& connection) {
        const QDBusMessage reply = connection.call(
            QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                           "org.freedesktop.login1.Manager", "ListInhibitors"));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return -1;
        // a(ssssuu): what, who, why, mode, uid, pid.
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        int count = 0;
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            if (what == "sleep" && mode == "delay" && who == "Corvane")
                ++count;
        }
        list.endArray();
        return count;
    }

    bool isRunning() const { return bus_.mockIsRunning(); }

private:
    test::MockBus bus_;
};
} // namespace

TEST(LogindSleepMonitor, HoldsSleepFromTheRecordingsStartUntilItsStop) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeLogind logind;
    ASSERT_TRUE(logind.isRunning());
    const QDBusConnection bus = logind.connect();
    ASSERT_TRUE(bus.isConnected());

    LogindSleepMonitor monitor(bus);
    std::vector<QString> events;
    int inhibitorsWhileStopping = -1;
    QObject::connect(&monitor, &SleepMonitor::willSleep, [&] {
        events.push_back("sleep");
        // The model stops the recording here, then lets go.
        inhibitorsWhileStopping = FakeLogind::delayInhibitors(bus);
        monitor.releaseSleep();
    });
    QObject::connect(&monitor, &SleepMonitor::didWake, [&] { events.push_back("wake"); });

    EXPECT_EQ(FakeLogind::delayInhibitors(bus), 0);
    monitor.holdSleep(); // a recording starts
    monitor.holdSleep(); // a second hold is the same hold
    ASSERT_TRUE(test::processEventsUntil([&] { return monitor.hasInhibitor(); }, 20'000));
    EXPECT_EQ(FakeLogind::delayInhibitors(bus), 1);

    logind.prepareForSleep(bus, true);
    ASSERT_TRUE(test::processEventsUntil([&] { return !events.empty(); }, 20'000));
    EXPECT_EQ(inhibitorsWhileStopping, 1) << "released before the stop had finished";
    EXPECT_TRUE(test::processEventsUntil([&] { return FakeLogind::delayInhibitors(bus) == 0; }, 20'000));

    logind.prepareForSleep(bus, false);
    ASSERT_TRUE(test::processEventsUntil([&] { return events.size() == 2; }, 20'000));
    EXPECT_EQ(events, (std::vector<QString>{"sleep", "wake"}));
}

TEST(LogindSleepMonitor, AReleaseBeforeLogindAnswersKeepsNoInhibitor) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeLogind logind;
    ASSERT_TRUE(logind.isRunning());
    const QDBusConnection bus = logind.connect();
    LogindSleepMonitor monitor(bus);
    monitor.holdSleep();
    monitor.releaseSleep(); // a start that failed at once
    monitor.holdSleep();
    monitor.releaseSleep();
    EXPECT_FALSE(monitor.isHoldingSleep());
    // Once both answers are in, logind lists nothing of ours.
    EXPECT_TRUE(test::processEventsUntil([&] { return FakeLogind::delayInhibitors(bus) == 0; }, 20'000));
    EXPECT_FALSE(monitor.hasInhibitor());
}

TEST(LogindSleepMonitor, WithoutABusAHoldIsOnlyRemembered) {
    LogindSleepMonitor monitor(QDBusConnection("corvane-no-such-bus"));
    monitor.holdSleep();
    EXPECT_TRUE(monitor.isHoldingSleep());
    EXPECT_FALSE(monitor.hasInhibitor());
    monitor.releaseSleep();
    EXPECT_FALSE(monitor.isHoldingSleep());
}
