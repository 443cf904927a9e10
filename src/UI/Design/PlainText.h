#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace corvane::Design {

// Text that comes from outside the application (a call folder, the tool, a link, another program,
// the accessibility bus) is never laid out as markup: these are the only ways views show it.

// A label that shows its text literally (Qt::PlainText), whatever it looks like.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);

// A tooltip that shows the text literally: tooltips have no plain mode, so the text is escaped into
// markup of our own (line breaks kept).
QString plainToolTip(const QString& text);

// A menu item's text that shows the text literally: "&" would mark a mnemonic.
QString plainMenuText(const QString& text);

} // namespace corvane::Design
