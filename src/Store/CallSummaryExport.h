#pragma once

#include "Store/CallRecord.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// A call's notes as handed to sharing: the title for the preview, the markdown text, and the
// "summary.md" file. Built only for calls with a summary and a readable "summary.md".
struct CallSummaryExport {
    QString title;
    // "summary.md" as read when the export was built; later changes of the file are not followed.
    QString markdown;
    QUrl file;

    // Absent without a summary, or when the file is missing, unreadable or not UTF-8.
    static std::optional<CallSummaryExport> make(const CallRecord& record, const QString& file);

    // The types to offer, in order: the text as plain text, then the file as markdown (plain text
    // where the system knows no markdown type). The file goes as a copy named "summary.md".
    static QString textMimeType();
    static QString fileMimeType();

    bool operator==(const CallSummaryExport&) const = default;
};

} // namespace corvane
