#include "UI/Detail/TranscriptAccessible.h"

#include "Support/Foundation/L10n.h"
#include "UI/Detail/TranscriptDocument.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace corvane {

namespace {
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (className != QLatin1String(TranscriptDocument::staticMetaObject.className()))
        return nullptr;
    auto* document = qobject_cast<TranscriptDocument*>(object);
    return document ? new TranscriptAccessible(document) : nullptr;
}
} // namespace

TranscriptAccessible::TranscriptAccessible(TranscriptDocument* document)
    : QAccessibleWidget(document, QAccessible::EditableText) {}

void TranscriptAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

QString TranscriptAccessible::playFromSelectionAction() {
    return L10n::text("Play from Selection");
}

TranscriptDocument* TranscriptAccessible::document() const {
    return static_cast<TranscriptDocument*>(widget());
}

TranscriptDocument* TranscriptAccessible::built() const {
    // A reader asking for the text is one more place that needs it.
    document()->ensureBuilt();
    return document();
}

void* TranscriptAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TranscriptAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TranscriptAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return built()->toPlainText();
    return QAccessibleWidget::text(kind);
}

QStringList TranscriptAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (document()->controller().audioAvailable())
        names.append(playFromSelectionAction());
    return names;
}

QString TranscriptAccessible::localizedActionName(const QString& name) const {
    return name == playFromSelectionAction() ? name : QAccessibleWidget::localizedActionName(name);
}

QString TranscriptAccessible::localizedActionDescription(const QString& name) const {
    return name == playFromSelectionAction() ? name : QAccessibleWidget::localizedActionDescription(name);
}

void TranscriptAccessible::doAction(const QString& name) {
    if (name != playFromSelectionAction())
        return QAccessibleWidget::doAction(name);
    if (document()->controller().audioAvailable())
        document()->playFromSelection();
}

QStringList TranscriptAccessible::keyBindingsForAction(const QString& name) const {
    return name == playFromSelectionAction() ? QStringList() : QAccessibleWidget::keyBindingsForAction(name);
}

int TranscriptAccessible::characterCount() const {
    // The document's last position is the paragraph end after the final block.
    return std::max(0, built()->document()->characterCount() - 1);
}

int TranscriptAccessible::clamped(int offset) const {
    return std::clamp(offset, 0, characterCount());
}

void TranscriptAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const QTextCursor cursor = built()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection())
        return;
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int TranscriptAccessible::selectionCount() const {
    return built()->textCursor().hasSelection() ? 1 : 0;
}

void TranscriptAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TranscriptAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = built()->textCursor();
    cursor.clearSelection();
    built()->setTextCursor(cursor);
}

void TranscriptAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    QTextCursor cursor(built()->document());
    cursor.setPosition(clamped(startOffset));
    cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
    built()->setTextCursor(cursor);
}

int TranscriptAccessible::cursorPosition() const {
    return built()->textCursor().position();
}

void TranscriptAccessible::setCursorPosition(int position) {
    QTextCursor cursor(built()->document());
    cursor.setPosition(clamped(position));
    built()->setTextCursor(cursor);
}

QString TranscriptAccessible::text(int startOffset, int endOffset) const {
    const int start = clamped(startOffset), end = clamped(endOffset);
    if (end <= start)
        return {};
    QTextCursor cursor(built()->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Block ends read as line breaks, as in the plain text.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QRect TranscriptAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(built()->document());
    cursor.setPosition(offset);
    QRect r = built()->cursorRect(cursor);
    cursor.setPosition(offset + 1, QTextCursor::KeepAnchor);
    r.setWidth(QFontMetrics(cursor.charFormat().font()).horizontalAdvance(cursor.selectedText()));
    return QRect(built()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int TranscriptAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = built()->viewport()->mapFromGlobal(point);
    if (!built()->viewport()->rect().contains(local))
        return -1;
    return built()->cursorForPosition(local).position();
}

void TranscriptAccessible::scrollToSubstring(int startIndex, int endIndex) {
    QTextCursor cursor(built()->document());
    cursor.setPosition(clamped(endIndex));
    built()->setTextCursor(cursor);
    built()->ensureCursorVisible();
    cursor.setPosition(clamped(startIndex));
    built()->setTextCursor(cursor);
    built()->ensureCursorVisible();
}

QString TranscriptAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Every run reads the same to a screen reader: plain text, no attributes.
    *startOffset = 0;
    *endOffset = characterCount();
    (void)offset;
    return {};
}

} // namespace corvane
