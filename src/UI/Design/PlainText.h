#pragma once

#include <QString>

class QFont;
class QLabel;
class QMessageBox;
class QWidget;

namespace corvane::Design {

// Text that comes from outside the application (a call folder, the tool, a link, another program,
// the accessibility bus) is never laid out as markup: these are the only ways views show it. A
// title or a name that must stay on one line is an ElidedLabel; one that wraps, a WrappingLabel.

// A label that shows its text literally (Qt::PlainText), whatever it looks like.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);

// Makes a message box's own labels show their texts literally (set after its texts, since it
// makes its labels as they are first needed), with no links to open.
void plainLabels(QMessageBox* box);

// A tooltip that shows the text literally: tooltips have no plain mode, so the text is escaped into
// markup of our own (line breaks kept). A very long text is cut with "…".
QString plainToolTip(const QString& text);

// A menu item's or a button's text that shows the text literally: "&" would mark a mnemonic.
QString plainMenuText(const QString& text);

// The part of a very long text that is laid out to be read: at most `limit` characters, and cut
// with "…" earlier where a run without a line break opportunity grows longer than a thousand
// characters (Qt lays out such a run in quadratic time).
QString laidOutPart(const QString& text, qsizetype limit);
// The text in at most two lines of the width (wrapped as a label wraps it), the second cut with
// "…" where the text goes on.
QString inTwoLines(const QString& text, const QFont& font, double width);
// The text on one line: line and paragraph breaks and tabs become spaces.
QString oneLine(QString text);

} // namespace corvane::Design
