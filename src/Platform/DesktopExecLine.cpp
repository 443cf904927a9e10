#include "Platform/DesktopExecLine.h"

namespace corvane::DesktopExecLine {

namespace {
// An argument quoted whole: inside double quotes ", `, $ and \ take a backslash, and % is doubled
// so that no field code is read.
QString quotedArgument(const QString& argument) {
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// The string-value escapes, applied before the quoting is read.
QString escapedValue(const QString& value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}
} // namespace

QString of(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted << quotedArgument(argument);
    return escapedValue(quoted.join(u' '));
}

} // namespace corvane::DesktopExecLine
