// The desktop's display settings, and GNOME's Do Not Disturb, through a fake XDG desktop portal on
// a private bus of our own.
#include "MockBus.h"
#include "TestSupport.h"

#include "Platform/Linux/FreedesktopNotificationCenter.h"
#include "Platform/Linux/PortalDisplaySettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace corvane;

namespace {
const QString portal = "org.freedesktop.portal.Desktop";
const QString portalPath = "/org/freedesktop/portal/desktop";
const QString settings = "org.freedesktop.portal.Settings";

using test::dbusmockIsMissing;

// A private session bus, and on request a portal whose Settings.Read answers from a table (the
// value wrapped twice, as the real portal's Read does) and fails for any other key.
class FakeDesktop {
public:
    FakeDesktop() {
        if (!bus_.address().isEmpty())
            connection_ = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(bus_.address(), bus_.address()));
    }

    // table: Python dict literal from (namespace, key) to a dbus value.
    bool startPortal(const QString& table) {
        if (!bus_.startMock({portal, portalPath, settings}, "DBUS_SESSION_BUS_ADDRESS") ||
            !test::processEventsUntil(
                [&] { return connection_->interface()->isServiceRegistered(portal).value(); }, 20'000))
            return false;
        QDBusMessage addRead =
            QDBusMessage::createMethodCall(portal, portalPath, "org.freedesktop.DBus.Mock", "AddMethod");
        const QString code = QStringLiteral("table = %1\n"
                                            "if (args[0], args[1]) not in table:\n"
                                            "    raise dbus.exceptions.DBusException('no such key', "
                                            "name='org.freedesktop.portal.Error.NotFound')\n"
                                            "value = table[(args[0], args[1])]\n"
                                            "ret = type(value)(value, variant_level=1)")
                                 .arg(table);
        addRead << settings << QString("Read") << QString("ss") << QString("v") << code;
        return connection_->call(addRead).type() == QDBusMessage::ReplyMessage;
    }

    void settingChanged(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage emitSignal =
            QDBusMessage::createMethodCall(portal, portalPath, "org.freedesktop.DBus.Mock", "EmitSignal");
        emitSignal << settings << QString("SettingChanged") << QString("ssv")
                   << QVariantList{
                          QVariant::fromValue(QDBusVariant(group)), QVariant::fromValue(QDBusVariant(key)),
                          QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value))))};
        connection_->call(emitSignal);
    }

    bool isRunning() const { return connection_ && connection_->isConnected(); }
    const QDBusConnection& connection() const { return *connection_; }

private:
    test::MockBus bus_;
    std::unique_ptr<QDBusConnection> connection_;
};
} // namespace

TEST(PortalDisplaySettings, FollowsGnomesAnimationsSettingAndSignalsItsChange) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(
        desktop.startPortal("{('org.gnome.desktop.interface', 'enable-animations'): dbus.Boolean(False),"
                            " ('org.freedesktop.appearance', 'contrast'): dbus.UInt32(1)}"));
    PortalDisplaySettings settings(desktop.connection());
    ASSERT_TRUE(test::processEventsUntil([&] { return settings.isSettled(); }, 20'000));
    EXPECT_EQ(settings.values(), (DisplaySettings::Values{.reducesMotion = true, .increasesContrast = true}));

    int changes = 0;
    QObject::connect(&settings, &DisplaySettings::changed, [&] { ++changes; });
    desktop.settingChanged("org.gnome.desktop.interface", "enable-animations", true);
    ASSERT_TRUE(test::processEventsUntil([&] { return changes == 1; }, 20'000));
    EXPECT_FALSE(settings.values().reducesMotion);
    EXPECT_TRUE(settings.values().increasesContrast);
    // Keys it does not follow, and values of the wrong kind, change nothing.
    desktop.settingChanged("org.gnome.desktop.interface", "gtk-theme", QString("Adwaita"));
    desktop.settingChanged("org.gnome.desktop.a11y.interface", "high-contrast", QString("yes"));
    desktop.settingChanged("org.kde.kdeglobals.KDE", "AnimationDurationFactor", 0.0);
    ASSERT_TRUE(test::processEventsUntil([&] { return changes == 3; }, 20'000));
    EXPECT_EQ(settings.values(), (DisplaySettings::Values{.reducesMotion = true, .increasesContrast = true}));
}

TEST(PortalDisplaySettings, WithoutAPortalEverySettingIsOffQuietly) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    PortalDisplaySettings settings(desktop.connection());
    ASSERT_TRUE(test::processEventsUntil([&] { return settings.isSettled(); }, 20'000));
    EXPECT_EQ(settings.values(), DisplaySettings::Values{});

    PortalDisplaySettings disconnected(QDBusConnection("nothing"));
    EXPECT_TRUE(disconnected.isSettled());
    EXPECT_EQ(disconnected.values(), DisplaySettings::Values{});
}

// GNOME's notification server publishes no Inhibited property: its Do Not Disturb is the
// show-banners setting, switched off. Read at start and followed while it changes.
TEST(FreedesktopNotificationCenter, GnomesDoNotDisturbIsShowBannersOff) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(
        desktop.startPortal("{('org.gnome.desktop.notifications', 'show-banners'): dbus.Boolean(False)}"));
    FreedesktopNotificationCenter center(desktop.connection());
    int changes = 0;
    QObject::connect(&center, &NotificationCenter::statusChanged, [&] { ++changes; });
    ASSERT_TRUE(test::processEventsUntil([&] { return center.status().inhibited == true; }, 20'000));
    EXPECT_FALSE(center.status().available) << "no server runs on this bus; Do Not Disturb is the desktop's";

    desktop.settingChanged("org.gnome.desktop.notifications", "show-banners", true);
    ASSERT_TRUE(test::processEventsUntil([&] { return center.status().inhibited != true; }, 20'000));
    EXPECT_GE(changes, 2);
    desktop.settingChanged("org.gnome.desktop.notifications", "show-banners", QString("no"));
    desktop.settingChanged("org.gnome.desktop.notifications", "show-banners", false);
    ASSERT_TRUE(test::processEventsUntil([&] { return center.status().inhibited == true; }, 20'000));
}

TEST(FreedesktopNotificationCenter, WithoutShowBannersNothingIsInhibited) {
    if (dbusmockIsMissing())
        GTEST_SKIP() << "dbus-daemon or python3-dbusmock is not installed";
    FakeDesktop desktop;
    ASSERT_TRUE(desktop.isRunning());
    ASSERT_TRUE(desktop.startPortal("{('org.freedesktop.appearance', 'contrast'): dbus.UInt32(0)}"));
    FreedesktopNotificationCenter center(desktop.connection());
    int changes = 0;
    QObject::connect(&center, &NotificationCenter::statusChanged, [&] { ++changes; });
    ASSERT_TRUE(test::processEventsUntil([&] { return changes > 0; }, 20'000)) << "the reading finished";
    EXPECT_EQ(center.status().inhibited, std::nullopt);
}
