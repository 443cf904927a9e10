#pragma once

#include <QDBusConnection>
#include <QString>

namespace corvane::AtspiStatusProperty {

// Where the session's accessibility bus publishes org.a11y.Status.
inline const QString service = QStringLiteral("org.a11y.Bus");
inline const QString path = QStringLiteral("/org/a11y/bus");
inline const QString statusInterface = QStringLiteral("org.a11y.Status");
inline const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
inline constexpr int timeoutMs = 1000;

// One Boolean of org.a11y.Status ("IsEnabled", "ScreenReaderEnabled"); false without an answer.
bool read(QDBusConnection& bus, const char* property);

} // namespace corvane::AtspiStatusProperty
