#include "Support/App/AppVersion.h"

namespace corvane::AppVersion {

QString display(const QString& version, const QString& build) {
    const QString unknown = QStringLiteral("?");
    return (version.isEmpty() ? unknown : version) + QStringLiteral(" (") +
           (build.isEmpty() ? unknown : build) + QStringLiteral(")");
}

QString display() {
    return display(QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD_NUMBER));
}

} // namespace corvane::AppVersion
