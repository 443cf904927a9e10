#pragma once

#include "Audio/AudioProcessMonitor.h"
#include "Audio/CallDetector.h"
#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

namespace corvane {

class SlackHuddleLogFollower;
class Timer;
struct ModelParts;

// The detection tick: once a second (and on every change of the audio processes) it reads which
// watched apps hold audio, feeds the call detector, follows Slack's huddles, turns call events
// into recordings or prompts and supervises the recording.
class DetectionLoop : public QObject {
    Q_OBJECT

public:
    static constexpr const char* slackBundlePrefix = "com.tinyspeck.slackmacgap";

    explicit DetectionLoop(ModelParts& parts);
    ~DetectionLoop() override;

    // Starts watching once.
    void begin();
    // One tick.
    void evaluate();
    // The detector's start hook: whether a call may start now in the app.
    bool mayStartACall(const WatchedApp& app, Date now);
    void handle(const CallDetector::Event& event);
    void adoptTimingsWhenIdle();
    void logChanges(const std::vector<AppAudioActivity>& from, const std::vector<AppAudioActivity>& to);
    void followSlackHuddles();

    // After a wake: a fresh detector, nothing seen, no call in progress.
    void restart();
    // Quitting: no more ticks from the timer.
    void stopTicking();

    bool isDetecting() const { return monitor_ != nullptr; }
    const CallDetector& detector() const { return detector_; }
    const std::vector<AppAudioActivity>& latestActivity() const { return latestActivity_; }
    // The app's entry in the latest activity; null when it has none.
    const AppAudioActivity* activityOf(const WatchedApp& app) const;
    const QList<WatchedApp>& callsInProgress() const { return callsInProgress_; }

signals:
    void callsInProgressChanged();

private:
    ModelParts& parts_;
    CallDetector detector_;
    std::unique_ptr<AudioProcessMonitor> monitor_;
    std::unique_ptr<Timer> timer_;
    std::vector<AppAudioActivity> latestActivity_;
    QList<WatchedApp> callsInProgress_;
    std::unique_ptr<SlackHuddleLogFollower> huddleLog_;
    bool heldUntilTheHuddleStarts_ = false;
};

} // namespace corvane
