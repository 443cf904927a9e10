#pragma once

#include <QString>
#include <QStringList>

namespace corvane::DesktopExecLine {

// The Exec value of a desktop entry that runs exactly these arguments: each quoted whole, so that
// no path with spaces, quotes or $ can become another command and no % a field code, then the
// file's string escapes (backslashes doubled).
QString of(const QStringList& arguments);

} // namespace corvane::DesktopExecLine
