#pragma once

#include "TestSupport.h"

#include "Support/Foundation/Log.h"

#include <QString>
#include <QStringList>

namespace corvane::test {

// The lines of app.log so far, without their time stamps.
inline QStringList appLogLines() {
    Log::waitUntilWritten();
    QStringList lines;
    for (const QString& line :
         QString::fromUtf8(readFile(home() + "/logs/app.log")).split('\n', Qt::SkipEmptyParts))
        lines << line.section(' ', 1);
    return lines;
}

inline int countLines(const QString& endingWith) {
    int count = 0;
    for (const QString& line : appLogLines())
        count += line.endsWith(endingWith) ? 1 : 0;
    return count;
}

} // namespace corvane::test
