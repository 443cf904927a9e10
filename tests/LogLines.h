#pragma once

#include "Support/Foundation/Log.h"
#include "TestSupport.h"

#include <QStringList>

namespace corvane::test {

// The messages of app.log that start with the prefix, level first ("INFO level monitor: …"),
// once everything logged so far has been written.
inline QStringList logLines(const QString& prefix) {
    Log::waitUntilWritten();
    QStringList found;
    const QString text = QString::fromUtf8(readFile(home() + QStringLiteral("/logs/app.log")));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // "<time> <level> <message>"
        const QStringList parts = line.split(u' ');
        if (parts.size() < 3)
            continue;
        const QString message = line.section(u' ', 2);
        if (message.startsWith(prefix))
            found << parts[1] + u' ' + message;
    }
    return found;
}

} // namespace corvane::test
