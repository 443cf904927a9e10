#include "UI/Panels/MotionTransitions.h"

#include "UI/Panels/TransitionPlayer.h"

#include <QPainter>
#include <QPointer>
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

ReplacementPlan symbolReplacement(ReplaceEffect effect, double side, bool reduceMotion) {
    if (symbolReplaceTransition(reduceMotion) == SymbolReplacement::crossFade)
        return {Motion::reduced, {0, {}, 1}, {0, {}, 1}};
    const double travel = side / 3;
    switch (effect) {
    case ReplaceEffect::plain:
        break;
    case ReplaceEffect::downUp:
        return {Motion::state, {0, QPointF(0, travel), 0.6}, {0, QPointF(0, travel), 0.6}};
    case ReplaceEffect::offUp:
        return {Motion::state, {0, {}, 1}, {0, QPointF(0, travel), 0.8}};
    }
    return {Motion::state, {0, {}, 0.5}, {0, {}, 0.5}};
}

TransitionLook startLook(const TransitionPlan& plan) {
    return {plan.fromOpacity, plan.fromOffset, plan.fromScale};
}

TransitionLook endLook(const TransitionPlan& plan) {
    return {plan.toOpacity, plan.toOffset, plan.toScale};
}

namespace {
const QByteArray transitionChannel = QByteArrayLiteral("transition");
const QByteArray bounceChannel = QByteArrayLiteral("bounce");
const QByteArray replacementChannel = QByteArrayLiteral("replacement");

using Layer = MotionEffect::Layer;

// Shows what a widget leaves behind while it is being replaced: a picture, deaf to the pointer
// and silent to assistive technologies.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
        setProperty("corvane.leavingPicture", true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(QPointF(), picture_);
    }

private:
    QPixmap picture_;
};
} // namespace

bool playTransition(QWidget* widget, const TransitionPlan& plan, std::function<void()> completion) {
    if (!widget) {
        if (completion)
            completion();
        return false;
    }
    TransitionPlayer& player = TransitionPlayer::shared();
    MotionEffect* effect = MotionEffect::of(widget);
    // Interrupted: on from where the running one had come.
    const TransitionLook from =
        player.isRunning(widget, transitionChannel) ? effect->look(Layer::transition) : startLook(plan);
    const TransitionLook to = endLook(plan);
    if (!plan.animation) {
        player.stop(widget, transitionChannel);
        effect->setLook(Layer::transition, to);
        if (completion)
            completion();
        return false;
    }
    QPointer<MotionEffect> guarded(effect);
    return player.run(
        widget, transitionChannel, MotionTiming::of(*plan.animation, plan.delay),
        [guarded, from, to](double t) {
            if (guarded)
                guarded->setLook(Layer::transition, TransitionLook::between(from, to, t));
        },
        std::move(completion));
}

QWidget* leaveAsPicture(QWidget* leaving, const TransitionPlan& removal) {
    if (!leaving || !leaving->isVisible())
        return nullptr;
    return leaveAsPicture(pictureOf(leaving), leaving->parentWidget(), leaving->geometry(), removal);
}

QWidget* leaveAsPicture(const QPixmap& shown, QWidget* parent, const QRect& geometry,
                        const TransitionPlan& removal) {
    if (!parent || shown.isNull() || !removal.animation || !parent->isVisible())
        return nullptr;
    auto* picture = new LeavingPicture(shown, parent);
    picture->setGeometry(geometry);
    picture->show();
    picture->raise();
    QPointer<QWidget> guarded(picture);
    if (!playTransition(picture, removal, [guarded] {
            if (guarded)
                guarded->deleteLater();
        }))
        return nullptr;
    return picture;
}

bool playBounce(QWidget* widget, bool downward, bool reduceMotion, double delay,
                std::function<void()> completion) {
    const auto bounce = bounceOnce(downward, reduceMotion);
    if (!widget || !bounce) {
        if (completion)
            completion();
        return false;
    }
    // Down (or up) and back along the keyframes, each segment a spring without overshoot.
    const std::vector<Keyframe> keys = imageBounceOnce(false);
    double total = 0;
    for (const Keyframe& key : keys)
        total += key.seconds;
    const double sign = *bounce == Bounce::down ? 1 : -1;
    const Motion spring = Motion::makeSpring(0.5, 1);
    MotionTiming timing;
    timing.delay = delay;
    timing.seconds = total;
    timing.ease = [keys, total, sign, spring](double progress) {
        if (progress >= 1)
            return sign * keys.back().yOffset;
        double at = progress * total;
        double from = 0;
        for (const Keyframe& key : keys) {
            if (at < key.seconds)
                return sign * (from + (key.yOffset - from) * spring.valueAt(at / key.seconds));
            at -= key.seconds;
            from = key.yOffset;
        }
        return sign * from;
    };
    QPointer<MotionEffect> effect(MotionEffect::of(widget));
    return TransitionPlayer::shared().run(
        widget, bounceChannel, timing,
        [effect](double y) {
            if (effect)
                effect->setLook(Layer::bounce, {1, QPointF(0, y), 1});
        },
        std::move(completion));
}

namespace {
bool playReplacementPlan(QWidget* widget, const QPixmap& before, const ReplacementPlan& plan,
                         std::optional<QPointF> at, double delay) {
    if (!widget)
        return false;
    QPointer<MotionEffect> effect(MotionEffect::of(widget));
    const auto clear = [effect] {
        if (!effect)
            return;
        effect->setLook(Layer::replacement, {});
        effect->setLeaving({});
    };
    if (before.isNull() || !widget->isVisible()) {
        TransitionPlayer::shared().stop(widget, replacementChannel);
        clear();
        return false;
    }
    TransitionPlayer::shared().stop(widget, replacementChannel);
    effect->setLeaving(before, {}, at);
    return TransitionPlayer::shared().run(
        widget, replacementChannel, MotionTiming::of(plan.animation, delay),
        [effect, plan](double t) {
            if (!effect)
                return;
            effect->setLeavingLook(TransitionLook::between({}, plan.outgoing, t));
            effect->setLook(Layer::replacement, TransitionLook::between(plan.incoming, {}, t));
        },
        clear);
}
} // namespace

bool playReplacement(QWidget* widget, const QPixmap& before, ReplaceEffect effect, bool reduceMotion,
                     std::optional<Motion> animation) {
    const double side = widget ? widget->height() : 0;
    ReplacementPlan plan = symbolReplacement(effect, side, reduceMotion);
    if (animation && !reduceMotion)
        plan.animation = *animation;
    return playReplacementPlan(widget, before, plan, std::nullopt, 0);
}

bool playCrossFade(QWidget* widget, const QPixmap& before, const Motion& animation, bool reduceMotion,
                   double delay) {
    const ReplacementPlan plan{*Motion::policy(animation, reduceMotion), {0, {}, 1}, {0, {}, 1}};
    return playReplacementPlan(widget, before, plan, QPointF(0, 0), reduceMotion ? 0 : delay);
}

QPixmap pictureOf(QWidget* widget) {
    if (!widget || widget->size().isEmpty())
        return {};
    // As it looks at rest: a transition under way is not part of the picture.
    MotionEffect* effect = MotionEffect::find(widget);
    const bool enabled = effect && effect->isEnabled();
    if (enabled)
        effect->setEnabled(false);
    // Without the window's background: the picture fades over what lies behind the widget (a
    // hovered button's fill), not over a square of its own.
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (enabled)
        effect->setEnabled(true);
    return picture;
}

} // namespace corvane
