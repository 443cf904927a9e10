#pragma once

#include <QString>

namespace corvane::AppVersion {

// "<version> (<build>)", each part "?" when the build does not know it.
QString display();
// The same from given parts; an empty part reads as "?".
QString display(const QString& version, const QString& build);

} // namespace corvane::AppVersion
