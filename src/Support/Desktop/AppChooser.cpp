#include "Support/Desktop/AppChooser.h"

namespace corvane {

QList<DesktopApp> AppChooser::offered(QList<DesktopApp> installed) {
    // The .desktop id "corvane", or a reverse-DNS id of a packaged copy ("dev.tavlo.Corvane").
    const auto isCorvane = [](const DesktopApp& app) {
        const QString id = app.identifier.toLower();
        return id == QLatin1String("corvane") || id.endsWith(QLatin1String(".corvane"));
    };
    installed.removeIf(isCorvane);
    return installed;
}

} // namespace corvane
