#pragma once

#include "AppModelServices.h"
#include "Support/Foundation/Date.h"

#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class AppPreferences;
class AudioCheckOrchestrator;
class AudioCheckSamples;
class CallPrompt;
class CallStore;
class CaptureController;
class ConfigReloader;
class DetectionLoop;
class GlobalHotKey;
class HotKey;
class LevelMonitor;
class PipelineRunner;
class ProcessingCoordinator;
class RecordingSession;
class RecordingSupervisor;
class SleepMonitor;
class SleepWakeQuit;
class SystemAudioProbe;
class SystemAudioProof;

// Everything behind the application model's face: the services it was handed (with the defaults
// filled in), what it owns, and its parts, which reach each other through here. Main thread only.
struct ModelParts {
    ModelParts(AppModel& model, AppModelServices services);
    ~ModelParts();

    Date now() const;
    void postNotice(const NoticeEvent& event, std::optional<QString> callID = std::nullopt,
                    std::optional<NoticeAction> action = std::nullopt);
    // A notice button that opens the Calls window.
    NoticeAction openCallsAction();

    AppModel& model;
    // Stands in for the surfaces the model was not given.
    std::unique_ptr<SilentSurfaces> silent;
    AppModelServices services;
    AppPreferences& preferences;

    // The parts; destroyed after the owned services below, as the model always was.
    std::unique_ptr<ConfigReloader> config;
    std::unique_ptr<SleepWakeQuit> lifecycle;
    std::unique_ptr<RecordingSupervisor> supervisor;
    std::unique_ptr<RecordingSession> session;
    std::unique_ptr<DetectionLoop> detection;
    // Before the probe, which plays through its tone player.
    std::unique_ptr<AudioCheckOrchestrator> audioCheck;

    // The audio check that runs now (the audio-check road sets and clears it).
    std::shared_ptr<SystemAudioProbe> probe;
    std::shared_ptr<AudioCheckSamples> checkSamples;

    // The gate road's own services.
    std::unique_ptr<GlobalHotKey> ownHotKey;
    GlobalHotKey* hotKeyBackend = nullptr;
    std::unique_ptr<HotKey> hotKey;
    std::unique_ptr<SleepMonitor> ownSleepMonitor;
    SleepMonitor* sleep = nullptr;
    std::unique_ptr<CallPrompt> callPrompt;

    // Owned services; the capture last, so that its queue finishes before the rest goes.
    std::unique_ptr<CallStore> store;
    std::unique_ptr<PipelineRunner> pipeline;
    // Processing, completions, attention, recovery and imports; goes before the runner and store.
    std::unique_ptr<ProcessingCoordinator> processing;
    std::unique_ptr<SystemAudioProof> proof;
    std::unique_ptr<CaptureController> capture;
    bool captureIsStuck = false; // the stop at quit timed out
    // Shared with the meters' leases, which may outlive a window but not the monitor they hold.
    std::shared_ptr<LevelMonitor> levels;
    std::shared_ptr<LevelMonitor> checkLevels;
};

} // namespace corvane
