#include "CorvaneApp.h"

#include "AppModel.h"
#include "AppModel/SystemNotifier.h"
#include "Platform/AudioEngine.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/AutostartEntry.h"
#include "Platform/DisplaySettings.h"
#include "Platform/FrontmostApplication.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PeerCredentials.h"
#include "Platform/ScreenReaderSpeech.h"
#include "Platform/ScreenReaderStatus.h"
#include "Platform/Simulated/SimAudioScript.h"
#include "Platform/SleepMonitor.h"
#include "Platform/WindowActivator.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/CorvaneTips.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Desktop/DesktopEntry.h"
#include "Support/Desktop/HotKey.h"
#include "Support/Desktop/InstanceChannel.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Desktop/Pasteboard.h"
#include "Support/Desktop/Updater.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/QALaunchHooks.h"
#include "Support/QA/QAMode.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Design/AppStyle.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Design/WheelGuard.h"
#include "UI/Detail/TranscriptBuilder.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/MenuBar/TrayIcon.h"
#include "UI/Notices/FloatingNoticeHost.h"
#include "UI/Panels/TransitionPlayer.h"
#include "UI/Pill/FloatingPillHost.h"
#include "UI/QA/QASurfaces.h"
#include "UI/QA/TestAppearance.h"
#include "UI/Shell/AppWindows.h"
#include "UI/Shell/DesktopClipboard.h"
#include "UI/Shell/ScreenReaderAnnouncer.h"
#include "UI/Shell/ShellWindow.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"
#include "UI/ViewModels/MenuBar/MenuBarPanelController.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"
#include "UI/ViewModels/MenuBar/TrayController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Pill/RecordingPillController.h"
#include "UI/ViewModels/QA/QAModeWindows.h"
#include "UI/ViewModels/Settings/SettingsTabs.h"
#include "UI/ViewModels/Shell/ActivationPolicy.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

namespace corvane {

namespace {
int cannotCheckForARunningInstance(const QString& reason) {
    QTextStream(stderr) << "Corvane cannot tell whether it is already running: " << reason << "\n";
    Log::error(QStringLiteral("cannot tell whether Corvane is already running: ") + Log::value(reason));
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
    Announcements::setOutput({});
    speech_.reset();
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
        Log::error(QStringLiteral("the running instance does not answer: ") + Log::value(claim.reason));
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
    transitions_ = std::make_unique<TransitionPlayer>(Clock::system(), TimerScheduler::main());
    transitions_->makeShared();
    TestAppearance::apply(qEnvironmentVariable("CORVANE_TEST_APPEARANCE"));
    // Edges, marks and rings that read in any palette, and a palette whose texts do.
    Design::AppStyle::install();
    // A wheel over a setting in any scrolled page scrolls the page.
    Design::WheelGuard::install();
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
    settingsTabs_ = std::make_unique<SettingsTabs>(AppPreferences::shared());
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

void CorvaneApp::configureTips() {
    tips_ = CorvaneTips::configure();
}

void CorvaneApp::startSettingsServices() {
    autostart_ = AutostartEntry::system(applicationFilePath());
    loginItem_ = std::make_unique<LoginItem>(*autostart_);
    updater_ = std::make_unique<Updater>();
    updater_->start();
}

void CorvaneApp::registerLinks() {
    if (QAMode::isActive()) {
        Log::info(QStringLiteral("qa mode: left the owner's corvane:// link handler as it is"));
        return;
    }
    const QString program = QCoreApplication::applicationFilePath();
    const auto registered = DesktopEntry::registerLinks(program);
    if (!registered)
        Log::error(QStringLiteral("could not register corvane:// links: ") + Log::value(registered.error()));
    else if (*registered)
        Log::info(QStringLiteral("registered corvane:// links for ") + Log::value(program));
}

void CorvaneApp::openWindowForThisLaunch(const QList<QUrl>& links) {
    if (QAMode::isActive())
        return;
    windows_->setActivationToken(startupToken_);
    // Without a visible tray icon (no tray host, or the icon turned off) the user would be left
    // with nothing on screen; the login item's launch stays quiet.
    const bool setupShows = model_->preferences().setupCompletedVersion() < 1;
    if (!trayIconIsVisible() && links.isEmpty() && !setupShows &&
        !arguments().contains(QStringLiteral("--autostart")))
        model_->open(AppWindow::calls);
    // After the windows asked for at launch have opened: a launch that shows none still ends the
    // desktop's busy cursor.
    QTimer::singleShot(0, windows_.get(), &AppWindows::endUnusedActivation);
}

bool CorvaneApp::trayIconIsVisible() const {
    return tray_ && tray_->isVisible();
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
        Log::info(QStringLiteral("audio script: playing ") + Log::value(scriptPath));
    };
    if (model_->configurationValidated())
        begin();
    else
        connect(model_.get(), &AppModel::watchedAppsChanged, this, begin);
    return true;
}

} // namespace corvane
