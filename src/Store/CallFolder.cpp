#include "Store/CallFolder.h"

namespace corvane::CallFolder {

std::expected<void, QString> checkName(const QString& name) {
    if (name.isEmpty())
        return std::unexpected(QStringLiteral("is empty"));
    for (const QChar c : name) {
        if (c == QLatin1Char('/'))
            return std::unexpected(QStringLiteral("contains \"/\""));
    }
    if (name.startsWith(QLatin1Char('.')))
        return std::unexpected(QStringLiteral("begins with \".\""));
    if (name.startsWith(QLatin1Char('-')))
        return std::unexpected(QStringLiteral("begins with \"-\""));
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return std::unexpected(
                QStringLiteral("contains the control character U+%1")
                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    }
    if (const qsizetype bytes = name.toUtf8().size(); bytes > maximumNameBytes)
        return std::unexpected(QStringLiteral("is %1 bytes long, longer than the %2 a folder name may have")
                                   .arg(bytes)
                                   .arg(maximumNameBytes));
    return {};
}

bool isSafeComponent(const QString& name) {
    return checkName(name).has_value();
}

std::expected<QString, QString> path(const QString& callsDirectory, const QString& id) {
    if (auto checked = checkName(id); !checked) {
        // Echoed without its control characters, which could rewrite a terminal's line.
        QString shown = id.left(300);
        for (QChar& c : shown)
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char('?');
        return std::unexpected(QStringLiteral("\"%1\" is not a call id: it %2.").arg(shown, checked.error()));
    }
    return callsDirectory + QLatin1Char('/') + id;
}

} // namespace corvane::CallFolder
