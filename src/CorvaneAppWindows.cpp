// The composition root's windows: the setup flow, the settings view, the main menu and tray, and
// the Calls window with its list and call detail.

#include "CorvaneApp.h"

#include "AppModel.h"
#include "AppModel/SystemNotifier.h"
#include "Audio/MicrophoneAccess.h"
#include "Platform/AudioEngine.h"
#include "Platform/DesktopApps.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ScreenReaderStatus.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/App/WatchedAppNames.h"
#include "Support/Config/ConfigWriteStatus.h"
#include "Support/Desktop/AccessibilityAccess.h"
#include "Support/Desktop/Announcements.h"
#include "Support/Desktop/ExternalOpener.h"
#include "Support/Desktop/LoginItem.h"
#include "Support/Desktop/SystemSettings.h"
#include "Support/Desktop/Updater.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/DetailTab.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QAMode.h"
#include "Support/Setup/SetupService.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/Calls/WindowUndoStack.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/Detail/CallDetailView.h"
#include "UI/Detail/TranscriptBuilder.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/MenuBar/TrayIcon.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Setup/LoginItemRow.h"
#include "UI/Setup/PrerequisiteRows.h"
#include "UI/Setup/SetupDemo.h"
#include "UI/Setup/SetupWindow.h"
#include "UI/Shell/AboutBox.h"
#include "UI/Shell/AppWindows.h"
#include "UI/Shell/FileDialogChooser.h"
#include "UI/Shell/ScreenReaderAnnouncer.h"
#include "UI/Shell/ShellWindow.h"
#include "UI/ViewModels/Calls/CallsListModel.h"
#include "UI/ViewModels/Calls/CallsWindowController.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"
#include "UI/ViewModels/Detail/AudioPlayerPlayback.h"
#include "UI/ViewModels/MenuBar/MenuBarPresentation.h"
#include "UI/ViewModels/MenuBar/TrayController.h"
#include "UI/ViewModels/Settings/SettingsTabs.h"
#include "UI/ViewModels/Setup/LoginItemRowModel.h"
#include "UI/ViewModels/Setup/PrerequisiteRowsModel.h"
#include "UI/ViewModels/Setup/SetupWindowController.h"
#include "UI/ViewModels/Shell/FocusedCommandTargets.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QPointer>
#include <QTimer>

namespace corvane {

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
    s.completeSetup = [this, model] {
        model->preferences().setSetupCompletedVersion(1);
        model->recover();
        // Without an icon in a tray, Done would leave nothing on screen to open Corvane from.
        if (!trayIconIsVisible())
            model->open(AppWindow::calls);
    };
    s.refreshChecks = [&service](bool force) { service.refresh(force); };
    s.checks = [&service] { return service.checks(); };
    s.prerequisitesAreMissing = [&service] { return service.prerequisitesAreMissing(); };
    s.download = [&service] { service.download(); };
    s.openSettings = [](SettingsPane pane) { SystemSettings::open(pane); };
    SettingsTabs* tabs = settingsTabs_.get();
    s.openSummarySettings = [tabs, model] {
        // A window made now starts on the remembered tab; one already open turns to it.
        tabs->select(SettingsTabs::summary);
        model->open(AppWindow::settings);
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
    services.tabs = settingsTabs_.get();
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
    menu.showAbout = [] { AboutBox::open(QApplication::activeWindow()); };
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
    // Closing the window (not minimizing it, nor leaving it on another workspace) ends its
    // detail, which stops the player; the next showing starts a fresh one.
    std::function<void()> closed;
    std::function<void()> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Close && closed)
            closed();
        else if (watched == parent() && event->type() == QEvent::Show && shown)
            shown();
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void CorvaneApp::fillCallsWindow(ShellWindow& window) {
    auto* parts = new CallsWindowParts(*model_, window);
    auto* content = new CallsWindow(*parts->controller, *parts->list, model_->preferences(),
                                    TimerScheduler::main(), targets_.get());
    window.setContent(content);
    content->setUndoStack(&parts->undo.stack());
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
    parts->closed = [parts, content] {
        parts->detailID.reset();
        content->setDetailView(nullptr);
    };
    parts->shown = showDetail;
    window.installEventFilter(parts);
    showDetail();
    model_->store().reload();
}

QWidget* CorvaneApp::makeCallDetail(const QString& id, CallsWindow& content, CallsWindowController& calls) {
    CallDetailController::Host host;
    host.model = model_.get();
    host.setup = &SetupService::shared();
    host.announcer = announcer_.get();
    host.screenReader = screenReader_.get();
    host.readsTranscriptOffMainThread = true;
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
    host.requestFind = [window] {
        if (window)
            window->requestFind();
    };
    auto controller = std::make_unique<CallDetailController>(std::move(host), id, calls.tab(),
                                                             model_->store().searchMatches().value(id));
    // The window's find counters, as they stand when the detail is made, act nothing.
    controller->setFindCounters(calls.findRequests(), calls.findBarDismissals());
    CallDetailView::Services services;
    services.preferences = &model_->preferences();
    services.toolbar = content.toolbar();
    services.targets = targets_.get();
    services.notifications = callsNotifications_.get();
    services.tips = tips_.get();
    services.noticeHost = content.noticeHost();
    if (!transcripts_)
        transcripts_ = std::make_unique<TranscriptBuilder>();
    services.transcripts = transcripts_.get();
    auto* detail = new CallDetailView(std::move(controller), services);
    CallDetailController* shown = &detail->controller();
    connect(&calls, &CallsWindowController::tabChanged, detail, [shown, window] {
        if (window)
            shown->setTab(window->tab());
    });
    connect(&model_->store(), &CallStore::searchMatchesChanged, detail,
            [this, shown, id] { shown->setSearchMatch(model_->store().searchMatches().value(id)); });
    for (auto signal : {&CallsWindowController::findRequested, &CallsWindowController::findBarDismissed})
        connect(&calls, signal, detail, [shown, window] {
            if (window)
                shown->setFindCounters(window->findRequests(), window->findBarDismissals());
        });
    return detail;
}

} // namespace corvane
