#include "Platform/Linux/AtspiAttributes.h"

#include <atspi/atspi-constants.h>

#include <QHash>
#include <QRegularExpression>

namespace corvane::AtspiAttributes {

QStringList classes(const QMap<QString, QString>& attributes) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const auto it = attributes.find(QStringLiteral("class"));
    if (it == attributes.end())
        return {};
    return it->split(space, Qt::SkipEmptyParts);
}

QString roleName(quint32 role) {
    static const QHash<quint32, QString> names{
        {ATSPI_ROLE_STATIC, QStringLiteral("AXStaticText")},
        {ATSPI_ROLE_LABEL, QStringLiteral("AXStaticText")},
        {ATSPI_ROLE_TEXT, QStringLiteral("AXStaticText")},
        {ATSPI_ROLE_PUSH_BUTTON, QStringLiteral("AXButton")},
        {ATSPI_ROLE_TOGGLE_BUTTON, QStringLiteral("AXButton")},
        {ATSPI_ROLE_FRAME, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_WINDOW, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_DIALOG, QStringLiteral("AXWindow")},
        {ATSPI_ROLE_APPLICATION, QStringLiteral("AXApplication")},
        {ATSPI_ROLE_SECTION, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_PANEL, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_FILLER, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_IMAGE, QStringLiteral("AXImage")},
        {ATSPI_ROLE_LINK, QStringLiteral("AXLink")},
        {ATSPI_ROLE_DOCUMENT_WEB, QStringLiteral("AXWebArea")},
        {ATSPI_ROLE_LIST, QStringLiteral("AXList")},
        {ATSPI_ROLE_LIST_ITEM, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_PARAGRAPH, QStringLiteral("AXGroup")},
        {ATSPI_ROLE_HEADING, QStringLiteral("AXHeading")},
    };
    return names.value(role, QStringLiteral("AXRole%1").arg(role));
}

bool roleShowsText(quint32 role) {
    return role == ATSPI_ROLE_STATIC || role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_TEXT;
}

QString plainText(const QString& text) {
    QString result = text;
    result.remove(QChar(0xFFFC));
    return result;
}

bool matches(const QString& identifier, const QString& applicationName, const QString& executableName) {
    static const QHash<QString, QStringList> aliases{
        {QStringLiteral("com.tinyspeck.slackmacgap"),
         {QStringLiteral("slack"), QStringLiteral("com.slack.slack")}},
    };
    QStringList names = aliases.value(identifier.toLower());
    names << identifier.toLower();
    return (!applicationName.isEmpty() && names.contains(applicationName.toLower())) ||
           (!executableName.isEmpty() && names.contains(executableName.toLower()));
}

} // namespace corvane::AtspiAttributes
