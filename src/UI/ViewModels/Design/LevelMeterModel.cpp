#include "UI/ViewModels/Design/LevelMeterModel.h"

#include "Support/App/AppPreferences.h"
#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// The reference date of the stepped schedule, 2001-01-01 00:00:00 UTC.
const Date steppedAnchor = dateFromSecondsSince1970(978307200.0);
constexpr double steppedInterval = 0.25;
constexpr double smoothInterval = 1.0 / 30;
} // namespace

LevelMeterModel::LevelMeterModel(Services services, Form form, QString callLabel, QString appName,
                                 QObject* parent)
    : QObject(parent), monitor_(services.monitor), preferences_(services.preferences),
      clock_(services.clock ? *services.clock : Clock::system()),
      timers_(services.timers ? *services.timers : TimerScheduler::main()), form_(form),
      callLabel_(std::move(callLabel)), appName_(std::move(appName)), lease_(services.monitor) {
    connect(monitor_.get(), &LevelMonitor::lanesChanged, this, &LevelMeterModel::monitorChanged);
    if (preferences_) {
        showMeters_ = preferences_->showLevelMeters();
        connect(preferences_, &AppPreferences::changed, this, [this] {
            showMeters_ = preferences_->showLevelMeters();
            attachOrDetach();
            scheduleRedraws();
            emit changed();
        });
    }
}

LevelMeterModel::~LevelMeterModel() = default;

bool LevelMeterModel::showsMeters() const {
    return showMeters_;
}

void LevelMeterModel::setReduceMotion(bool reduce) {
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    attachOrDetach();
    scheduleRedraws();
    emit changed();
}

Date LevelMeterModel::now() const {
    return clock_.now();
}

LevelMeterModel::WordsKey LevelMeterModel::wordsKey(Lane which) const {
    const LaneState& state = monitor_->lane(which);
    return {state.attention,          state.muted,  state.wordBesideLane(), state.isReceiving(),
            state.spokenValue().kind, showsMeters()};
}

LevelMeterModel::LaneView LevelMeterModel::lane(Lane which) const {
    const LaneState& state = monitor_->lane(which);
    LaneView view;
    view.inTrouble = !state.attention.isNone();
    if (which == Lane::you) {
        view.symbolName =
            view.inTrouble || state.muted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill");
        view.secondaryTone = !view.inTrouble && state.muted;
        view.caption = L10n::text("You");
        view.accessibleLabel = L10n::text("Your microphone level");
    } else {
        view.symbolName =
            view.inTrouble ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
        view.caption = callLabel_;
        view.accessibleLabel = L10n::filled("%@ level", {callLabel_});
    }
    if (showsMeters()) {
        if (form_ == Form::wide)
            if (const auto word = state.wordBesideLane())
                view.word = LaneState::text(*word, appName_);
    } else {
        const LaneState::Word word = view.inTrouble        ? LaneState::Word::unavailable
                                     : state.muted         ? LaneState::Word::muted
                                     : state.isReceiving() ? LaneState::Word::receiving
                                                           : LaneState::Word::silent;
        view.word = LaneState::text(word, appName_);
    }
    view.accessibleValue = LaneState::text(state.spokenValue(), appName_);
    return view;
}

LevelMeterModel::Drawing LevelMeterModel::drawing() const {
    if (!showsMeters())
        return Drawing::none;
    if (reduceMotion_)
        return Drawing::stepped;
    return form_ == Form::wide ? Drawing::bar : Drawing::history;
}

MeterCadence LevelMeterModel::cadence() const {
    return !showsMeters() || reduceMotion_ ? MeterCadence::stepped : MeterCadence::smooth;
}

bool LevelMeterModel::isIdle(Date at) const {
    return monitor_->you().isIdle(at) && monitor_->call().isIdle(at);
}

bool LevelMeterModel::movesBetweenPolls(Date at) const {
    switch (drawing()) {
    case Drawing::bar:
        return !isIdle(at);
    case Drawing::history:
        return (monitor_->you().collapsedAt || monitor_->call().collapsedAt) && !isIdle(at);
    case Drawing::none:
    case Drawing::stepped:
        break;
    }
    return false;
}

LevelMeterModel::Bar LevelMeterModel::bar(const LaneState& lane, Date at, double w, double h) {
    Bar result;
    const double level = lane.levelAt(at);
    if (w * level > 0)
        result.level = QRectF(0, 0, w * level, h);
    const double peak = lane.peakHoldAt(at);
    if (peak > 0.01)
        result.peak = QRectF(std::min(w * peak, w - 2), 0, 2, h);
    return result;
}

QList<QRectF> LevelMeterModel::historyBars(const std::array<double, LaneState::historyLength>& history,
                                           double w, double h) {
    QList<QRectF> bars;
    const double n = LaneState::historyLength;
    const double x0 = std::max(w - 2 * n + 1, 0.0);
    for (int i = 0; i < LaneState::historyLength; ++i) {
        const double v = history[static_cast<std::size_t>(i)];
        if (!(v > 0))
            continue;
        const double height = std::max(h * v, 1.0);
        bars.append(QRectF(x0 + 2 * i, h - height, 1, height));
    }
    return bars;
}

QList<LevelMeterModel::Segment> LevelMeterModel::segments(int lit, double w, double h) {
    QList<Segment> result;
    const double s = (w - 12) / 5;
    for (int i = 0; i < 5; ++i)
        result.append({QRectF(i * (s + 3), 0, s, h), i < lit});
    return result;
}

double LevelMeterModel::untilNextStep(Date now) {
    const double since = secondsBetween(steppedAnchor, now);
    const double next = (std::floor(since / steppedInterval) + 1) * steppedInterval;
    return std::clamp(next - since, 0.0, steppedInterval);
}

void LevelMeterModel::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    attachOrDetach();
    scheduleRedraws();
}

void LevelMeterModel::setWindowVisible(bool visible) {
    if (visible == windowVisible_)
        return;
    windowVisible_ = visible;
    attachOrDetach();
    scheduleRedraws();
}

void LevelMeterModel::attachOrDetach() {
    if (shown_ && windowVisible_)
        lease_.attach(cadence()); // a new cadence moves the hold over; the same one changes nothing
    else
        lease_.detach();
}

void LevelMeterModel::monitorChanged() {
    emit changed();
    if (isRedrawing())
        return;
    // Between polls the history stands still: it is drawn as it is published.
    if (drawing() == Drawing::history && shown_ && windowVisible_)
        redraw();
    // A published change wakes a smooth meter that paused while nothing moved.
    scheduleRedraws();
}

void LevelMeterModel::scheduleRedraws() {
    redraw_.reset();
    firstStep_.reset();
    if (!shown_ || !windowVisible_ || drawing() == Drawing::none)
        return;
    if (drawing() == Drawing::stepped) {
        // All stepped meters redraw on the same quarter seconds.
        firstStep_ = timers_.once(untilNextStep(clock_.now()), [this] {
            redraw();
            redraw_ = timers_.repeating(steppedInterval, [this] { redraw(); });
        });
        return;
    }
    if (!movesBetweenPolls(clock_.now()))
        return;
    redraw_ = timers_.repeating(smoothInterval, [this] {
        redraw();
        if (!movesBetweenPolls(clock_.now()))
            redraw_->cancel(); // paused until the monitor publishes again
    });
}

bool LevelMeterModel::isRedrawing() const {
    return (redraw_ && redraw_->isActive()) || (firstStep_ && firstStep_->isActive());
}

void LevelMeterModel::redraw() {
    ++frames_;
    emit frame();
}

} // namespace corvane
