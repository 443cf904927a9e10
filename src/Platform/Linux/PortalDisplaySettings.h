#pragma once

#include "Platform/DisplaySettings.h"
#include "Platform/Linux/PortalSettingsReader.h"

#include <QDBusConnection>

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
    bool isSettled() const override { return reader_.isSettled(); }

private:
    PortalSettingsReader reader_;
};

} // namespace corvane
