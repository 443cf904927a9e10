#include "Support/App/WatchedAppNames.h"

#include "Support/Foundation/L10n.h"

#include <QStringList>

namespace corvane::WatchedAppNames {

QString list(const QList<WatchedApp>& apps) {
    QStringList names;
    for (const auto& app : apps) {
        if (app.enabled)
            names << app.name;
    }
    switch (names.size()) {
    case 0:
        return L10n::text("calls");
    case 1:
        return names.front();
    case 2:
        return L10n::text("%1 and %2").arg(names[0], names[1]);
    default: {
        const QString last = names.takeLast();
        return L10n::text("%1, and %2").arg(names.join(QStringLiteral(", ")), last);
    }
    }
}

} // namespace corvane::WatchedAppNames
