#pragma once

#include <QAccessibleWidget>

namespace corvane {

class TranscriptDocument;

// What a screen reader gets of the transcript document: a read-only text (each named turn's
// speaker label before its words, as the document holds them), with the action "Play from
// Selection" while the call's audio can play. Qt's own interface for a text edit is private, so
// the text side is answered here from the document and its cursor.
class TranscriptAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TranscriptAccessible(TranscriptDocument* document);

    // Makes the transcript document answer with this interface; idempotent.
    static void install();
    static QString playFromSelectionAction();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    TranscriptDocument* document() const;
    // The document with its text made.
    TranscriptDocument* built() const;
    int clamped(int offset) const;
};

} // namespace corvane
