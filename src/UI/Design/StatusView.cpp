#include "UI/Design/StatusView.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ProgressCircle.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Panels/MotionTransitions.h"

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
    connect(
        &model_, &StatusViewModel::changed, this,
        [this](const StatusViewModel::Badge& from, const StatusViewModel::Badge& to) { display(to, &from); });
    display(model_.current(), nullptr);
}

QString StatusView::wordText() const {
    return word_->text();
}

void StatusView::display(const StatusViewModel::Badge& badge, const StatusViewModel::Badge* before) {
    // A change of state moves with Motion::state (the reduced fade under reduced motion): the
    // badge fades in and out, the word cross-fades and the symbol is replaced.
    const bool reduce = DisplayOptions::current().reducesMotion;
    const Motion motion = *Motion::policy(Motion::state, reduce);
    const bool animated = before && isVisible();
    // Hidden for a settled, done call; shown again only where it was hidden, so that a badge not
    // yet placed in a window never becomes a window of its own.
    if (!badge.shown) {
        if (animated && before->shown)
            playTransition(this, {motion, 0, 1, 0, {}, {}, 1, 1}, [this] {
                if (!model_.current().shown)
                    hide();
            });
        else
            hide();
    } else if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        QWidget::show();
        if (before && isVisible())
            playTransition(this, {motion, 0, 0, 1, {}, {}, 1, 1});
    } else if (animated && !before->shown) {
        playTransition(this, {motion, 0, 0, 1, {}, {}, 1, 1});
    }
    const bool wordChanges = animated && before->shown && badge.shown && before->word != badge.word;
    const QPixmap oldWord = wordChanges ? pictureOf(word_) : QPixmap();
    word_->setText(badge.word);
    if (wordChanges)
        playCrossFade(word_, oldWord, Motion::state, reduce);
    Design::setTextRole(word_, TextRole::footnote,
                        badge.emphasized ? TextWeight::medium : TextWeight::regular);
    row_->setContentsMargins(badge.emphasized ? QMargins(10, 3, 10, 3) : QMargins());
    setToolTip(Design::plainToolTip(badge.tooltip));
    Design::setAccessible(this, QAccessible::StaticText, L10n::text("Status"), badge.word);

    const bool markChanges = animated && before->shown && badge.shown && before->mark != badge.mark;
    QPixmap oldMark;
    if (mark_) {
        if (markChanges)
            oldMark = pictureOf(mark_);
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
        if (markChanges) {
            row_->activate();
            playReplacement(mark_, oldMark, ReplaceEffect::plain, reduce);
        }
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
