#include "UI/Panels/MotionTransitions.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
const Motion swapFadeIn = Motion::makeEaseOut(0.15);
const Motion swapFadeOut = Motion::makeEaseOut(0.1);

double swapDelay(WindowMotion motion) {
    switch (motion) {
    case WindowMotion::pillResize:
        return 0.1;
    case WindowMotion::promptCollapse:
        return 0.15;
    case WindowMotion::follow:
        return 0.1;
    case WindowMotion::instant:
        return -0.15; // as long as the fade: shown at once
    }
    return 0;
}
} // namespace

const MotionTransition MotionTransition::arrival{QPointF(0, 8), Edge::none};

QPointF MotionTransition::hiddenOffset(QSizeF size, bool reduceMotion) const {
    if (reduceMotion)
        return {};
    QPointF result = offset;
    switch (edge) {
    case Edge::none:
        break;
    case Edge::top:
        result.ry() -= size.height();
        break;
    case Edge::leading:
        result.rx() -= size.width();
        break;
    case Edge::bottom:
        result.ry() += size.height();
        break;
    case Edge::trailing:
        result.rx() += size.width();
        break;
    }
    return result;
}

TransitionPlan MotionTransition::insertion(QSizeF size, Motion animation, bool reduceMotion) const {
    return {animation, 0, 0, 1, hiddenOffset(size, reduceMotion), {}, 1, 1};
}

TransitionPlan MotionTransition::removal(QSizeF size, Motion animation, bool reduceMotion) const {
    return {animation, 0, 1, 0, {}, hiddenOffset(size, reduceMotion), 1, 1};
}

TransitionPair MotionTransition::rowFromTop(QSizeF rowSize, Motion animation, bool reduceMotion) {
    const MotionTransition in{QPointF(), Edge::top};
    const MotionTransition out{QPointF(), Edge::none};
    return {in.insertion(rowSize, animation, reduceMotion), out.removal(rowSize, animation, reduceMotion)};
}

TransitionPair panelContent(WindowMotion motion, bool reduceMotion) {
    TransitionPlan in{swapFadeIn, reduceMotion ? 0 : swapDelay(motion), 0, 1, {}, {}, 1, 1};
    TransitionPlan out{swapFadeOut, 0, 1, 0, {}, {}, 1, 1};
    return {in, out};
}

TransitionPlan moveOrFadeInPlace(bool appearing) {
    return {Motion::reduced, 0, appearing ? 0.0 : 1.0, appearing ? 1.0 : 0.0, {}, {}, 1, 1};
}

TransitionPlan sectionArrival(int index, bool visible, bool reduceMotion) {
    const double hiddenY = reduceMotion ? 0 : 8;
    TransitionPlan plan;
    plan.animation = reduceMotion ? Motion::reduced : Motion::arrive;
    plan.delay = reduceMotion ? 0 : std::min(std::max(index, 0), 5) * 0.04;
    plan.fromOpacity = visible ? 0 : 1;
    plan.toOpacity = visible ? 1 : 0;
    plan.fromOffset = QPointF(0, visible ? hiddenY : 0);
    plan.toOffset = QPointF(0, visible ? 0 : hiddenY);
    return plan;
}

std::optional<Motion> listReflow(bool reduceMotion) {
    return reduceMotion ? std::nullopt : std::optional<Motion>(Motion::listChange);
}

SymbolReplacement symbolReplaceTransition(bool reduceMotion) {
    return reduceMotion ? SymbolReplacement::crossFade : SymbolReplacement::symbolEffect;
}

std::optional<Bounce> bounceOnce(bool downward, bool reduceMotion) {
    if (reduceMotion)
        return std::nullopt;
    return downward ? Bounce::down : Bounce::up;
}

std::vector<Keyframe> imageBounceOnce(bool reduceMotion) {
    if (reduceMotion)
        return {};
    return {{2, 0.15}, {0, 0.3}};
}

std::optional<Motion> PlaybackTickGlide::change(std::optional<double> seconds, bool reduceMotion) {
    const bool glides = seconds && previous_ && std::isfinite(*seconds) && std::isfinite(*previous_) &&
                        std::abs(*seconds - *previous_) <= 0.2 && !reduceMotion;
    previous_ = seconds;
    return glides ? std::optional<Motion>(Motion::track) : std::nullopt;
}

TransitionPlan celebration(bool active, bool reduceMotion) {
    const double hiddenScale = reduceMotion ? 1 : 0.9;
    TransitionPlan plan;
    plan.animation = reduceMotion ? Motion::reduced : Motion::celebrate;
    plan.fromOpacity = active ? 0 : 1;
    plan.toOpacity = active ? 1 : 0;
    plan.fromScale = active ? hiddenScale : 1;
    plan.toScale = active ? 1 : hiddenScale;
    return plan;
}

QAbstractAnimation* playTransition(QWidget* widget, const TransitionPlan& plan, QPoint base) {
    if (!widget)
        return nullptr;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    QPointer<QWidget> guarded(widget);
    auto apply = [guarded, effect, plan, base](double t) {
        if (!guarded)
            return;
        effect->setOpacity(std::clamp(plan.fromOpacity + (plan.toOpacity - plan.fromOpacity) * t, 0.0, 1.0));
        const QPointF offset = plan.fromOffset + (plan.toOffset - plan.fromOffset) * t;
        guarded->move(base + offset.toPoint());
    };
    const double duration = plan.animation ? plan.animation->duration() : 0;
    // A negative delay as long as the animation leaves nothing to see.
    if (!plan.animation || duration <= 0 || -plan.delay >= duration) {
        apply(1);
        return nullptr;
    }
    apply(0);
    auto* animation = new QVariantAnimation(widget);
    const double skipped = std::max(0.0, -plan.delay);
    animation->setDuration(int(std::lround((duration - skipped) * 1000)));
    const Motion motion = *plan.animation;
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [apply, motion, skipped, duration](const QVariant& value) {
                         const double progress =
                             (skipped + value.toDouble() * (duration - skipped)) / duration;
                         apply(motion.valueAt(progress));
                     });
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    if (plan.delay > 0)
        QTimer::singleShot(int(std::lround(plan.delay * 1000)), animation,
                           [animation] { animation->start(QAbstractAnimation::DeleteWhenStopped); });
    else
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace corvane
