#pragma once

#include "UI/Design/Motion.h"
#include "UI/Design/WindowMotion.h"
#include "UI/Panels/MotionEffect.h"

#include <QPixmap>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace corvane {

// One step of a transition or one-shot effect, as plain values: from where to where, with which
// animation after which delay. The plans below depend only on their inputs and reduce motion, so
// tests read them; playTransition() and the functions after it play them on widgets.
struct TransitionPlan {
    std::optional<Motion> animation; // none: the change is immediate
    double delay = 0;                // seconds; negative starts that far into the animation
    double fromOpacity = 1;
    double toOpacity = 1;
    QPointF fromOffset;
    QPointF toOffset;
    double fromScale = 1; // about the centre
    double toScale = 1;
    bool operator==(const TransitionPlan&) const = default;
};

// A content coming in (insertion) and going out (removal).
struct TransitionPair {
    TransitionPlan insertion;
    TransitionPlan removal;
};

// A fade with an offset, and optionally a full-size slide from an edge; under reduced motion a
// fade in place.
struct MotionTransition {
    enum class Edge { none, top, leading, bottom, trailing };
    QPointF offset;
    Edge edge = Edge::none;

    // Hidden → shown and shown → hidden for content of that size, played with animation.
    TransitionPlan insertion(QSizeF size, Motion animation, bool reduceMotion) const;
    TransitionPlan removal(QSizeF size, Motion animation, bool reduceMotion) const;
    QPointF hiddenOffset(QSizeF size, bool reduceMotion) const;

    // Fades in while rising 8 px.
    static const MotionTransition arrival;
    // A new row slides down from one row height above while fading in; a removed row fades in place.
    static TransitionPair rowFromTop(QSizeF rowSize, Motion animation, bool reduceMotion);
};

// The swap of a panel's content during a window resize: the new content fades in (ease-out
// 0.15 s) after a delay that follows the window's motion, none under reduced motion; the old one
// fades out in 0.1 s.
TransitionPair panelContent(WindowMotion motion, bool reduceMotion);

// The still content under reduced motion, else the moving one.
template <typename T> const T& motionAlternative(bool reduceMotion, const T& still, const T& moving) {
    return reduceMotion ? still : moving;
}

// The identity of a content that changes place: the same view moves (id alone), or under reduced
// motion the old view fades out and a new one fades in at the new place (id and place).
template <typename Id, typename Place>
std::pair<Id, std::optional<Place>> moveOrFadeIdentity(const Id& id, const Place& place, bool reduceMotion) {
    return {id, reduceMotion ? std::optional<Place>(place) : std::nullopt};
}
TransitionPlan moveOrFadeInPlace(bool appearing);

// A summary section arriving: staggered by min(index, 5) × 0.04 s, rising 8 px with Motion::arrive;
// under reduced motion a fade with Motion::reduced and no delay.
TransitionPlan sectionArrival(int index, bool visible, bool reduceMotion);

// List reflow: Motion::listChange, none under reduced motion.
std::optional<Motion> listReflow(bool reduceMotion);

// A symbol replaced by another: the symbol effect, or a cross-fade under reduced motion.
enum class SymbolReplacement { symbolEffect, crossFade };
SymbolReplacement symbolReplaceTransition(bool reduceMotion);

// A symbol's bounce on each change of its value: none under reduced motion.
enum class Bounce { up, down };
std::optional<Bounce> bounceOnce(bool downward, bool reduceMotion);

// The keyframes of an image's bounce (y offset down, seconds): 2 px in 0.15 s, back in 0.3 s; none
// under reduced motion.
struct Keyframe {
    double yOffset;
    double seconds;
    bool operator==(const Keyframe&) const = default;
};
std::vector<Keyframe> imageBounceOnce(bool reduceMotion);

// The playback position: glides with Motion::track for steps of at most 0.2 s after a previous
// value, else jumps (seeks, the first value).
class PlaybackTickGlide {
public:
    std::optional<Motion> change(std::optional<double> seconds, bool reduceMotion);

private:
    std::optional<double> previous_;
};

// A celebration appearing: fades in and grows from 90 % with Motion::celebrate; under reduced
// motion a fade with Motion::reduced.
TransitionPlan celebration(bool active, bool reduceMotion);

// How a replaced symbol gives way to the new one: the plain replacement shrinks the old one away
// while the new one grows into place; down-up moves the old one down and brings the new one up from
// below; off-up fades the old one where it is while the new one rises. Under reduced motion a
// cross-fade.
enum class ReplaceEffect { plain, downUp, offUp };
struct ReplacementPlan {
    Motion animation;
    TransitionLook outgoing; // where the old content goes (from the identity)
    TransitionLook incoming; // where the new content comes from (to the identity)
};
// side: the symbol's height, for the moving effects.
ReplacementPlan symbolReplacement(ReplaceEffect effect, double side, bool reduceMotion);

// The looks at either end of a plan.
TransitionLook startLook(const TransitionPlan& plan);
TransitionLook endLook(const TransitionPlan& plan);

// Playing the plans on widgets, through the widget's MotionEffect on the shared TransitionPlayer:
// the widget keeps its geometry while its picture moves, and each completion runs exactly once.
// Each returns whether it animates; when it does not, the end is in place and the completion has
// run before it returns.
//
// A plan played while another plays on the same widget starts from where that one had come.
bool playTransition(QWidget* widget, const TransitionPlan& plan, std::function<void()> completion = {});
// A content that goes while its place is taken: a picture of it stands where it stood, over its
// parent, plays removal and goes; the content itself may go at once. Returns the picture, or null
// when there is nothing to see go (no animation, or a hidden window).
QWidget* leaveAsPicture(QWidget* leaving, const TransitionPlan& removal);
// The same for a picture taken earlier, standing at geometry in parent.
QWidget* leaveAsPicture(const QPixmap& picture, QWidget* parent, const QRect& geometry,
                        const TransitionPlan& removal);
// One bounce of a symbol (imageBounceOnce's keyframes, upward unless downward), after the delay;
// none under reduced motion.
bool playBounce(QWidget* widget, bool downward, bool reduceMotion, double delay = 0,
                std::function<void()> completion = {});
// The widget now shows new content; before is a picture of what it showed.
bool playReplacement(QWidget* widget, const QPixmap& before, ReplaceEffect effect, bool reduceMotion,
                     std::optional<Motion> animation = std::nullopt);
// An opacity content transition: the old picture fades out at the widget's top left while the new
// content fades in, with the policy's animation (Motion::reduced under reduced motion).
bool playCrossFade(QWidget* widget, const QPixmap& before, const Motion& animation, bool reduceMotion,
                   double delay = 0);
// A picture of the widget as it looks now, for a replacement or a cross-fade.
QPixmap pictureOf(QWidget* widget);

} // namespace corvane
