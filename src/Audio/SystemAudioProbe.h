#pragma once

#include "Audio/AudioCheckOutcome.h"
#include "Audio/AudioLaneSample.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/Date.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AudioSystem;
class Timer;
class TonePlayback;
class TonePlayer;

// The audio check: records for a few seconds from a tap of everything (and, when asked, the
// default microphone) into a temporary folder, plays a two-note test tone one second in, and
// decides whether each side heard anything. The outcome reaches the completion exactly once, on
// the main thread, whichever side (the decision poll or the capture's teardown) reports first.
//
// A check with a QA fixture touches no audio device: it pretends to capture and synthesizes its
// results and levels.
//
// The audio system, tone player and clock must outlive the check's teardown, which may come after
// the probe is gone (a device call that blocks); the application's own live as long as it does.
class SystemAudioProbe : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const AudioCheckOutcome&)>;

    static constexpr double toneDelay = 1.0; // after the start, and again after late readiness
    static constexpr double pollInterval = 0.1;
    static constexpr double listeningTime = 5.0; // after readiness, unless the call lane ends it
    static constexpr double readinessLimit = 20.0;
    static constexpr double fixtureReadinessLimit = 3.0;
    static constexpr double fixtureStartDelay = 0.3;

    // Main thread. Nothing starts before run.
    SystemAudioProbe(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                     std::optional<AudioCheckFixture> fixture, AudioSystem& audio, TonePlayer& tones,
                     Clock& clock = Clock::system(), TimerScheduler& timers = TimerScheduler::main());
    // A check still running is interrupted; its capture side tears down and reports by itself.
    ~SystemAudioProbe() override;

    bool includesMicrophone() const { return includesMicrophone_; }
    bool endsWhenTheCallLaneHears() const { return endsWhenTheCallLaneHears_; }
    std::optional<AudioCheckFixture> fixture() const { return fixture_; }
    Date startedAt() const { return startedAt_; }

    // Main thread, once.
    void run(Completion completion);
    // Decides the check as cancelled unless it is decided already; the tone stops.
    void cancel(AudioCheckCancellation reason);
    // The live sample for the check's level monitor; nothing before readiness or after the decision.
    std::optional<CaptureSample> sample() const;

    // --- for tests and tools ---
    std::optional<AudioCheckOutcome> outcome() const;
    bool isReady() const;
    // The temporary folder while the capture holds one.
    std::optional<QString> captureFolder() const;
    // Waits until the probe queue has done what it was given so far (it blocks only in device calls).
    void waitForCaptureQueue() const;

    struct Core;

private:
    void scheduleTone(double seconds);
    void playTone();
    void stopTone();
    void poll();

    const bool includesMicrophone_;
    const bool endsWhenTheCallLaneHears_;
    const std::optional<AudioCheckFixture> fixture_;
    TonePlayer& tones_;
    Clock& clock_;
    TimerScheduler& timers_;
    const Date startedAt_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<TonePlayback> tone_;
    std::unique_ptr<Timer> toneTimer_;
    std::unique_ptr<Timer> fixtureTimer_;
    std::unique_ptr<Timer> timer_;
    bool started_ = false;
};

} // namespace corvane
