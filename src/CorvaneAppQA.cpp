// The composition root's QA harness: the launch hooks, the QA surfaces and QA mode's windows.

#include "CorvaneApp.h"

#include "AppModel.h"
#include "Platform/FrontmostApplication.h"
#include "Platform/SleepMonitor.h"
#include "Store/CallStore.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/DetailTab.h"
#include "Support/QA/QALaunchHooks.h"
#include "Support/QA/QAMode.h"
#include "Support/Setup/SetupService.h"
#include "UI/Calls/CallsWindow.h"
#include "UI/MenuBar/MenuBarPanelWindow.h"
#include "UI/QA/QASurfaces.h"
#include "UI/Shell/AppWindows.h"
#include "UI/Shell/MainMenuBar.h"
#include "UI/Shell/ShellWindow.h"
#include "UI/ViewModels/Calls/CallsWindowNotifications.h"
#include "UI/ViewModels/Notices/NoticePanelController.h"
#include "UI/ViewModels/Notices/ToastPanelController.h"
#include "UI/ViewModels/Panels/FloatingPanels.h"
#include "UI/ViewModels/Panels/QtDisplayList.h"
#include "UI/ViewModels/QA/QAModeWindows.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace corvane {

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

} // namespace corvane
