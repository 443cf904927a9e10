#pragma once

#include "Platform/DisplaySettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

// Reads the desktop's settings from org.freedesktop.portal.Settings and follows its
// SettingChanged signal:
// - reduce motion: GNOME's org.gnome.desktop.interface enable-animations false, or KDE's
//   kdeglobals AnimationDurationFactor 0;
// - increase contrast: org.gnome.desktop.a11y.interface high-contrast true, or
//   org.freedesktop.appearance contrast 1.
// Without a bus or a portal, or for a key the portal does not have, the setting reads false,
// quietly: most desktops lack one key or another.
class PortalDisplaySettings : public DisplaySettings {
    Q_OBJECT

public:
    explicit PortalDisplaySettings(QDBusConnection bus = QDBusConnection::sessionBus(),
                                   QObject* parent = nullptr);

    Values values() const override;
    bool isSettled() const override { return pending_ == 0; }

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    enum class Key { animations, animationFactor, highContrast, contrast };
    struct State {
        std::optional<bool> enableAnimations;
        std::optional<double> animationDurationFactor;
        std::optional<bool> highContrast;
        std::optional<unsigned> contrast;
    };

    void read(Key key);
    // A value not of the key's kind reads as absent.
    void store(Key key, const QVariant& value);

    QDBusConnection bus_;
    State state_;
    int pending_ = 0;
    // Keys whose change arrived before the answer to their first Read, which is then stale.
    std::array<bool, 4> changedEarly_{};
};

} // namespace corvane
