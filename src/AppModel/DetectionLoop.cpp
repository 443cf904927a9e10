#include "AppModel/DetectionLoop.h"

#include "AppModel/ConfigReloader.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "AppModel/RecordingSupervisor.h"
#include "AppModel/SleepWakeQuit.h"
#include "Audio/SystemAudioProbe.h"
#include "Huddle/SlackHuddleLog.h"
#include "Huddle/SlackHuddleLogFollower.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QPointer>

namespace corvane {

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Shortest decimal form with at least one fractional digit: 2 → "2.0", 12.5 → "12.5".
QString secondsText(double seconds) {
    QString text = QString::number(seconds, 'g', 17);
    // Round-trip shortest form.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(seconds, 'g', precision);
        if (candidate.toDouble() == seconds) {
            text = candidate;
            break;
        }
    }
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

DetectionLoop::DetectionLoop(ModelParts& parts) : parts_(parts) {}

DetectionLoop::~DetectionLoop() = default;

void DetectionLoop::begin() {
    if (monitor_)
        return;
    parts_.config->reload();
    QPointer<DetectionLoop> self(this);
    auto tick = [self] {
        MainThread::post(self.data(), [self] {
            if (self)
                self->evaluate();
        });
    };
    monitor_ = std::make_unique<AudioProcessMonitor>(*parts_.services.audio, tick);
    monitor_->start();
    timer_ = parts_.services.timers->repeating(1.0, tick);
    evaluate();
}

void DetectionLoop::stopTicking() {
    timer_.reset();
}

void DetectionLoop::restart() {
    const DetectionConfig& detection = parts_.config->detection();
    detector_ = CallDetector(detection.startDebounceSeconds, detection.endGraceSeconds);
    latestActivity_.clear();
    if (!callsInProgress_.isEmpty()) {
        callsInProgress_.clear();
        emit callsInProgressChanged();
    }
}

const AppAudioActivity* DetectionLoop::activityOf(const WatchedApp& app) const {
    for (const auto& entry : latestActivity_) {
        if (entry.app.bundlePrefix == app.bundlePrefix)
            return &entry;
    }
    return nullptr;
}

void DetectionLoop::evaluate() {
    parts_.session->retryFinalizationWhenPossible(false);
    if (!monitor_ || !parts_.config->validated() || parts_.lifecycle->detectionSuspended())
        return;
    const DetectionConfig& detection = parts_.config->detection();
    auto activity = monitor_->activity(detection.watchedApps);
    logChanges(latestActivity_, activity);
    latestActivity_ = std::move(activity);
    followSlackHuddles();

    QList<CallDetector::Observation> observations;
    for (const auto& entry : latestActivity_)
        observations.append({entry.app, entry.isCapturingInput, entry.isPlayingOutput});
    const Date at = parts_.now();
    const auto events = detector_.ingest(
        observations, at, [this, at](const WatchedApp& app) { return mayStartACall(app, at); });
    for (const auto& event : events)
        handle(event);

    QList<WatchedApp> inProgress;
    for (const auto& app : parts_.config->detection().watchedApps) {
        const auto phase = detector_.phase(app.bundlePrefix);
        if (phase && (phase->kind == CallDetector::Phase::Kind::inCall ||
                      phase->kind == CallDetector::Phase::Kind::coolingDown))
            inProgress.append(app);
    }
    if (inProgress != callsInProgress_) {
        callsInProgress_ = inProgress;
        emit callsInProgressChanged();
    }
    if (!callsInProgress_.isEmpty() && parts_.probe)
        parts_.probe->cancel(AudioCheckCancellation::callBegan);

    adoptTimingsWhenIdle();
    parts_.supervisor->supervise();
    parts_.services.refreshAttention();
}

bool DetectionLoop::mayStartACall(const WatchedApp& app, Date at) {
    bool held = false;
    if (app.bundlePrefix == QLatin1String(slackBundlePrefix) && huddleLog_ &&
        huddleLog_->lifecycle().holdsCallStart(at)) {
        held = true;
        if (!heldUntilTheHuddleStarts_)
            Log::info(QStringLiteral("Slack is joining a huddle, the recording waits until it starts"));
    }
    heldUntilTheHuddleStarts_ = held;
    return !held;
}

void DetectionLoop::followSlackHuddles() {
    std::optional<WatchedApp> slack;
    for (const auto& app : parts_.config->detection().watchedApps) {
        if (app.enabled && app.bundlePrefix == QLatin1String(slackBundlePrefix)) {
            slack = app;
            break;
        }
    }
    if (!SlackHuddle::signalsAreEnabled() || !slack) {
        huddleLog_.reset();
        return;
    }
    if (!huddleLog_) {
        const QStringList& directories = parts_.services.huddleLogDirectories;
        auto follower = SlackHuddleLogFollower::create(
            directories.isEmpty() ? SlackHuddleLog::candidateDirectories() : directories,
            *parts_.services.clock);
        if (follower) {
            huddleLog_ = std::move(*follower);
            Log::info(QStringLiteral("following Slack's huddle log at ") + Log::value(huddleLog_->path()));
        }
    }
    if (!huddleLog_)
        return;
    for (const auto& change : huddleLog_->poll()) {
        switch (change.kind) {
        case HuddleLifecycle::Change::Kind::joined:
            Log::info(QStringLiteral("Slack joined huddle ") + Log::value(change.huddle.text()));
            if (const auto phase = detector_.phase(slack->bundlePrefix);
                phase && phase->kind == CallDetector::Phase::Kind::leftInApp)
                detector_.rejoin(*slack);
            break;
        case HuddleLifecycle::Change::Kind::ended:
            Log::info(QStringLiteral("Slack left huddle ") + Log::value(change.huddle.text()));
            for (const auto& event : detector_.end(*slack))
                handle(event);
            break;
        case HuddleLifecycle::Change::Kind::remoteAttendees:
            Log::info(QStringLiteral("Slack huddle has ") + QString::number(change.count) +
                      QStringLiteral(" other participants connected"));
            break;
        }
    }
}

void DetectionLoop::handle(const CallDetector::Event& event) {
    const WatchedApp& app = event.app;
    RecordingSession& session = *parts_.session;
    if (event.kind == CallDetector::Event::Kind::callEnded) {
        Log::info(QStringLiteral("call ended in ") + Log::value(app.name));
        parts_.services.notices->dismissPrompt(app.name);
        parts_.services.notifier->withdrawCallDetected(app.bundlePrefix);
        session.forgetPendingApp(app.bundlePrefix);
        if (session.recordingApp() && session.recordingApp()->bundlePrefix == app.bundlePrefix)
            session.stop(QStringLiteral("call"));
        return;
    }
    Log::info(QStringLiteral("call started in ") + Log::value(app.name));
    if (session.recording())
        return;
    const QString entry = QStringLiteral("a call detected in ") + app.name;
    if (!parts_.services.captureIsAllowed(app, entry))
        return;
    if (app.autoRecord)
        session.start(app, QStringLiteral("Manual"), entry);
    else
        parts_.services.offerNotes(app, parts_.config->detection().promptTimeoutSeconds, false);
}

void DetectionLoop::adoptTimingsWhenIdle() {
    if (parts_.session->recording())
        return;
    const DetectionConfig& detection = parts_.config->detection();
    if ((detection.startDebounceSeconds == detector_.startDebounce &&
         detection.endGraceSeconds == detector_.endGrace) ||
        detector_.hasCallInProgress())
        return;
    detector_.startDebounce = detection.startDebounceSeconds;
    detector_.endGrace = detection.endGraceSeconds;
    Log::info(QStringLiteral("call detection timings: start after ") + secondsText(detector_.startDebounce) +
              QStringLiteral(" s, end after ") + secondsText(detector_.endGrace) + QStringLiteral(" s"));
}

void DetectionLoop::logChanges(const std::vector<AppAudioActivity>& from,
                               const std::vector<AppAudioActivity>& to) {
    for (const auto& entry : to) {
        const AppAudioActivity* old = nullptr;
        for (const auto& candidate : from) {
            if (candidate.app.bundlePrefix == entry.app.bundlePrefix) {
                old = &candidate;
                break;
            }
        }
        if (old && old->isCapturingInput == entry.isCapturingInput &&
            old->isPlayingOutput == entry.isPlayingOutput)
            continue;
        QStringList devices;
        for (const auto device : entry.inputDevices)
            devices << parts_.services.audio->deviceName(device).value_or(QString());
        Log::info(Log::value(entry.app.name) + QStringLiteral(": input=") + boolText(entry.isCapturingInput) +
                  QStringLiteral(" output=") + boolText(entry.isPlayingOutput) +
                  QStringLiteral(" processes=") + QString::number(entry.processObjects.size()) +
                  QStringLiteral(" inputDevices=[") + devices.join(QStringLiteral(", ")) +
                  QStringLiteral("]"));
    }
}

} // namespace corvane
