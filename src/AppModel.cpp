#include "AppModel.h"

#include "Audio/AudioQAHooks.h"
#include "Huddle/HuddleRoster.h"
#include "Huddle/SlackHuddleLog.h"
#include "Huddle/SlackHuddleLogFollower.h"
#include "Platform/BuildIdentity.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/SleepMonitor.h"
#include "Platform/TonePlayer.h"
#include "Store/CallStore.h"
#include "Support/AppPreferences.h"
#include "Support/CallPrompt.h"
#include "Support/ConfigNotifications.h"
#include "Support/ConfigValidation.h"
#include "Support/ConfigWatcher.h"
#include "Support/CorvanePaths.h"
#include "Support/ExternalOpener.h"
#include "Support/HotKey.h"
#include "Support/L10n.h"
#include "Support/Log.h"
#include "Support/MainThread.h"
#include "Support/OwnedChildren.h"
#include "Support/Pasteboard.h"
#include "Support/QAHooks.h"
#include "Support/QAMode.h"
#include "Support/SetupService.h"
#include "Support/UrlRoutes.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include <cmath>
#include <limits>

namespace corvane {

QString rawValue(AppWindow window) {
    switch (window) {
    case AppWindow::calls:
        return QStringLiteral("calls");
    case AppWindow::setup:
        return QStringLiteral("setup");
    case AppWindow::settings:
        return QStringLiteral("settings");
    }
    return {};
}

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

std::optional<WatchedApp> firstWithPrefix(const QList<WatchedApp>& apps, const QString& prefix) {
    for (const auto& app : apps) {
        if (app.bundlePrefix == prefix)
            return app;
    }
    return std::nullopt;
}

} // namespace

// --- health ---------------------------------------------------------------------------------

namespace HealthRules {

RecordingHealth resolve(const CaptureSample& sample, MicrophoneAuthorization microphone, bool proofConfirmed,
                        bool muted, double verifyAfter) {
    RecordingHealth health;
    if (microphone == MicrophoneAuthorization::denied)
        health.you = LaneState::Attention::microphoneDenied();
    else if (!sample.microphone)
        health.you =
            LaneState::Attention::captureError(L10n::text("The microphone track could not be started."));
    else if (sample.microphone->error)
        health.you = LaneState::Attention::captureError(*sample.microphone->error);
    if (!sample.system)
        health.call =
            LaneState::Attention::captureError(L10n::text("The call audio track could not be started."));
    else if (sample.system->error)
        health.call = LaneState::Attention::captureError(*sample.system->error);
    health.muted = muted && health.you.isNone();
    health.callUnverified = sample.system && !sample.system->error && !sample.system->lastAudioAt &&
                            !proofConfirmed && sample.elapsed >= verifyAfter;
    return health;
}

namespace {
struct PrimaryIssue {
    Lane lane;
    LaneState::Attention attention;
    bool operator==(const PrimaryIssue&) const = default;
};
std::optional<PrimaryIssue> primaryIssue(const RecordingHealth& health) {
    if (!health.you.isNone())
        return PrimaryIssue{Lane::you, health.you};
    if (!health.call.isNone())
        return PrimaryIssue{Lane::call, health.call};
    return std::nullopt;
}
} // namespace

QList<Announcement> announcements(const RecordingHealth& from, const RecordingHealth& to,
                                  const QString& appName) {
    QList<Announcement> result;
    const auto issue = primaryIssue(to);
    if (issue && issue != primaryIssue(from)) {
        result.append({issue->attention.kind() == LaneState::Attention::Kind::microphoneDenied
                           ? L10n::text("Microphone access is off")
                           : issue->attention.message(),
                       Announcement::Priority::high});
    }
    if (to.callUnverified && !from.callUnverified)
        result.append({L10n::text("Call audio has not been verified"), Announcement::Priority::low});
    if (to.muted && !from.muted)
        result.append({L10n::text("Muted in %1").arg(appName), Announcement::Priority::low});
    return result;
}

QString describe(const LaneState::Attention& attention) {
    switch (attention.kind()) {
    case LaneState::Attention::Kind::none:
        return QStringLiteral("none");
    case LaneState::Attention::Kind::microphoneDenied:
        return QStringLiteral("microphoneDenied");
    case LaneState::Attention::Kind::captureError:
        return QStringLiteral("captureError(\"") + attention.message() + QStringLiteral("\")");
    }
    return {};
}

QStringList changeLines(const RecordingHealth& from, const RecordingHealth& to) {
    QStringList lines;
    if (from.you != to.you)
        lines << QStringLiteral("microphone lane: ") + describe(to.you);
    if (from.call != to.call)
        lines << QStringLiteral("call lane: ") + describe(to.call);
    if (from.muted != to.muted)
        lines << QStringLiteral("microphone ") +
                     (to.muted ? QStringLiteral("muted") : QStringLiteral("unmuted")) +
                     QStringLiteral(" in the call app");
    if (from.callUnverified != to.callUnverified)
        lines << (to.callUnverified
                      ? QStringLiteral("call audio has not been verified yet, asking to check setup")
                      : QStringLiteral("call audio verification row cleared"));
    return lines;
}

} // namespace HealthRules

// --- construction ------------------------------------------------------------------------------

double AppModel::secondsBeforeAskingToVerifyCallAudio() {
    static const double value = QAHooks::verifyCallAudioAfter().value_or(30.0);
    return value;
}

double AppModel::longestRecording() {
    static const double value = QAHooks::recordingLimit().value_or(14400.0);
    return value;
}

double AppModel::savedHoldSeconds() {
    static const double value = QAHooks::savedHoldSeconds().value_or(2.0);
    return value;
}

AppModel::AppModel(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    if (!services_.clock)
        services_.clock = &Clock::system();
    if (!services_.timers)
        services_.timers = &TimerScheduler::main();
    preferences_ = services_.preferences ? services_.preferences : &AppPreferences::shared();
    silent_ = std::make_unique<SilentSurfaces>();
    if (!services_.notifier)
        services_.notifier = silent_.get();
    if (!services_.notices)
        services_.notices = silent_.get();
    if (!services_.toast)
        services_.toast = silent_.get();
    if (!services_.pill)
        services_.pill = silent_.get();
    if (!services_.announcer)
        services_.announcer = silent_.get();
    if (!services_.windows)
        services_.windows = silent_.get();

    lastActivityAt_ = now();
    store_ = std::make_unique<CallStore>(std::make_shared<CallScanCache>(
        CorvanePaths::callsDirectory(), LockFile::lookup(), CallScanCache::HeldTokens{}, nullptr,
        CorvanePaths::searchIndexFile()));
    pipeline_ = std::make_unique<PipelineRunner>(services_.pipeline);
    systemAudioProof_ = std::make_unique<SystemAudioProof>(
        *preferences_, services_.buildIdentity ? services_.buildIdentity() : BuildIdentity::current());

    CaptureEnvironment environment = services_.capture;
    environment.audio = services_.audio;
    environment.clock = services_.clock;
    if (environment.ownPid == 0)
        environment.ownPid = std::int32_t(QCoreApplication::applicationPid());
    capture_ = std::make_unique<CaptureController>(environment);
    CaptureController* capture = capture_.get();
    levelMonitor_ = std::make_unique<LevelMonitor>([capture] { return capture->sample(); }, *services_.clock,
                                                   *services_.timers);
    auto samples = checkSamples_;
    checkMonitor_ = std::make_unique<LevelMonitor>([samples] { return samples->sample(); }, *services_.clock,
                                                   *services_.timers);

    hotKeyBackend_ = services_.hotKey;
    sleepMonitor_ = services_.sleepMonitor;
    if (!sleepMonitor_) {
        ownSleepMonitor_ = SleepMonitor::system();
        sleepMonitor_ = ownSleepMonitor_.get();
    }
    CallPrompt::Host prompt;
    prompt.withdrawCallDetected = [this](const QString& appID) {
        services_.notifier->withdrawCallDetected(appID);
    };
    prompt.isInCall = [this](const WatchedApp& app) { return detector_.isInCall(app); };
    prompt.isRecording = [this] { return recording_.has_value(); };
    prompt.gateIsOpen = [this] { return captureGate() == CaptureGate::open; };
    prompt.startRecording = [this](const WatchedApp& app) {
        startRecording(app, QStringLiteral("Manual"), QStringLiteral("the call prompt"));
    };
    prompt.watchedApps = [this] { return detection_.watchedApps; };
    prompt.publishWatchedApps = [this](const QList<WatchedApp>& apps) {
        detection_.watchedApps = apps;
        watchedApps_ = apps;
        emit watchedAppsChanged();
    };
    prompt.reloadConfig = [this] { reloadConfig(); };
    callPrompt_ = std::make_unique<CallPrompt>(std::move(prompt));

    // The built-in roads; later work replaces them through setRoad.
    road_.captureIsAllowed = [this](const std::optional<WatchedApp>& app, const QString& entry) {
        return captureIsAllowed(app, entry);
    };
    road_.offerNotes = [this](const WatchedApp& app, double timeout, bool compact) {
        offerNotes(app, timeout, compact);
    };
    road_.process = [this](const QString& id, ProcessingIntent intent, bool announces) {
        process(id, intent, announces);
    };
    road_.recover = [this](const std::optional<QString>& only) { runRecovery(only); };
    road_.callsChanged = [](const QList<CallRecord>&) {};
    road_.refreshAttention = [] {};
    road_.copy = [](const QString& text, const QString& describedAs) { Pasteboard::copy(text, describedAs); };
    installProcessingRoad();
}

void AppModel::installProcessingRoad() {
    ProcessingCoordinator::Host host;
    host.run = [this](const QStringList& arguments, PipelineRunner::Lane lane,
                      PipelineRunner::LineHandler onLine, PipelineRunner::Completion completion) {
        pipeline_->run(arguments, lane, std::move(onLine), std::move(completion));
    };
    host.calls = [this] { return store_->calls(); };
    host.reloadStore = [this] { store_->reload(); };
    host.post = [this](const NoticeEvent& event, std::optional<QString> callID,
                       std::optional<QString> eventID, std::optional<ProcessingNoticeButton> button) {
        std::optional<NoticeAction> action;
        if (button)
            action = NoticeAction{button->label, button->run};
        services_.notifier->post(event, std::move(callID), std::move(eventID), std::move(action));
    };
    host.noteWaitingForSetup = [this](const QString& id) { noteWaitingForSetup(id); };
    host.writeNotes = [this](const QString& id) { writeNotes(id); };
    host.showCall = [this](const QString& id) { showCall(id); };
    host.select = [this](const std::optional<QString>& id) { setSelectedCallID(id); };
    host.open = [this](ProcessingCoordinator::Window window) {
        switch (window) {
        case ProcessingCoordinator::Window::calls:
            open(AppWindow::calls);
            break;
        case ProcessingCoordinator::Window::setup:
            open(AppWindow::setup);
            break;
        case ProcessingCoordinator::Window::settings:
            open(AppWindow::settings);
            break;
        }
    };
    host.isShowingInPlace = [this](const QString& id) { return isShowingInPlace(id); };
    host.microphoneDenied = [this] { return microphoneAuthorization() == MicrophoneAuthorization::denied; };
    host.setupIncomplete = [this] { return preferences_->setupCompletedVersion() < 1; };
    host.configUnreadable = [this] { return configError_.has_value(); };
    host.skipsRecovery = [] { return QAHooks::skipsRecovery(); };
    host.clock = services_.clock;
    host.timers = services_.timers;
    processing_ = std::make_unique<ProcessingCoordinator>(std::move(host));

    ProcessingCoordinator* processing = processing_.get();
    road_.process = [processing](const QString& id, ProcessingIntent intent, bool announces) {
        processing->process(id, intent, announces);
    };
    road_.recover = [processing](const std::optional<QString>& only) { processing->recover(only); };
    road_.callsChanged = [processing](const QList<CallRecord>& calls) { processing->callsPublished(calls); };
    road_.refreshAttention = [processing] { processing->refreshAttention(); };
    connect(processing, &ProcessingCoordinator::locallyQueuedChanged, this, [this] {
        locallyQueued_ = processing_->locallyQueued();
        emit locallyQueuedChanged();
    });
    connect(processing, &ProcessingCoordinator::processingCountChanged, this, [this] {
        processingCount_ = processing_->processingCount();
        emit processingCountChanged();
    });
    connect(processing, &ProcessingCoordinator::importFailureChanged, this, [this] {
        const auto& failure = processing_->importFailure();
        importFailure_ = failure ? std::optional(failure->explanation) : std::nullopt;
        emit importFailureChanged();
    });
}

void AppModel::importAudio(const QString& filePath) {
    processing_->importAudio(filePath);
}

CallActivity AppModel::activity(const CallRecord& record) const {
    return CallActivity::of(record, recording_ ? recording_->callID : std::nullopt, unfinalized_,
                            processing_->locallyQueued());
}

AppModel::~AppModel() {
    if (huddleRoster_)
        huddleRoster_->stop();
    // A capture queue stuck in a write would make the controller's destructor wait for it, and
    // quitting would hang; the recording stays recoverable, so let the process end without it.
    if (captureIsStuck_)
        (void)capture_.release();
}

void AppModel::setRoad(Road road) {
    if (road.captureIsAllowed)
        road_.captureIsAllowed = std::move(road.captureIsAllowed);
    if (road.offerNotes)
        road_.offerNotes = std::move(road.offerNotes);
    if (road.process)
        road_.process = std::move(road.process);
    if (road.recover)
        road_.recover = std::move(road.recover);
    if (road.callsChanged)
        road_.callsChanged = std::move(road.callsChanged);
    if (road.refreshAttention)
        road_.refreshAttention = std::move(road.refreshAttention);
    if (road.copy)
        road_.copy = std::move(road.copy);
}

Date AppModel::now() const {
    return services_.clock->now();
}

// --- published setters -------------------------------------------------------------------------

void AppModel::setRecording(std::optional<RecordingState> recording) {
    recording_ = std::move(recording);
    emit recordingChanged();
}

void AppModel::setSavedMoment(std::optional<SavedMoment> moment) {
    savedMoment_ = std::move(moment);
    emit savedMomentChanged();
}

void AppModel::setRecordingHealth(RecordingHealth health) {
    recordingHealth_ = std::move(health);
    emit recordingHealthChanged();
}

void AppModel::setConsentRow(std::optional<ConsentRow> row) {
    consentRow_ = row;
    emit consentRowChanged();
}

void AppModel::setAutoStopRemaining(std::optional<int> remaining) {
    autoStopRemaining_ = remaining;
    emit autoStopRemainingChanged();
}

void AppModel::setConfigError(std::optional<QString> error) {
    configError_ = std::move(error);
    emit configErrorChanged();
}

void AppModel::setSelectedCallID(const std::optional<QString>& id) {
    selectedCallID_ = id;
    emit selectedCallIDChanged();
    if (id && unopenedFailures_.remove(*id))
        road_.refreshAttention();
    if (id)
        processing_->callWasOpened(*id);
}

void AppModel::setImportFailure(const std::optional<QString>& failure) {
    if (!failure)
        processing_->clearImportFailure();
    importFailure_ = failure;
    emit importFailureChanged();
}

// --- start-up ----------------------------------------------------------------------------------

void AppModel::start() {
    if (started_)
        return;
    started_ = true;
    CorvanePaths::ensureDirectories();
    Log::info(QStringLiteral("Corvane started, home=") + CorvanePaths::home());

    QPointer<AppModel> self(this);
    Notifier::Handlers handlers;
    handlers.onOpenCall = [self](const QString& id) {
        if (self)
            self->showCall(id);
    };
    handlers.onCopySummary = [self](const QString& id) {
        if (!self)
            return;
        if (const auto summary = self->store_->summaryMarkdown(id))
            self->road_.copy(*summary, QStringLiteral("the summary"));
    };
    handlers.onRetryCall = [self](const QString& id) {
        if (self)
            self->writeNotes(id);
    };
    handlers.onTakeNotes = [self](const QString& prefix) {
        if (self)
            self->onTakeNotes(prefix);
    };
    handlers.onDeclineCall = [self](const QString& prefix) {
        if (self)
            self->onDeclineCall(prefix);
    };
    handlers.onOpenDetectedCall = [self](const QString&) {
        if (self)
            self->open(AppWindow::calls);
    };
    handlers.onOpenStatus = [self] {
        if (self)
            self->open(AppWindow::calls);
    };
    handlers.shouldSuppressCall = [self](const QString& id) { return self && self->isShowingInPlace(id); };
    handlers.onInAppNotice = [self](const Notifier::InAppNotice& notice) {
        if (self)
            self->onInAppNotice(notice);
    };
    services_.notifier->setHandlers(std::move(handlers));
    services_.notifier->registerCategories();
    services_.notifier->requestAuthorization();

    SetupService::shared().onPrerequisitesChanged = [self] {
        if (self)
            self->recover();
    };

    if (QAMode::isActive()) {
        Log::info(QStringLiteral("qa mode: global shortcut not registered"));
    } else {
        if (!hotKeyBackend_) {
            ownHotKey_ = GlobalHotKey::system();
            hotKeyBackend_ = ownHotKey_.get();
        }
        hotKey_ = std::make_unique<HotKey>(*hotKeyBackend_, [this] { return preferences_->shortcut(); });
        hotKey_->registerAction([self] {
            if (self)
                self->handleShortcut();
        });
        connect(preferences_, &AppPreferences::changed, hotKey_.get(), &HotKey::refresh);
    }
    connect(sleepMonitor_, &SleepMonitor::willSleep, this, &AppModel::prepareForSleep);
    connect(sleepMonitor_, &SleepMonitor::didWake, this, &AppModel::resumeAfterWake);
    connect(sleepMonitor_, &SleepMonitor::holdFailed, this, [](const QString& message) {
        Log::error(QStringLiteral("sleep will not wait for a recording to stop: ") + message);
    });

    configWatcher_ = std::make_unique<ConfigWatcher>(CorvanePaths::configFile(), [self] {
        if (self)
            self->reloadConfig();
        ConfigNotifications::shared().postConfigChanged();
    });

    connect(store_.get(), &CallStore::callsChanged, this, [this] { road_.callsChanged(store_->calls()); });
    store_->startRefreshing(30);

    if (QFile::exists(CorvanePaths::configFile())) {
        beginDetecting();
    } else {
        pipeline_->run({QStringLiteral("init")}, PipelineRunner::Lane::housekeeping, {},
                       [self](const PipelineOutcome&) {
                           if (self)
                               self->beginDetecting();
                       });
    }

    recover();

    if (preferences_->setupCompletedVersion() < 1)
        open(AppWindow::setup);
}

void AppModel::showCall(const std::optional<QString>& callID) {
    if (callID) {
        setSelectedCallID(callID);
        setImportFailure(std::nullopt);
    }
    open(AppWindow::calls);
}

void AppModel::writeNotes(const QString& callID) {
    if (unfinalized_.contains(callID)) {
        retryFinalizationWhenPossible(true);
        return;
    }
    const auto record = store_->record(callID);
    if (record && record->meta.status == CallStatus::recording) {
        recover(callID);
        return;
    }
    // A failed call resumes where its failure allows, a summary failure with the summary alone.
    const auto failure = record && record->meta.status == CallStatus::failed
                             ? std::optional(Failure::from(record->meta.error, false).kind)
                             : std::nullopt;
    road_.process(callID, processing_->retryIntent(callID, failure), true);
}

void AppModel::handleShortcut() {
    if (services_.notices->makeVisibleNoticeKey()) {
        Log::info(QStringLiteral("the Corvane shortcut made the visible notice key"));
        return;
    }
    Log::info(QStringLiteral("the Corvane shortcut opened the calls window"));
    showCall(recording_ ? recording_->callID : std::nullopt);
}

bool AppModel::isShowingInPlace(const QString& callID) const {
    return services_.windows->callsWindowIsKey() && selectedCallID_ == callID;
}

void AppModel::onMainSynchronously(const std::function<void()>& body) {
    if (QThread::currentThread() == thread()) {
        body();
        return;
    }
    QMetaObject::invokeMethod(this, body, Qt::BlockingQueuedConnection);
}

void AppModel::open(AppWindow window) {
    if (isTerminating_)
        return;
    const auto opener = windowOpeners_.find(window);
    if (opener != windowOpeners_.end()) {
        pendingWindow_.reset();
        Log::info(QStringLiteral("opening the ") + rawValue(window) + QStringLiteral(" window"));
        opener->second();
        return;
    }
    pendingWindow_ = window;
    Log::info(
        QStringLiteral("the ") + rawValue(window) +
        QStringLiteral(" window was requested before anything could open it, it opens as soon as that is "
                       "possible"));
}

void AppModel::registerWindowOpeners(const std::map<AppWindow, std::function<void()>>& openers,
                                     const QString& source) {
    if (windowOpeners_.empty())
        Log::info(QStringLiteral("windows can be opened, first registered by ") + source);
    for (const auto& [window, opener] : openers)
        windowOpeners_[window] = opener;
    if (pendingWindow_) {
        QPointer<AppModel> self(this);
        MainThread::post(this, [self] {
            if (self && self->pendingWindow_)
                self->open(*self->pendingWindow_);
        });
    }
}

void AppModel::onTakeNotes(const QString& bundlePrefix) {
    if (recording_)
        return;
    const auto app = firstWithPrefix(callsInProgress_, bundlePrefix);
    if (!app || !detector_.isInCall(*app))
        return;
    services_.notifier->withdrawCallDetected(bundlePrefix);
    services_.notices->dismissPrompt(app->name);
    startRecording(app, QStringLiteral("Manual"), QStringLiteral("the Take Notes notification action"));
}

void AppModel::onDeclineCall(const QString& bundlePrefix) {
    services_.notifier->withdrawCallDetected(bundlePrefix);
    if (pendingRecordingApp_ && pendingRecordingApp_->bundlePrefix == bundlePrefix)
        pendingRecordingApp_.reset();
    if (const auto app = firstWithPrefix(watchedApps_, bundlePrefix))
        services_.notices->dismissPrompt(app->name);
}

NoticeAction AppModel::openCallsAction() {
    QPointer<AppModel> self(this);
    return {L10n::text("Open"), [self] {
                if (self)
                    self->open(AppWindow::calls);
            }};
}

void AppModel::onInAppNotice(const Notifier::InAppNotice& notice) {
    if (preferences_->systemNotificationsOnly())
        return;
    std::optional<NoticeAction> action = notice.action;
    if (notice.callID) {
        if (isShowingInPlace(*notice.callID))
            return;
        if (!action) {
            QPointer<AppModel> self(this);
            const QString id = *notice.callID;
            action = NoticeAction{L10n::text("Open"), [self, id] {
                                      if (self)
                                          self->showCall(id);
                                  }};
        }
    }
    ToastPanel::Kind kind = ToastPanel::Kind::status;
    if (notice.category == Notifier::Category::ready)
        kind = ToastPanel::Kind::success;
    else if (notice.category == Notifier::Category::failure)
        kind = ToastPanel::Kind::failure;
    services_.toast->show(notice.title, notice.body, kind, std::move(action));
}

void AppModel::postNotice(const NoticeEvent& event, std::optional<QString> callID,
                          std::optional<NoticeAction> action) {
    services_.notifier->post(event, std::move(callID), std::nullopt, std::move(action));
}

// --- detection ---------------------------------------------------------------------------------

void AppModel::beginDetecting() {
    if (monitor_)
        return;
    reloadConfig();
    QPointer<AppModel> self(this);
    auto tick = [self] {
        MainThread::post(self.data(), [self] {
            if (self)
                self->evaluate();
        });
    };
    monitor_ = std::make_unique<AudioProcessMonitor>(*services_.audio, tick);
    monitor_->start();
    evaluationTimer_ = services_.timers->repeating(1.0, tick);
    evaluate();
}

void AppModel::evaluate() {
    retryFinalizationWhenPossible(false);
    if (!monitor_ || !configurationValidated_ || detectionSuspended_)
        return;
    auto activity = monitor_->activity(detection_.watchedApps);
    logChanges(latestActivity_, activity);
    latestActivity_ = std::move(activity);
    followSlackHuddles();

    QList<CallDetector::Observation> observations;
    for (const auto& entry : latestActivity_)
        observations.append({entry.app, entry.isCapturingInput, entry.isPlayingOutput});
    const Date at = now();
    const auto events = detector_.ingest(
        observations, at, [this, at](const WatchedApp& app) { return mayStartACall(app, at); });
    for (const auto& event : events)
        handle(event);

    QList<WatchedApp> inProgress;
    for (const auto& app : detection_.watchedApps) {
        const auto phase = detector_.phase(app.bundlePrefix);
        if (phase && (phase->kind == CallDetector::Phase::Kind::inCall ||
                      phase->kind == CallDetector::Phase::Kind::coolingDown))
            inProgress.append(app);
    }
    if (inProgress != callsInProgress_) {
        callsInProgress_ = inProgress;
        emit callsInProgressChanged();
    }
    if (!callsInProgress_.isEmpty() && probe_)
        probe_->cancel(AudioCheckCancellation::callBegan);

    adoptDetectionTimingsWhenIdle();
    superviseRecording();
    road_.refreshAttention();
}

bool AppModel::mayStartACall(const WatchedApp& app, Date at) {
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

void AppModel::followSlackHuddles() {
    std::optional<WatchedApp> slack;
    for (const auto& app : detection_.watchedApps) {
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
        auto follower = SlackHuddleLogFollower::create(services_.huddleLogDirectories.isEmpty()
                                                           ? SlackHuddleLog::candidateDirectories()
                                                           : services_.huddleLogDirectories,
                                                       *services_.clock);
        if (follower) {
            huddleLog_ = std::move(*follower);
            Log::info(QStringLiteral("following Slack's huddle log at ") + huddleLog_->path());
        }
    }
    if (!huddleLog_)
        return;
    for (const auto& change : huddleLog_->poll()) {
        switch (change.kind) {
        case HuddleLifecycle::Change::Kind::joined:
            Log::info(QStringLiteral("Slack joined huddle ") + change.huddle.text());
            if (const auto phase = detector_.phase(slack->bundlePrefix);
                phase && phase->kind == CallDetector::Phase::Kind::leftInApp)
                detector_.rejoin(*slack);
            break;
        case HuddleLifecycle::Change::Kind::ended:
            Log::info(QStringLiteral("Slack left huddle ") + change.huddle.text());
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

void AppModel::handle(const CallDetector::Event& event) {
    const WatchedApp& app = event.app;
    if (event.kind == CallDetector::Event::Kind::callEnded) {
        Log::info(QStringLiteral("call ended in ") + app.name);
        services_.notices->dismissPrompt(app.name);
        services_.notifier->withdrawCallDetected(app.bundlePrefix);
        if (pendingRecordingApp_ && pendingRecordingApp_->bundlePrefix == app.bundlePrefix)
            pendingRecordingApp_.reset();
        if (recordingApp_ && recordingApp_->bundlePrefix == app.bundlePrefix)
            stopRecording(QStringLiteral("call"));
        return;
    }
    Log::info(QStringLiteral("call started in ") + app.name);
    if (recording_)
        return;
    const QString entry = QStringLiteral("a call detected in ") + app.name;
    if (!road_.captureIsAllowed(app, entry))
        return;
    if (app.autoRecord)
        startRecording(app, QStringLiteral("Manual"), entry);
    else
        road_.offerNotes(app, detection_.promptTimeoutSeconds, false);
}

void AppModel::adoptDetectionTimingsWhenIdle() {
    if (recording_)
        return;
    if ((detection_.startDebounceSeconds == detector_.startDebounce &&
         detection_.endGraceSeconds == detector_.endGrace) ||
        detector_.hasCallInProgress())
        return;
    detector_.startDebounce = detection_.startDebounceSeconds;
    detector_.endGrace = detection_.endGraceSeconds;
    Log::info(QStringLiteral("call detection timings: start after ") + secondsText(detector_.startDebounce) +
              QStringLiteral(" s, end after ") + secondsText(detector_.endGrace) + QStringLiteral(" s"));
}

void AppModel::logChanges(const std::vector<AppAudioActivity>& from,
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
            devices << services_.audio->deviceName(device).value_or(QString());
        Log::info(entry.app.name + QStringLiteral(": input=") + boolText(entry.isCapturingInput) +
                  QStringLiteral(" output=") + boolText(entry.isPlayingOutput) +
                  QStringLiteral(" processes=") + QString::number(entry.processObjects.size()) +
                  QStringLiteral(" inputDevices=[") + devices.join(QStringLiteral(", ")) +
                  QStringLiteral("]"));
    }
}

// --- the recording -----------------------------------------------------------------------------

bool AppModel::hasRoomToRecord() const {
    std::optional<qint64> free;
    if (services_.freeBytes) {
        free = services_.freeBytes();
    } else {
        const QStorageInfo volume(CorvanePaths::home());
        if (volume.isValid() && volume.isReady())
            free = volume.bytesAvailable();
    }
    return !free || double(*free) > minimumFreeBytes;
}

void AppModel::startRecording(const std::optional<WatchedApp>& app, const QString& manualSourceName,
                              const QString& entry) {
    if (recording_ || isTerminating_ || detectionSuspended_)
        return;
    if (!road_.captureIsAllowed(app, entry))
        return;
    if (probe_) {
        pendingRecordingApp_ = app;
        probe_->cancel(AudioCheckCancellation::interrupted);
        if (app) {
            services_.notices->dismissPrompt(app->name);
            postNotice(NoticeEvent::finishingAudioCheck());
        } else {
            postNotice(NoticeEvent::audioCheckStopping());
        }
        return;
    }
    if (!hasRoomToRecord()) {
        postNotice(NoticeEvent::notEnoughSpace(), std::nullopt, openCallsAction());
        return;
    }
    const AppAudioActivity* activity = nullptr;
    if (app) {
        for (const auto& candidate : latestActivity_) {
            if (candidate.app.bundlePrefix == app->bundlePrefix) {
                activity = &candidate;
                break;
            }
        }
        if (!activity || activity->processObjects.empty())
            return;
    }
    recordingAttempt_ = QUuid::createUuid();
    CallSource source;
    source.name = app ? app->name : manualSourceName;
    if (app)
        source.bundleID = app->bundlePrefix;
    if (activity) {
        source.processObjects = activity->processObjects;
        if (!activity->inputDevices.empty())
            source.preferredInputDevice = activity->inputDevices.front();
    }

    recordingApp_ = app;
    savedTimer_.reset();
    setSavedMoment(std::nullopt);
    setRecordingHealth({});
    lastActivityAt_ = now();
    services_.notices->dismissPrompt(std::nullopt);
    services_.notifier->withdrawAllCallDetected();

    setRecording(RecordingState{std::nullopt, source.name,
                                app ? std::optional(app->bundlePrefix) : std::nullopt, std::nullopt, now()});
    levelMonitor_->reset();
    setConsentRow(ConsentRow::offered);
    refreshPillRow();
    scheduleConsentRowEnd(consentRowSeconds);
    services_.pill->show();
    startCapture(source, app);
}

void AppModel::startCapture(const CallSource& source, const std::optional<WatchedApp>& app) {
    // Held until the stop has finished, so that a stop at sleep completes before the machine sleeps.
    sleepMonitor_->holdSleep();
    QPointer<AppModel> self(this);
    const QUuid attempt = *recordingAttempt_;
    const QString sourceName = source.name;
    capture_->start(source, [self, attempt, sourceName, app](CaptureController::StartResult result) {
        if (self)
            self->takeStart(attempt, sourceName, app, result);
    });
}

void AppModel::takeStart(const QUuid& attempt, const QString& sourceName,
                         const std::optional<WatchedApp>& app, const CaptureController::StartResult& result) {
    if (recordingAttempt_ != attempt)
        return;
    if (result) {
        const auto& recorder = *result;
        if (!recording_) {
            store_->reload();
            return;
        }
        setRecording(RecordingState{recorder->callID(), sourceName,
                                    app ? std::optional(app->bundlePrefix) : std::nullopt,
                                    recorder->inputDeviceName(), recorder->startedAt()});
        if (SlackHuddle::signalsAreEnabled() && app &&
            app->bundlePrefix == QLatin1String(slackBundlePrefix)) {
            huddleRoster_ = services_.startHuddleRoster ? services_.startHuddleRoster(recorder->directory())
                                                        : HuddleRoster::start(recorder->directory());
        }
        superviseRecording();
        store_->reload();
        return;
    }
    recordingAttempt_.reset();
    sleepMonitor_->releaseSleep();
    const QString explanation = description(result.error());
    Log::error(QStringLiteral("recording could not start: ") + explanation);
    endRecordingPresentation();
    services_.pill->hide();
    if (!isCancellation(result.error()))
        postNotice(NoticeEvent::recordingFailed(explanation), std::nullopt, openCallsAction());
}

void AppModel::stopRecording(const QString& reason) {
    pendingRecordingApp_.reset();
    if (!recording_)
        return;
    if (recording_->callID) {
        savedTimer_.reset();
        setSavedMoment(std::nullopt);
        setSavedMoment(SavedMoment{*recording_->callID, recording_->sourceName, !recording_->appID,
                                   recording_->inputDevice, secondsBetween(recording_->startedAt, now()),
                                   now(), SavedMoment::Outcome::finalizing});
    } else {
        services_.pill->hide();
    }
    endRecordingPresentation();
    QPointer<AppModel> self(this);
    capture_->stop(reason, [self](std::optional<RecordingStop> stop) {
        if (self)
            self->finish(stop);
    });
}

void AppModel::endRecordingPresentation() {
    if (huddleRoster_) {
        huddleRoster_->stop();
        huddleRoster_.reset();
    }
    recordingAttempt_.reset();
    setRecording(std::nullopt);
    setAutoStopRemaining(std::nullopt);
    recordingApp_.reset();
    setRecordingHealth({});
    consentTimer_.reset();
    setConsentRow(std::nullopt);
    refreshPillRow();
    levelMonitor_->supervise(recordingHealth_);
    levelMonitor_->collapse();
}

void AppModel::clearSavedMoment() {
    savedTimer_.reset();
    setSavedMoment(std::nullopt);
    services_.pill->hide();
}

void AppModel::finish(const std::optional<RecordingStop>& stop) {
    // The stop has finished; a next segment holds sleep back again.
    sleepMonitor_->releaseSleep();
    const auto notice = std::exchange(stopNotice_, std::nullopt);
    if (!stop) {
        clearSavedMoment();
        recover();
    } else if (stop->finalizationError) {
        unfinalized_.insert(stop->callID);
        emit unfinalizedChanged();
        clearSavedMoment();
        postNotice(NoticeEvent::recordingNotFinalized(stop->finalizationError->description()), stop->callID);
    } else {
        if (savedMoment_ && savedMoment_->callID == stop->callID)
            confirmSaved(stop->callID);
        else
            services_.pill->hide();
        if (notice)
            postNotice(*notice, stop->callID);
        road_.process(stop->callID, ProcessingIntent::resume, true);
        continueSegmentIfStillInCall();
    }
    store_->reload();
}

void AppModel::confirmSaved(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID)
        return;
    const double wait = std::max(0.0, finalizingAtLeast - secondsBetween(savedMoment_->stoppedAt, now()));
    if (wait <= 0) {
        revealSaved(callID);
        return;
    }
    QPointer<AppModel> self(this);
    revealTimer_ = services_.timers->once(wait, [self, callID] {
        MainThread::post(self.data(), [self, callID] {
            if (self)
                self->revealSaved(callID);
        });
    });
}

void AppModel::revealSaved(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID ||
        savedMoment_->outcome != SavedMoment::Outcome::finalizing)
        return;
    const bool missing = services_.prerequisitesAreMissing ? services_.prerequisitesAreMissing()
                                                           : SetupService::shared().prerequisitesAreMissing();
    SavedMoment moment = *savedMoment_;
    moment.outcome = missing ? SavedMoment::Outcome::waitingForSetup : SavedMoment::Outcome::writingNotes;
    setSavedMoment(moment);
    services_.pill->stopped(savedHoldSeconds());
    QPointer<AppModel> self(this);
    savedTimer_ = services_.timers->once(savedHoldSeconds() + 0.2, [self, callID] {
        MainThread::post(self.data(), [self, callID] {
            if (self && self->savedMoment_ && self->savedMoment_->callID == callID)
                self->setSavedMoment(std::nullopt);
        });
    });
}

void AppModel::noteWaitingForSetup(const QString& callID) {
    if (!savedMoment_ || savedMoment_->callID != callID ||
        savedMoment_->outcome == SavedMoment::Outcome::finalizing)
        return;
    SavedMoment moment = *savedMoment_;
    moment.outcome = SavedMoment::Outcome::waitingForSetup;
    setSavedMoment(moment);
}

void AppModel::scheduleConsentRowEnd(double seconds) {
    QPointer<AppModel> self(this);
    consentTimer_ = services_.timers->once(seconds, [self] {
        MainThread::post(self.data(), [self] {
            if (!self)
                return;
            self->setConsentRow(std::nullopt);
            self->refreshPillRow();
        });
    });
}

void AppModel::continueSegmentIfStillInCall() {
    const auto app = std::exchange(segmentToContinue_, std::nullopt);
    if (!app)
        return;
    // The gate is read quietly here: a closed gate ends the offer without a notice.
    if (isTerminating_ || recording_ || !captureGateIsOpen() || !detector_.isInCall(*app))
        return;
    Log::info(app->name +
              QStringLiteral(" is still in a call after the 4 hour limit, offering a new segment"));
    if (app->autoRecord)
        startRecording(app, QStringLiteral("Manual"), QStringLiteral("the recording limit"));
    else
        road_.offerNotes(*app, detection_.promptTimeoutSeconds, true);
}

void AppModel::retryFinalizationWhenPossible(bool force) {
    if (unfinalized_.isEmpty())
        return;
    if (!force &&
        (secondsBetween(lastFinalizationRetry_, now()) <= finalizationRetryInterval || !hasRoomToRecord()))
        return;
    lastFinalizationRetry_ = now();
    QPointer<AppModel> self(this);
    capture_->retryFinalization([self](std::vector<RecordingStop> stops) {
        if (!self)
            return;
        bool changed = false;
        for (const auto& stop : stops) {
            if (stop.finalizationError)
                continue;
            changed = self->unfinalized_.remove(stop.callID) || changed;
            self->road_.process(stop.callID, ProcessingIntent::resume, true);
        }
        if (changed)
            emit self->unfinalizedChanged();
        self->store_->reload();
    });
}

void AppModel::keepRecordingThroughSilence() {
    lastActivityAt_ = now();
    setAutoStopRemaining(std::nullopt);
    refreshPillRow();
}

// --- supervision -------------------------------------------------------------------------------

MicrophoneAuthorization AppModel::microphoneAuthorization() const {
    return QAHooks::forcedMicrophoneAuthorization().value_or(MicrophoneAuthorization::authorized);
}

void AppModel::superviseRecording() {
    if (!recording_ || !recording_->callID)
        return;
    const auto sample = capture_->sample();
    if (!sample || sample->callID != *recording_->callID)
        return;

    const auto& system = sample->system;
    if (system && !system->error && system->lastBufferAt && std::isfinite(system->peak) && system->peak > 0 &&
        !systemAudioProof_->hasHistoricalCapture()) {
        systemAudioProof_->recordSuccessfulCapture(now());
        Log::info(QStringLiteral("call audio verified by a captured buffer"));
    }

    const AppAudioActivity* activity = nullptr;
    if (recordingApp_) {
        for (const auto& entry : latestActivity_) {
            if (entry.app.bundlePrefix == recordingApp_->bundlePrefix) {
                activity = &entry;
                break;
            }
        }
    }
    const bool muted = activity && detector_.isInCall(*recordingApp_) && activity->isPlayingOutput &&
                       !activity->isCapturingInput;
    const RecordingHealth health =
        HealthRules::resolve(*sample, microphoneAuthorization(), systemAudioProof_->hasHistoricalCapture(),
                             muted, secondsBeforeAskingToVerifyCallAudio());
    if (health != recordingHealth_) {
        for (const auto& line : HealthRules::changeLines(recordingHealth_, health))
            Log::info(line);
        for (const auto& announcement :
             HealthRules::announcements(recordingHealth_, health, recording_->sourceName))
            services_.announcer->post(announcement);
        setRecordingHealth(health);
    }
    levelMonitor_->supervise(recordingHealth_);

    const std::int64_t hostNow = services_.clock->hostTimeNanos();
    std::optional<double> youngest;
    for (const auto* lane : {&sample->microphone, &sample->system}) {
        if (!*lane || !(*lane)->lastAudioAt)
            continue;
        const double age =
            *(*lane)->lastAudioAt < hostNow ? double(hostNow - *(*lane)->lastAudioAt) / 1e9 : 0.0;
        youngest = youngest ? std::min(*youngest, age) : age;
    }
    if (youngest)
        lastActivityAt_ = std::max(lastActivityAt_, addingSeconds(now(), -*youngest));

    superviseSilence(recordingApp_);
    refreshPillRow();

    if (recording_ && sample->elapsed > longestRecording()) {
        stopNotice_ = NoticeEvent::recordingStoppedAtLimit(4);
        segmentToContinue_ = recordingApp_;
        stopRecording(QStringLiteral("limit"));
    }
}

void AppModel::superviseSilence(const std::optional<WatchedApp>& app) {
    const double minutes = preferences_->manualSilenceMinutes();
    // A value that is no finite positive number turns the silence stop off, as 0 does.
    if (app || !std::isfinite(minutes) || minutes <= 0) {
        if (autoStopRemaining_)
            setAutoStopRemaining(std::nullopt);
        return;
    }
    const double exact = std::ceil(minutes * 60.0 - secondsBetween(lastActivityAt_, now()));
    if (!std::isfinite(exact) || exact > double(std::numeric_limits<int>::max())) {
        if (autoStopRemaining_)
            setAutoStopRemaining(std::nullopt);
        return;
    }
    const int remaining = exact < double(std::numeric_limits<int>::min()) ? 0 : int(exact);
    setAutoStopRemaining(remaining <= 60 ? std::optional(std::max(remaining, 0)) : std::nullopt);
    if (remaining > 0)
        return;
    stopNotice_ = NoticeEvent::recordingStoppedAfterSilence(int(std::round(minutes)));
    stopRecording(QStringLiteral("limit"));
}

void AppModel::refreshPillRow() {
    std::optional<PillRow> row;
    if (!recordingHealth_.you.isNone())
        row = PillRow::attentionRow(Lane::you, recordingHealth_.you);
    else if (!recordingHealth_.call.isNone())
        row = PillRow::attentionRow(Lane::call, recordingHealth_.call);
    else if (recordingHealth_.callUnverified)
        row = PillRow::verification();
    else if (autoStopRemaining_)
        row = PillRow::countdown(*autoStopRemaining_);
    else if (consentRow_)
        row = PillRow::consentRow(*consentRow_);
    if (row == pillRow_)
        return;
    pillRow_ = row;
    emit pillRowChanged();
}

// --- sleep, wake and quit ---------------------------------------------------------------------

void AppModel::prepareForSleep() {
    if (detectionSuspended_)
        return;
    detectionSuspended_ = true;
    Log::info(QStringLiteral("the computer is going to sleep, detection is suspended until it wakes"));
    if (probe_)
        probe_->cancel(AudioCheckCancellation::interrupted);
    services_.notices->dismissPrompt(std::nullopt);
    services_.notifier->withdrawAllCallDetected();
    pendingRecordingApp_.reset();
    if (!recording_)
        return;
    endRecordingPresentation();
    services_.pill->hide();
    QPointer<AppModel> self(this);
    const auto stop = capture_->stopSynchronously(QStringLiteral("sleep"), stopBeforeSleepSeconds,
                                                  [self](std::optional<RecordingStop> late) {
                                                      if (self)
                                                          self->finish(late);
                                                  });
    if (stop.timedOut) {
        Log::error(QStringLiteral("the recording did not stop before sleep, it stays recoverable"));
        return;
    }
    finish(stop.stop);
}

void AppModel::resumeAfterWake() {
    if (!detectionSuspended_)
        return;
    Log::info(QStringLiteral("the computer woke, starting a new detection cycle"));
    detector_ = CallDetector(detection_.startDebounceSeconds, detection_.endGraceSeconds);
    latestActivity_.clear();
    if (!callsInProgress_.isEmpty()) {
        callsInProgress_.clear();
        emit callsInProgressChanged();
    }
    detectionSuspended_ = false;
    evaluate();
}

void AppModel::prepareToQuit() {
    if (isTerminating_)
        return;
    isTerminating_ = true;
    // Before the children are stopped, so that their interrupted runs are not announced.
    processing_->setTerminating();
    pendingRecordingApp_.reset();
    recordingAttempt_.reset();
    if (probe_)
        probe_->cancel(AudioCheckCancellation::interrupted);
    services_.notifier->withdrawAllCallDetected();
    consentTimer_.reset();
    savedTimer_.reset();
    revealTimer_.reset();
    evaluationTimer_.reset();
    if (huddleRoster_) {
        huddleRoster_->stopAndWait(0.5);
        huddleRoster_.reset();
    }
    const auto stop = capture_->stopSynchronously(QStringLiteral("stop"), stopBeforeSleepSeconds);
    captureIsStuck_ = stop.timedOut;
    if (stop.timedOut)
        Log::error(
            QStringLiteral("the recording did not stop within 3 seconds of quitting, it stays recoverable"));
    else if (stop.stop && stop.stop->finalizationError)
        Log::info(stop.stop->callID +
                  QStringLiteral(" was not finalized before quitting, it stays recoverable"));
    else if (stop.stop)
        Log::info(QStringLiteral("stopped ") + stop.stop->callID + QStringLiteral(" before quitting"));
    sleepMonitor_->releaseSleep();
    OwnedChildren* children =
        services_.pipeline.children ? services_.pipeline.children : &OwnedChildren::shared();
    if (const int running = children->terminateAll(1.0); running > 0)
        Log::info(QString::number(running) +
                  QStringLiteral(
                      " background tasks were still stopping when Corvane quit, their progress is saved"));
}

void AppModel::openConfigFile() {
    // The gate refuses (and logs why) in QA mode.
    ExternalOpener::open(QUrl::fromLocalFile(CorvanePaths::configFile()));
}

// --- configuration -----------------------------------------------------------------------------

std::optional<QString> AppModel::validationCLI() const {
    return PipelineRunner::bundledCLI();
}

void AppModel::reloadConfig() {
    configGeneration_ = QUuid::createUuid();
    const QUuid generation = configGeneration_;
    const auto cli = validationCLI();
    if (!cli) {
        setConfigError(
            L10n::text("The Corvane command line tool is missing from the app bundle. Reinstall Corvane."));
        return;
    }
    QFile file(CorvanePaths::configFile());
    if (!file.open(QIODevice::ReadOnly)) {
        setConfigError(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    auto validate = services_.validate;
    if (!validate)
        validate = [](const QByteArray& candidate, const QString& tool) {
            return CorvaneConfig::validate(candidate, tool);
        };
    QPointer<AppModel> self(this);
    QThreadPool::globalInstance()->start([self, validate, bytes, tool = *cli, generation] {
        auto result = std::make_shared<ValidationResult>(validate(bytes, tool));
        MainThread::post([self, generation, bytes, result] {
            if (self)
                self->takeValidation(generation, bytes, *result);
        });
    });
}

void AppModel::takeValidation(const QUuid& generation, const QByteArray& validated,
                              const ValidationResult& result) {
    if (configGeneration_ != generation || isTerminating_)
        return;
    QFile file(CorvanePaths::configFile());
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != validated) {
        reloadConfig();
        return;
    }
    if (!result) {
        const QString description = CorvaneConfig::describe(result.error());
        Log::error(QStringLiteral("configuration validation failed: ") + description);
        Log::append(QStringLiteral("Configuration validation failed: ") + description + QLatin1Char('\n'),
                    CorvanePaths::logsDirectory() + QStringLiteral("/setup.log"));
        if (const auto* invalid = std::get_if<CorvaneConfig::InvalidConfiguration>(&result.error()))
            setConfigError(invalid->reason);
        else
            setConfigError(
                L10n::text("The settings could not be validated. Open the setup log for details."));
        return;
    }
    setConfigError(std::nullopt);
    configurationValidated_ = true;
    detection_ = result->detection;
    readingConfig_ = result->reading;
    emit readingConfigChanged();
    watchedApps_ = detection_.watchedApps;
    emit watchedAppsChanged();
    adoptDetectionTimingsWhenIdle();
    QStringList names;
    for (const auto& app : detection_.watchedApps) {
        if (app.enabled)
            names << app.name;
    }
    Log::info(QStringLiteral("watching: ") + names.join(QStringLiteral(", ")));
    evaluate();
}

// --- the built-in roads ------------------------------------------------------------------------

bool AppModel::captureGateIsOpen() const {
    return captureGate() == CaptureGate::open;
}

CaptureGate AppModel::captureGate() const {
    return CaptureGates::evaluate(preferences_->setupCompletedVersion(), configError_);
}

bool AppModel::captureIsAllowed(const std::optional<WatchedApp>& app, const QString& entry) {
    QPointer<AppModel> self(this);
    return CaptureGates::captureIsAllowed(
        captureGate(), app, entry,
        [this](const CaptureGateNotice& notice, const std::optional<WatchedApp>& about,
               std::function<void()> onOpen) {
            services_.notices->showGate(
                notice, about ? std::optional(DetectedApp{about->name, about->bundlePrefix}) : std::nullopt,
                std::move(onOpen));
        },
        [self](CaptureGateNotice::Fix fix) {
            if (!self)
                return;
            if (fix == CaptureGateNotice::Fix::configFile)
                self->openConfigFile();
            else
                self->open(AppWindow::setup);
        });
}

void AppModel::offerNotes(const WatchedApp& app, double timeout, bool compact) {
    presentPrompt(DetectedApp{app.name, app.bundlePrefix}, timeout, compact, callPrompt_->handlerFor(app));
}

void AppModel::presentPrompt(const DetectedApp& app, double timeout, bool compact,
                             std::function<void(PromptDecision)> onDecision) {
    services_.notices->enqueuePrompt(PromptNotice{
        QUuid::createUuid(), app, L10n::text("Call detected in %@").replace(QStringLiteral("%@"), app.name),
        L10n::text("Take notes for this call?"), timeout, compact, std::move(onDecision)});
    QPointer<AppModel> self(this);
    services_.notifier->postCallDetected(
        app.bundleID.value_or(app.name), app.name, false, [self, name = app.name](bool delivered) {
            if (!self)
                return;
            // Where no shortcut could be grabbed the hint must not name one; QA mode grabs none on
            // purpose and describes the chosen one.
            const HotKey::Shortcut shortcut = self->hotKey_
                                                  ? self->hotKey_->effective()
                                                  : HotKey::fromPreference(self->preferences_->shortcut());
            self->services_.announcer->post(
                {CallPrompt::announcement(name, shortcut, delivered,
                                          [](const QString& text) { return L10n::text(text); }),
                 Announcement::Priority::high});
        });
}

void AppModel::setAutoRecord(bool autoRecord, const WatchedApp& app) {
    callPrompt_->setAutoRecord(autoRecord, app);
}

void AppModel::copyRecordingNotice() {
    Pasteboard::copy(L10n::text("I'm taking notes with Corvane on my Mac; this call is being transcribed."),
                     QStringLiteral("the recording notice"));
    // Copying again while the row says copied keeps its one end.
    if (consentRow_ != ConsentRow::offered)
        return;
    setConsentRow(ConsentRow::copied);
    refreshPillRow();
    scheduleConsentRowEnd(1.0);
}

void AppModel::handle(const QUrl& url, const QString& origin) {
    UrlRoutes::handle(url, origin,
                      {[this](const QString& name) {
                           startRecording(std::nullopt, name, QStringLiteral("corvane://record/start"));
                       },
                       [this] { stopRecording(QStringLiteral("stop")); },
                       [this](const std::optional<QString>& callID) { showCall(callID); },
                       [this] { open(AppWindow::calls); }});
}

void AppModel::process(const QString& callID, ProcessingIntent intent, bool announcesWaiting) {
    processing_->process(callID, intent, announcesWaiting);
}

void AppModel::recover(const std::optional<QString>& only) {
    road_.recover(only);
}

void AppModel::runRecovery(const std::optional<QString>& only) {
    processing_->recover(only);
}

} // namespace corvane
