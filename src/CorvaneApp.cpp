#include "CorvaneApp.h"

#include "AppModel.h"
#include "AppModelServices.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/AutostartEntry.h"
#include "Platform/DisplaySettings.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/Simulated/SimAudioScript.h"
#include "Platform/SleepMonitor.h"
#include "Support/AppPreferences.h"
#include "Support/Clock.h"
#include "Support/CorvaneTips.h"
#include "Support/Log.h"
#include "Support/LoginItem.h"
#include "Support/Pasteboard.h"
#include "Support/QALaunchHooks.h"
#include "Support/QAMode.h"
#include "Support/SetupService.h"
#include "Support/TimerScheduler.h"
#include "Support/Updater.h"
#include "UI/Design/DisplayOptionsSource.h"
#include "UI/Design/MotionPolicy.h"
#include "UI/DesktopClipboard.h"
#include "UI/ScreenReaderAnnouncer.h"
#include "UI/ViewModels/RecordingPillController.h"

namespace corvane {

CorvaneApp::CorvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Corvane"));
    setOrganizationDomain(QStringLiteral("tavlo.dev"));
    setOrganizationName(QStringLiteral("Tavlo"));
    setQuitOnLastWindowClosed(false);
    displaySettings_ = DisplaySettings::system();
    displayOptions_ = std::make_unique<DisplayOptionsSource>(*displaySettings_);
    displayOptions_->makeCurrent();
    motionPolicy_ = std::make_unique<MotionPolicy>(*displaySettings_);
    motionPolicy_->makeShared();
}

CorvaneApp::~CorvaneApp() {
    hooks_.reset();
    script_.reset();
    model_.reset();
    pill_.reset();
    announcer_.reset();
    hotKey_.reset();
    sleepMonitor_.reset();
    audio_.reset();
    motionPolicy_.reset();
    displayOptions_.reset();
    displaySettings_.reset();
    if (clipboard_)
        Pasteboard::setGeneralBoard(nullptr);
}

bool CorvaneApp::launch() {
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
    pill_ = std::make_unique<RecordingPillController>(TimerScheduler::main());

    AppModel::Services services;
    services.audio = audio_.get();
    services.clock = &Clock::system();
    services.timers = &TimerScheduler::main();
    services.preferences = &AppPreferences::shared();
    services.sleepMonitor = sleepMonitor_.get();
    services.hotKey = hotKey_.get();
    services.announcer = announcer_.get();
    services.pill = pill_.get();
    model_ = std::make_unique<AppModel>(std::move(services));
    model_->start();
    startSettingsServices();
    connect(this, &QCoreApplication::aboutToQuit, model_.get(), &AppModel::prepareToQuit);
    Log::info(QStringLiteral("audio backend: ") + AudioSystemFactory::name(backend));
    if (QAMode::isActive())
        runLaunchHooks();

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

void CorvaneApp::configureTips() {
    tips_ = CorvaneTips::configure();
}

void CorvaneApp::startSettingsServices() {
    autostart_ = AutostartEntry::system(applicationFilePath());
    loginItem_ = std::make_unique<LoginItem>(*autostart_);
    updater_ = std::make_unique<Updater>();
    updater_->start();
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
    hooks_ = std::make_unique<QALaunchHooks>(std::move(target));
    hooks_->runIfRequested();
}

} // namespace corvane
