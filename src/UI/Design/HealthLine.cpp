#include "UI/Design/HealthLine.h"

#include "UI/Design/DesignContext.h"
#include "UI/Design/HealthAction.h"
#include "UI/Design/PlainText.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

namespace corvane {

HealthLine::HealthLine(HealthLineModel& model, Wording wording, QWidget* parent)
    : QWidget(parent), model_(model), wording_(wording) {
    QBoxLayout* layout = wording == Wording::longLine ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                                      : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(wording == Wording::longLine ? 4 : 8);
    message_ = Design::plainLabel({}, this);
    message_->setObjectName(QStringLiteral("healthMessage"));
    Design::setTextRole(message_, TextRole::body);
    message_->setWordWrap(wording != Wording::messageOnly);
    if (wording == Wording::messageOnly)
        message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(message_, wording == Wording::shortLine ? 1 : 0,
                      wording == Wording::shortLine ? Qt::AlignBaseline : Qt::Alignment());
    if (wording != Wording::messageOnly) {
        action_ = new HealthAction(model_, this);
        layout->addWidget(action_, 0, wording == Wording::longLine ? Qt::AlignLeft : Qt::AlignBaseline);
    }
    if (wording == Wording::shortLine)
        layout->addStretch(1);
    connect(&model_, &HealthLineModel::changed, this, &HealthLine::refresh);
    Design::setTextRole(this, TextRole::body);
    refresh();
}

QString HealthLine::shownText() const {
    return message_->text();
}

void HealthLine::refresh() {
    const QString whole = wording_ == Wording::longLine ? model_.longMessage() : model_.shortMessage();
    if (wording_ == Wording::messageOnly) {
        const int room = std::max(width(), 1);
        message_->setText(message_->fontMetrics().elidedText(whole, Qt::ElideRight, room));
        message_->setToolTip(Design::plainToolTip(model_.longMessage()));
        message_->setAccessibleName(whole);
    } else {
        message_->setText(whole);
        message_->setToolTip({});
        // As wide as its one line where there is room; it wraps only when there is not.
        if (wording_ == Wording::shortLine)
            message_->setMaximumWidth(
                QFontMetrics(TextRole::body.font(Design::scale(this))).horizontalAdvance(whole) + 2);
    }
}

bool HealthLine::event(QEvent* event) {
    if (event->type() == QEvent::Polish || event->type() == QEvent::FontChange)
        refresh();
    return QWidget::event(event);
}

void HealthLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (wording_ == Wording::messageOnly)
        refresh();
}

} // namespace corvane
