#include "CorvaneApp.h"

#include "AppModel.h"
#include "Platform/AudioSystemFactory.h"
#include "Platform/AutostartEntry.h"
#include "Platform/Simulated/SimAudioScript.h"
#include "Support/CorvaneTips.h"
#include "Support/Log.h"
#include "Support/LoginItem.h"
#include "Support/Pasteboard.h"
#include "Support/QALaunchHooks.h"
#include "Support/QAMode.h"
#include "Support/SetupService.h"
#include "Support/Updater.h"
#include "UI/DesktopClipboard.h"
#include "UI/ScreenReaderAnnouncer.h"

namespace corvane {

CorvaneApp::CorvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Corvane"));
    setOrganizationDomain(QStringLiteral("tavlo.dev"));
    setOrganizationName(QStringLiteral("Tavlo"));
    setQuitOnLastWindowClosed(false);
}

CorvaneApp::~CorvaneApp() {
    hooks_.reset();
    script_.reset();
    model_.reset();
    audio_.reset();
}

bool CorvaneApp::launch() {
    configureTips();
    static DesktopClipboard clipboard;
    Pasteboard::setGeneralBoard(&clipboard);
    const AudioBackend backend = AudioSystemFactory::choose(arguments());
    audio_ = AudioSystemFactory::make(backend);
    AppModel::Services services;
    services.audio = audio_.get();
    static ScreenReaderAnnouncer announcer;
    services.announcer = &announcer;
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
    target.postPowerEvent = [model](SleepMonitor::Event event) { model->sleepMonitor().post(event); };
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
