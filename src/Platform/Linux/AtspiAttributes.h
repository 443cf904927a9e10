#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::AtspiAttributes {

// The DOM class names of a web element: Chromium puts the HTML "class" attribute among the
// object attributes, separated by white space.
QStringList classes(const QMap<QString, QString>& attributes);

// The role name our readers use for an AT-SPI role number: "AXStaticText", "AXButton",
// "AXWindow" and a few more; any other role is "AXRole<number>".
QString roleName(quint32 role);

// Whether an accessible's text is what the element shows as its value (static texts and labels).
bool roleShowsText(quint32 role);

// Text of the Text interface without the object-replacement characters of embedded children.
QString plainText(const QString& text);

// Whether an application on the accessibility bus is the one known by the identifier: its name,
// its executable's name or its Flatpak id equals the identifier or one of its Linux aliases
// (case-insensitive).
bool matches(const QString& identifier, const QString& applicationName, const QString& executableName);

} // namespace corvane::AtspiAttributes
