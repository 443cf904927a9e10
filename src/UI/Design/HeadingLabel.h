#pragma once

#include "UI/Design/Accessibility.h"

#include <QLabel>

namespace corvane {

// A label of a class of our own, so that the design system's accessibility factory (which Qt
// consults only for classes it does not know) can report it with the heading role.
class HeadingLabel : public QLabel {
    Q_OBJECT

public:
    // Plain text from the start: a heading may name outside things.
    explicit HeadingLabel(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    // The role goes before the text: setting the text may already make the accessible interface.
    explicit HeadingLabel(const QString& text, QWidget* parent = nullptr) : HeadingLabel(parent) {
        Design::setAccessible(this, QAccessible::Heading, text);
        setText(text);
    }
};

} // namespace corvane
