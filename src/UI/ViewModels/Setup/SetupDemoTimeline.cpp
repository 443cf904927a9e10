#include "UI/ViewModels/Setup/SetupDemoTimeline.h"

#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <array>
#include <cmath>

namespace corvane {

namespace {
constexpr double callLaneOffset = 1.7;
} // namespace

void DemoLevelTrack::start() {
    const Running running{clock_.now(), clock_.hostTimeNanos()};
    std::lock_guard lock(mutex_);
    running_ = running;
}

void DemoLevelTrack::stop() {
    std::lock_guard lock(mutex_);
    running_.reset();
}

float DemoLevelTrack::level(double t, double phaseOffset) {
    const double envelope = std::max(std::sin(2.1 * t + phaseOffset), 0.0) * 0.45;
    const double flutter = 0.6 + 0.4 * std::sin(23 * t + phaseOffset);
    return float(flutter * envelope + 0.03);
}

std::optional<CaptureSample> DemoLevelTrack::sample() const {
    std::optional<Running> running;
    {
        std::lock_guard lock(mutex_);
        running = running_;
    }
    if (!running)
        return std::nullopt;
    const double t = secondsBetween(running->startedAt, clock_.now());
    const std::int64_t host = clock_.hostTimeNanos();
    const auto lane = [&](double offset) {
        AudioLaneSample sample;
        sample.level = level(t, offset);
        sample.peak = 0.5f;
        sample.startedAt = running->hostStartedAt;
        sample.lastBufferAt = host;
        sample.lastAudioAt = host;
        return sample;
    };
    return CaptureSample{QStringLiteral("demo"), lane(0), lane(callLaneOffset), std::nullopt, t};
}

namespace {
const std::array<const char*, 7> phaseNames{"idle",    "prompt", "handoff", "recording",
                                            "stopped", "saved",  "summary"};
} // namespace

QString SetupDemoTimeline::rawValue(Phase phase) {
    return QString::fromLatin1(phaseNames[std::size_t(phase)]);
}

std::optional<SetupDemoTimeline::Phase> SetupDemoTimeline::phaseNamed(const QString& raw) {
    for (std::size_t i = 0; i < phaseNames.size(); ++i)
        if (raw == QLatin1String(phaseNames[i]))
            return Phase(i);
    return std::nullopt;
}

SetupDemoTimeline::SetupDemoTimeline(const Clock& clock, TimerScheduler& timers, QObject* parent)
    : QObject(parent), clock_(clock), timers_(timers), track_(clock), recordingStartedAt_(clock.now()) {}

SetupDemoTimeline::~SetupDemoTimeline() = default;

void SetupDemoTimeline::setPhase(Phase phase) {
    phase_ = phase;
    emit changed();
}

void SetupDemoTimeline::cancel() {
    ++generation_;
    pending_.reset();
    track_.stop();
}

void SetupDemoTimeline::play(bool reduceMotion, const std::optional<QString>& heldPhase) {
    cancel();
    callIDArrived_ = false;
    savedBounces_ = 0;
    setPhase(Phase::idle);
    if (reduceMotion)
        return;
    if (heldPhase)
        if (const auto phase = phaseNamed(*heldPhase)) {
            emit logLine(QStringLiteral("qa hooks: holding the setup demo at ") + *heldPhase);
            hold(*phase);
            return;
        }
    step(0);
}

void SetupDemoTimeline::after(double seconds, int next) {
    const std::uint64_t generation = generation_;
    pending_ = timers_.once(seconds, [this, generation, next] {
        if (generation == generation_)
            step(next);
    });
}

void SetupDemoTimeline::step(int index) {
    switch (index) {
    case 0:
        setPhase(Phase::prompt);
        after(1.5, 1);
        return;
    case 1:
        setPhase(Phase::handoff);
        after(0.15, 2);
        return;
    case 2:
        recordingStartedAt_ = clock_.now();
        track_.start();
        setPhase(Phase::recording);
        after(0.35, 3);
        return;
    case 3:
        callIDArrived_ = true;
        emit changed();
        after(2.0, 4);
        return;
    case 4:
        track_.stop();
        setPhase(Phase::stopped);
        after(0.15, 5);
        return;
    case 5:
        setPhase(Phase::saved);
        after(0.15, 6);
        return;
    case 6:
        ++savedBounces_;
        emit changed();
        after(0.2, 7);
        return;
    default:
        setPhase(Phase::summary);
    }
}

void SetupDemoTimeline::hold(Phase phase) {
    callIDArrived_ = phase != Phase::prompt;
    recordingStartedAt_ = addingSeconds(clock_.now(), -12);
    if (phase == Phase::recording || phase == Phase::stopped)
        track_.start();
    setPhase(phase);
}

} // namespace corvane
