#include "UI/Design/ReadingText.h"

#include "UI/Design/DesignFont.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace corvane::Design {

void applyLineSpacing(QTextDocument& document, TextRole role, TextScale scale) {
    QTextBlockFormat format;
    format.setLineHeight(role.lineSpacing(scale) * fontRatio(), QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

} // namespace corvane::Design
