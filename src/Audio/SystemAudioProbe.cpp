#include "Audio/SystemAudioProbe.h"

#include "Audio/AudibleFloor.h"
#include "Audio/AudioCheckTone.h"
#include "Audio/DeviceRecorder.h"
#include "Audio/ProcessTap.h"
#include "Platform/TonePlayer.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/SerialQueue.h"
#include "Support/QA/QAMode.h"

#include <QDir>
#include <QUuid>

#include <cmath>
#include <thread>

namespace corvane {

namespace {

QString folderFor(const QString& name) {
    return QDir(QDir::tempPath()).filePath(name);
}

// A fixture's synthetic lane: a wobbling level that hears, or silence.
AudioLaneSample syntheticLane(bool hears, double elapsed, double phase, std::int64_t readyHost,
                              std::int64_t host) {
    AudioLaneSample lane;
    lane.startedAt = readyHost;
    lane.lastBufferAt = host;
    if (hears) {
        lane.level = 0.2f + 0.15f * std::sin(7.0f * float(elapsed) + float(phase));
        lane.peak = 0.35f;
        lane.lastAudioAt = host;
    }
    return lane;
}

bool hearsCall(AudioCheckFixture fixture) {
    return fixture == AudioCheckFixture::both || fixture == AudioCheckFixture::youSilent;
}

bool hearsMicrophone(AudioCheckFixture fixture) {
    return fixture == AudioCheckFixture::both || fixture == AudioCheckFixture::callSilent;
}

} // namespace

// What the main thread and the probe queue share. The state lock guards State; a recorder's sample
// lock is taken only inside it.
struct SystemAudioProbe::Core {
    struct State {
        std::unique_ptr<DeviceRecorder> recorder;   // "setup-system", on the tap
        std::unique_ptr<DeviceRecorder> microphone; // "setup-mic", on the default input
        std::optional<Date> readyAt;
        std::optional<std::int64_t> readyHostTime;
        std::optional<Date> tonePlayedAt;
        std::optional<AudioCheckOutcome> outcome;
        bool reported = false;
        // The capture side has nothing more to do until a decision, which then queues its teardown.
        bool captureWaiting = false;
        std::optional<QString> folder;
        Completion completion;
    };

    Core(AudioSystem& audioSystem, Clock& timeSource, bool withMicrophone,
         std::optional<AudioCheckFixture> pretend)
        : audio(audioSystem), clock(timeSource), includesMicrophone(withMicrophone), fixture(pretend),
          queue(std::make_unique<SerialQueue>(QStringLiteral("dev.tavlo.corvane.probe"))) {}

    ~Core() {
        // The last holder may be the queue's own last task: then the queue is ended from elsewhere.
        if (queue->isCurrent())
            std::thread([doomed = queue.release()] { delete doomed; }).detach();
    }

    AudioSystem& audio;
    Clock& clock;
    const bool includesMicrophone;
    const std::optional<AudioCheckFixture> fixture;
    std::unique_ptr<SerialQueue> queue;

    mutable std::mutex mutex;
    State state;

    // Who schedules a repeated tone; cleared when the probe goes.
    std::mutex ownerMutex;
    SystemAudioProbe* owner = nullptr;

    // Touched only on the probe queue.
    std::unique_ptr<ProcessTap> tap;

    // Under the lock. The first decision wins; a capture side that waits for it is sent to tear
    // down, or told to later through `deferred` (so that a log line can precede the teardown's).
    bool decideLocked(AudioCheckOutcome outcome, const std::shared_ptr<Core>& self,
                      bool* deferred = nullptr) {
        if (state.outcome)
            return false;
        state.outcome = std::move(outcome);
        if (state.captureWaiting) {
            state.captureWaiting = false;
            if (deferred)
                *deferred = true;
            else
                sendToTearDown(self);
        }
        return true;
    }

    void sendToTearDown(const std::shared_ptr<Core>& self) {
        queue->async([self] { self->tearDown(); });
    }

    bool isDecided() const {
        std::lock_guard lock(mutex);
        return state.outcome.has_value();
    }

    void report() {
        std::optional<AudioCheckOutcome> outcome;
        Completion completion;
        {
            std::lock_guard lock(mutex);
            if (state.reported || !state.outcome)
                return;
            state.reported = true;
            outcome = state.outcome;
            completion = std::move(state.completion);
        }
        Log::info(QStringLiteral("audio check: ") + outcome->description());
        if (completion)
            MainThread::post(
                [completion = std::move(completion), outcome = *outcome] { completion(outcome); });
    }

    // Checkpoint: when the check is decided, the capture side stops here.
    bool stopsHere() {
        if (!isDecided())
            return false;
        tearDown();
        return true;
    }

    void capture(const std::shared_ptr<Core>& self) {
        if (auto failure = startCapture(self); !failure) {
            const CaptureError& error = failure.error();
            if (isCancellation(error)) {
                Log::info(QStringLiteral("audio check: capture was cancelled before it started"));
            } else {
                Log::error(QStringLiteral("audio check failed: ") + Log::value(detailedDescription(error)));
                std::lock_guard lock(mutex);
                decideLocked(AudioCheckOutcome::failed(description(error)), self);
            }
            tearDown();
        }
    }

    // Steps up to readiness; false from a checkpoint that found the check decided.
    std::expected<void, CaptureError> startCapture(const std::shared_ptr<Core>& self) {
        const QString name =
            QStringLiteral("corvane-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString folder = folderFor(name);
        if (!QDir().mkpath(folder))
            return std::unexpected(
                PlatformError{QStringLiteral("The temporary folder for the audio check could not be created"),
                              QStringLiteral("Creating ") + folder});
        {
            std::lock_guard lock(mutex);
            state.folder = folder;
        }
        if (stopsHere())
            return {};

        // Nothing excluded: the check's own tone has to reach the tap.
        auto created = ProcessTap::create(audio, AudioTapTarget{AudioTapTarget::Kind::globalExcluding, {}});
        if (!created)
            return std::unexpected(created.error());
        tap = std::move(*created);
        const auto shouldContinue = [self] { return !self->isDecided(); };
        auto recorder =
            DeviceRecorder::create(audio, QStringLiteral("setup-system"), tap->device(), tap->format(),
                                   QDir(folder).filePath(QStringLiteral("system.caf")), clock);
        if (!recorder)
            return std::unexpected(recorder.error());
        DeviceRecorder* system = recorder->get();
        {
            std::lock_guard lock(mutex);
            state.recorder = std::move(*recorder);
        }
        if (auto started = system->start(shouldContinue); !started)
            return std::unexpected(started.error());
        if (stopsHere())
            return {};

        if (includesMicrophone) {
            auto device = audio.defaultInputDevice();
            if (!device)
                return std::unexpected(
                    AudioSystemError{QStringLiteral("Reading the default input device"), device.error()});
            if (*device != noAudioObject) {
                auto format = audio.inputFormat(*device);
                if (!format)
                    return std::unexpected(
                        AudioSystemError{QStringLiteral("Reading the microphone's format"), format.error()});
                auto mic = DeviceRecorder::create(audio, QStringLiteral("setup-mic"), *device, *format,
                                                  QDir(folder).filePath(QStringLiteral("mic.caf")), clock);
                if (!mic)
                    return std::unexpected(mic.error());
                DeviceRecorder* microphone = mic->get();
                {
                    std::lock_guard lock(mutex);
                    state.microphone = std::move(*mic);
                }
                if (auto started = microphone->start(shouldContinue); !started)
                    return std::unexpected(started.error());
            }
        }
        if (stopsHere())
            return {};
        becomeReady(self);
        return {};
    }

    void becomeReady(const std::shared_ptr<Core>& self) {
        bool tonePlayed = false;
        {
            std::lock_guard lock(mutex);
            state.readyAt = clock.now();
            state.readyHostTime = clock.hostTimeNanos();
            tonePlayed = state.tonePlayedAt.has_value();
        }
        if (tonePlayed && !fixture) {
            Log::info(QStringLiteral(
                "audio check: the tone played before capture was ready, playing it once more for the test"));
            std::lock_guard lock(ownerMutex);
            if (owner)
                MainThread::post(owner,
                                 [probe = owner] { probe->scheduleTone(SystemAudioProbe::toneDelay); });
        }
        waitForDecision(self);
    }

    // The capture side's wait: tear down now when decided, else when the decision comes.
    void waitForDecision(const std::shared_ptr<Core>&) {
        {
            std::lock_guard lock(mutex);
            if (!state.outcome) {
                state.captureWaiting = true;
                return;
            }
        }
        tearDown();
    }

    // On the probe queue: the fixture's pretended start, 0.3 s in.
    void pretend(const std::shared_ptr<Core>& self) {
        {
            std::lock_guard lock(mutex);
            if (state.outcome)
                return; // the decision already sent the waiting side to tear down
            state.captureWaiting = false;
        }
        switch (*fixture) {
        case AudioCheckFixture::timeout:
            waitForDecision(self); // never ready
            return;
        case AudioCheckFixture::failed: {
            std::lock_guard lock(mutex);
            decideLocked(AudioCheckOutcome::failed(QStringLiteral("QA: the audio check was asked to fail")),
                         self);
            break;
        }
        default:
            if (!isDecided()) {
                becomeReady(self);
                return;
            }
        }
        waitForDecision(self);
    }

    void tearDown() {
        std::unique_ptr<DeviceRecorder> microphone;
        std::unique_ptr<DeviceRecorder> recorder;
        std::optional<QString> folder;
        {
            std::lock_guard lock(mutex);
            // Stopped outside the state lock: stop waits for a buffer that takes the sample lock.
            microphone = std::move(state.microphone);
            recorder = std::move(state.recorder);
            folder = state.folder;
        }
        if (microphone)
            microphone->stop();
        if (recorder)
            recorder->stop();
        microphone.reset();
        recorder.reset();
        if (tap) {
            tap->destroy();
            tap.reset();
        }
        if (folder)
            QDir(*folder).removeRecursively(); // a failure to remove is ignored
        {
            std::lock_guard lock(mutex);
            state.folder.reset();
        }
        report();
    }
};

SystemAudioProbe::SystemAudioProbe(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                                   std::optional<AudioCheckFixture> fixture, AudioSystem& audio,
                                   TonePlayer& tones, Clock& clock, TimerScheduler& timers)
    : includesMicrophone_(includesMicrophone), endsWhenTheCallLaneHears_(endsWhenTheCallLaneHears),
      fixture_(fixture), tones_(tones), clock_(clock), timers_(timers), startedAt_(clock.now()),
      core_(std::make_shared<Core>(audio, clock, includesMicrophone, fixture)) {
    core_->owner = this;
}

SystemAudioProbe::~SystemAudioProbe() {
    {
        std::lock_guard lock(core_->ownerMutex);
        core_->owner = nullptr;
    }
    timer_.reset();
    toneTimer_.reset();
    stopTone();
    std::lock_guard lock(core_->mutex);
    if (started_)
        core_->decideLocked(AudioCheckOutcome::interrupted(), core_);
}

void SystemAudioProbe::run(Completion completion) {
    if (started_)
        return;
    started_ = true;
    {
        std::lock_guard lock(core_->mutex);
        core_->state.completion = std::move(completion);
        // Until its pretended start the fixture's capture side has nothing to do but wait.
        core_->state.captureWaiting = fixture_.has_value();
    }
    // Made first, so a poll due with the tone or the pretended start runs before either.
    timer_ = timers_.repeating(pollInterval, [this] { poll(); });
    auto core = core_;
    if (fixture_) {
        Log::info(QStringLiteral("audio check: using the QA fixture %1 instead of the audio devices")
                      .arg(rawValue(*fixture_)));
        // The pretence never blocks; waiting for it settles its start before the next poll.
        fixtureTimer_ =
            timers_.once(fixtureStartDelay, [core] { core->queue->sync([&core] { core->pretend(core); }); });
    } else {
        core_->queue->async([core] { core->capture(core); });
        scheduleTone(toneDelay);
    }
}

void SystemAudioProbe::cancel(AudioCheckCancellation reason) {
    {
        std::lock_guard lock(core_->mutex);
        core_->decideLocked(reason == AudioCheckCancellation::callBegan ? AudioCheckOutcome::cancelledByCall()
                                                                        : AudioCheckOutcome::interrupted(),
                            core_);
    }
    MainThread::post(this, [this] { stopTone(); });
}

void SystemAudioProbe::scheduleTone(double seconds) {
    if (fixture_)
        return;
    toneTimer_ = timers_.once(seconds, [this] { playTone(); });
}

void SystemAudioProbe::playTone() {
    if (core_->isDecided())
        return;
    auto tone = tones_.load(AudioCheckTone::wave(AudioCheckTone::sampleRate));
    if (!tone) {
        Log::error(QStringLiteral("audio check: the tone could not be played: ") + Log::value(tone.error()));
        return;
    }
    const bool attenuated = QAMode::isActive();
    (*tone)->setVolume(attenuated ? 0.1f : 1.0f);
    if (tone_)
        tone_->stop();
    tone_ = std::move(*tone);
    tone_->play();
    {
        std::lock_guard lock(core_->mutex);
        core_->state.tonePlayedAt = clock_.now();
    }
    Log::info(QStringLiteral("audio check: playing the %1 ms tone at %2 dBFS%3")
                  .arg(AudioCheckTone::lengthMilliseconds)
                  .arg(AudioCheckTone::levelDecibels)
                  .arg(attenuated ? QStringLiteral(", attenuated for QA") : QString()));
}

void SystemAudioProbe::stopTone() {
    if (!tone_)
        return;
    tone_->stop();
    tone_.reset();
}

void SystemAudioProbe::poll() {
    const Date now = clock_.now();
    std::optional<AudioCheckOutcome> outcome;
    bool timedOutNow = false;
    bool tearDownLater = false;
    {
        std::lock_guard lock(core_->mutex);
        auto& state = core_->state;
        if (!state.outcome) {
            const float floor = AudibleFloor::amplitude;
            bool callHeard = false;
            std::optional<bool> microphoneHeard;
            if (fixture_) {
                callHeard = hearsCall(*fixture_);
                if (includesMicrophone_)
                    microphoneHeard = hearsMicrophone(*fixture_);
            } else {
                callHeard = state.recorder && state.recorder->sample().peak > floor;
                if (includesMicrophone_)
                    microphoneHeard = state.microphone && state.microphone->sample().peak > floor;
            }
            if (!state.readyAt) {
                const double limit = fixture_ ? fixtureReadinessLimit : readinessLimit;
                if (secondsBetween(startedAt_, now) >= limit)
                    timedOutNow = core_->decideLocked(AudioCheckOutcome::timedOut(), core_, &tearDownLater);
            } else if (callHeard && endsWhenTheCallLaneHears_) {
                core_->decideLocked(AudioCheckOutcome::completed({microphoneHeard, true}), core_);
            } else if (secondsBetween(*state.readyAt, now) >= listeningTime) {
                core_->decideLocked(AudioCheckOutcome::completed({microphoneHeard, callHeard}), core_);
            }
        }
        outcome = state.outcome;
    }
    if (!outcome)
        return;
    if (timedOutNow) {
        Log::error(
            QStringLiteral(
                "audio check: capture did not start within %1 s, it is torn down when the device returns")
                .arg(fixture_ ? fixtureReadinessLimit : readinessLimit));
        if (tearDownLater)
            core_->sendToTearDown(core_);
    }
    timer_.reset(); // destroys this very closure's timer; nothing below touches it
    stopTone();
    // The capture is stuck in a device call and reports only when that returns.
    if (outcome->kind() == AudioCheckOutcome::Kind::timedOut)
        core_->report();
}

std::optional<CaptureSample> SystemAudioProbe::sample() const {
    const Date t = clock_.now();
    const std::int64_t h = clock_.hostTimeNanos();
    std::lock_guard lock(core_->mutex);
    const auto& state = core_->state;
    if (!state.readyAt || state.outcome)
        return std::nullopt;
    CaptureSample sample;
    sample.callID = QStringLiteral("audio-check");
    sample.elapsed = secondsBetween(*state.readyAt, t);
    if (fixture_) {
        const std::int64_t ready = state.readyHostTime.value_or(h);
        if (includesMicrophone_)
            sample.microphone = syntheticLane(hearsMicrophone(*fixture_), sample.elapsed, 0.0, ready, h);
        sample.system = syntheticLane(hearsCall(*fixture_), sample.elapsed, 2.0, ready, h);
    } else {
        if (state.microphone)
            sample.microphone = state.microphone->sample();
        if (state.recorder)
            sample.system = state.recorder->sample();
    }
    return sample;
}

std::optional<AudioCheckOutcome> SystemAudioProbe::outcome() const {
    std::lock_guard lock(core_->mutex);
    return core_->state.outcome;
}

bool SystemAudioProbe::isReady() const {
    std::lock_guard lock(core_->mutex);
    return core_->state.readyAt.has_value();
}

std::optional<QString> SystemAudioProbe::captureFolder() const {
    std::lock_guard lock(core_->mutex);
    return core_->state.folder;
}

void SystemAudioProbe::waitForCaptureQueue() const {
    core_->queue->sync([] {});
}

} // namespace corvane
