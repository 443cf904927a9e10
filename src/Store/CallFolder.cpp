#include "Store/CallFolder.h"

namespace corvane::CallFolder {

bool isSafeComponent(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

} // namespace corvane::CallFolder
