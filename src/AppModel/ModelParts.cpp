#include "AppModel/ModelParts.h"

#include "AppModel.h"
#include "AppModel/AudioCheckOrchestrator.h"
#include "AppModel/ConfigReloader.h"
#include "AppModel/DetectionLoop.h"
#include "AppModel/RecordingSession.h"
#include "AppModel/RecordingSupervisor.h"
#include "AppModel/SleepWakeQuit.h"
#include "Audio/AudioCheckSamples.h"
#include "Audio/CaptureController.h"
#include "Audio/LevelMonitor.h"
#include "Pipeline/PipelineRunner.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Platform/BuildIdentity.h"
#include "Platform/GlobalHotKey.h"
#include "Platform/SleepMonitor.h"
#include "Store/CallStore.h"
#include "Support/App/AppPreferences.h"
#include "Support/App/SystemAudioProof.h"
#include "Support/Desktop/HotKey.h"
#include "Support/Foundation/Clock.h"
#include "Support/Foundation/CorvanePaths.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/Notices/CallPrompt.h"

#include <QCoreApplication>
#include <QPointer>

namespace corvane {

namespace {

// The services with every default filled in; silent stands in for the missing surfaces.
AppModelServices resolved(AppModelServices services, SilentSurfaces& silent) {
    if (!services.clock)
        services.clock = &Clock::system();
    if (!services.timers)
        services.timers = &TimerScheduler::main();
    if (!services.preferences)
        services.preferences = &AppPreferences::shared();
    if (!services.notifier)
        services.notifier = &silent;
    if (!services.notices)
        services.notices = &silent;
    if (!services.toast)
        services.toast = &silent;
    if (!services.pill)
        services.pill = &silent;
    if (!services.announcer)
        services.announcer = &silent;
    if (!services.windows)
        services.windows = &silent;
    if (!services.activation)
        services.activation = &silent;
    return services;
}

} // namespace

ModelParts::ModelParts(AppModel& owner, AppModelServices given)
    : model(owner), silent(std::make_unique<SilentSurfaces>()), services(resolved(std::move(given), *silent)),
      preferences(*services.preferences), checkSamples(std::make_shared<AudioCheckSamples>()) {
    store = std::make_unique<CallStore>(std::make_shared<CallScanCache>(
        CorvanePaths::callsDirectory(), LockFile::lookup(), CallScanCache::HeldTokens{}, nullptr,
        CorvanePaths::searchIndexFile()));
    pipeline = std::make_unique<PipelineRunner>(services.pipeline);
    proof = std::make_unique<SystemAudioProof>(
        preferences, services.buildIdentity ? services.buildIdentity() : BuildIdentity::current());

    CaptureEnvironment environment = services.capture;
    environment.audio = services.audio;
    environment.clock = services.clock;
    if (environment.ownPid == 0)
        environment.ownPid = std::int32_t(QCoreApplication::applicationPid());
    capture = std::make_unique<CaptureController>(environment);
    CaptureController* recorder = capture.get();
    levels = std::make_shared<LevelMonitor>([recorder] { return recorder->sample(); }, *services.clock,
                                            *services.timers);
    auto samples = checkSamples;
    checkLevels = std::make_shared<LevelMonitor>([samples] { return samples->sample(); }, *services.clock,
                                                 *services.timers);

    hotKeyBackend = services.hotKey;
    sleep = services.sleepMonitor;
    if (!sleep) {
        ownSleepMonitor = SleepMonitor::system();
        sleep = ownSleepMonitor.get();
    }

    config = std::make_unique<ConfigReloader>(*this);
    lifecycle = std::make_unique<SleepWakeQuit>(*this);
    supervisor = std::make_unique<RecordingSupervisor>(*this);
    session = std::make_unique<RecordingSession>(*this);
    detection = std::make_unique<DetectionLoop>(*this);
    audioCheck = std::make_unique<AudioCheckOrchestrator>(*this);
}

ModelParts::~ModelParts() = default;

Date ModelParts::now() const {
    return services.clock->now();
}

void ModelParts::postNotice(const NoticeEvent& event, std::optional<QString> callID,
                            std::optional<NoticeAction> action) {
    services.notifier->post(event, std::move(callID), std::nullopt, std::move(action));
}

NoticeAction ModelParts::openCallsAction() {
    QPointer<AppModel> self(&model);
    return {L10n::text("Open"), [self] {
                if (self)
                    self->open(AppWindow::calls);
            }};
}

} // namespace corvane
