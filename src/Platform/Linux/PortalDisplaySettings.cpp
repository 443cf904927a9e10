#include "Platform/Linux/PortalDisplaySettings.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <array>

namespace corvane {

namespace {
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

struct KeyName {
    const char* group;
    const char* key;
};
// In the order of PortalDisplaySettings::Key.
constexpr std::array<KeyName, 4> keyNames{{
    {"org.gnome.desktop.interface", "enable-animations"},
    {"org.kde.kdeglobals.KDE", "AnimationDurationFactor"},
    {"org.gnome.desktop.a11y.interface", "high-contrast"},
    {"org.freedesktop.appearance", "contrast"},
}};

// The portal's Read wraps the value in a second variant; SettingChanged does not.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

std::optional<bool> boolean(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool();
    return std::nullopt;
}

std::optional<double> number(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<bool>())
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? std::optional(result) : std::nullopt;
}
} // namespace

std::unique_ptr<DisplaySettings> DisplaySettings::system() {
    return std::make_unique<PortalDisplaySettings>();
}

PortalDisplaySettings::PortalDisplaySettings(QDBusConnection bus, QObject* parent)
    : DisplaySettings(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected())
        return;
    // Only the portal's own bus name is listened to.
    bus_.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QDBusMessage)));
    for (Key key : {Key::animations, Key::animationFactor, Key::highContrast, Key::contrast})
        read(key);
}

DisplaySettings::Values PortalDisplaySettings::values() const {
    Values values;
    values.reducesMotion = state_.enableAnimations == false || state_.animationDurationFactor == 0.0;
    values.increasesContrast = state_.highContrast == true || state_.contrast == 1u;
    return values;
}

void PortalDisplaySettings::read(Key key) {
    const KeyName& name = keyNames[static_cast<size_t>(key)];
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << QString::fromLatin1(name.group) << QString::fromLatin1(name.key);
    ++pending_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        --pending_;
        const QDBusMessage reply = done->reply();
        // An error (no portal, a key this desktop lacks) leaves the setting off; a change that
        // arrived first is newer than this answer.
        const bool stale = changedEarly_[static_cast<size_t>(key)];
        if (!stale && reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            store(key, unwrapped(reply.arguments().first()));
            emit changed();
        } else if (pending_ == 0) {
            emit changed();
        }
    });
}

void PortalDisplaySettings::store(Key key, const QVariant& value) {
    switch (key) {
    case Key::animations:
        state_.enableAnimations = boolean(value);
        break;
    case Key::animationFactor:
        state_.animationDurationFactor = number(value);
        break;
    case Key::highContrast:
        state_.highContrast = boolean(value);
        break;
    case Key::contrast: {
        const auto contrast = number(value);
        state_.contrast =
            contrast && *contrast >= 0 && *contrast <= 2 ? std::optional(unsigned(*contrast)) : std::nullopt;
        break;
    }
    }
}

void PortalDisplaySettings::onSettingChanged(const QDBusMessage& message) {
    // (namespace, key, value); anything else is not the portal's signal.
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].metaType() != QMetaType::fromType<QString>() ||
        arguments[1].metaType() != QMetaType::fromType<QString>())
        return;
    const QString group = arguments[0].toString();
    const QString key = arguments[1].toString();
    const QVariant value = arguments[2];
    for (size_t i = 0; i < keyNames.size(); ++i) {
        if (group == QLatin1String(keyNames[i].group) && key == QLatin1String(keyNames[i].key)) {
            store(static_cast<Key>(i), unwrapped(value));
            changedEarly_[i] = true;
            emit changed();
            return;
        }
    }
}

} // namespace corvane
