#include "UI/Design/MotionPolicy.h"

#include "Platform/DisplaySettings.h"
#include "UI/Design/DisplayOptionsSource.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace corvane {

namespace {
MotionPolicy* sharedPolicy = nullptr;

const char* const frameAnimationProperty = "corvane.frameAnimation";

QRect between(const QRect& from, const QRect& to, double progress) {
    const auto mix = [progress](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * progress));
    };
    return QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                 QSize(mix(from.width(), to.width()), mix(from.height(), to.height())));
}
} // namespace

MotionPolicy::MotionPolicy(DisplaySettings& desktop, DisplayOptions forced, QObject* parent)
    : QObject(parent), desktop_(desktop), forced_(forced) {
    options_ = fromDesktop();
    connect(&desktop_, &DisplaySettings::changed, this, &MotionPolicy::desktopChanged);
}

MotionPolicy::~MotionPolicy() {
    if (sharedPolicy == this)
        sharedPolicy = nullptr;
}

MotionPolicy& MotionPolicy::shared() {
    if (!sharedPolicy) {
        static MotionPolicy* const fallback = new MotionPolicy(DisplayOptionsSource::current().desktop());
        sharedPolicy = fallback;
    }
    return *sharedPolicy;
}

void MotionPolicy::makeShared() {
    sharedPolicy = this;
}

DisplayOptions MotionPolicy::fromDesktop() const {
    const auto values = desktop_.values();
    return {values.reducesMotion || forced_.reducesMotion,
            values.increasesContrast || forced_.increasesContrast,
            values.reducesTransparency || forced_.reducesTransparency, forced_.showsButtonShapes};
}

void MotionPolicy::desktopChanged() {
    const DisplayOptions next = fromDesktop();
    if (next == options_)
        return;
    options_ = next;
    emit optionsChanged();
}

std::optional<Motion> MotionPolicy::motionFor(WindowMotion motion, bool reduceMotion) {
    if (reduceMotion)
        return std::nullopt;
    switch (motion) {
    case WindowMotion::pillResize:
        return Motion::makeSpring(0.25, 1);
    case WindowMotion::promptCollapse:
        return Motion::makeSpring(0.3, 1);
    case WindowMotion::follow:
        return Motion::follow;
    case WindowMotion::instant:
        return std::nullopt;
    }
    return std::nullopt;
}

QVariantAnimation* MotionPolicy::animate(WindowMotion motion, Changes changes,
                                         std::function<void()> completion) {
    const auto played = motionFor(motion, options_.reducesMotion);
    if (!played) {
        if (changes)
            changes(1.0);
        if (completion)
            completion();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(played->milliseconds());
    animation->setEasingCurve(played->toEasing());
    if (changes)
        connect(animation, &QVariantAnimation::valueChanged, animation,
                [changes](const QVariant& value) { changes(value.toDouble()); });
    // Runs once, whether the animation finishes or is taken over.
    auto done = std::make_shared<std::function<void()>>(std::move(completion));
    const auto finish = [done] {
        if (auto run = std::exchange(*done, {}))
            run();
    };
    connect(animation, &QAbstractAnimation::finished, animation, finish);
    connect(animation, &QObject::destroyed, this, finish);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QVariantAnimation* MotionPolicy::animateFrame(QWidget* window, QRect target, WindowMotion motion,
                                              std::function<void()> alongside) {
    if (!window)
        return nullptr;
    if (auto* running = window->property(frameAnimationProperty).value<QVariantAnimation*>()) {
        window->setProperty(frameAnimationProperty, QVariant());
        delete running; // runs its completion now
    }
    const QRect start = window->geometry();
    QPointer<QWidget> guarded(window);
    // Compared only: the completion of a replaced animation must not clear its successor.
    auto self = std::make_shared<QVariantAnimation*>(nullptr);
    // Runs once, right after the first change of the frame.
    auto along = std::make_shared<std::function<void()>>(std::move(alongside));
    const auto runAlongside = [along] {
        if (auto run = std::exchange(*along, {}))
            run();
    };
    auto* animation = animate(
        motion,
        [guarded, start, target, runAlongside](double progress) {
            if (guarded)
                guarded->setGeometry(between(start, target, progress));
            runAlongside();
        },
        [guarded, self] {
            if (!guarded)
                return;
            if (guarded->property(frameAnimationProperty).value<QVariantAnimation*>() == *self)
                guarded->setProperty(frameAnimationProperty, QVariant());
            guarded->update();
        });
    *self = animation;
    if (animation)
        window->setProperty(frameAnimationProperty, QVariant::fromValue(animation));
    runAlongside();
    return animation;
}

} // namespace corvane
