#include "Audio/LevelMonitor.h"

#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"

namespace corvane {

LevelMonitor::LevelMonitor(SampleFunction sample, Clock& clock, TimerScheduler& timers)
    : sample_(std::move(sample)), clock_(clock), timers_(timers) {}

LevelMonitor::~LevelMonitor() = default;

void LevelMonitor::reset() {
    publishYou(LaneState{});
    publishCall(LaneState{});
    ticks_ = 0;
    emit lanesChanged();
}

void LevelMonitor::supervise(const RecordingHealth& health) {
    LaneState you = you_;
    you.attention = health.you;
    you.muted = health.muted;
    LaneState call = call_;
    call.attention = health.call;
    const bool changed = you != you_ || call != call_;
    if (you != you_)
        publishYou(you);
    if (call != call_)
        publishCall(call);
    if (changed)
        emit lanesChanged();
}

void LevelMonitor::collapse() {
    const Date now = clock_.now();
    LaneState you = you_;
    you.collapsedAt = now;
    LaneState call = call_;
    call.collapsedAt = now;
    publishYou(you);
    publishCall(call);
    emit lanesChanged();
}

void LevelMonitor::meterAppeared(MeterCadence cadence) {
    const std::optional<MeterCadence> previous =
        visibleMeters_ == 0 ? std::nullopt : std::optional(this->cadence());
    ++visibleMeters_;
    if (cadence == MeterCadence::smooth)
        ++smoothMeters_;
    reschedule(previous);
}

void LevelMonitor::meterDisappeared(MeterCadence cadence) {
    if (visibleMeters_ <= 0)
        return;
    const MeterCadence previous = this->cadence();
    --visibleMeters_;
    if (cadence == MeterCadence::smooth)
        smoothMeters_ = std::max(smoothMeters_ - 1, 0);
    if (visibleMeters_ == 0)
        stopPolling();
    else
        reschedule(previous);
}

void LevelMonitor::reschedule(std::optional<MeterCadence> previous) {
    const MeterCadence current = cadence();
    if (previous == current)
        return;
    timer_.reset();
    const int milliseconds = current == MeterCadence::smooth ? 100 : 250;
    Log::info((previous ? QStringLiteral("level monitor: polling every %1 ms")
                        : QStringLiteral("level monitor: a meter is visible, polling every %1 ms"))
                  .arg(milliseconds));
    if (current == MeterCadence::smooth) {
        // A smooth meter never draws a history gathered at the slower rate.
        LaneState you = you_;
        you.history.fill(0);
        LaneState call = call_;
        call.history.fill(0);
        publishYou(you);
        publishCall(call);
        emit lanesChanged();
    }
    tick();
    // The timer is owned here and fires on this thread, so it never outlives the monitor.
    timer_ = timers_.repeating(interval(current), [this] { tick(); });
}

void LevelMonitor::stopPolling() {
    if (!timer_)
        return;
    timer_.reset();
    Log::info(
        QStringLiteral("level monitor: no meter is visible, polling stopped after %1 ticks").arg(ticks_));
}

void LevelMonitor::tick() {
    ++ticks_;
    const Date t = clock_.now();
    const std::int64_t h = clock_.hostTimeNanos();
    const std::optional<CaptureSample> s = sample_ ? sample_() : std::nullopt;
    const double elapsed = s ? s->elapsed : 0.0;
    LaneState you = you_;
    you.advance(s ? s->microphone : std::nullopt, elapsed, t, h);
    LaneState call = call_;
    call.advance(s ? s->system : std::nullopt, elapsed, t, h);
    publishYou(you);
    publishCall(call);
    emit lanesChanged();
}

void LevelMonitor::publishYou(const LaneState& lane) {
    you_ = lane;
    emit youChanged();
}

void LevelMonitor::publishCall(const LaneState& lane) {
    call_ = lane;
    emit callChanged();
}

MeterLease::MeterLease(std::shared_ptr<LevelMonitor> monitor) : monitor_(std::move(monitor)) {}

MeterLease::~MeterLease() {
    if (!attachedWith_ || !monitor_)
        return;
    MainThread::post([monitor = monitor_, cadence = *attachedWith_] { monitor->meterDisappeared(cadence); });
}

void MeterLease::attach(MeterCadence cadence) {
    if (attachedWith_ == cadence)
        return;
    if (attachedWith_)
        monitor_->meterDisappeared(*attachedWith_);
    attachedWith_ = cadence;
    monitor_->meterAppeared(cadence);
}

void MeterLease::detach() {
    if (!attachedWith_)
        return;
    const MeterCadence cadence = *attachedWith_;
    attachedWith_.reset();
    monitor_->meterDisappeared(cadence);
}

} // namespace corvane
