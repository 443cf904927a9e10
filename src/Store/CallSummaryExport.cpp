#include "Store/CallSummaryExport.h"

#include <QMimeDatabase>

namespace corvane {

std::optional<CallSummaryExport> CallSummaryExport::make(const CallRecord& record, const QString& file) {
    if (!record.summary)
        return std::nullopt;
    auto markdown = readSummaryMarkdown(file);
    if (!markdown)
        return std::nullopt;
    return CallSummaryExport{record.displayTitle(), std::move(*markdown), QUrl::fromLocalFile(file)};
}

QString CallSummaryExport::textMimeType() {
    return QStringLiteral("text/plain");
}

QString CallSummaryExport::fileMimeType() {
    static const QString type = [] {
        const QMimeType markdown = QMimeDatabase().mimeTypeForName(QStringLiteral("text/markdown"));
        return markdown.isValid() ? markdown.name() : QStringLiteral("text/plain");
    }();
    return type;
}

} // namespace corvane
