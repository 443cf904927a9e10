#include "UI/Pill/RecordingPillView.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Durations.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/Accessibility.h"
#include "UI/Design/ClockText.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/DrainLine.h"
#include "UI/Design/FloatingWidth.h"
#include "UI/Design/Foreground.h"
#include "UI/Design/HealthLine.h"
#include "UI/Design/LevelMeter.h"
#include "UI/Design/NumericTextTransition.h"
#include "UI/Design/Palette.h"
#include "UI/Design/PlainText.h"
#include "UI/Design/ShapeAwareButton.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/SymbolRenderer.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {

using Row = RecordingPillContent::Row;

// The running clock: the digits drawn in even cells over the width of "00:00", so that it never
// jitters below an hour; from an hour on it takes the width it needs. Changed digits roll.
class PillClock : public QWidget {
public:
    explicit PillClock(QWidget* parent) : QWidget(parent) {
        Design::setTextRole(this, TextRole::body, TextWeight::medium);
        Design::hideFromAccessibility(this);
    }
    void setText(const QString& text) {
        if (text == text_)
            return;
        const bool wider = text.size() != text_.size();
        roll_.change(text_, text);
        text_ = text;
        if (wider)
            updateGeometry();
        update();
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const double placeholder = Design::ClockText::width(Durations::clock(0), font());
        const double shown = Design::ClockText::width(text_, font());
        return {int(std::ceil(std::max(placeholder, shown))), fontMetrics().height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        roll_.paintClock(painter, QRectF(rect()), text_, font(), Qt::AlignLeft);
    }

private:
    QString text_;
    NumericTextTransition roll_{this};
};

class PillAccessible : public QAccessibleWidget {
public:
    explicit PillAccessible(RecordingPillView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}

    RecordingPillView* view() const { return static_cast<RecordingPillView*>(widget()); }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return view()->accessibleLabel();
        return QAccessibleWidget::text(kind);
    }
    // One element: what it holds is in its name.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return RecordingPillView::actionNames(); }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    void doAction(const QString& name) override { view()->runAction(name); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* pillAccessible(const QString&, QObject* object) {
    if (auto* view = qobject_cast<RecordingPillView*>(object))
        return new PillAccessible(view);
    return nullptr;
}

QLabel* label(const QString& text, TextRole role, std::optional<TextWeight> weight, QWidget* parent) {
    auto* shown = Design::plainLabel(text, parent);
    Design::setTextRole(shown, role, weight);
    return shown;
}

QString glyphFor(const RecordingPillContent::Inputs& inputs) {
    switch (RecordingPillContent::row(inputs)) {
    case Row::live:
        return inputs.recording->callID ? QStringLiteral("record.circle.fill")
                                        : QStringLiteral("record.circle");
    case Row::finalizing:
        return QStringLiteral("record.circle.fill");
    case Row::saved:
        return QStringLiteral("checkmark.circle.fill");
    case Row::none:
        break;
    }
    return {};
}

} // namespace

RecordingPillView::RecordingPillView(RecordingPillController& controller, Services services, QWidget* parent)
    : QWidget(parent), controller_(controller), services_(std::move(services)),
      clock_(services_.clock ? *services_.clock : Clock::system()),
      timers_(services_.timers ? *services_.timers : TimerScheduler::main()) {
    static const bool installed = [] {
        QAccessible::installFactory(pillAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("recording-pill"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(12, 8, 12, 8);
    column_->setSpacing(8);
    column_->setSizeConstraint(QLayout::SetMinimumSize);

    auto action = [this](const char* title, std::function<void()> run) {
        auto* item = new QAction(L10n::text(title), this);
        connect(item, &QAction::triggered, this, [run = std::move(run)] { run(); });
        menu_ << item;
    };
    action("Copy Notice for the Thread", [this] { controller_.copyNotice(); });
    action("Hide Until Next Recording", [this] { controller_.hideUntilNextRecording(); });
    auto* divider = new QAction(this);
    divider->setSeparator(true);
    menu_ << divider;
    action("Open Corvane", [this] { controller_.openCall(); });

    connect(&controller_, &RecordingPillController::contentChanged, this, &RecordingPillView::rebuild);
    connect(&controller_, &RecordingPillController::lanesChanged, this, &RecordingPillView::lanesChanged);
    rebuild();
}

RecordingPillView::~RecordingPillView() = default;

QStringList RecordingPillView::actionNames() {
    return {L10n::text("Stop"), L10n::text("Copy Notice for the Thread"),
            L10n::text("Hide Until Next Recording")};
}

bool RecordingPillView::runAction(const QString& name) {
    const QStringList names = actionNames();
    // The model ignores a stop while nothing records (the finalizing and saved rows).
    if (name == names[0])
        controller_.stop();
    else if (name == names[1])
        controller_.copyNotice();
    else if (name == names[2])
        controller_.hideUntilNextRecording();
    else
        return false;
    return true;
}

QString RecordingPillView::accessibleLabel() const {
    return controller_.accessibilityLabel(clock_.now());
}

QString RecordingPillView::clockText() const {
    return clockView_ ? static_cast<PillClock*>(clockView_)->text() : QString();
}

QString RecordingPillView::glyphName() const {
    return glyph_ ? glyph_->symbol().name : QString();
}

void RecordingPillView::rebuild() {
    rebuildExtraRow();
    rebuildMainRow();
    tick();
    scheduleTick();
    updateGeometry();
}

void RecordingPillView::rebuildExtraRow() {
    const auto& pillRow = controller_.pillRow();
    // Only while a recording runs; stopping removes it with the Stop button.
    const bool shows = controller_.recording() && pillRow;
    QString key;
    if (shows)
        key = QString::number(int(pillRow->kind)) + u'|' + QString::number(pillRow->seconds) + u'|' +
              QString::number(int(pillRow->consent)) + u'|' + HealthLineModel::shortMessage(*pillRow);
    if (key == shownExtraKey_ && (extra_ != nullptr) == shows)
        return;
    shownExtraKey_ = key;
    if (shows && health_ && extra_ && pillRow->isHealth() && health_->row().isHealth()) {
        health_->setRow(*pillRow);
        return;
    }
    // The row swaps with the pill's resize: the old one fades out, the new one in once the panel
    // has grown; a row of the same kind (a new consent word) cross-fades.
    const bool reduce = DisplayOptions::current().reducesMotion;
    const TransitionPair swap = panelContent(WindowMotion::pillResize, reduce);
    const std::optional<PillRow::Kind> kindBefore = extra_ ? std::optional(shownExtraKind_) : std::nullopt;
    QPixmap before;
    if (extra_ && shows && kindBefore == pillRow->kind && pillRow->kind == PillRow::Kind::consent)
        before = pictureOf(extra_);
    else if (extra_)
        leaveAsPicture(extra_, swap.removal);
    delete extra_;
    extra_ = nullptr;
    health_ = nullptr;
    if (!shows)
        return;
    shownExtraKind_ = pillRow->kind;
    extra_ = new QWidget(this);
    extra_->setObjectName(QStringLiteral("pill-extra-row"));
    Design::setTextRole(extra_, TextRole::secondaryLine);
    switch (pillRow->kind) {
    case PillRow::Kind::countdown: {
        auto* stack = new QVBoxLayout(extra_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* text = label(RecordingPillContent::countdownText(pillRow->seconds), TextRole::secondaryLine,
                           std::nullopt, extra_);
        text->setObjectName(QStringLiteral("pill-countdown"));
        line->addWidget(text);
        auto* keep =
            new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Keep Recording"), extra_);
        Design::setTextRole(keep, TextRole::secondaryLine);
        connect(keep, &QAbstractButton::clicked, &controller_, &RecordingPillController::keepRecording);
        line->addWidget(keep);
        line->addStretch(1);
        stack->addLayout(line);
        auto* drain = new DrainLine(false, extra_);
        drain->setObjectName(QStringLiteral("pill-drain"));
        drain->set(RecordingPillContent::drainFraction(pillRow->seconds), 60);
        stack->addWidget(drain);
        break;
    }
    case PillRow::Kind::consent: {
        auto* line = new QHBoxLayout(extra_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(label(RecordingPillContent::consentText(pillRow->consent), TextRole::secondaryLine,
                              std::nullopt, extra_));
        if (pillRow->consent != ConsentRow::copied) {
            auto* copy =
                new ShapeAwareButton(ShapeAwareButton::Variant::link, L10n::text("Copy Notice"), extra_);
            Design::setTextRole(copy, TextRole::secondaryLine);
            connect(copy, &QAbstractButton::clicked, &controller_, &RecordingPillController::copyNotice);
            line->addWidget(copy);
        }
        line->addStretch(1);
        break;
    }
    case PillRow::Kind::attention:
    case PillRow::Kind::verification: {
        auto* line = new QHBoxLayout(extra_);
        line->setContentsMargins(0, 0, 0, 0);
        health_ = new HealthLineModel(*pillRow, services_.health, extra_);
        line->addWidget(new HealthLine(*health_, HealthLine::Wording::shortLine, extra_));
        break;
    }
    }
    // Above the main row: the panel keeps its bottom edge, so the main row stays in place.
    column_->insertWidget(0, extra_);
    if (!isVisible())
        return;
    extra_->show();
    column_->activate();
    if (!before.isNull())
        playCrossFade(extra_, before, Motion::state, reduce);
    else
        playTransition(extra_, swap.insertion);
}

void RecordingPillView::rebuildMainRow() {
    const RecordingPillContent::Inputs inputs = controller_.content();
    const Row row = RecordingPillContent::row(inputs);
    const QString key = QString::number(int(row)) + u'|' + glyphFor(inputs) + u'|' +
                        RecordingPillContent::callLabel(inputs) + u'|' +
                        (row == Row::saved ? RecordingPillContent::savedTitle(*inputs.savedMoment) +
                                                 RecordingPillContent::secondLine(*inputs.savedMoment)
                                           : QString());
    if (key == shownMainKey_ && (main_ != nullptr) == (row != Row::none))
        return;
    shownMainKey_ = key;
    const Row rowBefore = std::exchange(shownRow_, row);
    // The glyph that is replaced, to move from.
    const QString glyphBefore = glyph_ ? glyph_->symbol().name : QString();
    const QPixmap glyphPicture = glyph_ && isVisible() ? pictureOf(glyph_) : QPixmap();
    delete main_;
    main_ = nullptr;
    glyph_ = nullptr;
    clockView_ = nullptr;
    stop_ = nullptr;
    if (row == Row::none)
        return;
    main_ = new QWidget(this);
    main_->setObjectName(QStringLiteral("pill-main-row"));
    main_->setMinimumHeight(28);
    auto* line = new QHBoxLayout(main_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    glyph_ = new SymbolImage(Symbol{glyphFor(inputs), std::nullopt,
                                    row == Row::saved ? Symbol::Tone::secondary : Symbol::Tone::live},
                             SymbolRole::pillGlyph, TextWeight::bold, main_);
    line->addWidget(glyph_);
    if (row == Row::saved) {
        line->addWidget(label(RecordingPillContent::savedTitle(*inputs.savedMoment), TextRole::body,
                              TextWeight::medium, main_));
        auto* second = label(RecordingPillContent::secondLine(*inputs.savedMoment), TextRole::secondaryLine,
                             std::nullopt, main_);
        Design::setForeground(second, HierarchicalStyle::secondary);
        line->addWidget(second);
        line->addStretch(1);
    } else {
        clockView_ = new PillClock(main_);
        line->addWidget(clockView_);
        const QString source =
            inputs.recording ? inputs.recording->sourceName : inputs.savedMoment->sourceName;
        auto* meter = new LevelMeter(services_.meters, LevelMeterModel::Form::compact,
                                     RecordingPillContent::callLabel(inputs), source, main_);
        meter->setToolTip(Design::plainToolTip(RecordingPillContent::meterTooltip(inputs)));
        line->addWidget(meter);
        line->addStretch(1);
        if (row == Row::live) {
            auto* stop = new ShapeAwareButton(ShapeAwareButton::Variant::pillStop, QString(), main_);
            stopScale_ = Design::scale(this).factor();
            const double side = SymbolRole::stop.pixelSize(Design::scale(this));
            stop->setIcon(QIcon(QPixmap::fromImage(Design::renderSymbol(
                QStringLiteral("stop.fill"), side, devicePixelRatioF(), Design::Palette::live(palette())))));
            // Drawn at its role's size, not the button's default icon size, so it grows with the text.
            const int iconSide = int(std::ceil(side));
            stop->setIconSize(QSize(iconSide, iconSide));
            stop->setToolTip(L10n::text("Stop taking notes"));
            Design::setAccessible(stop, QAccessible::NoRole, L10n::text("Stop"));
            connect(stop, &QAbstractButton::clicked, &controller_, &RecordingPillController::stop);
            line->addWidget(stop);
            stop_ = stop;
        }
    }
    column_->addWidget(main_);
    if (!isVisible())
        return;
    main_->show();
    column_->activate();
    const bool reduce = DisplayOptions::current().reducesMotion;
    if (!glyphBefore.isEmpty() && glyphBefore != glyph_->symbol().name)
        playReplacement(glyph_, glyphPicture,
                        row == Row::saved ? ReplaceEffect::downUp : ReplaceEffect::plain, reduce);
    // Turned saved (not on first appearance): the check mark bounces once, after its replacement
    // has begun.
    if (row == Row::saved && rowBefore != Row::saved && rowBefore != Row::none) {
        ++savedBounces_;
        playBounce(glyph_, false, reduce, 0.15);
    }
}

void RecordingPillView::tick() {
    const RecordingPillContent::Inputs inputs = controller_.content();
    if (clockView_)
        static_cast<PillClock*>(clockView_)
            ->setText(Durations::clock(RecordingPillContent::clockSeconds(inputs, clock_.now())));
    const QString name = accessibleLabel();
    if (name != accessibleName()) {
        setAccessibleName(name);
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void RecordingPillView::lanesChanged() {
    // The lanes are polled ten times a second; the label only names their words, which seldom change.
    const int lanes = RecordingPillContent::lanesKey(controller_.you(), controller_.call());
    if (lanes == lanesKey_)
        return;
    lanesKey_ = lanes;
    tick();
}

void RecordingPillView::scheduleTick() {
    ticker_.reset();
    if (shownRow_ != Row::live)
        return;
    // On whole seconds of the elapsed time.
    const auto& recording = controller_.recording();
    double wait = 1;
    if (recording && recording->callID) {
        const double elapsed = secondsBetween(recording->startedAt, clock_.now());
        wait = 1 - (elapsed - std::floor(elapsed));
        if (!(wait > 0.001) || wait > 1)
            wait = 1;
    }
    ticker_ = timers_.once(wait, [this] {
        tick();
        scheduleTick();
    });
}

QSize RecordingPillView::bounded(QSize size) const {
    const TextScale scale = Design::scale(this);
    const int least = int(std::ceil(Design::floatingWidth(240, scale)));
    const int most = int(std::floor(Design::floatingWidth(340, scale)));
    size.setWidth(std::clamp(size.width(), least, std::max(least, most)));
    return size;
}

QSize RecordingPillView::sizeHint() const {
    return bounded(QWidget::sizeHint());
}

QSize RecordingPillView::minimumSizeHint() const {
    return bounded(QWidget::minimumSizeHint());
}

void RecordingPillView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addActions(menu_);
    menu.exec(event->globalPos());
}

bool RecordingPillView::event(QEvent* event) {
    // The stop symbol is drawn in the live colour of the palette, at the size of the text scale.
    if (stop_ && (event->type() == QEvent::PaletteChange ||
                  (Design::mayChangeScale(event) && Design::scale(this).factor() != stopScale_))) {
        shownMainKey_.clear();
        rebuildMainRow();
    }
    return QWidget::event(event);
}

} // namespace corvane
