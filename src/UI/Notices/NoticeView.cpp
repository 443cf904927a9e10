#include "UI/Notices/NoticeView.h"

#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/AttentionSymbol.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/DrainLine.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/PanelProminentButton.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/WrappingLabel.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/PanelSurface.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {

namespace {
constexpr int cardPadding = 16;
constexpr int cardSpacing = 12;

QString appName(const Notice& notice) {
    return notice.app ? notice.app->name : L10n::text("Call");
}

QLabel* label(const QString& value, TextRole role, QWidget* parent) {
    auto* text = new Design::WrappingLabel(value, parent);
    Design::setTextRole(text, role);
    return text;
}

// A square that centres its one picture.
class ImageFrame : public QWidget {
public:
    ImageFrame(int side, QWidget* parent) : QWidget(parent) {
        setFixedSize(side, side);
        Design::hideFromAccessibility(this);
    }
    void setPicture(QWidget* picture) {
        picture_ = picture;
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void showEvent(QShowEvent*) override { place(); }

private:
    void place() {
        if (!picture_)
            return;
        const QSize size = picture_->sizeHint().boundedTo(this->size());
        picture_->resize(size);
        picture_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    }
    QWidget* picture_ = nullptr;
};

// A row that toggles its checkbox wherever it is clicked; the label wraps.
class CheckboxRow : public QWidget {
public:
    CheckboxRow(const QString& text, int minimumHeight, QWidget* parent) : QWidget(parent) {
        box = new QCheckBox(this);
        Design::setAccessible(box, QAccessible::NoRole, text);
        auto* caption = label(text, TextRole::secondaryLine, this);
        caption->setAttribute(Qt::WA_TransparentForMouseEvents);
        Design::hideFromAccessibility(caption);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(box, 0, Qt::AlignVCenter);
        row->addWidget(caption, 1);
        setMinimumHeight(minimumHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QCheckBox* box;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()))
            box->toggle();
    }
};
// The toast's and compact card's close button: the xmark, drawn as much as it is revealed (it
// fades with hover rather than leaving the layout), over the symbol style's hover circle.
class CloseButton : public ShapeAwareButton {
public:
    CloseButton(TextScale scale, QWidget* parent)
        : ShapeAwareButton(ShapeAwareButton::Variant::symbol, QString(), parent), scale_(scale) {
        setReveal(0);
    }
    double reveal() const { return reveal_; }
    void setReveal(double reveal) {
        reveal_ = std::clamp(reveal, 0.0, 1.0);
        redraw();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            redraw();
        ShapeAwareButton::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        // The hover circle only once the button shows.
        if (reveal_ > 0)
            ShapeAwareButton::paintEvent(event);
    }

private:
    void redraw() {
        // The button paints its icon in 0.6 of its face; the glyph keeps its role's size inside.
        const double face = 28 * scale_.factor() * 0.6;
        const double glyph = SymbolRole::close.pointSize(scale_);
        QColor ink = Symbol::color(Symbol::Tone::secondary, palette(), palette().color(QPalette::WindowText));
        ink.setAlphaF(ink.alphaF() * reveal_);
        const double ratio = devicePixelRatioF();
        QPixmap picture(QSize(int(std::ceil(face * ratio)), int(std::ceil(face * ratio))));
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        Design::paintSymbol(painter, QRectF((face - glyph) / 2, (face - glyph) / 2, glyph, glyph),
                            QStringLiteral("xmark"), ink);
        painter.end();
        setIcon(QIcon(picture));
        update();
    }

    TextScale scale_;
    double reveal_ = 0;
};
} // namespace

NoticeView::NoticeView(NoticeSlot& slot, NoticePanelController& controller, Options options, QWidget* parent)
    : QWidget(parent), slot_(&slot), controller_(controller), options_(options) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    // The role stays for the slot's lifetime; a toast is one element, a card a container.
    Design::setAccessible(this,
                          !isToast()                            ? QAccessible::Grouping
                          : slot.notice().actionLabel.isEmpty() ? QAccessible::Notification
                                                                : QAccessible::Button,
                          QString());
    connect(&slot, &NoticeSlot::compactChanged, this, &NoticeView::rebuild);
    connect(&slot, &NoticeSlot::closesInSecondsChanged, this, &NoticeView::refreshCountdown);
    connect(&slot, &NoticeSlot::remainingChanged, this, &NoticeView::refreshDrain);
    connect(&slot, &NoticeSlot::isKeyChanged, this, &NoticeView::refreshClose);
    connect(&slot, &NoticeSlot::symbolBouncesChanged, this, &NoticeView::bounce);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
    rebuild();
}

int NoticeView::imageSide(TextScale scale) {
    constexpr int sides[] = {32, 40, 48, 64};
    return sides[int(scale.level())];
}

int NoticeView::checkboxRowHeight(TextScale scale) {
    constexpr int heights[] = {20, 25, 30, 40};
    return heights[int(scale.level())];
}

bool NoticeView::isToast() const {
    const Notice::Kind kind = slot_->notice().kind;
    return kind == Notice::Kind::success || kind == Notice::Kind::failure || kind == Notice::Kind::status;
}

bool NoticeView::reducesMotion() const {
    return options_.reducesMotion.value_or(
        (DisplayOptions::current() | DisplayOptions::forced()).reducesMotion);
}

void NoticeView::rebuild() {
    if (!slot_)
        return;
    QWidget* previous = std::exchange(body_, nullptr);
    symbol_ = nullptr;
    countdown_ = nullptr;
    close_ = nullptr;
    always_ = nullptr;
    primary_ = nullptr;
    drain_ = nullptr;
    body_ = slot_->compact() ? compactForm() : fullForm();
    layout()->addWidget(body_);
    // Shown now, not on the next turn of the event loop, so the panel measures the new form.
    body_->show();
    layout()->setAlignment(body_, Qt::AlignBottom | Qt::AlignRight);
    body_->installEventFilter(this);
    if (primary_)
        primary_->installEventFilter(this);
    refreshClose();
    refreshCountdown();
    refreshDrain();
    resize(sizeHint());
    if (!previous)
        return;
    // The swap: the old form fades out where it stood while the new one fades in.
    layout()->removeWidget(previous);
    previous->removeEventFilter(this);
    // The new form at its place before the transition pins it there.
    layout()->activate();
    const TransitionPair swap = panelContent(WindowMotion::promptCollapse, reducesMotion());
    if (!isVisible()) {
        delete previous;
        return;
    }
    previous->setEnabled(false);
    previous->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<QWidget> old(previous);
    playTransition(previous, swap.removal, [old] {
        if (old)
            old->deleteLater();
    });
    playTransition(body_, swap.insertion);
}

QWidget* NoticeView::fullForm() {
    const Notice& notice = slot_->notice();
    const TextScale scale = options_.scale;
    auto* form = new QWidget(this);
    form->setFixedWidth(int(std::lround(Design::floatingWidth(340, scale))));
    auto* stack = new QVBoxLayout(form);
    stack->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    stack->setSpacing(cardSpacing);

    auto* row = new QHBoxLayout;
    row->setSpacing(cardSpacing);
    row->addWidget(leadingImage(form), 0, Qt::AlignTop);
    row->addWidget(textBlock(form), 1, Qt::AlignTop);
    if (isToast()) {
        row->addStretch(0);
        row->addWidget(closeButton(form), 0, Qt::AlignTop);
    }
    stack->addLayout(row);

    if (notice.kind == Notice::Kind::prompt && notice.app) {
        auto* checkbox = new CheckboxRow(L10n::filled("Always take notes on %@ calls", {notice.app->name}),
                                         checkboxRowHeight(scale), form);
        Design::scaledControls(checkbox->box, ControlSize::small);
        always_ = checkbox->box;
        stack->addWidget(checkbox);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(0);
        auto* notNow =
            new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text("Not Now"), form);
        connect(notNow, &QAbstractButton::clicked, this,
                [this] { controller_.answer(slot_, PromptDecision::decline()); });
        auto* record = new PanelProminentButton(L10n::text("Take Notes"), true, form);
        record->setAccessibleDescription(L10n::text("Starts recording this call"));
        connect(record, &QAbstractButton::clicked, this,
                [this] { takeNotes(always_ && always_->isChecked()); });
        buttons->addWidget(notNow, 0, Qt::AlignVCenter);
        buttons->addWidget(record, 0, Qt::AlignVCenter);
        primary_ = record;
        stack->addLayout(buttons);
    } else if (notice.kind != Notice::Kind::prompt && !notice.actionLabel.isEmpty()) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(0);
        auto* action = new PanelProminentButton(L10n::text(notice.actionLabel), true, form);
        connect(action, &QAbstractButton::clicked, this, [this] { controller_.open(slot_); });
        buttons->addWidget(action);
        primary_ = action;
        stack->addLayout(buttons);
    }
    if (primary_)
        primary_->setFocus();

    // Prompts and toasts that count down show the line; gates do not although they time out.
    if (notice.kind != Notice::Kind::gate && notice.duration > 0 && slot_->drain()) {
        drain_ = new DrainLine(true, form);
        drain_->raise();
    }

    if (isToast()) {
        const QString name = L10n::filled("%@, %@", {notice.title, notice.message});
        setAccessibleName(name);
        QList<Design::AccessibleAction> actions;
        if (!notice.actionLabel.isEmpty()) {
            const auto open = [this] { controller_.open(slot_); };
            actions << Design::AccessibleAction{QAccessibleActionInterface::pressAction(), open}
                    << Design::AccessibleAction{L10n::text(notice.actionLabel), open};
        }
        actions << Design::AccessibleAction{L10n::text("Dismiss"), [this] { controller_.dismiss(slot_); }};
        Design::setAccessibleActions(this, actions, true);
        countdown_ = this;
    } else {
        setAccessibleName(notice.title);
        Design::setAccessibleActions(this, {}, false);
    }
    return form;
}

QWidget* NoticeView::leadingImage(QWidget* parent) {
    const LeadingImage& leading = slot_->notice().leadingImage;
    const int side = imageSide(options_.scale);
    auto* frame = new ImageFrame(side, parent);
    QWidget* picture = nullptr;
    switch (leading.kind) {
    case LeadingImage::Kind::app:
    case LeadingImage::Kind::corvane: {
        const QIcon icon = leading.kind == LeadingImage::Kind::app && !leading.icon.isNull()
                               ? leading.icon
                               : QIcon(QStringLiteral(":/corvane/icons/corvane.svg"));
        auto* image = Design::plainLabel({}, frame);
        image->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF()));
        image->setScaledContents(true);
        image->setFixedSize(side, side);
        picture = image;
        break;
    }
    case LeadingImage::Kind::detectedAppFallback:
        picture = new SymbolImage(
            Symbol{QStringLiteral("waveform.badge.mic"), SymbolRole::noticeGlyph, Symbol::Tone::secondary},
            SymbolRole::noticeGlyph, TextWeight::regular, frame);
        break;
    case LeadingImage::Kind::attention:
        picture = new AttentionSymbol(SymbolRole::noticeGlyph, TextWeight::regular, frame);
        break;
    }
    Design::hideFromAccessibility(picture);
    frame->setPicture(picture);
    if (leading.bounces())
        symbol_ = frame;
    return frame;
}

QWidget* NoticeView::textBlock(QWidget* parent) {
    const Notice& notice = slot_->notice();
    const TextScale scale = options_.scale;
    auto* block = new QWidget(parent);
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* title = label(notice.title, TextRole::panelTitle, block);
    stack->addWidget(title);
    auto* message = label(notice.message, TextRole::secondaryLine, block);
    if (isToast()) {
        if (notice.kind == Notice::Kind::success)
            Design::setForeground(message, HierarchicalStyle::secondary);
        // Two lines at most, the whole message in the tooltip. The width is what the row leaves:
        // the card less its padding, the image, the close button and three spacings.
        const double closeSide = 28 * scale.factor();
        const double width = Design::floatingWidth(340, scale) - 2 * cardPadding - imageSide(scale) -
                             3 * cardSpacing - closeSide;
        message->setText(Design::inTwoLines(notice.message, TextRole::secondaryLine.font(scale), width));
        message->setToolTip(Design::plainToolTip(notice.message));
    }
    stack->addWidget(message);
    if (!isToast()) {
        // One static element; its value tells how long the card stays.
        Design::setAccessible(block, QAccessible::StaticText,
                              L10n::filled("%@, %@", {notice.title, notice.message}));
        Design::setAccessibleActions(block, {}, true);
        countdown_ = block;
    }
    return block;
}

StyledButton* NoticeView::closeButton(QWidget* parent) {
    auto* button = new CloseButton(options_.scale, parent);
    Design::setAccessible(button, QAccessible::NoRole, L10n::text("Dismiss"));
    button->setToolTip(L10n::text("Dismiss"));
    connect(button, &QAbstractButton::clicked, this, [this] { controller_.dismiss(slot_); });
    close_ = button;
    return button;
}

QWidget* NoticeView::compactForm() {
    const Notice& notice = slot_->notice();
    auto* form = new QWidget(this);
    form->setMinimumWidth(int(std::lround(Design::floatingWidth(240, options_.scale))));
    auto* row = new QHBoxLayout(form);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* glyph =
        new SymbolImage(Symbol{QStringLiteral("waveform.badge.mic"), std::nullopt, Symbol::Tone::secondary},
                        std::nullopt, TextWeight::regular, form);
    Design::setTextRole(glyph, TextRole::body);
    Design::hideFromAccessibility(glyph);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* text = Design::plainLabel(L10n::text("Not taking notes"), form);
    text->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Design::setTextRole(text, TextRole::body);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* record = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text("Take Notes"), form);
    Design::scaledControls(record, ControlSize::small);
    connect(record, &QAbstractButton::clicked, this, [this] { takeNotes(false); });
    row->addWidget(record, 0, Qt::AlignVCenter);
    row->addWidget(closeButton(form), 0, Qt::AlignVCenter);

    setAccessibleName(L10n::filled("Not taking notes on the %@ call", {appName(notice)}));
    setAccessibleDescription(QString());
    Design::setAccessibleActions(this,
                                 {{L10n::text("Take Notes"), [this] { takeNotes(false); }},
                                  {L10n::text("Dismiss"), [this] { controller_.dismiss(slot_); }}},
                                 true);
    return form;
}

QSize NoticeView::sizeHint() const {
    if (!body_)
        return QWidget::sizeHint();
    // A fixed-width card's layout asks for more than it may have; its height is measured at the width it
    // gets.
    const int width =
        std::min(std::max(body_->minimumWidth(), body_->sizeHint().width()), body_->maximumWidth());
    const QLayout* form = body_->layout();
    const int height = form->hasHeightForWidth() ? form->heightForWidth(width) : form->sizeHint().height();
    return {width, height};
}

void NoticeView::takeNotes(bool always) {
    controller_.answer(slot_, PromptDecision::record(always));
}

void NoticeView::refreshClose() {
    if (!slot_)
        return;
    const bool reveals =
        options_.highlightsButtons || hovering_ || slot_->isKey() || (primary_ && primary_->hasFocus());
    const bool changed = reveals != revealsClose_;
    revealsClose_ = reveals;
    auto* button = static_cast<CloseButton*>(close_);
    if (!button)
        return;
    const double target = reveals ? 1 : 0;
    TransitionPlayer& player = TransitionPlayer::shared();
    // The hover motion, or the reduced fade under reduced motion.
    const std::optional<Motion> fade = Motion::policy(Motion::hover, reducesMotion());
    if (!changed || !isVisible() || !fade) {
        player.stop(button, "reveal");
        button->setReveal(target);
        return;
    }
    const double from = button->reveal();
    QPointer<CloseButton> guarded(button);
    player.run(button, "reveal", MotionTiming::of(*fade), [guarded, from, target](double t) {
        if (guarded)
            guarded->setReveal(from + (target - from) * t);
    });
}

void NoticeView::refreshCountdown() {
    if (!slot_ || !countdown_)
        return;
    const auto seconds = slot_->closesInSeconds();
    countdown_->setAccessibleDescription(seconds ? L10n::count("Closes in %lld seconds", *seconds)
                                                 : QString());
}

void NoticeView::refreshDrain() {
    if (drain_ && slot_ && slot_->drain())
        drain_->set(slot_->drain()->remaining, slot_->drain()->duration);
}

void NoticeView::placeDrain() {
    if (!drain_ || !body_)
        return;
    // Inside the card's rounded outline: clear of its corners and above its bottom edge.
    const int height = drain_->sizeHint().height();
    const int inset = int(std::ceil(PanelSurface::cornerRadius));
    const int lift = cardPadding / 4;
    drain_->setGeometry(inset, body_->height() - height - lift, std::max(0, body_->width() - 2 * inset),
                        height);
}

void NoticeView::bounce() {
    if (!symbol_ || !bounceOnce(false, reducesMotion()))
        return;
    ++bouncesPlayed_;
    playBounce(symbol_, false, reducesMotion());
}

void NoticeView::keyPressEvent(QKeyEvent* event) {
    if (!slot_)
        return QWidget::keyPressEvent(event);
    const Notice& notice = slot_->notice();
    const bool compact = slot_->compact();
    const bool promptCard = notice.kind == Notice::Kind::prompt && !compact && notice.app;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (promptCard)
            takeNotes((event->modifiers() & Qt::ControlModifier) || (always_ && always_->isChecked()));
        else if (compact)
            takeNotes(false);
        else if (notice.kind != Notice::Kind::prompt && !notice.actionLabel.isEmpty())
            controller_.open(slot_);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (promptCard)
            controller_.answer(slot_, PromptDecision::decline());
        else if (compact || isToast())
            controller_.dismiss(slot_);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NoticeView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize)
        placeDrain();
    // Ctrl+Return records always, whatever the checkbox says, even from the focused button.
    if (watched == primary_ && event->type() == QEvent::KeyPress && slot_ && !slot_->compact() &&
        slot_->notice().kind == Notice::Kind::prompt) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            takeNotes(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeView::focusMoved(QWidget* now) {
    // A screen reader follows the keyboard focus on Linux: focus inside the card is its focus.
    if (slot_)
        slot_->setAssistiveFocused(now && (now == this || isAncestorOf(now)));
    refreshClose();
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
