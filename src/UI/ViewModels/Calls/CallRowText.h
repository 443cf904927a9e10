#pragma once

#include "Store/CallActivity.h"
#include "Store/CallRecord.h"
#include "Store/TextFolding.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace corvane {

// The texts of one call row: the title, the second line in its full and short forms (or the
// running clock while the call is recorded), and the excerpt under them.
struct CallRowText {
    QString title;
    // Time, source, duration and "interrupted"; the short line leaves the source out.
    QString fullLine;
    QString shortLine;
    // The second line is a running clock (this copy records it, or another running copy does).
    bool showsClock = false;
    QDateTime start;
    QString timeText;
    QString sourceName;
    // The search snippet, else the summary's overview (even empty), else none.
    std::optional<QString> excerpt;

    static CallRowText make(const CallRecord& record, const CallActivity& activity,
                            const std::optional<QString>& snippet, const QLocale& locale,
                            const QTimeZone& zone);

    // The clock line at `now`: time, source and the time elapsed since the start.
    QString clockLine(const QDateTime& now) const;
    // Title, full line and, when shown, the excerpt, joined with ", ".
    QString accessibleName() const;

    // Every occurrence of the query in the text, left to right without overlap, compared with
    // case, diacritics and width folded and mapped back to the text's own positions.
    static QList<TextRange> highlights(const QString& text, const QString& query);

    bool operator==(const CallRowText&) const = default;
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::CallRowText)
