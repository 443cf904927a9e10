#pragma once

#include "Audio/AudioLaneSample.h"
#include "Audio/LaneState.h"
#include "Audio/RecordingHealth.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// What a visible meter needs from polling: smooth every 0.1 s, stepped every 0.25 s.
enum class MeterCadence { smooth, stepped };

// The main-thread source of the two meter lanes of one kind of capture. It polls its sample
// function only while a meter is visible, at the rate the visible meters need, and publishes
// both lanes.
class LevelMonitor : public QObject {
    Q_OBJECT

public:
    using SampleFunction = std::function<std::optional<CaptureSample>()>;

    explicit LevelMonitor(SampleFunction sample, Clock& clock = Clock::system(),
                          TimerScheduler& timers = TimerScheduler::main());
    ~LevelMonitor() override;

    const LaneState& you() const { return you_; }
    const LaneState& call() const { return call_; }
    const LaneState& lane(Lane lane) const { return lane == Lane::you ? you_ : call_; }
    int visibleMeters() const { return visibleMeters_; }
    int smoothMeters() const { return smoothMeters_; }
    int ticks() const { return ticks_; }
    bool isPolling() const { return timer_ != nullptr; }
    MeterCadence cadence() const { return smoothMeters_ > 0 ? MeterCadence::smooth : MeterCadence::stepped; }

    // Fresh lanes and a fresh tick count, when a recording or check starts.
    void reset();
    // Copies the recording's health into the lanes; publishes only a lane that changed.
    void supervise(const RecordingHealth& health);
    // Fades both lanes out from now.
    void collapse();

    // Normally reached through a MeterLease.
    void meterAppeared(MeterCadence cadence);
    void meterDisappeared(MeterCadence cadence);

    // One poll (also run by the timer).
    void tick();

    static double interval(MeterCadence cadence) { return cadence == MeterCadence::smooth ? 0.1 : 0.25; }

signals:
    void youChanged();
    void callChanged();
    // Once after any publishing of one lane or both: a view of both redraws once per poll.
    void lanesChanged();

private:
    void reschedule(std::optional<MeterCadence> previous);
    void stopPolling();
    void publishYou(const LaneState& lane);
    void publishCall(const LaneState& lane);

    LaneState you_;
    LaneState call_;
    int visibleMeters_ = 0;
    int smoothMeters_ = 0;
    int ticks_ = 0;
    std::unique_ptr<Timer> timer_;
    SampleFunction sample_;
    Clock& clock_;
    TimerScheduler& timers_;
};

// A visible meter's hold on polling. A meter view keeps one, attaches it with its cadence when it
// shows (and again when the cadence it wants changes) and detaches it when it hides. A lease is
// counted at most once.
class MeterLease : public QObject {
    Q_OBJECT

public:
    explicit MeterLease(std::shared_ptr<LevelMonitor> monitor);
    // A lease dropped while attached still lets go of its meter, on the main thread.
    ~MeterLease() override;

    const std::shared_ptr<LevelMonitor>& monitor() const { return monitor_; }
    std::optional<MeterCadence> attachedWith() const { return attachedWith_; }

    void attach(MeterCadence cadence);
    void detach();

private:
    std::shared_ptr<LevelMonitor> monitor_;
    std::optional<MeterCadence> attachedWith_;
};

} // namespace corvane
