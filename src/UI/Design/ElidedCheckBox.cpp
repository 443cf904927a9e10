#include "UI/Design/ElidedCheckBox.h"

#include "UI/Design/PlainText.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace corvane {

ElidedCheckBox::ElidedCheckBox(const QString& name, QWidget* parent) : QCheckBox(parent), full_(name) {
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    elide();
}

QSize ElidedCheckBox::sizeFor(const QString& text) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QSize content = fontMetrics().size(Qt::TextSingleLine, text);
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, content, this);
}

QSize ElidedCheckBox::sizeHint() const {
    return sizeFor(full_);
}

QSize ElidedCheckBox::minimumSizeHint() const {
    // Room for the box and a few letters.
    return sizeFor(full_.left(3) + QStringLiteral("…"));
}

void ElidedCheckBox::resizeEvent(QResizeEvent* event) {
    QCheckBox::resizeEvent(event);
    elide();
}

void ElidedCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedCheckBox::elide() {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
    setToolTip(shown == full_ ? QString() : Design::plainToolTip(full_));
    const QString label = Design::plainMenuText(shown);
    if (text() != label)
        setText(label);
}

} // namespace corvane
