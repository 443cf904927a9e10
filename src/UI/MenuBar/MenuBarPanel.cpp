#include "UI/MenuBar/MenuBarPanel.h"

#include "Support/App/Tip.h"
#include "Support/Foundation/L10n.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/BoundedHeight.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/ElidedLabel.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/RowButton.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/ShrinkToContent.h"
#include "UI/Design/StatusView.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Design/TipView.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Design/TipController.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// How far the recent rows reach beyond the panel's column on each side.
constexpr int rowReach = 8;

int scaled(const QWidget* widget, double base) {
    return int(std::lround(base * Design::scale(widget).factor()));
}

QLabel* styled(QLabel* made, TextRole role, std::optional<TextWeight> weight, HierarchicalStyle style) {
    Design::setTextRole(made, role, weight);
    Design::setForeground(made, style);
    return made;
}

QLabel* label(const QString& text, TextRole role, std::optional<TextWeight> weight, HierarchicalStyle style,
              QWidget* parent) {
    return styled(Design::plainLabel(text, parent), role, weight, style);
}

// A recent call's line: one line, cut at the panel's edge.
QLabel* rowLine(const QString& text, TextRole role, std::optional<TextWeight> weight, HierarchicalStyle style,
                QWidget* parent) {
    return styled(new Design::ElidedLabel(text, parent), role, weight, style);
}

// A row button as tall as what it holds.
class RecentRowButton : public RowButton {
public:
    explicit RecentRowButton(QWidget* parent) : RowButton(QString(), parent) {}
    QSize sizeHint() const override {
        return layout() ? layout()->totalSizeHint().expandedTo(RowButton::sizeHint()) : RowButton::sizeHint();
    }
    QSize minimumSizeHint() const override {
        return layout() ? layout()->totalMinimumSize() : RowButton::minimumSizeHint();
    }
};

// The recent rows' scroll view: its ideal height is its rows', however many, so that the layout
// around it can keep it that tall or make it scroll.
class RecentList : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QSize rows = widget() ? widget()->sizeHint() : QSize();
        const int frame = 2 * frameWidth();
        return {rows.width() + frame, rows.height() + frame};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// Keeps its own height when the column has to give up some: only the recent list gives.
void keepHeight(QWidget* widget) {
    widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
}

// One recent call: its children only draw, the row takes the clicks.
QAbstractButton* recentRow(const MenuBarPanelController::RecentRow& row, QWidget* parent) {
    auto* button = new RecentRowButton(parent);
    button->setObjectName(QStringLiteral("recent-") + row.id);
    Design::setTextRole(button, TextRole::body);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(scaled(parent, 12));
    auto* icon = new SymbolImage(Symbol{QStringLiteral("doc.text"), std::nullopt, Symbol::Tone::secondary},
                                 std::nullopt, TextWeight::medium, button);
    Design::setTextRole(icon, TextRole::body);
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(scaled(parent, 4));
    QLabel* title =
        rowLine(row.title, TextRole::body, TextWeight::medium, HierarchicalStyle::primary, button);
    title->setObjectName(QStringLiteral("recent-title"));
    texts->addWidget(title);
    QLabel* detail =
        rowLine(row.detail, TextRole::secondaryLine, std::nullopt, HierarchicalStyle::secondary, button);
    detail->setObjectName(QStringLiteral("recent-detail"));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    auto* status = new StatusView(button);
    status->set(row.status, row.activity, row.stage);
    Design::hideFromAccessibility(status);
    line->addWidget(status);
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    Design::setAccessible(button, QAccessible::NoRole, row.title, row.accessibleValue);
    // The row takes the hover: the full title is its help.
    button->setToolTip(Design::plainToolTip(row.title));
    return button;
}

// The same call's row with its new texts and status (the status view moves to its new state).
void updateRecentRow(QAbstractButton* button, const MenuBarPanelController::RecentRow& row) {
    if (auto* title = button->findChild<Design::ElidedLabel*>(QStringLiteral("recent-title")))
        title->setFullText(row.title);
    if (auto* detail = button->findChild<Design::ElidedLabel*>(QStringLiteral("recent-detail")))
        detail->setFullText(row.detail);
    if (auto* status = button->findChild<StatusView*>())
        status->set(row.status, row.activity, row.stage);
    Design::setAccessible(button, QAccessible::NoRole, row.title, row.accessibleValue);
}

} // namespace

MenuBarPanel::MenuBarPanel(MenuBarPanelController& controller, HeroBlock::Services hero, QWidget* parent)
    : QWidget(parent), controller_(controller), heroServices_(std::move(hero)) {
    setObjectName(QStringLiteral("menu-bar-panel"));
    if (!heroServices_.run)
        heroServices_.run = [this](HeroContent::Action action) { controller_.run(action); };
    bounded_ = new BoundedHeight(0, this);
    content_ = new QWidget(this);
    bounded_->addWidget(content_);
    column_ = new QVBoxLayout(content_);
    // Inset 16 on every side; the recent rows alone reach 8 beyond that column on each side, so
    // the column's sides are 8 and every other part takes 8 more.
    column_->setContentsMargins(rowReach, 16, rowReach, 16);
    heroSlot_ = new QWidget(content_);
    keepHeight(heroSlot_);
    auto* slot = new QVBoxLayout(heroSlot_);
    slot->setContentsMargins(rowReach, 0, rowReach, 0);
    column_->addWidget(heroSlot_);

    recent_ = new QWidget(content_);
    auto* recent = new QVBoxLayout(recent_);
    recent->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(rowReach, 0, rowReach, 0);
    header->addWidget(label(L10n::text("Recent calls"), TextRole::secondaryLine, TextWeight::semibold,
                            HierarchicalStyle::secondary, recent_));
    header->addStretch(1);
    auto* all = new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Show All"), recent_);
    Design::setTextRole(all, TextRole::secondaryLine);
    connect(all, &QAbstractButton::clicked, &controller_, &MenuBarPanelController::openCalls);
    header->addWidget(all);
    recent->addLayout(header);
    auto* listHolder = new QWidget(recent_);
    auto* shrink = new ShrinkToContent(listHolder);
    scroll_ = new RecentList(listHolder);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Its rows are the Tab stops; the list itself would be one more, with nothing to show for it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    rowsHolder_ = new QWidget;
    auto* rows = new QVBoxLayout(rowsHolder_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    scroll_->setWidget(rowsHolder_);
    // After setWidget, which turns filling on: the card shows through (an opaque card without a
    // compositor would otherwise show the clear fill as black).
    rowsHolder_->setAutoFillBackground(false);
    shrink->addWidget(scroll_);
    recent->addWidget(listHolder);
    column_->addWidget(recent_);

    empty_ = new QWidget(content_);
    keepHeight(empty_);
    auto* empty = new QVBoxLayout(empty_);
    empty->setContentsMargins(rowReach, 0, rowReach, 0);
    auto* note = label(L10n::text("Your notes will appear here after a call."), TextRole::secondaryLine,
                       std::nullopt, HierarchicalStyle::primary, empty_);
    note->setWordWrap(true);
    empty->addWidget(note);
    auto* open = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, L10n::text("Open Calls"), empty_);
    connect(open, &QAbstractButton::clicked, &controller_, &MenuBarPanelController::openCalls);
    empty->addWidget(open, 0, Qt::AlignLeft);
    column_->addWidget(empty_);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(rowReach, 0, rowReach, 0);
    // The button draws its title or its icon: the gear stands beside it.
    auto* gear = new SymbolImage(Symbol{QStringLiteral("gearshape"), std::nullopt, Symbol::Tone::inherited},
                                 std::nullopt, TextWeight::regular, content_);
    Design::setTextRole(gear, TextRole::meta);
    footer->addWidget(gear);
    auto* settings =
        new ShapeAwareButton(ShapeAwareButton::Variant::borderless, L10n::text("Settings"), content_);
    Design::setTextRole(settings, TextRole::meta);
    connect(settings, &QAbstractButton::clicked, &controller_, &MenuBarPanelController::openSettings);
    footer->addWidget(settings);
    footer->addStretch(1);
    auto* quit =
        new ShapeAwareButton(ShapeAwareButton::Variant::borderless, controller_.quitTitle(), content_);
    Design::setTextRole(quit, TextRole::meta);
    connect(quit, &QAbstractButton::clicked, &controller_, &MenuBarPanelController::quit);
    quit_ = quit;
    footer->addWidget(quit);
    column_->addLayout(footer);

    connect(&controller_, &MenuBarPanelController::heroStateChanged, this, &MenuBarPanel::rebuildHero);
    connect(&controller_, &MenuBarPanelController::heroChanged, this, &MenuBarPanel::rebuildHero);
    connect(&controller_, &MenuBarPanelController::recentChanged, this, &MenuBarPanel::rebuildRecent);
    connect(&controller_, &MenuBarPanelController::quitTitleChanged, this, [this] {
        quit_->setText(controller_.quitTitle());
        quit_->updateGeometry();
    });
    rebuildHero();
    rebuildRecent();
    applyScale();
}

MenuBarPanel::~MenuBarPanel() {
    holdClocks(false);
    // Before the tip they show goes.
    delete tipView_.data();
    delete tipController_.data();
}

void MenuBarPanel::rebuildHero() {
    const HeroContent& content = controller_.hero();
    if (hero_ && HeroBlock::sameShape(hero_->content(), content)) {
        hero_->update(content);
        return;
    }
    // A new state replaces the hero: the old one fades where it stood while the new one rises 8
    // into place; under reduced motion both only fade.
    const bool reduce = DisplayOptions::current().reducesMotion;
    const Motion motion = *Motion::policy(Motion::state, reduce);
    const bool swaps = hero_ && hero_->content().state != content.state;
    if (swaps)
        if (QWidget* picture = leaveAsPicture(hero_, {motion, 0, 1, 0, {}, {}, 1, 1}))
            picture->lower();
    delete hero_;
    hero_ = new HeroBlock(content, heroServices_, heroSlot_);
    heroSlot_->layout()->addWidget(hero_);
    if (swaps) {
        hero_->show();
        heroSlot_->layout()->activate();
        playTransition(hero_, MotionTransition::arrival.insertion(QSizeF(hero_->size()), motion, reduce));
    }
    bounceSavedHero();
    updateGeometry();
    refreshTip();
}

void MenuBarPanel::bounceSavedHero() {
    if (!hero_ || hero_->content().state != HeroState::saved || bouncedHero_ == hero_ || !isVisible())
        return;
    QWidget* symbol = hero_->findChild<QWidget*>(QStringLiteral("hero-symbol"));
    if (!symbol)
        return;
    bouncedHero_ = hero_;
    ++savedBounces_;
    playBounce(symbol, false, DisplayOptions::current().reducesMotion, 0.15);
}

TipView* MenuBarPanel::tip() const {
    return tipView_.data();
}

void MenuBarPanel::refreshTip() {
    const HeroState state = hero_ ? hero_->content().state : HeroState::listening;
    LevelMeter* meter = hero_ ? hero_->meter() : nullptr;
    if (!meter || (state != HeroState::starting && state != HeroState::recording) || !isVisible()) {
        dropTip();
        return;
    }
    if (!tipView_) {
        if (!heroServices_.tips)
            return;
        if (!firstRecordingTip_)
            firstRecordingTip_ = std::make_unique<FirstRecordingTip>(heroServices_.tips);
        if (!firstRecordingTip_->shouldShow())
            return;
        tipController_ = new TipController(*firstRecordingTip_, this);
        tipView_ = new TipView(*tipController_, TipView::Form::popover, this);
        tipView_->setObjectName(QStringLiteral("first-recording-tip"));
        connect(tipController_, &TipController::changed, this, [this] {
            if (tipController_ && !tipController_->isVisible())
                dropTip();
        });
    }
    // Below the meter, once the hero that holds it has its place.
    tipView_->setAnchor(meter);
    QTimer::singleShot(0, tipView_, [view = tipView_, this] {
        if (view && isVisible())
            view->present();
    });
}

void MenuBarPanel::dropTip() {
    // Later: the controller may be the one telling that its tip was closed.
    if (tipView_) {
        tipView_->hide();
        tipView_->deleteLater();
    }
    if (tipController_)
        tipController_->deleteLater();
    tipView_ = nullptr;
    tipController_ = nullptr;
}

void MenuBarPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    bounceSavedHero();
    refreshTip();
}

void MenuBarPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Shown again, the saved hero comes on screen again.
    bouncedHero_ = nullptr;
    dropTip();
}

void MenuBarPanel::rebuildRecent() {
    // A call keeps its row: the rows that stay slide to their new places, a new one slides down
    // from above and a removed one fades where it stood (at once under reduced motion).
    const auto reflow = listReflow(DisplayOptions::current().reducesMotion);
    const bool animated = reflow && rowsHolder_->isVisible();
    const auto& recent = controller_.recent();
    QHash<QString, QAbstractButton*> kept;
    QHash<QString, QPoint> places;
    for (QAbstractButton* row : std::as_const(rows_)) {
        const QString id = row->objectName().mid(int(qstrlen("recent-")));
        const bool stays =
            std::any_of(recent.begin(), recent.end(), [&](const auto& r) { return r.id == id; });
        if (stays) {
            kept.insert(id, row);
            places.insert(id, row->pos());
            rowsHolder_->layout()->removeWidget(row);
            continue;
        }
        if (animated)
            leaveAsPicture(row, MotionTransition::rowFromTop(QSizeF(row->size()), *reflow, false).removal);
        delete row;
    }
    rows_.clear();
    recent_->setVisible(!recent.isEmpty());
    empty_->setVisible(recent.isEmpty());
    QList<QAbstractButton*> added;
    for (const auto& row : recent) {
        QAbstractButton* button = kept.value(row.id);
        if (button) {
            updateRecentRow(button, row);
        } else {
            button = recentRow(row, rowsHolder_);
            const QString id = row.id;
            connect(button, &QAbstractButton::clicked, &controller_,
                    [this, id] { controller_.showCall(id); });
            added << button;
        }
        rowsHolder_->layout()->addWidget(button);
        // Shown now, not on the layout's deferred show: a hidden row would measure as nothing below.
        button->show();
        rows_ << button;
    }
    // The rows' ideal height changed: every layout from the list up to the panel measures again.
    rowsHolder_->adjustSize();
    for (QWidget* widget = scroll_; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    bounded_->invalidate();
    updateGeometry();
    if (!animated)
        return;
    rowsHolder_->layout()->activate();
    for (QAbstractButton* row : std::as_const(rows_)) {
        const QString id = row->objectName().mid(int(qstrlen("recent-")));
        if (added.contains(row)) {
            playTransition(row, MotionTransition::rowFromTop(QSizeF(row->size()), *reflow, false).insertion);
        } else if (const QPoint from = places.value(id, row->pos()); from != row->pos()) {
            const QPointF offset = QPointF(from - row->pos());
            playTransition(row, {*reflow, 0, 1, 1, offset, {}, 1, 1});
        }
    }
}

QSize MenuBarPanel::sizeHint() const {
    const int width = minimumWidth();
    if (width <= 0 || !layout()->hasHeightForWidth())
        return QWidget::sizeHint();
    return {width, heightForWidth(width)};
}

void MenuBarPanel::setUsableHeight(double height) {
    bounded_->setLimit(height);
    updateGeometry();
}

double MenuBarPanel::usableHeight() const {
    return bounded_->limit();
}

void MenuBarPanel::applyScale() {
    appliedFactor_ = Design::scale(this).factor();
    column_->setSpacing(scaled(this, 16));
    setFixedWidth(int(std::lround(Design::floatingWidth(340, Design::scale(this)))));
}

void MenuBarPanel::holdClocks(bool hold) {
    if (hold == bool(clocksHeld_))
        return;
    if (hold) {
        clocksHeld_ = &controller_;
        controller_.panelShown();
    } else {
        clocksHeld_->panelHidden();
        clocksHeld_ = nullptr;
    }
}

bool MenuBarPanel::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        holdClocks(event->type() == QEvent::Show);
    // A text scale root attached or changed above: the spacings and width follow.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::Polish ||
         event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) &&
        appliedFactor_ != Design::scale(this).factor()) {
        applyScale();
        updateGeometry();
    }
    return QWidget::event(event);
}

} // namespace corvane
