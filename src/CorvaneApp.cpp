#include "CorvaneApp.h"

#include "AppModel.h"
#include "AppModel/SystemNotifier.h"
#include "AppModelServices.h"
#include "Audio/MicrophoneAccess.h"
#include "Platform/AudioEngine.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/AutostartEntry.h"
#include "Platform/DesktopApps.h"
#include "Platform/DisplaySettings.h"
#include "Platform/FrontmostApplication.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PeerCredentials.h"
#include "Platform/ScreenReaderStatus.h"
#include "Platform/Simulated/SimAudioScript.h"
#include "Platform/Simulated/SimNotificationCenter.h"
#include "Platform/SleepMonitor.h"
#include "Platform/WindowActivator.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/CorvaneTips.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/App/WatchedAppNames.h"
#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Config/ConfigWriter.h"
#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Desktop/DesktopEntry.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/HotKey.h"
#include "Support/Desktop/InstanceChannel.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Desktop/Updater.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/DetailTab.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QALaunchHooks.h"
#include "Support/QA/QAMode.h"
#include "Support/Setup/SetupService.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Calls/WindowUndoStack.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/TextScaleRoot.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/MenuBar/TrayIcon.h"
#include "UI/Notices/FloatingNoticeHost.h"
#include "UI/Pill/FloatingPillHost.h"
#include "UI/Pill/RecordingPillView.h"
#include "UI/QA/QASurfaces.h"
#include "UI/QA/TestAppearance.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/Setup/SetupDemo.h"
#include "UI/Setup/SetupWindow.h"
#include "UI/Shell/AppWindows.h"
#include "UI/Shell/DesktopClipboard.h"
#include "UI/Shell/FileDialogChooser.h"
#include "UI/Shell/MainMenuBar.h"
#include "UI/Shell/ScreenReaderAnnouncer.h"
#include "UI/Shell/ShellWindow.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/CallsWindowController.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"
#include "UI/ViewModels/Detail/AudioPlayerPlayback.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"
#include "UI/ViewModels/MenuBar/TrayController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Panels/QtDisplayList.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"
#include "UI/ViewModels/QA/QAModeWindows.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"
#include "UI/ViewModels/Shell/ActivationPolicy.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <map>

namespace corvane {

namespace {
int cannotCheckForARunningInstance(const QString& reason) {
    QTextStream(stderr) << "Corvane cannot tell whether it is already running: " << reason << "\n";
    Log::error(QStringLiteral("cannot tell whether Corvane is already running: ") + reason);
    return 1;
}

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

QString CorvaneApp::startupToken() {
    const QString activation = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return activation.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : activation;
}

CorvaneApp::CorvaneApp(int& argc, char** argv, QString startupToken)
    : QApplication(argc, argv), playback_(AudioEngine::system()), startupToken_(std::move(startupToken)) {
    setApplicationName(QStringLiteral("Corvane"));
    setOrganizationDomain(QStringLiteral("tavlo.dev"));
    setOrganizationName(QStringLiteral("Tavlo"));
    setDesktopFileName(QStringLiteral("corvane"));
    setQuitOnLastWindowClosed(false);
    callsNotifications_ = std::make_unique<CallsWindowNotifications>();
}

CorvaneApp::~CorvaneApp() {
    hooks_.reset();
    surfaces_.reset();
    // The panels' QA display reads QA mode's choice, which goes with this application.
    if (qaWindows_)
        FloatingPanels::setQAScreen({});
    script_.reset();
    updater_.reset();
    loginItem_.reset();
    autostart_.reset();
    tray_.reset();
    trayController_.reset();
    menuBarPanel_.reset();
    panelController_.reset();
    menuBar_.reset();
    // The model may still ask the windows while it goes; the windows no longer report to it.
    if (windows_)
        windows_->setModel(nullptr);
    // The Calls window's content reads the model and its store to the end; it goes first.
    if (ShellWindow* calls = windows_ ? windows_->callsWindow() : nullptr)
        delete calls->findChild<QObject*>(QStringLiteral("calls-window-parts"), Qt::FindDirectChildrenOnly);
    model_.reset();
    toasts_.reset();
    notices_.reset();
    noticeHost_.reset();
    notifier_.reset();
    notificationCenter_.reset();
    screenReader_.reset();
    // The pill's card reads its controller to the end.
    pillHost_.reset();
    pill_.reset();
    announcer_.reset();
    hotKey_.reset();
    sleepMonitor_.reset();
    windows_.reset();
    commands_.reset();
    policy_.reset();
    targets_.reset();
    audio_.reset();
    motionPolicy_.reset();
    displayOptions_.reset();
    displaySettings_.reset();
    if (clipboard_)
        Pasteboard::setGeneralBoard(nullptr);
    channel_.reset();
}

std::optional<int> CorvaneApp::handOffToRunningInstance() {
    const QList<QUrl> links = SingleInstance::linksIn(arguments().mid(1));
    const QString folder = SingleInstance::socketFolder();
    if (const auto prepared = SingleInstance::prepareFolder(folder, PeerCredentials::currentUserId());
        !prepared) {
        // Without a private folder no channel is safe, and without one a second model could
        // start on this home: refuse rather than run unguarded.
        return cannotCheckForARunningInstance(prepared.error());
    }
    const QString path =
        SingleInstance::socketPath(folder, SingleInstance::canonicalHome(CorvanePaths::home()));
    auto claim = InstanceChannel::claim(path, {links, startupToken_});
    switch (claim.kind) {
    case InstanceChannel::Claim::Kind::handedOver:
        Log::info(links.isEmpty()
                      ? QStringLiteral("asked the running instance to open the Calls window")
                      : QStringLiteral("handed %1 links to the running instance").arg(links.size()));
        return 0;
    case InstanceChannel::Claim::Kind::noAnswer:
        QTextStream(stderr) << "Corvane is already running but does not answer.\n";
        Log::error(QStringLiteral("the running instance does not answer: ") + claim.reason);
        return 1;
    case InstanceChannel::Claim::Kind::failed:
        return cannotCheckForARunningInstance(claim.reason);
    case InstanceChannel::Claim::Kind::listening:
        channel_ = std::move(claim.channel);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> CorvaneApp::launch() {
    if (const auto handed = handOffToRunningInstance())
        return handed;
    // Only the instance that runs reads the desktop's display settings; a hand-off needs none.
    displaySettings_ = DisplaySettings::system();
    displayOptions_ = std::make_unique<DisplayOptionsSource>(*displaySettings_);
    displayOptions_->makeCurrent();
    motionPolicy_ = std::make_unique<MotionPolicy>(*displaySettings_);
    motionPolicy_->makeShared();
    TestAppearance::apply(qEnvironmentVariable("CORVANE_TEST_APPEARANCE"));
    configureTips();

    clipboard_ = std::make_unique<DesktopClipboard>();
    Pasteboard::setGeneralBoard(clipboard_.get());
    const AudioBackend backend = AudioSystemFactory::choose(arguments());
    audio_ = AudioSystemFactory::make(backend);
    sleepMonitor_ = SleepMonitor::system();
    // A QA instance grabs no shortcut.
    if (!QAMode::isActive())
        hotKey_ = GlobalHotKey::system();
    announcer_ = std::make_unique<ScreenReaderAnnouncer>();
    buildNotices();
    buildPill();

    frontmost_ = onX11() ? FrontmostApplication::x11() : FrontmostApplication::none();
    activator_ = onX11() ? WindowActivator::x11() : WindowActivator::none();
    startQAMode();
    ActivationPolicy::Environment activation;
    activation.frontmost = frontmost_.get();
    activation.ownPid = QCoreApplication::applicationPid();
    activation.applicationIsActive = [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    activation.place = [windows = qaWindows_.get()](QWindow* window) { windows->place(window); };
    policy_ = std::make_unique<ActivationPolicy>(std::move(activation));
    targets_ = std::make_unique<FocusedCommandTargets>();
    AppWindows::Services shell;
    shell.policy = policy_.get();
    shell.activator = activator_.get();
    shell.targets = targets_.get();
    shell.fill = [this](AppWindow kind, ShellWindow& window) {
        if (!model_)
            return;
        if (kind == AppWindow::calls)
            fillCallsWindow(window);
        else if (kind == AppWindow::settings)
            window.setContent(makeSettingsView());
    };
    windows_ = std::make_unique<AppWindows>(std::move(shell));

    AppModel::Services services;
    services.audio = audio_.get();
    services.clock = &Clock::system();
    services.timers = &TimerScheduler::main();
    services.preferences = &AppPreferences::shared();
    services.sleepMonitor = sleepMonitor_.get();
    services.hotKey = hotKey_.get();
    services.announcer = announcer_.get();
    services.pill = pill_.get();
    services.notifier = notifier_.get();
    services.notices = notices_.get();
    services.toast = toasts_.get();
    services.windows = windows_.get();
    services.activation = windows_.get();
    model_ = std::make_unique<AppModel>(std::move(services));
    windows_->setModel(model_.get());
    model_->start();
    startSettingsServices();
    connect(this, &QCoreApplication::aboutToQuit, model_.get(), &AppModel::prepareToQuit);
    Log::info(QStringLiteral("audio backend: ") + AudioSystemFactory::name(backend));

    buildShell();
    registerLinks();
    const QList<QUrl> links = SingleInstance::linksIn(arguments().mid(1));
    for (const QUrl& url : links)
        model_->handle(url, QStringLiteral("a launch argument"));
    openWindowForThisLaunch(links);
    if (channel_) {
        connect(channel_.get(), &InstanceChannel::received, this,
                [this](const SingleInstance::Message& message) {
                    windows_->setActivationToken(message.activationToken);
                    if (message.urls.isEmpty())
                        reopen();
                    for (const QUrl& url : message.urls)
                        model_->handle(url, QStringLiteral("a second launch"));
                    // After any window the links asked for has opened.
                    QTimer::singleShot(0, windows_.get(), &AppWindows::endUnusedActivation);
                });
    }

    qaWindows_->announce();
    if (QAMode::isActive())
        runLaunchHooks();
    return startScript() ? std::nullopt : std::optional(1);
}

void CorvaneApp::buildSetupWindow(ShellWindow* window) {
    AppModel* model = model_.get();
    SetupService& service = SetupService::shared();
    AudioSystem* audio = audio_.get();

    SetupWindowController::Services s;
    s.timers = &TimerScheduler::main();
    s.liveMicrophone = [audio] { return liveMicrophoneAuthorization(*audio); };
    s.readNotificationServer = [this](std::function<void(bool)> answer) {
        if (!notificationCenter_) {
            answer(false);
            return;
        }
        notificationCenter_->refreshStatus(
            [answer = std::move(answer)](const std::expected<NotificationServerStatus, QString>& status) {
                answer(status && status->available);
            });
    };
    s.callActive = [model] {
        return !model->callsInProgress().isEmpty() || model->recording().has_value() ||
               QAHooks::pretendsACallIsInProgress();
    };
    s.callAudioVerified = [model] { return model->systemAudioProof().hasHistoricalCapture(); };
    s.assistiveNavigation = [this] { return screenReader_ && screenReader_->isRunning(); };
    s.runAudioCheck = [model](bool includesMicrophone, bool endsWhenTheCallLaneHears,
                              SetupWindowController::AudioCheckCompletion done) {
        model->runAudioCheck(includesMicrophone, endsWhenTheCallLaneHears, std::move(done));
    };
    s.cancelAudioCheck = [model] { model->cancelAudioCheck(); };
    s.completeSetup = [model] {
        model->preferences().setSetupCompletedVersion(1);
        model->recover();
    };
    s.refreshChecks = [&service](bool force) { service.refresh(force); };
    s.checks = [&service] { return service.checks(); };
    s.prerequisitesAreMissing = [&service] { return service.prerequisitesAreMissing(); };
    s.download = [&service] { service.download(); };
    s.openSettings = [](SettingsPane pane) { SystemSettings::open(pane); };
    s.openSummarySettings = [this, model] {
        // A window made now starts on the remembered tab; one already open turns to it.
        AppPreferences::shared().setValue(SettingsView::selectedTabKey, int(SettingsView::summary));
        model->open(AppWindow::settings);
        if (ShellWindow* settings = windows_ ? windows_->window(AppWindow::settings) : nullptr)
            if (auto* view = settings->findChild<SettingsView*>())
                view->openOnTab(SettingsView::summary);
    };
    s.turnSummariesOff = [](std::function<void(std::optional<QString>)> done) {
        CorvaneConfig::setSummaryBackend(
            QStringLiteral("none"), CorvanePaths::configFile(), CorvaneConfig::validateWithEmbeddedCLI,
            [done = std::move(done)](const CorvaneConfig::Result& result) {
                done(result ? std::nullopt : std::optional(CorvaneConfig::describe(result.error())));
            });
    };
    s.adoptSummariesOff = [model, &service] {
        model->reloadConfig();
        service.refresh(true);
        model->recover();
    };
    s.announce = [window](const QString& text) {
        Announcements::post(text, Announcements::highPriority, window);
    };
    s.appNames = [model] { return WatchedAppNames::list(model->watchedApps()); };
    s.log = [](const QString& line) { Log::info(line); };

    auto* controller =
        new SetupWindowController(std::move(s), QAHooks::setupPageToOpen(),
                                  QAHooks::forcedNotificationStatus(), QAHooks::setupCheckAfter(), window);
    connect(controller, &SetupWindowController::setupRunCheck, controller, &SetupWindowController::runCheck);
    connect(&service, &SetupService::changed, controller, &SetupWindowController::checksChanged);
    connect(&service, &SetupService::changed, controller, &SetupWindowController::changed);
    connect(model, &AppModel::recordingChanged, controller, &SetupWindowController::changed);
    connect(model, &AppModel::callsInProgressChanged, controller, &SetupWindowController::changed);
    connect(model, &AppModel::watchedAppsChanged, controller, &SetupWindowController::changed);
    connect(qApp, &QGuiApplication::applicationStateChanged, controller,
            [controller](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    controller->activated();
            });

    SetupWindow::Parts parts;
    parts.meter = {model->checkMonitorHandle(), &model->preferences(), nullptr, nullptr};
    parts.preferences = &model->preferences();
    parts.home = CorvanePaths::home();
    MotionPolicy* motion = motionPolicy_.get();
    parts.makeDemo = [motion] {
        return new SetupDemo({&Clock::system(), &TimerScheduler::main(), motion, QAHooks::demoPhase(),
                              [](const QString& line) { Log::info(line); }});
    };
    if (loginItem_)
        parts.loginItemRow = new LoginItemRow(*new LoginItemRowModel(*loginItem_, {}, controller));
    parts.prerequisiteRows = new PrerequisiteRows(*new PrerequisiteRowsModel(
        PrerequisiteRowsModel::over(service, std::make_shared<FileDialogChooser>()),
        PrerequisiteRowsModel::Selection::all, controller));
    window->setContent(new SetupWindow(*controller, std::move(parts)));
    if (QAMode::isActive())
        window->setAttribute(Qt::WA_ShowWithoutActivating);
    // The previous opening's flow goes with its content.
    if (setup_)
        setup_->deleteLater();
    setup_ = controller;
    QTimer::singleShot(0, controller, &SetupWindowController::shown);
}

void CorvaneApp::buildPill() {
    // A pill is built only when the model shows one, so the model exists by then.
    pillHost_ = std::make_unique<FloatingPillHost>([this](RecordingPillController& controller) -> QWidget* {
        AppModel* model = model_.get();
        RecordingPillView::Services services;
        services.meters.monitor = model->levelMonitorHandle();
        services.meters.preferences = &model->preferences();
        services.health.openSetup = [model] { model->open(AppWindow::setup); };
        services.health.openMicrophoneSettings = [] { SystemSettings::open(SettingsPane::microphone); };
        auto* view = new RecordingPillView(controller, std::move(services));
        textScaleRoot(view, model->preferences());
        return view;
    });
    RecordingPillController::Services pill;
    pill.timers = &TimerScheduler::main();
    pill.host = pillHost_.get();
    NoticePanelController* notices = notices_.get();
    pill.leavingNotices = [notices] {
        return RecordingPillController::LeavingNotices{notices->leaving(), notices->leavingSince()};
    };
    pill_ = std::make_unique<RecordingPillController>(std::move(pill));
}

void CorvaneApp::buildNotices() {
    screenReader_ = ScreenReaderStatus::session();
    // A test instance keeps its notifications in the process unless asked for the session's server.
    if (QAMode::isActive() && !QAHooks::usesSessionNotifications()) {
        auto simulated = std::make_unique<SimNotificationCenter>();
        simulated->setLogsAdds(true);
        notificationCenter_ = std::move(simulated);
    } else {
        notificationCenter_ = NotificationCenter::session();
    }
    ScreenReaderStatus* reader = screenReader_.get();
    const auto readerRuns = [reader] { return reader && reader->isRunning(); };
    SystemNotifier::Environment environment;
    environment.screenReaderRunning = readerRuns;
    environment.shortcutMissing = [this] {
        if (AppPreferences::shared().shortcut() == rawValue(HotKey::Shortcut::off))
            return true;
        const HotKey* hotKey = model_ ? model_->hotKey() : nullptr;
        return !hotKey || hotKey->effective() == HotKey::Shortcut::off;
    };
    notifier_ = std::make_unique<SystemNotifier>(*notificationCenter_, Clock::system(),
                                                 AppPreferences::shared(), std::move(environment));
    noticeHost_ = std::make_unique<FloatingNoticeHost>(
        [motion = motionPolicy_.get()] {
            const auto scale = TextScale::fromRaw(AppPreferences::shared().textScale());
            return NoticeView::Options{scale.value_or(TextScale::standard), QAHooks::highlightsButtons(),
                                       motion ? std::optional(motion->options().reducesMotion)
                                              : std::nullopt};
        },
        motionPolicy_.get());
    NoticePanelController::Services notices;
    notices.host = noticeHost_.get();
    notices.clock = &Clock::system();
    notices.timers = &TimerScheduler::main();
    notices.announcer = announcer_.get();
    // The app's icon from its desktop entry, looked up once per app for the process.
    notices.appImage = [cache = std::make_shared<std::map<QString, LeadingImage>>()](const DetectedApp& app) {
        const QString key = app.bundleID.value_or(QString());
        if (const auto found = cache->find(key); found != cache->end())
            return found->second;
        LeadingImage image{LeadingImage::Kind::detectedAppFallback, {}};
        if (!key.isEmpty()) {
            for (const DesktopApp& entry : DesktopApps::system()->installed()) {
                if (!entry.identifier.startsWith(key) || entry.icon.isEmpty())
                    continue;
                const QIcon icon = entry.icon.startsWith(QLatin1Char('/')) ? QIcon(entry.icon)
                                                                           : QIcon::fromTheme(entry.icon);
                if (!icon.isNull())
                    image = {LeadingImage::Kind::app, icon};
                break;
            }
        }
        cache->emplace(key, image);
        return image;
    };
    notices_ = std::make_unique<NoticePanelController>(std::move(notices));
    toasts_ = std::make_unique<ToastPanelController>(*notices_, AppPreferences::shared(), readerRuns);
}

void CorvaneApp::configureTips() {
    tips_ = CorvaneTips::configure();
}

void CorvaneApp::startSettingsServices() {
    autostart_ = AutostartEntry::system(applicationFilePath());
    loginItem_ = std::make_unique<LoginItem>(*autostart_);
    updater_ = std::make_unique<Updater>();
    updater_->start();
}

QWidget* CorvaneApp::makeSettingsView() {
    AppModel* model = model_.get();
    SettingsView::Services services;
    services.preferences = &AppPreferences::shared();
    services.writes = &ConfigWriteStatus::shared();
    services.accessibility = &AccessibilityAccess::shared();
    services.apps = DesktopApps::system();
    services.home = CorvanePaths::home();
    services.configPath = CorvanePaths::configFile();
    QPointer<SetupService> setup = &SetupService::shared();
    services.window.reloadConfig = [model] { model->reloadConfig(); };
    services.window.refreshSetup = [setup](bool force) {
        if (setup)
            setup->refresh(force);
    };
    services.window.recoverAll = [model] { model->recover(); };
    services.window.downloadChosenModel = [setup] {
        if (setup)
            setup->downloadWhatTheChosenModelNeeds();
    };
    services.window.appConfigError = [model] { return model->configError(); };
    services.runSetupAgain = [model] { model->open(AppWindow::setup); };
    // Nothing to grant on a Linux desktop: the notifier reads its server again.
    SystemNotifier* notifier = notifier_.get();
    services.allowNotifications = [notifier] {
        if (notifier)
            notifier->requestAuthorization();
    };
    services.loginItem = loginItem_.get();
    services.motion = motionPolicy_.get();
    services.setupRows =
        PrerequisiteRowsModel::over(SetupService::shared(), std::make_shared<FileDialogChooser>());
    auto* view = new SettingsView(std::move(services));
    view->state().setSetupService(&SetupService::shared());
    connect(model, &AppModel::configErrorChanged, view, &SettingsView::refreshBanner);
    return view;
}

void CorvaneApp::buildShell() {
    AppModel* model = model_.get();
    // Runs without a tray too: the menu-bar panel's hero reads it.
    menuBar_ = MenuBarPresentation::over(*model, Clock::system(), TimerScheduler::main(), announcer_.get());
    MainMenuCommands::Host menu;
    menu.isRecording = [model] { return model->recording().has_value(); };
    menu.stopRecording = [model] { model->stopRecording(QStringLiteral("stop")); };
    menu.open = [model](AppWindow window) { model->open(window); };
    menu.request = [model](WindowRequest::Kind kind) { model->request(std::move(kind)); };
    menu.quit = [] { QCoreApplication::quit(); };
    menu.openExternally = [](const QUrl& url) { return ExternalOpener::open(url); };
    menu.readmePath = [this] { return readmePath(); };
    Updater* updater = updater_.get();
    menu.updaterHasController = [updater] { return updater->hasController(); };
    menu.canCheckForUpdates = [updater] { return updater->canCheckForUpdates(); };
    commands_ = std::make_unique<MainMenuCommands>(menu, *targets_);
    connect(model, &AppModel::recordingChanged, commands_.get(), &MainMenuCommands::refresh);
    connect(updater, &Updater::changed, commands_.get(), &MainMenuCommands::refresh);
    windows_->setCommands(commands_.get());
    windows_->registerOpeners(QStringLiteral("the main menu"));
    windows_->setOpening([this](AppWindow kind, ShellWindow* window) {
        if (kind == AppWindow::setup)
            buildSetupWindow(window);
    });

    // Built without a tray too: the QA harness previews it.
    buildMenuBarPanel();
    if (!TrayIcon::isAvailable()) {
        Log::info(QStringLiteral("no system tray: launching Corvane again opens the Calls window"));
        return;
    }
    TrayController::Host tray;
    static_cast<AppCommands&>(tray) = menu;
    tray.panel = menuBarPanel_.get();
    trayController_ = std::make_unique<TrayController>(tray, model->preferences());
    connect(model, &AppModel::recordingChanged, trayController_.get(), &TrayController::refresh);
    tray_ = std::make_unique<TrayIcon>(*trayController_, menuBar_.get());
    windows_->registerOpeners(QStringLiteral("the menu bar item"));
}

void CorvaneApp::buildMenuBarPanel() {
    AppModel* model = model_.get();
    panelController_ = std::make_unique<MenuBarPanelController>(Clock::system(), TimerScheduler::main());
    MenuBarPanelController::Actions extra;
    extra.openMicrophoneSettings = [] { SystemSettings::open(SettingsPane::microphone); };
    // The ordinary quit: the model stops a running recording first.
    extra.quit = [] { QCoreApplication::quit(); };
    panelController_->follow(*model, std::move(extra));
    MenuBarPanelWindow::Services panel;
    panel.controller = panelController_.get();
    panel.preferences = &model->preferences();
    panel.hero.meters.monitor = model->levelMonitorHandle();
    panel.hero.meters.preferences = &model->preferences();
    panel.hero.health.openSetup = [model] { model->open(AppWindow::setup); };
    panel.hero.health.openMicrophoneSettings = [] { SystemSettings::open(SettingsPane::microphone); };
    panel.trayGeometry = [this] { return tray_ ? tray_->geometry() : QRect(); };
    panel.forcedHeight = QAHooks::forcedPanelHeight();
    menuBarPanel_ = std::make_unique<MenuBarPanelWindow>(std::move(panel));
}

void CorvaneApp::registerLinks() {
    if (QAMode::isActive()) {
        Log::info(QStringLiteral("qa mode: left the owner's corvane:// link handler as it is"));
        return;
    }
    const QString program = QCoreApplication::applicationFilePath();
    const auto registered = DesktopEntry::registerLinks(program);
    if (!registered)
        Log::error(QStringLiteral("could not register corvane:// links: ") + registered.error());
    else if (*registered)
        Log::info(QStringLiteral("registered corvane:// links for ") + program);
}

void CorvaneApp::openWindowForThisLaunch(const QList<QUrl>& links) {
    if (QAMode::isActive())
        return;
    windows_->setActivationToken(startupToken_);
    // Without a tray the user would be left with nothing on screen; an autostart stays quiet.
    const bool setupShows = model_->preferences().setupCompletedVersion() < 1;
    if (!tray_ && links.isEmpty() && !setupShows && !arguments().contains(QStringLiteral("--autostart")))
        model_->open(AppWindow::calls);
    // After the windows asked for at launch have opened: a launch that shows none still ends the
    // desktop's busy cursor.
    QTimer::singleShot(0, windows_.get(), &AppWindows::endUnusedActivation);
}

void CorvaneApp::reopen() {
    model_->open(AppWindow::calls);
}

QString CorvaneApp::readmePath() const {
    const QDir bin(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {bin.filePath(QStringLiteral("../share/doc/corvane/README.md")),
                                     bin.filePath(QStringLiteral("README.md"))}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return {};
}

void CorvaneApp::runLaunchHooks() {
    AppModel* model = model_.get();
    QALaunchHooks::Target target;
    SleepMonitor* sleepMonitor = sleepMonitor_.get();
    target.postPowerEvent = [sleepMonitor](SleepMonitor::Event event) { sleepMonitor->post(event); };
    target.handleUrl = [model](const QUrl& url) { model->handle(url, QStringLiteral("the QA hooks")); };
    target.importAudio = [model](const QString& path) { model->importAudio(path); };
    target.handleShortcut = [model] { model->handleShortcut(); };
    target.isRecording = [model] { return model->recording().has_value(); };
    // The ordinary quit: the model stops what it owns as the application is about to quit.
    target.quit = [] { QCoreApplication::quit(); };
    target.pauseModelDownload = [] { SetupService::shared().pause(); };
    target.reopen = [this] { reopen(); };
    target.dumpMenu = [this]() -> std::optional<QALaunchHooks::MenuDump> {
        const QMenuBar* bar = windows_->anyMenuBar();
        if (!bar)
            return std::nullopt;
        commands_->refresh();
        return QALaunchHooks::MenuDump{int(bar->actions().size()), MainMenuBar::dump(*bar)};
    };
    NoticePanelController* notices = notices_.get();
    target.showingPrompt = [notices]() -> std::optional<QALaunchHooks::ShowingPrompt> {
        NoticeSlot* slot = notices->active();
        if (!slot || slot->notice().kind != Notice::Kind::prompt)
            return std::nullopt;
        const auto panel = slot->panel();
        QPointer<NoticeSlot> held(slot);
        return QALaunchHooks::ShowingPrompt{
            panel.has_value(),
            [notices, held](bool takeNotes) {
                if (held)
                    notices->answer(held,
                                    takeNotes ? PromptDecision::record(false) : PromptDecision::decline());
            },
            [notices, panel] { return panel && notices->panelIsOnScreen(*panel); }};
    };
    QAModeWindows* qa = qaWindows_.get();
    target.activationDrill = [qa] { qa->didBecomeActive(); };
    target.windowTrace = [this] { return windowTrace(); };

    QASurfaces::Services surfaces;
    surfaces.model = model;
    surfaces.notices = notices;
    surfaces.toasts = toasts_.get();
    surfaces.timers = &TimerScheduler::main();
    surfaces.showMenuBarPanelPreview = [this] {
        if (menuBarPanel_)
            menuBarPanel_->showPreview();
        else
            Log::error(QStringLiteral("qa hooks: there is no menu bar panel to preview"));
    };
    surfaces_ = std::make_unique<QASurfaces>(surfaces);
    target.openSurface = [this](const QString& name, const std::optional<QString>& callID) {
        surfaces_->open(name, callID);
    };
    target.showCall = [model](const std::optional<QString>& callID) { model->showCall(callID); };
    target.openCallsWindow = [model] { model->open(AppWindow::calls); };
    target.showTab = [model](DetailTab tab) { model->request(WindowRequest::ShowTab{tab}); };
    CallsWindowNotifications* posts = callsNotifications_.get();
    target.postDrill = [posts](const TranscriptDrill& drill) { posts->postTranscriptDrill(drill); };
    target.postViewStep = [posts](QALaunchHooks::ViewStep step) {
        switch (step) {
        case QALaunchHooks::ViewStep::summary:
            posts->postShowSummary();
            break;
        case QALaunchHooks::ViewStep::transcript:
            posts->postShowTranscript();
            break;
        case QALaunchHooks::ViewStep::actions:
            posts->postShowActions();
            break;
        }
    };
    target.searchCalls = [posts](const QString& query) { posts->postSearchCalls(query); };
    target.reloadCalls = [model] { model->store().reload(); };
    hooks_ = std::make_unique<QALaunchHooks>(std::move(target));
    hooks_->runIfRequested();
}

void CorvaneApp::startQAMode() {
    displays_ = std::make_unique<QtDisplayList>();
    QAModeWindows::Services qa;
    qa.displays = displays_.get();
    qa.frontmost = frontmost_.get();
    qa.timers = &TimerScheduler::main();
    qa.clock = &Clock::system();
    qa.ownPid = QCoreApplication::applicationPid();
    qa.applicationIsActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    qa.keyWindowTitle = []() -> std::optional<QString> {
        const QWindow* focused = QGuiApplication::focusWindow();
        return focused ? std::optional(focused->title()) : std::nullopt;
    };
    qa.qaMode = QAMode::isActive();
    qa.testVariablesAreSet = QAMode::testVariablesAreSet();
    qa.defaultHome = CorvanePaths::defaultHome();
    qa.wantedScreen = qEnvironmentVariable("CORVANE_TEST_SCREEN");
    qa.windowSize = qEnvironmentVariable("CORVANE_TEST_WINDOW_SIZE");
    qaWindows_ = std::make_unique<QAModeWindows>(std::move(qa));
    if (!QAMode::isActive())
        return;
    // New panels go on the QA display too.
    FloatingPanels::setQAScreen([windows = qaWindows_.get()]() -> std::optional<QScreen*> {
        const auto& screen = windows->screen();
        if (!screen)
            return std::nullopt;
        QScreen* named = QtDisplayList::screenNamed(screen->name);
        return named ? std::optional(named) : std::nullopt;
    });
    qaWindows_->rememberOwnersApplication();
}

QString CorvaneApp::windowTrace() const {
    const auto word = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const ShellWindow* calls = windows_ ? windows_->callsWindow() : nullptr;
    const QWindow* handle = calls && calls->isVisible() ? calls->windowHandle() : nullptr;
    const bool exposed = handle && handle->isExposed();
    const bool minimized = handle && (handle->windowStates() & Qt::WindowMinimized);
    // Unknown where the desktop does not say which workspace is current.
    const bool onActiveSpace =
        handle && frontmost_->isOnCurrentDesktop(quint64(handle->winId())).value_or(true);
    // Linux applications cannot be hidden as a whole.
    return QStringLiteral("appActive=") + word(QGuiApplication::applicationState() == Qt::ApplicationActive) +
           QStringLiteral(" appHidden=false visible=") + word(handle && handle->isVisible() && exposed) +
           QStringLiteral(" onActiveSpace=") + word(onActiveSpace) + QStringLiteral(" miniaturized=") +
           word(minimized) + QStringLiteral(" occluded=") + word(!exposed);
}

bool CorvaneApp::startScript() {
    const QString scriptPath = qEnvironmentVariable("CORVANE_TEST_AUDIO_SCRIPT");
    if (scriptPath.isEmpty())
        return true;
    auto* simulated = dynamic_cast<SimAudioSystem*>(audio_.get());
    if (!simulated) {
        Log::error(QStringLiteral(
            "an audio script needs the simulated audio backend (CORVANE_TEST_AUDIO=simulated)"));
        return false;
    }
    auto script = SimAudioScript::loadFile(scriptPath, *simulated, Clock::system(), TimerScheduler::main());
    if (!script) {
        Log::error(script.error());
        return false;
    }
    script_ = std::move(*script);
    // The script's clock starts once detection watches, so that a slow start-up (the tool's
    // validation) never makes the application miss the beginning of the scripted call.
    auto begin = [this, scriptPath] {
        if (!script_ || scriptStarted_)
            return;
        scriptStarted_ = true;
        script_->start([] { QCoreApplication::quit(); });
        Log::info(QStringLiteral("audio script: playing ") + scriptPath);
    };
    if (model_->configurationValidated())
        begin();
    else
        connect(model_.get(), &AppModel::watchedAppsChanged, this, begin);
    return true;
}

namespace {
// What one Calls window is made of besides its widgets; lives as long as the window.
class CallsWindowParts : public QObject {
public:
    CallsWindowParts(AppModel& model, QWidget& window) : QObject(&window), undo(this) {
        setObjectName(QStringLiteral("calls-window-parts"));
        list = std::make_unique<CallsListModel>(model.store(), Clock::system(), TimerScheduler::main(),
                                                CallsListModel::contextOf(model));
        list->follow(model);
        controller = std::make_unique<CallsWindowController>(model, TimerScheduler::main(), &undo);
    }
    ~CallsWindowParts() override {
        // The widgets go before the models they draw.
        for (QObject* child : parent()->children())
            if (auto* content = qobject_cast<CallsWindow*>(child))
                delete content;
    }
    WindowUndoStack undo;
    std::unique_ptr<CallsListModel> list;
    std::unique_ptr<CallsWindowController> controller;
    // The call the detail shows; a new selection gets a new detail.
    std::optional<QString> detailID;
};
} // namespace

void CorvaneApp::fillCallsWindow(ShellWindow& window) {
    auto* parts = new CallsWindowParts(*model_, window);
    auto* content = new CallsWindow(*parts->controller, *parts->list, model_->preferences(),
                                    TimerScheduler::main(), targets_.get());
    window.setContent(content);
    CallsWindowController* calls = parts->controller.get();
    calls->listen(*callsNotifications_);
    const auto showDetail = [this, parts, content, calls] {
        const std::optional<QString> id =
            calls->detail() == CallsWindowController::Detail::call ? calls->selectedCallID() : std::nullopt;
        if (id == parts->detailID)
            return;
        parts->detailID = id;
        content->setDetailView(id ? makeCallDetail(*id, *content, *calls) : nullptr);
    };
    connect(calls, &CallsWindowController::selectionChanged, content, showDetail);
    connect(calls, &CallsWindowController::detailChanged, content, showDetail);
    showDetail();
    model_->store().reload();
}

QWidget* CorvaneApp::makeCallDetail(const QString& id, CallsWindow& content, CallsWindowController& calls) {
    CallDetailController::Host host;
    host.model = model_.get();
    host.setup = &SetupService::shared();
    host.announcer = announcer_.get();
    host.screenReader = screenReader_.get();
    host.makePlayer = [this]() -> std::unique_ptr<DetailPlayback> {
        return std::make_unique<AudioPlayerPlayback>(*playback_, model_->preferences(),
                                                     TimerScheduler::main());
    };
    QPointer<CallsWindowController> window(&calls);
    QPointer<CallsWindow> view(&content);
    host.writeTab = [window](DetailTab tab) {
        if (window)
            window->setTab(tab);
    };
    host.moveToTrash = [window, id] {
        if (window)
            window->moveToTrash(id);
    };
    host.importAudio = [view] {
        if (view)
            view->openImporter();
    };
    host.showShortcuts = [view] {
        if (view)
            view->showShortcuts();
    };
    host.notify = [view](const TransientNoticeMessage& notice) {
        if (view)
            view->notices().show(notice);
    };
    auto controller = std::make_unique<CallDetailController>(std::move(host), id, calls.tab(),
                                                             model_->store().searchMatches().value(id));
    CallDetailView::Services services;
    services.preferences = &model_->preferences();
    services.toolbar = content.toolbar();
    services.targets = targets_.get();
    services.notifications = callsNotifications_.get();
    services.tips = tips_.get();
    auto* detail = new CallDetailView(std::move(controller), services);
    CallDetailController* shown = &detail->controller();
    connect(&calls, &CallsWindowController::tabChanged, detail, [shown, window] {
        if (window)
            shown->setTab(window->tab());
    });
    connect(&model_->store(), &CallStore::searchMatchesChanged, detail,
            [this, shown, id] { shown->setSearchMatch(model_->store().searchMatches().value(id)); });
    connect(&calls, &CallsWindowController::findRequested, detail, [shown] { shown->findInTranscript(); });
    return detail;
}

} // namespace corvane
