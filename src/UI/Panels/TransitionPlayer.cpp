#include "UI/Panels/TransitionPlayer.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {
TransitionPlayer* sharedPlayer = nullptr;
} // namespace

MotionTiming MotionTiming::of(const Motion& motion, double delay) {
    return {delay, motion.duration(), [motion](double progress) { return motion.valueAt(progress); }};
}

TransitionPlayer::TransitionPlayer(Clock& clock, TimerScheduler& timers, QObject* parent)
    : QObject(parent), clock_(clock), timers_(timers) {}

TransitionPlayer::~TransitionPlayer() {
    if (sharedPlayer == this)
        sharedPlayer = nullptr;
    frames_.reset();
    // What still runs ends where it is, so that its completion has run.
    while (!animations_.empty())
        end(animations_.begin()->first, false);
}

TransitionPlayer& TransitionPlayer::shared() {
    if (!sharedPlayer) {
        static TransitionPlayer* const fallback =
            new TransitionPlayer(Clock::system(), TimerScheduler::main());
        sharedPlayer = fallback;
    }
    return *sharedPlayer;
}

void TransitionPlayer::makeShared() {
    sharedPlayer = this;
}

bool TransitionPlayer::run(QWidget* widget, const QByteArray& channel, const MotionTiming& timing, Step step,
                           std::function<void()> completion) {
    const Key key{widget, channel};
    if (animations_.count(key))
        end(key, false);
    if (!widget || !widget->isVisible() || !(timing.seconds > 0) || -timing.delay >= timing.seconds) {
        if (step)
            step(timing.valueAt(1));
        if (completion)
            completion();
        return false;
    }
    auto animation = std::make_shared<Animation>();
    animation->widget = widget;
    animation->timing = timing;
    animation->step = std::move(step);
    animation->completion = std::move(completion);
    animation->startedAt = clock_.hostTimeNanos();
    animations_[key] = animation;
    watch(widget);
    bool ended = false;
    const double value = valueAt(*animation, animation->startedAt, &ended);
    if (animation->step)
        animation->step(value);
    ensureTicking();
    return true;
}

void TransitionPlayer::watch(QWidget* widget) {
    if (!watched_.insert(widget).second)
        return;
    // Its animations go with it, their completions unrun: there is nothing left to complete.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        watched_.erase(widget);
        for (auto it = animations_.begin(); it != animations_.end();)
            it = it->first.first == widget ? animations_.erase(it) : std::next(it);
    });
}

void TransitionPlayer::ensureTicking() {
    if (animations_.empty() || (frames_ && !sleeping_))
        return;
    sleeping_ = false;
    frames_ = timers_.repeating(frameInterval, [this] { frame(); });
}

std::optional<double> TransitionPlayer::quietFor(const Animation& animation, std::int64_t now) const {
    const MotionTiming& timing = animation.timing;
    if (!(timing.steps > 0))
        return std::nullopt;
    const auto stepAt = [&](std::int64_t at, bool* ended) {
        return std::lround(valueAt(animation, at, ended) * timing.steps);
    };
    bool ended = false;
    const long shown = stepAt(now, &ended);
    // Frames keep the grid of the frame timer, so that a change lands where a frame would show it.
    constexpr auto frameNanos = std::int64_t(frameInterval * 1e9);
    for (int frames = 1;; ++frames) {
        const std::int64_t at = now + frames * frameNanos;
        if (stepAt(at, &ended) != shown || ended)
            return frames == 1 ? std::nullopt : std::optional(double(frames) * frameInterval);
    }
}

void TransitionPlayer::scheduleFrames(std::int64_t now) {
    if (animations_.empty())
        return;
    std::optional<double> quiet;
    for (const auto& entry : animations_) {
        // A delayed start keeps the timer ticking: it is short, and rare.
        const auto wait = quietFor(*entry.second, now);
        if (!wait)
            return ensureTicking();
        quiet = quiet ? std::min(*quiet, *wait) : *wait;
    }
    sleeping_ = true;
    frames_ = timers_.once(*quiet, [this] {
        frames_.reset();
        sleeping_ = false;
        frame();
    });
}

double TransitionPlayer::valueAt(const Animation& animation, std::int64_t now, bool* ended) const {
    const MotionTiming& timing = animation.timing;
    const double elapsed = double(now - animation.startedAt) / 1e9 - timing.delay;
    *ended = elapsed >= timing.seconds;
    const double progress = std::clamp(elapsed / timing.seconds, 0.0, 1.0);
    return timing.valueAt(progress);
}

void TransitionPlayer::frame() {
    const std::int64_t now = clock_.hostTimeNanos();
    std::vector<Key> keys;
    keys.reserve(animations_.size());
    for (const auto& entry : animations_)
        keys.push_back(entry.first);
    for (const Key& key : keys) {
        const auto found = animations_.find(key);
        if (found == animations_.end())
            continue;
        const std::shared_ptr<Animation> animation = found->second;
        if (!animation->widget) {
            animations_.erase(found);
            continue;
        }
        if (!animation->widget->isVisible()) {
            end(key, true);
            continue;
        }
        bool ended = false;
        const double value = valueAt(*animation, now, &ended);
        if (ended)
            end(key, true);
        else if (animation->step)
            animation->step(value);
    }
    if (animations_.empty())
        frames_.reset();
    else
        scheduleFrames(now);
    emit framed();
}

void TransitionPlayer::end(const Key& key, bool toTheEnd) {
    const auto found = animations_.find(key);
    if (found == animations_.end())
        return;
    const std::shared_ptr<Animation> animation = found->second;
    animations_.erase(found);
    if (toTheEnd && animation->step && animation->widget)
        animation->step(animation->timing.valueAt(1));
    if (animation->completion)
        animation->completion();
    if (animations_.empty())
        frames_.reset();
}

void TransitionPlayer::finish(const QWidget* widget, const QByteArray& channel) {
    end({widget, channel}, true);
}

void TransitionPlayer::stop(const QWidget* widget, const QByteArray& channel) {
    end({widget, channel}, false);
}

bool TransitionPlayer::isRunning(const QWidget* widget, const QByteArray& channel) const {
    return animations_.count({widget, channel}) > 0;
}

int TransitionPlayer::running(const QWidget* widget) const {
    return int(std::count_if(animations_.begin(), animations_.end(),
                             [widget](const auto& entry) { return entry.first.first == widget; }));
}

int TransitionPlayer::runningUnder(const QWidget* ancestor) const {
    return int(std::count_if(animations_.begin(), animations_.end(), [ancestor](const auto& entry) {
        const QWidget* widget = entry.second->widget.data();
        return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
    }));
}

} // namespace corvane
