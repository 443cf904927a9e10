#include "UI/Design/TipView.h"

#include "Platform/FloatingWindows.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/Symbol.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/PanelWindowSystem.h"
#include "UI/ViewModels/Design/TipController.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
constexpr int radius = 10;
constexpr int gap = 6;
} // namespace

TipView::TipView(TipController& controller, Form form, QWidget* parent)
    : QFrame(parent, form == Form::popover ? Qt::ToolTip | Qt::FramelessWindowHint : Qt::Widget),
      controller_(controller), form_(form), radius_(radius), title_(Design::plainLabel({}, this)),
      message_(Design::plainLabel({}, this)), close_(new QToolButton(this)) {
    // Without a compositor a translucent window shows black where it is clear.
    if (form_ == Form::popover) {
        const bool translucent = panelWindowSystem().compositorRunning();
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        if (!translucent)
            radius_ = 0;
    }
    auto* glyph = new SymbolImage(
        Symbol{QStringLiteral("questionmark.circle"), SymbolRole::noticeGlyph, Symbol::Tone::secondary},
        SymbolRole::noticeGlyph, TextWeight::regular, this);
    title_->setWordWrap(true);
    message_->setWordWrap(true);
    title_->setTextInteractionFlags(Qt::NoTextInteraction);
    message_->setTextInteractionFlags(Qt::NoTextInteraction);
    Design::setTextRole(title_, TextRole::body, TextWeight::semibold);
    Design::setTextRole(message_, TextRole::secondaryLine);

    auto* closeGlyph =
        new SymbolImage(Symbol{QStringLiteral("xmark"), SymbolRole::close, Symbol::Tone::secondary},
                        SymbolRole::close, TextWeight::regular, close_);
    auto* closeLayout = new QHBoxLayout(close_);
    closeLayout->setContentsMargins(2, 2, 2, 2);
    closeLayout->addWidget(closeGlyph);
    close_->setAutoRaise(true);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(TipController::closeLabel());
    close_->setAccessibleName(TipController::closeLabel());
    connect(close_, &QToolButton::clicked, &controller_, &TipController::close);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(message_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(close_, 0, Qt::AlignTop);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(&controller_, &TipController::changed, this, &TipView::refresh);
    refresh();
}

void TipView::setAnchor(QWidget* anchor) {
    anchor_ = anchor;
}

void TipView::present() {
    if (!controller_.isVisible())
        return;
    if (form_ == Form::popover)
        place();
    show();
    if (form_ == Form::popover)
        raise();
}

void TipView::refresh() {
    title_->setText(controller_.title());
    const auto message = controller_.message();
    message_->setVisible(message.has_value());
    message_->setText(message.value_or(QString()));
    Design::setAccessible(this, QAccessible::StaticText, controller_.title(), message.value_or(QString()));
    recolor();
    if (!controller_.isVisible())
        hide();
    else if (form_ == Form::inlineCard)
        setVisible(true);
    QFrame::update();
}

void TipView::recolor() {
    QPalette secondary = message_->palette();
    secondary.setColor(QPalette::WindowText, color(palette(), HierarchicalStyle::secondary));
    message_->setPalette(secondary);
}

void TipView::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void TipView::place() {
    if (!anchor_)
        return;
    // Wide enough that a one-line tip reads as a line, at the text scale of its anchor.
    const int wide = int(Design::floatingWidth(280, Design::scale(anchor_)));
    setFixedWidth(wide);
    // As tall as its wrapped lines are at that width (its size hint is for another one).
    resize(wide, hasHeightForWidth() ? heightForWidth(wide) : sizeHint().height());
    const QRect anchor(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
    QPoint origin(anchor.left() + (anchor.width() - width()) / 2, anchor.bottom() + gap);
    if (const QScreen* screen = anchor_->screen()) {
        const QRect area = screen->availableGeometry();
        if (origin.y() + height() > area.bottom())
            origin.setY(anchor.top() - gap - height());
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(origin);
}

void TipView::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    controller_.appeared();
}

void TipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, radius_, radius_);
    // The popover floats over other content: it is opaque; the card tints the window it sits in.
    const QColor background = form_ == Form::popover ? palette().color(QPalette::Active, QPalette::Window)
                                                     : FillRole::color(palette());
    painter.fillPath(shape, background);
    QColor edge = palette().color(QPalette::Active, QPalette::Mid);
    edge.setAlphaF(0.6);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(shape);
}

} // namespace corvane
