#include "AppModel.h"

#include "AppModelServices.h"

#include "AppModel/AudioCheckOrchestrator.h"
#include "AppModel/ConfigReloader.h"
#include "AppModel/DetectionLoop.h"
#include "AppModel/ModelParts.h"
#include "AppModel/RecordingSession.h"
#include "AppModel/RecordingSupervisor.h"
#include "AppModel/SleepWakeQuit.h"
#include "AppModel/WindowRequests.h"
#include "Audio/AudioCheckSamples.h"
#include "Audio/CaptureController.h"
#include "Audio/SystemAudioProbe.h"
#include "Pipeline/PipelineRunner.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/SleepMonitor.h"
#include "Store/CallActivity.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/App/UrlRoutes.h"
#include "Support/Config/ConfigNotifications.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/HotKey.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/MainThread.h"
#include "Support/Notices/CallPrompt.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QAMode.h"
#include "Support/Setup/SetupService.h"

#include <QFile>
#include <QPointer>
#include <QThread>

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

std::optional<WatchedApp> firstWithPrefix(const QList<WatchedApp>& apps, const QString& prefix) {
    for (const auto& app : apps) {
        if (app.bundlePrefix == prefix)
            return app;
    }
    return std::nullopt;
}

// The notifier's handlers.
void takeNotes(AppModel& model, ModelParts& parts, const QString& bundlePrefix) {
    if (parts.session->recording())
        return;
    const auto app = firstWithPrefix(model.callsInProgress(), bundlePrefix);
    if (!app || !parts.detection->detector().isInCall(*app))
        return;
    parts.services.notifier->withdrawCallDetected(bundlePrefix);
    parts.services.notices->dismissPrompt(app->name);
    model.startRecording(app, QStringLiteral("Manual"), QStringLiteral("the Take Notes notification action"));
}

void declineCall(ModelParts& parts, const QString& bundlePrefix) {
    parts.services.notifier->withdrawCallDetected(bundlePrefix);
    parts.session->forgetPendingApp(bundlePrefix);
    if (const auto app = firstWithPrefix(parts.config->watchedApps(), bundlePrefix))
        parts.services.notices->dismissPrompt(app->name);
}

void showInApp(AppModel& model, ModelParts& parts, const Notifier::InAppNotice& notice) {
    if (parts.preferences.systemNotificationsOnly())
        return;
    std::optional<NoticeAction> action = notice.action;
    if (notice.callID) {
        if (model.isShowingInPlace(*notice.callID))
            return;
        if (!action) {
            QPointer<AppModel> self(&model);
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
    parts.services.toast->show(notice.title, notice.body, kind, std::move(action));
}

} // namespace

// --- construction ------------------------------------------------------------------------------

double AppModel::secondsBeforeAskingToVerifyCallAudio() {
    return RecordingSupervisor::secondsBeforeAskingToVerifyCallAudio();
}

double AppModel::longestRecording() {
    return RecordingSupervisor::longestRecording();
}

double AppModel::savedHoldSeconds() {
    return RecordingSession::savedHoldSeconds();
}

AppModel::AppModel(Services services, QObject* parent)
    : QObject(parent), parts_(std::make_unique<ModelParts>(*this, std::move(services))),
      windowRequests_(std::make_unique<WindowRequests>()) {
    connect(windowRequests_.get(), &WindowRequests::queueChanged, this, &AppModel::windowRequestsChanged);
    connect(windowRequests_.get(), &WindowRequests::textEntryHasFocusChanged, this,
            &AppModel::textEntryHasFocusChanged);
    ModelParts& parts = *parts_;
    CallPrompt::Host prompt;
    prompt.withdrawCallDetected = [&parts](const QString& appID) {
        parts.services.notifier->withdrawCallDetected(appID);
    };
    prompt.isInCall = [&parts](const WatchedApp& app) { return parts.detection->detector().isInCall(app); };
    prompt.isRecording = [&parts] { return parts.session->recording().has_value(); };
    prompt.gateIsOpen = [this] { return captureGate() == CaptureGate::open; };
    prompt.startRecording = [this](const WatchedApp& app) {
        startRecording(app, QStringLiteral("Manual"), QStringLiteral("the call prompt"));
    };
    prompt.watchedApps = [&parts] { return parts.config->detection().watchedApps; };
    prompt.publishWatchedApps = [&parts](const QList<WatchedApp>& apps) {
        parts.config->publishWatchedApps(apps);
    };
    prompt.reloadConfig = [this] { reloadConfig(); };
    parts.callPrompt = std::make_unique<CallPrompt>(std::move(prompt));

    // The built-in roads, where the services leave one empty.
    Services& roads = parts.services;
    if (!roads.captureIsAllowed)
        roads.captureIsAllowed = [this](const std::optional<WatchedApp>& app, const QString& entry) {
            return captureIsAllowed(app, entry);
        };
    if (!roads.offerNotes)
        roads.offerNotes = [this](const WatchedApp& app, double timeout, bool compact) {
            offerNotes(app, timeout, compact);
        };
    if (!roads.copy)
        roads.copy = [](const QString& text, const QString& describedAs) {
            Pasteboard::copy(text, describedAs);
        };
    installProcessingRoad();
    connectParts();
}

void AppModel::connectParts() {
    ModelParts& parts = *parts_;
    RecordingSession* session = parts.session.get();
    connect(session, &RecordingSession::recordingChanged, this, &AppModel::recordingChanged);
    connect(session, &RecordingSession::savedMomentChanged, this, &AppModel::savedMomentChanged);
    connect(session, &RecordingSession::consentRowChanged, this, &AppModel::consentRowChanged);
    connect(session, &RecordingSession::unfinalizedChanged, this, &AppModel::unfinalizedChanged);
    RecordingSupervisor* supervisor = parts.supervisor.get();
    connect(supervisor, &RecordingSupervisor::healthChanged, this, &AppModel::recordingHealthChanged);
    connect(supervisor, &RecordingSupervisor::pillRowChanged, this, &AppModel::pillRowChanged);
    connect(supervisor, &RecordingSupervisor::autoStopRemainingChanged, this,
            &AppModel::autoStopRemainingChanged);
    connect(parts.detection.get(), &DetectionLoop::callsInProgressChanged, this,
            &AppModel::callsInProgressChanged);
    ConfigReloader* config = parts.config.get();
    connect(config, &ConfigReloader::errorChanged, this, &AppModel::configErrorChanged);
    connect(config, &ConfigReloader::readingChanged, this, &AppModel::readingConfigChanged);
    connect(config, &ConfigReloader::watchedAppsChanged, this, &AppModel::watchedAppsChanged);
}

void AppModel::installProcessingRoad() {
    ModelParts& parts = *parts_;
    ProcessingCoordinator::Host host;
    host.run = [&parts](const QStringList& arguments, PipelineRunner::Lane lane,
                        PipelineRunner::LineHandler onLine, PipelineRunner::Completion completion) {
        parts.pipeline->run(arguments, lane, std::move(onLine), std::move(completion));
    };
    host.calls = [&parts] { return parts.store->calls(); };
    host.reloadStore = [&parts] { parts.store->reload(); };
    host.post = [&parts](const NoticeEvent& event, std::optional<QString> callID,
                         std::optional<QString> eventID, std::optional<ProcessingNoticeButton> button) {
        std::optional<NoticeAction> action;
        if (button)
            action = NoticeAction{button->label, button->run};
        parts.services.notifier->post(event, std::move(callID), std::move(eventID), std::move(action));
    };
    host.noteWaitingForSetup = [&parts](const QString& id) { parts.session->noteWaitingForSetup(id); };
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
    host.microphoneDenied = [&parts] {
        return parts.supervisor->microphoneAuthorization() == MicrophoneAuthorization::denied;
    };
    host.setupIncomplete = [&parts] { return parts.preferences.setupCompletedVersion() < 1; };
    host.configUnreadable = [&parts] { return parts.config->error().has_value(); };
    host.skipsRecovery = [] { return QAHooks::skipsRecovery(); };
    host.clock = parts.services.clock;
    host.timers = parts.services.timers;
    parts.processing = std::make_unique<ProcessingCoordinator>(std::move(host));

    ProcessingCoordinator* processing = parts.processing.get();
    Services& roads = parts.services;
    if (!roads.process)
        roads.process = [processing](const QString& id, ProcessingIntent intent, bool announces) {
            processing->process(id, intent, announces);
        };
    if (!roads.recover)
        roads.recover = [processing](const std::optional<QString>& only) { processing->recover(only); };
    if (!roads.callsChanged)
        roads.callsChanged = [processing](const QList<CallRecord>& calls) {
            processing->callsPublished(calls);
        };
    if (!roads.refreshAttention)
        roads.refreshAttention = [processing] { processing->refreshAttention(); };
    connect(processing, &ProcessingCoordinator::locallyQueuedChanged, this, [this, processing] {
        locallyQueued_ = processing->locallyQueued();
        emit locallyQueuedChanged();
    });
    connect(processing, &ProcessingCoordinator::processingCountChanged, this, [this, processing] {
        processingCount_ = processing->processingCount();
        emit processingCountChanged();
    });
    connect(processing, &ProcessingCoordinator::importFailureChanged, this, [this, processing] {
        const auto& failure = processing->importFailure();
        importFailure_ = failure ? std::optional(failure->explanation) : std::nullopt;
        emit importFailureChanged();
    });
    connect(processing, &ProcessingCoordinator::readyCountChanged, this, &AppModel::readyCountChanged);
    connect(processing, &ProcessingCoordinator::processingStagesChanged, this,
            &AppModel::processingStagesChanged);
    connect(processing, &ProcessingCoordinator::recoveryDiagnosticsChanged, this,
            &AppModel::recoveryDiagnosticsChanged);
}

AppModel::~AppModel() {
    parts_->session->stopRoster();
    // A capture queue stuck in a write would make the controller's destructor wait for it, and
    // quitting would hang; the recording stays recoverable, so let the process end without it.
    if (parts_->captureIsStuck)
        (void)parts_->capture.release();
}

// --- published state ---------------------------------------------------------------------------

const std::optional<RecordingState>& AppModel::recording() const {
    return parts_->session->recording();
}
const std::optional<SavedMoment>& AppModel::savedMoment() const {
    return parts_->session->savedMoment();
}
const std::optional<PillRow>& AppModel::pillRow() const {
    return parts_->supervisor->pillRow();
}
const std::optional<ConsentRow>& AppModel::consentRow() const {
    return parts_->session->consentRow();
}
const RecordingHealth& AppModel::recordingHealth() const {
    return parts_->supervisor->health();
}
const std::optional<int>& AppModel::autoStopRemaining() const {
    return parts_->supervisor->autoStopRemaining();
}
const QList<WatchedApp>& AppModel::callsInProgress() const {
    return parts_->detection->callsInProgress();
}
const QList<WatchedApp>& AppModel::watchedApps() const {
    return parts_->config->watchedApps();
}
int AppModel::readyCount() const {
    return parts_->processing->readyCount();
}
const std::optional<Date>& AppModel::processingStartedAt() const {
    return parts_->processing->processingStartedAt();
}
const AppModel::Stages& AppModel::processingStages() const {
    return parts_->processing->processingStages();
}
const AppModel::Diagnostics& AppModel::recoveryDiagnostics() const {
    return parts_->processing->recoveryDiagnostics();
}
const QSet<QString>& AppModel::unfinalized() const {
    return parts_->session->unfinalized();
}
const std::optional<QString>& AppModel::configError() const {
    return parts_->config->error();
}
const ReadingConfig& AppModel::readingConfig() const {
    return parts_->config->reading();
}
bool AppModel::configurationValidated() const {
    return parts_->config->validated();
}
bool AppModel::isDetecting() const {
    return parts_->detection->isDetecting();
}
bool AppModel::isTerminating() const {
    return parts_->lifecycle->isTerminating();
}
bool AppModel::detectionSuspended() const {
    return parts_->lifecycle->detectionSuspended();
}
CallStore& AppModel::store() {
    return *parts_->store;
}
ProcessingCoordinator& AppModel::processing() {
    return *parts_->processing;
}
LevelMonitor& AppModel::levelMonitor() {
    return *parts_->levels;
}
LevelMonitor& AppModel::checkMonitor() {
    return *parts_->checkLevels;
}
std::shared_ptr<LevelMonitor> AppModel::levelMonitorHandle() const {
    return parts_->levels;
}
std::shared_ptr<LevelMonitor> AppModel::checkMonitorHandle() const {
    return parts_->checkLevels;
}
SystemAudioProof& AppModel::systemAudioProof() {
    return *parts_->proof;
}
AppPreferences& AppModel::preferences() {
    return parts_->preferences;
}
const HotKey* AppModel::hotKey() const {
    return parts_->hotKey.get();
}

void AppModel::setSelectedCallID(const std::optional<QString>& id) {
    selectedCallID_ = id;
    emit selectedCallIDChanged();
    if (id)
        parts_->processing->callWasOpened(*id);
}

void AppModel::setImportFailure(const std::optional<QString>& failure) {
    if (!failure)
        parts_->processing->clearImportFailure();
    importFailure_ = failure;
    emit importFailureChanged();
}

// --- start-up ----------------------------------------------------------------------------------

void AppModel::start() {
    if (started_)
        return;
    started_ = true;
    ModelParts& parts = *parts_;
    CorvanePaths::ensureDirectories();
    Log::info(QStringLiteral("Corvane started, home=") + Log::value(CorvanePaths::home()));

    QPointer<AppModel> self(this);
    Notifier::Handlers handlers;
    handlers.onOpenCall = [self](const QString& id) {
        if (self)
            self->showCall(id);
    };
    handlers.onCopySummary = [self](const QString& id) {
        if (!self)
            return;
        if (const auto summary = self->parts_->store->summaryMarkdown(id))
            self->parts_->services.copy(*summary, QStringLiteral("the summary"));
    };
    handlers.onRetryCall = [self](const QString& id) {
        if (self)
            self->writeNotes(id);
    };
    handlers.onTakeNotes = [self](const QString& prefix) {
        if (self)
            takeNotes(*self, *self->parts_, prefix);
    };
    handlers.onDeclineCall = [self](const QString& prefix) {
        if (self)
            declineCall(*self->parts_, prefix);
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
            showInApp(*self, *self->parts_, notice);
    };
    parts.services.notifier->setHandlers(std::move(handlers));
    parts.services.notifier->registerCategories();
    parts.services.notifier->requestAuthorization();

    SetupService::shared().onPrerequisitesChanged = [self] {
        if (self)
            self->recover();
    };

    if (QAMode::isActive()) {
        Log::info(QStringLiteral("qa mode: global shortcut not registered"));
    } else {
        if (!parts.hotKeyBackend) {
            parts.ownHotKey = GlobalHotKey::system();
            parts.hotKeyBackend = parts.ownHotKey.get();
        }
        AppPreferences* preferences = &parts.preferences;
        parts.hotKey =
            std::make_unique<HotKey>(*parts.hotKeyBackend, [preferences] { return preferences->shortcut(); });
        parts.hotKey->registerAction([self] {
            if (self)
                self->handleShortcut();
        });
        connect(preferences, &AppPreferences::changed, parts.hotKey.get(), &HotKey::refresh);
    }
    connect(parts.sleep, &SleepMonitor::willSleep, this, &AppModel::prepareForSleep);
    connect(parts.sleep, &SleepMonitor::didWake, this, &AppModel::resumeAfterWake);
    connect(parts.sleep, &SleepMonitor::holdFailed, this, [](const QString& message) {
        Log::error(QStringLiteral("sleep will not wait for a recording to stop: ") + Log::value(message));
    });

    parts.config->watch([] { ConfigNotifications::shared().postConfigChanged(); });

    connect(parts.store.get(), &CallStore::callsChanged, this,
            [this] { parts_->services.callsChanged(parts_->store->calls()); });
    parts.store->startRefreshing(30);

    if (QFile::exists(CorvanePaths::configFile())) {
        parts.detection->begin();
    } else {
        parts.pipeline->run({QStringLiteral("init")}, PipelineRunner::Lane::housekeeping, {},
                            [self](const PipelineOutcome&) {
                                if (self)
                                    self->parts_->detection->begin();
                            });
    }

    recover();

    if (parts.preferences.setupCompletedVersion() < 1)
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
    if (parts_->session->unfinalized().contains(callID)) {
        parts_->session->retryFinalizationWhenPossible(true);
        return;
    }
    const auto record = parts_->store->record(callID);
    if (record && record->meta.status == CallStatus::recording) {
        recover(callID);
        return;
    }
    // A failed call resumes where its failure allows, a summary failure with the summary alone.
    const auto failure = record && record->meta.status == CallStatus::failed
                             ? std::optional(Failure::from(record->meta.error, false).kind)
                             : std::nullopt;
    parts_->services.process(callID, parts_->processing->retryIntent(callID, failure), true);
}

void AppModel::handleShortcut() {
    if (parts_->services.notices->makeVisibleNoticeKey()) {
        Log::info(QStringLiteral("the Corvane shortcut made the visible notice key"));
        return;
    }
    Log::info(QStringLiteral("the Corvane shortcut opened the calls window"));
    const auto& recording = parts_->session->recording();
    showCall(recording ? recording->callID : std::nullopt);
}

bool AppModel::isShowingInPlace(const QString& callID) const {
    return parts_->services.windows->callsWindowIsKey() && selectedCallID_ == callID;
}

void AppModel::onMainSynchronously(const std::function<void()>& body) {
    if (QThread::currentThread() == thread()) {
        body();
        return;
    }
    QMetaObject::invokeMethod(this, body, Qt::BlockingQueuedConnection);
}

void AppModel::open(AppWindow window) {
    if (isTerminating())
        return;
    const auto opener = windowOpeners_.find(window);
    if (opener != windowOpeners_.end()) {
        pendingWindow_.reset();
        Log::info(QStringLiteral("opening the ") + rawValue(window) + QStringLiteral(" window"));
        parts_->services.activation->prepare();
        opener->second();
        if (!ExternalOpener::qaModeIsActive())
            parts_->services.activation->activate();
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

WindowRequest AppModel::request(WindowRequest::Kind kind) {
    const WindowRequest made = windowRequests_->add(std::move(kind));
    open(AppWindow::calls);
    return made;
}

void AppModel::fulfilled(const WindowRequest& request) {
    windowRequests_->fulfilled(request);
}

const QList<WindowRequest>& AppModel::windowRequests() const {
    return windowRequests_->queue();
}

qint64 AppModel::windowRequestSerial() const {
    return windowRequests_->serial();
}

void AppModel::noteTextEntryFocus(bool hasFocus) {
    windowRequests_->noteTextEntryFocus(hasFocus);
}

bool AppModel::textEntryHasFocus() const {
    return windowRequests_->textEntryHasFocus();
}

void AppModel::runAudioCheck(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                             std::function<void(const AudioCheckOutcome&)> completion) {
    parts_->audioCheck->run(includesMicrophone, endsWhenTheCallLaneHears, std::move(completion));
}

void AppModel::cancelAudioCheck() {
    parts_->audioCheck->cancel();
}

const std::shared_ptr<SystemAudioProbe>& AppModel::audioCheck() const {
    return parts_->probe;
}

// --- the recording, sleep, wake and quit -------------------------------------------------------

void AppModel::startRecording(const std::optional<WatchedApp>& app, const QString& manualSourceName,
                              const QString& entry) {
    parts_->session->start(app, manualSourceName, entry);
}

void AppModel::stopRecording(const QString& reason) {
    parts_->session->stop(reason);
}

void AppModel::keepRecordingThroughSilence() {
    parts_->supervisor->keepRecordingThroughSilence();
}

void AppModel::copyRecordingNotice() {
    parts_->session->copyRecordingNotice();
}

void AppModel::prepareForSleep() {
    parts_->lifecycle->prepareForSleep();
}

void AppModel::resumeAfterWake() {
    parts_->lifecycle->resumeAfterWake();
}

void AppModel::prepareToQuit() {
    parts_->lifecycle->prepareToQuit();
}

void AppModel::openConfigFile() {
    // The gate refuses (and logs why) in QA mode.
    ExternalOpener::open(QUrl::fromLocalFile(CorvanePaths::configFile()));
}

void AppModel::reloadConfig() {
    parts_->config->reload();
}

// --- the built-in roads ------------------------------------------------------------------------

CaptureGate AppModel::captureGate() const {
    return CaptureGates::evaluate(parts_->preferences.setupCompletedVersion(), parts_->config->error());
}

bool AppModel::captureIsAllowed(const std::optional<WatchedApp>& app, const QString& entry) {
    QPointer<AppModel> self(this);
    return CaptureGates::captureIsAllowed(
        captureGate(), app, entry,
        [this](const CaptureGateNotice& notice, const std::optional<WatchedApp>& about,
               std::function<void()> onOpen) {
            parts_->services.notices->showGate(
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
    presentPrompt(DetectedApp{app.name, app.bundlePrefix}, timeout, compact,
                  parts_->callPrompt->handlerFor(app));
}

void AppModel::presentPrompt(const DetectedApp& app, double timeout, bool compact,
                             std::function<void(PromptDecision)> onDecision) {
    parts_->services.notices->enqueuePrompt(
        PromptNotice{QUuid::createUuid(), app, L10n::filled("Call detected in %@", {app.name}),
                     L10n::text("Take notes for this call?"), timeout, compact, std::move(onDecision)});
    QPointer<AppModel> self(this);
    parts_->services.notifier->postCallDetected(
        app.bundleID.value_or(app.name), app.name, false, [self, name = app.name](bool delivered) {
            if (!self)
                return;
            // Where no shortcut could be grabbed the hint must not name one; QA mode grabs none on
            // purpose and describes the chosen one.
            const ModelParts& parts = *self->parts_;
            const HotKey::Shortcut shortcut = parts.hotKey
                                                  ? parts.hotKey->effective()
                                                  : HotKey::fromPreference(parts.preferences.shortcut());
            parts.services.announcer->post(
                {CallPrompt::announcement(name, shortcut, delivered,
                                          [](const QString& text) { return L10n::text(text); }),
                 Announcement::Priority::high});
        });
}

void AppModel::setAutoRecord(bool autoRecord, const WatchedApp& app) {
    parts_->callPrompt->setAutoRecord(autoRecord, app);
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

void AppModel::recover(const std::optional<QString>& only) {
    parts_->services.recover(only);
}

void AppModel::importAudio(const QString& filePath) {
    parts_->processing->importAudio(filePath);
}

CallActivity AppModel::activity(const CallRecord& record) const {
    const auto& recording = parts_->session->recording();
    return CallActivity::of(record, recording ? recording->callID : std::nullopt,
                            parts_->session->unfinalized(), parts_->processing->locallyQueued());
}

} // namespace corvane
