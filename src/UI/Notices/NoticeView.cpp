#include "UI/Notices/NoticeView.h"

#include "Support/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/SymbolNames.h"
#include "UI/Design/TextRole.h"
#include "UI/ViewModels/NoticePanelController.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
QString appName(const Notice& notice) {
    return notice.app ? notice.app->name : L10n::text("Call");
}

QLabel* text(const QString& value, bool bold, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    Design::setTextRole(label, bold ? TextRole::panelTitle : TextRole::body);
    return label;
}
// The text in at most two lines of the width, the second elided.
QString twoLines(const QString& value, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QTextLayout layout(value, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return value;
    }
    first.setLineWidth(width);
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    if (rest >= value.size())
        return value;
    return value.left(rest) + metrics.elidedText(value.mid(rest), Qt::ElideRight, width);
}
} // namespace

NoticeView::NoticeView(NoticeSlot& slot, NoticePanelController& controller, Options options, QWidget* parent)
    : QWidget(parent), slot_(&slot), controller_(controller), options_(options) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(&slot, &NoticeSlot::compactChanged, this, &NoticeView::rebuild);
    connect(&slot, &NoticeSlot::closesInSecondsChanged, this, &NoticeView::refreshCountdown);
    connect(&slot, &NoticeSlot::isKeyChanged, this, &NoticeView::refreshClose);
    rebuild();
}

bool NoticeView::isToast() const {
    const Notice::Kind kind = slot_->notice().kind;
    return kind == Notice::Kind::success || kind == Notice::Kind::failure || kind == Notice::Kind::status;
}

int NoticeView::imageSide() const {
    constexpr int sides[] = {32, 40, 48, 64};
    return sides[int(options_.scale.level())];
}

void NoticeView::rebuild() {
    if (!slot_)
        return;
    delete body_;
    always_ = nullptr;
    primary_ = nullptr;
    const Notice& notice = slot_->notice();
    const double f = options_.scale.factor();
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* row = new QHBoxLayout(body_);
    const int padding = int(std::round((slot_->compact() ? 10 : 14) * f));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(int(std::round(10 * f)));
    setFixedWidth(int(Design::floatingWidth(slot_->compact() ? 260 : 340, options_.scale)));

    auto* image = new QLabel(body_);
    const int side = slot_->compact() ? imageSide() * 3 / 4 : imageSide();
    const LeadingImage& leading = notice.leadingImage;
    const QString symbol = leading.kind == LeadingImage::Kind::attention ? Design::attentionSymbolName
                           : leading.kind == LeadingImage::Kind::detectedAppFallback
                               ? QStringLiteral("waveform.badge.mic")
                               : QStringLiteral("waveform");
    const QIcon icon = leading.kind == LeadingImage::Kind::app && !leading.icon.isNull()
                           ? leading.icon
                           : QIcon(QStringLiteral(":/corvane/icons/%1.svg").arg(symbol));
    image->setPixmap(icon.pixmap(side, side));
    image->setFixedSize(side, side);
    Design::hideFromAccessibility(image);
    row->addWidget(image, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(int(std::round(6 * f)));
    row->addLayout(column, 1);

    close_ = new QToolButton(body_);
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    Design::setAccessible(close_, QAccessible::Button, L10n::text("Dismiss"));
    connect(close_, &QToolButton::clicked, this, [this] { controller_.dismiss(slot_); });

    if (slot_->compact()) {
        auto* label = text(L10n::text("Not taking notes"), true, body_);
        column->addWidget(label);
        primary_ = new QPushButton(L10n::text("Take Notes"), body_);
        Design::setAccessible(primary_, QAccessible::Button, L10n::text("Take Notes"));
        primary_->setAccessibleDescription(L10n::text("Starts recording this call"));
        connect(primary_, &QPushButton::clicked, this,
                [this] { controller_.answer(slot_, PromptDecision::record(false)); });
        column->addWidget(primary_, 0, Qt::AlignLeft);
        Design::setAccessible(this, QAccessible::Grouping,
                              L10n::filled("Not taking notes on the %@ call", {appName(notice)}));
    } else {
        column->addWidget(text(notice.title, true, body_));
        auto* message = text(notice.message, false, body_);
        if (isToast()) {
            // Two lines at most; the whole text in the tooltip.
            const int textWidth = width() - 2 * padding - side - 2 * row->spacing() - 40;
            message->setText(twoLines(notice.message, message->font(), textWidth));
            message->setWordWrap(true);
            message->setToolTip(notice.message);
        }
        column->addWidget(message);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        if (notice.kind == Notice::Kind::prompt) {
            always_ = new QCheckBox(L10n::filled("Always take notes on %@ calls", {appName(notice)}), body_);
            Design::setAccessible(always_, QAccessible::CheckBox, always_->text());
            column->addWidget(always_);
            auto* notNow = new QPushButton(L10n::text("Not Now"), body_);
            Design::setAccessible(notNow, QAccessible::Button, L10n::text("Not Now"));
            connect(notNow, &QPushButton::clicked, this,
                    [this] { controller_.answer(slot_, PromptDecision::decline()); });
            primary_ = new QPushButton(L10n::text("Take Notes"), body_);
            Design::setAccessible(primary_, QAccessible::Button, L10n::text("Take Notes"));
            primary_->setAccessibleDescription(L10n::text("Starts recording this call"));
            connect(primary_, &QPushButton::clicked, this, [this] {
                controller_.answer(slot_, PromptDecision::record(always_ && always_->isChecked()));
            });
            buttons->addWidget(notNow);
            buttons->addWidget(primary_);
        } else if (!notice.actionLabel.isEmpty()) {
            primary_ = new QPushButton(L10n::text(notice.actionLabel), body_);
            Design::setAccessible(primary_, QAccessible::Button, primary_->text());
            connect(primary_, &QPushButton::clicked, this, [this] { controller_.open(slot_); });
            buttons->addWidget(primary_);
        }
        if (primary_) {
            primary_->setDefault(true);
            column->addLayout(buttons);
        } else {
            delete buttons; // a card without buttons keeps no empty row
        }
        if (isToast())
            Design::setAccessible(this, QAccessible::Notification,
                                  L10n::filled("%@, %@", {notice.title, notice.message}));
    }
    row->addWidget(close_, 0, Qt::AlignTop);
    if (primary_)
        primary_->installEventFilter(this);
    refreshClose();
    refreshCountdown();
    resize(sizeHint());
}

QSize NoticeView::sizeHint() const {
    const int height =
        layout()->hasHeightForWidth() ? layout()->heightForWidth(width()) : layout()->sizeHint().height();
    return {width(), height};
}

bool NoticeView::closeButtonShown() const {
    return close_ && !close_->isHidden();
}

void NoticeView::refreshClose() {
    if (!close_ || !slot_)
        return;
    const bool shown =
        options_.highlightsButtons || hovering_ || slot_->isKey() || (primary_ && primary_->hasFocus());
    close_->setVisible(shown);
}

void NoticeView::refreshCountdown() {
    if (!slot_ || !isToast() || slot_->compact())
        return;
    const auto seconds = slot_->closesInSeconds();
    setAccessibleDescription(seconds ? L10n::count("Closes in %lld seconds", *seconds) : QString());
}

void NoticeView::keyPressEvent(QKeyEvent* event) {
    if (!slot_)
        return QWidget::keyPressEvent(event);
    const Notice::Kind kind = slot_->notice().kind;
    const bool prompt = kind == Notice::Kind::prompt && !slot_->compact();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (prompt)
            controller_.answer(slot_, PromptDecision::record((event->modifiers() & Qt::ControlModifier) ||
                                                             (always_ && always_->isChecked())));
        else if (slot_->compact())
            controller_.answer(slot_, PromptDecision::record(false));
        else if (!slot_->notice().actionLabel.isEmpty())
            controller_.open(slot_);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (prompt)
            controller_.answer(slot_, PromptDecision::decline());
        else
            controller_.dismiss(slot_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void NoticeView::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    if (slot_)
        slot_->setHovering(true);
    refreshClose();
    QWidget::enterEvent(event);
}

void NoticeView::leaveEvent(QEvent* event) {
    hovering_ = false;
    if (slot_)
        slot_->setHovering(false);
    refreshClose();
    QWidget::leaveEvent(event);
}

void NoticeView::focusInEvent(QFocusEvent* event) {
    // A screen reader follows the keyboard focus on Linux.
    if (slot_)
        slot_->setAssistiveFocused(true);
    refreshClose();
    QWidget::focusInEvent(event);
}

void NoticeView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && slot_)
        slot_->setKey(isActiveWindow());
    QWidget::changeEvent(event);
}

void NoticeView::contextMenuEvent(QContextMenuEvent* event) {
    if (!slot_ || !slot_->compact())
        return;
    QMenu menu(this);
    menu.addAction(L10n::text("Dismiss"), this, [this] { controller_.dismiss(slot_); });
    menu.exec(event->globalPos());
}

} // namespace corvane
