#include "UI/Setup/SetupDemo.h"

#include "Audio/LevelMonitor.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/SymbolImage.h"
#include "UI/Design/TextScale.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/PanelPresentation.h"
#include "UI/Panels/PanelSurface.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/Setup/DemoPill.h"
#include "UI/Setup/DemoPrompt.h"
#include "UI/Setup/DemoSummary.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {
using Phase = SetupDemoTimeline::Phase;

constexpr double drawnAt = 0.8;

QString stageName() {
    return L10n::text("Demo of a call being recorded and summarized");
}

QString playAgainName() {
    return L10n::text("Play again");
}

// The stage is one element, its surfaces not read: a button with "Play again" while it plays,
// a picture when it stands still.
class StageAccessible : public QAccessibleWidget {
public:
    explicit StageAccessible(SetupDemo* demo)
        : QAccessibleWidget(demo, demo->showsStillStage() ? QAccessible::StaticText : QAccessible::Button),
          demo_(demo) {}

    QAccessible::Role role() const override {
        return demo_->showsStillStage() ? QAccessible::StaticText : QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? stageName() : QString();
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override {
        return demo_->showsStillStage() ? QStringList() : QStringList{playAgainName()};
    }
    void doAction(const QString& name) override {
        if (!demo_->showsStillStage() && (name == playAgainName() || name == pressAction()))
            demo_->playAgain();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    SetupDemo* demo_;
};

QAccessibleInterface* stageFactory(const QString&, QObject* object) {
    if (auto* demo = qobject_cast<SetupDemo*>(object))
        return new StageAccessible(demo);
    return nullptr;
}
} // namespace

SetupDemo::SetupDemo(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(stageFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QStringLiteral("setupDemo"));
    setAccessibleName(stageName());
    // Never wider than the stage; narrower, it keeps the stage's proportions.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Clock& clock = services_.clock ? *services_.clock : Clock::system();
    TimerScheduler& timers = services_.timers ? *services_.timers : TimerScheduler::main();
    timeline_ = std::make_unique<SetupDemoTimeline>(clock, timers);
    SetupDemoTimeline* timeline = timeline_.get();
    monitor_ =
        std::make_shared<LevelMonitor>([timeline] { return timeline->track().sample(); }, clock, timers);
    connect(timeline, &SetupDemoTimeline::changed, this, [this] {
        if (timeline_->phase() == Phase::stopped && drawnPhase_ != Phase::stopped)
            monitor_->collapse();
        rebuild();
    });
    connect(timeline, &SetupDemoTimeline::logLine, this, [this](const QString& line) {
        if (services_.log)
            services_.log(line);
    });
    if (services_.motion)
        connect(services_.motion, &MotionPolicy::optionsChanged, this, &SetupDemo::motionChanged);
    connect(&TransitionPlayer::shared(), &TransitionPlayer::framed, this, &SetupDemo::framed);
    still_ = reducesMotion();
    rebuild();
}

SetupDemo::~SetupDemo() {
    timeline_->cancel();
    // The surfaces go before the timeline and the monitor they draw.
    delete host_.data();
}

bool SetupDemo::reducesMotion() const {
    return services_.motion && services_.motion->options().reducesMotion;
}

QSize SetupDemo::stageSize() const {
    const double k = Design::scale(this).factor();
    return QSize(int(std::lround(480 * k)), int(std::lround(200 * k)));
}

void SetupDemo::play() {
    monitor_->reset();
    timeline_->play(still_, services_.heldPhase);
}

void SetupDemo::playAgain() {
    if (still_)
        return;
    active_ = true;
    play();
}

void SetupDemo::motionChanged() {
    const bool still = reducesMotion();
    if (still == still_)
        return;
    still_ = still;
    // The still stage replaces the run; turning motion back on starts a new one.
    timeline_->cancel();
    active_ = false;
    rebuild();
    if (!still_ && isVisible()) {
        active_ = true;
        play();
    }
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void SetupDemo::rebuild() {
    const double k = Design::scale(this).factor();
    const Phase before = drawnPhase_;
    drawnPhase_ = timeline_->phase();
    // A held phase shows at once; a run's surfaces arrive as they come on stage.
    const bool moves =
        !still_ && !(services_.heldPhase && SetupDemoTimeline::phaseNamed(*services_.heldPhase));
    if (!host_ || k != drawnFactor_ || still_ != drawnStill_ || still_) {
        drawnFactor_ = k;
        drawnStill_ = still_;
        if (host_) {
            host_->hide();
            host_->deleteLater();
        }
        prompt_ = pill_ = summary_ = nullptr;
        pillState_.reset();
        auto* host = new QWidget(this);
        host->setObjectName(QStringLiteral("demoLayoutStage"));
        host->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QSize stage = stageSize();
        host->setMinimumSize(int(std::lround(stage.width() / drawnAt)),
                             int(std::lround(stage.height() / drawnAt)));
        host_ = host;
        // The end states side by side while motion is reduced, else the stage that plays.
        (this->*motionAlternative(still_, &SetupDemo::buildStill, &SetupDemo::buildMoving))(k);
        if (isVisible())
            host->show();
    }
    if (!still_)
        syncSurfaces(k, before, moves);
    drawnBounces_ = timeline_->savedBounces();
    Design::refresh(host_);
    // The surfaces measure themselves with their final fonts. What does not fit the stage
    // overflows it and is cut off at its edge, as fixed-width surfaces would be.
    for (auto* surface : host_->findChildren<PanelSurface*>()) {
        surface->installEventFilter(this);
        surface->updateGeometry();
    }
    placeHost();
    updateGeometry();
    update();
    // Again once the surfaces have their layout.
    QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
}

QWidget* SetupDemo::makePill(const DemoPill::State& state, double k) {
    LevelMeterModel::Services meter{monitor_, nullptr, services_.clock, services_.timers};
    auto* made = new DemoPill(state, meter, k);
    connect(made, &DemoPill::redrawn, this, qOverload<>(&QWidget::update));
    return made;
}

void SetupDemo::buildStill(double k) {
    auto* row = new QHBoxLayout(host_);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    row->addWidget(new DemoPrompt(k), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    column->addWidget(makePill({true, true, false, timeline_->recordingStartedAt()}, k));
    column->addWidget(new DemoSummary(true, 240, k));
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
}

void SetupDemo::buildMoving(double) {
    auto* grid = new QGridLayout(host_);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
}

namespace {
// The prompt and the pill come and go as floating panels do: rising 8 while growing from 96 %
// about their bottom-right corner, sinking 4 while shrinking to 98 % (only fading under reduced
// motion).
TransitionPlan panelMotion(PanelPresentation::Phase from, PanelPresentation::Phase to, Motion animation,
                           bool reduce) {
    const PanelPresentation::Look a = PanelPresentation::look(from, reduce);
    const PanelPresentation::Look b = PanelPresentation::look(to, reduce);
    return {animation, 0,      a.opacity, b.opacity, QPointF(0, a.yOffset), QPointF(0, b.yOffset),
            a.scale,   b.scale};
}

void fromTheCorner(QWidget* surface) {
    surface->adjustSize();
    MotionEffect::of(surface)->setAnchor(QPointF(surface->width(), surface->height()));
}
} // namespace

void SetupDemo::syncSurfaces(double k, Phase before, bool moves) {
    using PanelPhase = PanelPresentation::Phase;
    auto* grid = static_cast<QGridLayout*>(host_->layout());
    const Phase phase = timeline_->phase();
    const bool reduce = reducesMotion();
    const Motion enter = *Motion::policy(Motion::enter, reduce);
    const Motion state = *Motion::policy(Motion::state, reduce);

    if (phase == Phase::prompt && !prompt_) {
        prompt_ = new DemoPrompt(k);
        grid->addWidget(prompt_, 0, 0, Qt::AlignBottom | Qt::AlignRight);
        prompt_->show();
        if (moves) {
            fromTheCorner(prompt_);
            playTransition(prompt_, panelMotion(PanelPhase::start, PanelPhase::settled, enter, reduce));
        }
    } else if (phase != Phase::prompt && prompt_) {
        // The prompt leaves the stage as the pill is about to come.
        if (moves && before == Phase::prompt && phase == Phase::handoff) {
            fromTheCorner(prompt_);
            leavingPrompt_ =
                leaveAsPicture(prompt_, panelMotion(PanelPhase::settled, PanelPhase::exit,
                                                    *Motion::policy(Motion::exit, reduce), reduce));
            if (leavingPrompt_)
                MotionEffect::of(leavingPrompt_)->setAnchor(QPointF(prompt_->width(), prompt_->height()));
        }
        delete prompt_.data();
    }

    const bool showsPill = phase == Phase::recording || phase == Phase::stopped || phase == Phase::saved ||
                           phase == Phase::summary;
    if (showsPill) {
        const bool saved = phase == Phase::saved || phase == Phase::summary;
        const DemoPill::State next{saved, timeline_->callIDArrived(), phase == Phase::recording,
                                   timeline_->recordingStartedAt()};
        if (!pill_ || pillState_ != next) {
            // What changes moves from the pill shown: the consent row fades out, the glyph is
            // replaced (down and up as it turns saved).
            QWidget* oldGlyph = pill_ ? pill_->findChild<QWidget*>(QStringLiteral("pillGlyph")) : nullptr;
            const QString oldSymbol =
                oldGlyph ? static_cast<SymbolImage*>(oldGlyph)->symbol().name : QString();
            const QPixmap glyphPicture = moves && oldGlyph ? pictureOf(oldGlyph) : QPixmap();
            if (QWidget* consent = pill_ ? pill_->findChild<QWidget*>(QStringLiteral("consentRow")) : nullptr;
                consent && moves && !next.consentRowShows)
                leaveAsPicture(pictureOf(consent), host_,
                               QRect(consent->mapTo(host_.data(), QPoint()), consent->size()),
                               {state, 0, 1, 0, {}, {}, 1, 1});
            const bool arrives = !pill_;
            delete pill_.data();
            pill_ = makePill(next, k);
            pillState_ = next;
            grid->addWidget(pill_, 0, 0, Qt::AlignBottom | Qt::AlignRight);
            pill_->show();
            grid->activate();
            auto* glyph = pill_->findChild<SymbolImage*>(QStringLiteral("pillGlyph"));
            if (moves && arrives) {
                fromTheCorner(pill_);
                playTransition(pill_, panelMotion(PanelPhase::start, PanelPhase::settled, enter, reduce));
            } else if (glyph && !glyphPicture.isNull() && glyph->symbol().name != oldSymbol) {
                playReplacement(glyph, glyphPicture, saved ? ReplaceEffect::downUp : ReplaceEffect::plain,
                                reduce);
            }
        }
    } else if (pill_) {
        delete pill_.data();
        pillState_.reset();
    }

    if (phase == Phase::summary && !summary_) {
        auto* summary = new DemoSummary(true, 340, k);
        summary_ = summary;
        grid->addWidget(summary, 0, 0, Qt::AlignTop | Qt::AlignLeft);
        summary->show();
        // The decision first, each item 0.04 s after the one before.
        if (moves && before != Phase::summary) {
            grid->activate();
            const Motion arrive = *Motion::policy(Motion::arrive, reduce);
            for (qsizetype i = 0; i < summary->lines().size(); ++i) {
                TransitionPlan plan =
                    MotionTransition::arrival.insertion(QSizeF(summary->lines()[i]->size()), arrive, reduce);
                plan.delay = reduce ? 0 : double(i) * 0.04;
                playTransition(summary->lines()[i], plan);
            }
        }
    } else if (phase != Phase::summary && summary_) {
        delete summary_.data();
    }

    // Each new bounce of the saved pill moves its glyph once.
    if (moves && pill_ && timeline_->savedBounces() > drawnBounces_)
        playBounce(pill_->findChild<QWidget*>(QStringLiteral("pillGlyph")), false, reduce);
}

double SetupDemo::glyphBounce() const {
    QWidget* glyph = pill_ ? pill_->findChild<QWidget*>(QStringLiteral("pillGlyph")) : nullptr;
    const MotionEffect* effect = MotionEffect::find(glyph);
    return effect ? std::abs(effect->look(MotionEffect::Layer::bounce).offset.y()) : 0;
}

double SetupDemo::arrival(const QWidget* surface) const {
    const MotionEffect* effect = MotionEffect::find(surface);
    return effect ? effect->look(MotionEffect::Layer::transition).opacity : 1.0;
}

bool SetupDemo::showsLeavingPrompt() const {
    return leavingPrompt_ && TransitionPlayer::shared().running(leavingPrompt_) > 0;
}

void SetupDemo::framed() {
    // The surfaces are drawn by the stage: it draws again while they move, and once after.
    const bool moving = host_ && TransitionPlayer::shared().runningUnder(host_) > 0;
    if (moving || moved_)
        update();
    moved_ = moving;
}

void SetupDemo::placeHost() {
    if (!host_)
        return;
    host_->layout()->activate();
    host_->resize(host_->minimumSize().expandedTo(host_->layout()->sizeHint()));
    // Laid out and alive (meters poll, the clock ticks), but beside the stage: the stage draws it.
    host_->move(-host_->width() - 1, 0);
    update();
}

bool SetupDemo::eventFilter(QObject* watched, QEvent* event) {
    // A surface's content changed its size (its fonts came with the first show): the surface
    // reports it to the layouts above it, which the panels' own windows do not need.
    if (event->type() == QEvent::LayoutRequest)
        if (auto* surface = qobject_cast<PanelSurface*>(watched)) {
            surface->updateGeometry();
            QTimer::singleShot(0, this, &SetupDemo::placeHost);
        }
    return QWidget::eventFilter(watched, event);
}

double SetupDemo::fit() const {
    const QSize stage = stageSize();
    return stage.width() > 0 ? std::min(1.0, double(width()) / stage.width()) : 1.0;
}

int SetupDemo::heightForWidth(int width) const {
    const QSize stage = stageSize();
    if (stage.width() <= 0)
        return stage.height();
    return int(std::lround(std::min(width, stage.width()) * double(stage.height()) / stage.width()));
}

QSize SetupDemo::minimumSizeHint() const {
    return stageSize() / 2;
}

void SetupDemo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A window narrower than the stage draws all of it smaller.
    painter.scale(fit(), fit());
    const QRectF stage(QPointF(0, 0), QSizeF(stageSize()));
    QPainterPath shape;
    shape.addRoundedRect(stage, 12, 12);
    painter.fillPath(shape, FillRole::color(palette()));
    painter.setClipPath(shape);
    if (!host_)
        return;
    // The surfaces as they stand, moving ones with their transitions, drawn at full size first: a
    // widget's effect clips to its own unscaled area, so it cannot be drawn through a scaled painter.
    const qreal ratio = devicePixelRatioF();
    QImage picture(host_->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    host_->render(&picture, QPoint(), QRegion(host_->rect()), QWidget::DrawChildren);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(drawnAt, drawnAt);
    painter.drawImage(QPointF(0, 0), picture);
}

void SetupDemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !still_) {
        playAgain();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool SetupDemo::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (host_)
            host_->show();
        if (!active_ && !still_) {
            active_ = true;
            play();
        }
        break;
    case QEvent::Hide:
        // The setup window hides the demo while it redraws its first page: only a stage that
        // stays away ends its run.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() && active_) {
                active_ = false;
                timeline_->cancel();
            }
        });
        break;
    case QEvent::Polish:
    case QEvent::ParentChange:
    case QEvent::FontChange:
        if (Design::scale(this).factor() != drawnFactor_)
            rebuild();
        break;
    default:
        break;
    }
    // Built before it reached its window's root, or that root's scale changed.
    if ((event->type() == QEvent::Show || event->type() == Design::scaleChange()) &&
        Design::scale(this).factor() != drawnFactor_) {
        rebuild();
        updateGeometry();
    }
    return handled;
}

} // namespace corvane
