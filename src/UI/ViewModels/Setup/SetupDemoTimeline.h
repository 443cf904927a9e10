#pragma once

#include "Audio/AudioLaneSample.h"
#include "Support/Foundation/Date.h"

#include <QObject>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

class Clock;
class Timer;
class TimerScheduler;

// Two synthetic level lanes for the demo pill's meter: bursts with a flutter, the call lane
// offset from the microphone's. Any thread.
class DemoLevelTrack {
public:
    explicit DemoLevelTrack(const Clock& clock) : clock_(clock) {}
    void start();
    void stop();
    // None while stopped.
    std::optional<CaptureSample> sample() const;
    // The lane's level t seconds after the start.
    static float level(double t, double phaseOffset);

private:
    struct Running {
        Date startedAt;
        std::int64_t hostStartedAt;
    };
    const Clock& clock_;
    mutable std::mutex mutex_;
    std::optional<Running> running_;
};

// The setup demo's timeline: prompt, handoff, recording, the call's arrival, stop, saved, a
// bounce and the summary, 4.5 s in all on the injected scheduler. A replay starts again from the
// reset; each run has its own generation, so a superseded run's steps do nothing.
class SetupDemoTimeline : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, prompt, handoff, recording, stopped, saved, summary };
    static QString rawValue(Phase phase);
    // Exactly the seven case names.
    static std::optional<Phase> phaseNamed(const QString& raw);

    SetupDemoTimeline(const Clock& clock, TimerScheduler& timers, QObject* parent = nullptr);
    ~SetupDemoTimeline() override;

    Phase phase() const { return phase_; }
    bool callIDArrived() const { return callIDArrived_; }
    int savedBounces() const { return savedBounces_; }
    Date recordingStartedAt() const { return recordingStartedAt_; }
    DemoLevelTrack& track() { return track_; }

    // Resets and runs; with a held QA phase (and motion allowed) holds it instead, logging the hold.
    void play(bool reduceMotion, const std::optional<QString>& heldPhase);
    // A tap or "Play again".
    void replay(bool reduceMotion, const std::optional<QString>& heldPhase) { play(reduceMotion, heldPhase); }
    // Ends the run (the stage went away or reduce motion came on); the track stops.
    void cancel();
    void hold(Phase phase);

signals:
    void changed();
    void logLine(const QString& line);

private:
    void step(int index);
    void after(double seconds, int next);
    void setPhase(Phase phase);

    const Clock& clock_;
    TimerScheduler& timers_;
    DemoLevelTrack track_;
    Phase phase_ = Phase::idle;
    bool callIDArrived_ = false;
    int savedBounces_ = 0;
    Date recordingStartedAt_;
    std::uint64_t generation_ = 0;
    std::unique_ptr<Timer> pending_;
};

} // namespace corvane
