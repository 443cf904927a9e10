#include "UI/Design/TransientNotice.h"

#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/PanelSurface.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
DisplayOptions options() {
    return DisplayOptions::current() | DisplayOptions::forced();
}
} // namespace

TransientNotice::TransientNotice(TransientNoticeController& controller, const TransientNoticeMessage& message,
                                 QWidget* parent)
    : QWidget(parent), controller_(&controller), id_(message.id) {
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    text_ = Design::plainLabel(message.text, this);
    Design::setTextRole(text_, TextRole::footnote);
    row->addWidget(text_);
    if (message.hasAction()) {
        action_ = new ShapeAwareButton(ShapeAwareButton::Variant::link, *message.actionTitle, this);
        Design::setTextRole(action_, TextRole::footnote);
        action_->installEventFilter(this);
        connect(action_, &QAbstractButton::clicked, this, [this] {
            if (controller_)
                controller_->runAction();
        });
        row->addWidget(action_);
    }
    Design::setAccessible(this, QAccessible::Grouping, message.text);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isCurrent())
            controller_->setFocusWithin(now && isAncestorOf(now));
    });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor TransientNotice::material(const QPalette& palette) {
    // Opaque: the transcript's text behind it never shows through its own.
    return palette.color(QPalette::Active, QPalette::Window);
}

void TransientNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule, material(palette()));
    painter.setPen(QPen(PanelSurface::edgeColor(palette(), options()), PanelSurface::edgeWidth(options())));
    painter.drawPath(capsule);
}

bool TransientNotice::isCurrent() const {
    // A notice on its way out no longer speaks for the controller's message.
    return controller_ && controller_->message() && controller_->message()->id == id_;
}

void TransientNotice::enterEvent(QEnterEvent* event) {
    if (isCurrent())
        controller_->setHovering(true);
    QWidget::enterEvent(event);
}

void TransientNotice::leaveEvent(QEvent* event) {
    if (isCurrent())
        controller_->setHovering(false);
    QWidget::leaveEvent(event);
}

bool TransientNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == action_ && isCurrent() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        controller_->setActionFocused(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

TransientNoticeHost::TransientNoticeHost(QWidget* content, TransientNoticeController& controller)
    : QObject(content), content_(content), controller_(controller) {
    content_->installEventFilter(this);
    connect(&controller_, &TransientNoticeController::messageChanged, this,
            &TransientNoticeHost::messageChanged);
    messageChanged();
}

void TransientNoticeHost::setBottomAccessoryHeight(QObject* accessory, double height) {
    if (!accessories_.contains(accessory))
        connect(accessory, &QObject::destroyed, this, [this, accessory] {
            accessories_.remove(accessory);
            place();
        });
    accessories_.insert(accessory, height);
    place();
}

double TransientNoticeHost::bottomAccessoryHeight() const {
    double largest = 0;
    for (const double height : accessories_)
        largest = std::max(largest, height);
    return largest;
}

QRect TransientNoticeHost::noticeGeometry(QSize size) const {
    const int bottom = static_cast<int>(std::lround(bottomAccessoryHeight() + 12));
    return {(content_->width() - size.width()) / 2, content_->height() - bottom - size.height(), size.width(),
            size.height()};
}

bool TransientNoticeHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void TransientNoticeHost::place() {
    if (!notice_)
        return;
    // An arrival under way moves the notice's picture, not the notice: it goes on from the new place.
    notice_->adjustSize();
    notice_->setGeometry(noticeGeometry(notice_->sizeHint()));
}

void TransientNoticeHost::remove(TransientNotice* notice) {
    const bool reduce = options().reducesMotion;
    const TransitionPlan plan =
        MotionTransition::arrival.removal(QSizeF(notice->size()), Motion::popOut, reduce);
    QPointer<TransientNotice> going(notice);
    playTransition(notice, plan, [going] {
        if (going)
            going->deleteLater();
    });
}

void TransientNoticeHost::messageChanged() {
    const auto& message = controller_.message();
    if (notice_ && (!message || message->id != notice_->id())) {
        remove(std::exchange(notice_, nullptr));
    }
    if (!message || notice_)
        return;
    notice_ = new TransientNotice(controller_, *message, content_);
    place();
    notice_->show();
    notice_->raise();
    if (!content_->isVisible())
        return; // nothing to watch arrive
    const TransitionPlan plan =
        MotionTransition::arrival.insertion(QSizeF(notice_->size()), Motion::pop, options().reducesMotion);
    playTransition(notice_, plan);
}

} // namespace corvane
