#include "UI/Setup/SetupDemo.h"

#include "Audio/LevelMonitor.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "UI/Design/DesignContext.h"
#include "UI/Design/FillRole.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/TextScale.h"
#include "UI/Panels/MotionTransitions.h"
#include "UI/Panels/PanelSurface.h"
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
    drawnFactor_ = k;
    drawnPhase_ = timeline_->phase();
    entrances_.clear();
    // A held phase shows at once; a run's surfaces arrive as they come on stage.
    const bool moves =
        !still_ && !(services_.heldPhase && SetupDemoTimeline::phaseNamed(*services_.heldPhase));
    const bool bounces = moves && timeline_->savedBounces() > drawnBounces_;
    drawnBounces_ = timeline_->savedBounces();
    // A bounce under way goes on in the pill that replaces this one.
    std::optional<Date> bouncing;
    if (moves && glyphDrop() > 0)
        bouncing = bounce_->startedAt;
    bounce_.reset();
    // The prompt leaves the stage as the pill is about to come: a picture of it fades out.
    departure_.reset();
    if (host_ && moves && before == Phase::prompt && drawnPhase_ == Phase::handoff)
        if (auto* leaving = host_->findChild<DemoPrompt*>()) {
            const qreal ratio = devicePixelRatioF();
            QImage picture(leaving->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            leaving->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            Clock& clock = services_.clock ? *services_.clock : Clock::system();
            departure_ = Departure{picture, QPointF(leaving->mapTo(host_.data(), QPoint())), clock.now()};
            drawFrames();
        }
    if (host_) {
        host_->hide();
        host_->deleteLater();
    }
    const QSize stage = stageSize();
    auto* host = new QWidget(this);
    host->setObjectName(QStringLiteral("demoLayoutStage"));
    host->setAttribute(Qt::WA_TransparentForMouseEvents);
    host->setMinimumSize(int(std::lround(stage.width() / drawnAt)),
                         int(std::lround(stage.height() / drawnAt)));
    LevelMeterModel::Services meter{monitor_, nullptr, services_.clock, services_.timers};
    const auto pill = [&](const DemoPill::State& state) {
        auto* made = new DemoPill(state, meter, k);
        connect(made, &DemoPill::redrawn, this, qOverload<>(&QWidget::update));
        return made;
    };
    if (still_) {
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(16);
        row->addWidget(new DemoPrompt(k), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(16);
        column->addWidget(pill({true, true, false, timeline_->recordingStartedAt()}));
        column->addWidget(new DemoSummary(true, 240, k));
        column->addStretch(1);
        row->addLayout(column);
        row->addStretch(1);
    } else {
        auto* grid = new QGridLayout(host);
        grid->setContentsMargins(24, 24, 24, 24);
        const Phase phase = timeline_->phase();
        const auto showsPill = [](Phase p) {
            return p == Phase::recording || p == Phase::stopped || p == Phase::saved || p == Phase::summary;
        };
        if (phase == Phase::summary) {
            auto* summary = new DemoSummary(true, 340, k);
            grid->addWidget(summary, 0, 0, Qt::AlignTop | Qt::AlignLeft);
            // The decision first, each item 0.04 s after the one before.
            if (moves && before != Phase::summary)
                for (int i = 0; i < summary->lines().size(); ++i)
                    arrive(summary->lines()[i], Motion::arrive, i * 0.04);
        }
        if (phase == Phase::prompt) {
            auto* prompt = new DemoPrompt(k);
            grid->addWidget(prompt, 0, 0, Qt::AlignBottom | Qt::AlignRight);
            if (moves && before != Phase::prompt)
                arrive(prompt, Motion::enter, 0);
        }
        if (showsPill(phase)) {
            const bool saved = phase == Phase::saved || phase == Phase::summary;
            auto* made = pill({saved, timeline_->callIDArrived(), phase == Phase::recording,
                               timeline_->recordingStartedAt()});
            grid->addWidget(made, 0, 0, Qt::AlignBottom | Qt::AlignRight);
            if (moves && !showsPill(before))
                arrive(made, Motion::enter, 0);
        }
        grid->setRowStretch(0, 1);
        grid->setColumnStretch(0, 1);
        if (bounces || bouncing)
            if (auto* glyph = host->findChild<QWidget*>(QStringLiteral("pillGlyph"))) {
                Clock& clock = services_.clock ? *services_.clock : Clock::system();
                bounce_ = Bounce{glyph, bounces ? clock.now() : *bouncing};
                drawFrames();
            }
    }
    host_ = host;
    Design::refresh(host);
    // The surfaces measure themselves with their final fonts. What does not fit the stage
    // overflows it and is cut off at its edge, as fixed-width surfaces would be.
    for (auto* surface : host->findChildren<PanelSurface*>()) {
        surface->installEventFilter(this);
        surface->updateGeometry();
    }
    placeHost();
    if (isVisible())
        host->show();
    updateGeometry();
    update();
    // Again once the surfaces have their layout.
    QTimer::singleShot(0, this, qOverload<>(&QWidget::update));
}

void SetupDemo::arrive(QWidget* surface, Motion motion, double delay) {
    Clock& clock = services_.clock ? *services_.clock : Clock::system();
    entrances_.push_back({surface, clock.now(), delay, motion});
    drawFrames();
}

double SetupDemo::progress(Date startedAt, double delay, const Motion& motion) const {
    const Clock& clock = services_.clock ? *services_.clock : Clock::system();
    const double duration = motion.duration();
    const double elapsed = secondsBetween(startedAt, clock.now()) - delay;
    if (duration <= 0 || elapsed >= duration)
        return 1;
    return elapsed <= 0 ? 0 : motion.valueAt(elapsed / duration);
}

double SetupDemo::glyphDrop() const {
    if (!bounce_ || !bounce_->glyph)
        return 0;
    const Clock& clock = services_.clock ? *services_.clock : Clock::system();
    // Down and back up along the image bounce's keyframes.
    double at = secondsBetween(bounce_->startedAt, clock.now());
    double from = 0;
    for (const Keyframe& frame : imageBounceOnce(false)) {
        if (at < frame.seconds)
            return from + (frame.yOffset - from) * std::max(at, 0.0) / frame.seconds;
        at -= frame.seconds;
        from = frame.yOffset;
    }
    return 0;
}

bool SetupDemo::moving() const {
    if (departure_ && progress(departure_->startedAt, 0, Motion::exit) < 1)
        return true;
    if (glyphDrop() > 0)
        return true;
    return std::any_of(entrances_.begin(), entrances_.end(),
                       [this](const Entrance& e) { return arrivalNow(e.surface.data()).has_value(); });
}

void SetupDemo::drawFrames() {
    if (frames_)
        return;
    TimerScheduler& timers = services_.timers ? *services_.timers : TimerScheduler::main();
    frames_ = timers.repeating(1.0 / 60, [this] {
        update();
        // The timer ends after its own turn.
        if (!moving())
            QTimer::singleShot(0, this, [this] {
                if (moving())
                    return;
                entrances_.clear();
                departure_.reset();
                bounce_.reset();
                frames_.reset();
            });
    });
}

std::optional<SetupDemo::Arrival> SetupDemo::arrivalNow(const QWidget* surface) const {
    const Clock& clock = services_.clock ? *services_.clock : Clock::system();
    for (const Entrance& entrance : entrances_) {
        if (entrance.surface.data() != surface)
            continue;
        const double duration = entrance.motion.duration();
        const double elapsed = secondsBetween(entrance.startedAt, clock.now()) - entrance.delay;
        if (duration <= 0 || elapsed >= duration)
            return std::nullopt;
        // Rises 8 points into place while it fades in.
        const double t = progress(entrance.startedAt, entrance.delay, entrance.motion);
        return Arrival{QPointF(0, 8 * (1 - t)), std::clamp(t, 0.0, 1.0)};
    }
    return std::nullopt;
}

double SetupDemo::arrival(const QWidget* surface) const {
    const auto now = arrivalNow(surface);
    return now ? now->opacity : 1.0;
}

bool SetupDemo::showsLeavingPrompt() const {
    return departure_ && progress(departure_->startedAt, 0, Motion::exit) < 1;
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
    painter.scale(drawnAt, drawnAt);
    // What arrives is drawn on its own, faded and lowered; the rest as it stands.
    QRegion settled(host_->rect());
    std::vector<std::pair<QWidget*, Arrival>> arriving;
    for (const Entrance& entrance : entrances_)
        if (const auto now = entrance.surface ? arrivalNow(entrance.surface.data()) : std::nullopt) {
            settled -= QRect(entrance.surface->mapTo(host_.data(), QPoint()), entrance.surface->size());
            arriving.emplace_back(entrance.surface.data(), *now);
        }
    const double drop = glyphDrop();
    if (drop > 0)
        settled -= QRect(bounce_->glyph->mapTo(host_.data(), QPoint()), bounce_->glyph->size());
    host_->render(&painter, QPoint(), settled, QWidget::DrawChildren);
    if (drop > 0) {
        // The glyph's own square, lowered; the pill behind it is drawn around it.
        QWidget* glyph = bounce_->glyph.data();
        const QPoint at = glyph->mapTo(host_.data(), QPoint());
        QWidget* card = glyph->parentWidget();
        while (card && !qobject_cast<PanelSurface*>(card))
            card = card->parentWidget();
        if (card) {
            painter.save();
            painter.setClipRect(QRect(at, glyph->size()));
            // The card alone, without what stands on it.
            card->render(&painter, card->mapTo(host_.data(), QPoint()), QRegion(),
                         QWidget::DrawWindowBackground);
            painter.restore();
        }
        glyph->render(&painter, at + QPoint(0, int(std::lround(drop))), QRegion(), QWidget::DrawChildren);
    }
    if (departure_) {
        // Fades out while it sinks 8 points.
        const double t = progress(departure_->startedAt, 0, Motion::exit);
        if (t < 1) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setOpacity(std::clamp(1 - t, 0.0, 1.0));
            painter.drawImage(departure_->at + QPointF(0, 8 * t), departure_->picture);
            painter.restore();
        }
    }
    for (const auto& [surface, now] : arriving) {
        if (now.opacity <= 0)
            continue;
        const qreal ratio = devicePixelRatioF();
        QImage picture(surface->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        surface->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(now.opacity);
        painter.drawImage(QPointF(surface->mapTo(host_.data(), QPoint())) + now.offset, picture);
        painter.restore();
    }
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
