#include "UI/Design/StatusView.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

StatusView::StatusView(QWidget* parent) : QWidget(parent) {
    row_ = new QHBoxLayout(this);
    row_->setSpacing(4);
    word_ = Design::plainLabel({}, this);
    Design::hideFromAccessibility(word_);
    row_->addWidget(word_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&model_, &StatusViewModel::changed, this,
            [this](const StatusViewModel::Badge&, const StatusViewModel::Badge& to) { display(to); });
    display(model_.current());
}

QString StatusView::wordText() const {
    return word_->text();
}

void StatusView::display(const StatusViewModel::Badge& badge) {
    // Hidden for a settled, done call; shown again only where it was hidden, so that a badge not
    // yet placed in a window never becomes a window of its own.
    if (!badge.shown)
        hide();
    else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide))
        QWidget::show();
    word_->setText(badge.word);
    Design::setTextRole(word_, TextRole::footnote,
                        badge.emphasized ? TextWeight::medium : TextWeight::regular);
    row_->setContentsMargins(badge.emphasized ? QMargins(10, 3, 10, 3) : QMargins());
    setToolTip(Design::plainToolTip(badge.tooltip));
    Design::setAccessible(this, QAccessible::StaticText, L10n::text("Status"), badge.word);

    if (mark_) {
        row_->removeWidget(mark_);
        delete mark_;
        mark_ = nullptr;
    }
    if (const auto symbol = StatusViewModel::symbolOf(badge.mark))
        mark_ = new SymbolImage(Symbol{QString::fromLatin1(symbol->name), std::nullopt,
                                       symbol->live ? Symbol::Tone::live : Symbol::Tone::inherited},
                                std::nullopt, TextWeight::regular, this);
    else if (badge.mark == StatusViewModel::Mark::spinner)
        mark_ = new ProgressCircle(ControlSize::mini, this);
    else if (badge.mark == StatusViewModel::Mark::attention)
        mark_ = new AttentionSymbol(std::nullopt, TextWeight::regular, this);
    if (mark_) {
        mark_->setObjectName(QStringLiteral("statusMark"));
        // No symbol role of its own: the mark is as large as the badge's footnote text.
        Design::setTextRole(mark_, TextRole::footnote);
        Design::hideFromAccessibility(mark_);
        row_->insertWidget(0, mark_);
        mark_->show(); // with the badge, whenever it shows
    }
    setProperty("emphasized", badge.emphasized);
    updateGeometry();
    update();
}

void StatusView::paintEvent(QPaintEvent*) {
    if (!model_.current().emphasized)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    const QRectF area = rect();
    capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.fillPath(capsule,
                     FillRole::color(palette(), DisplayOptions::current() | DisplayOptions::forced()));
}

} // namespace corvane
