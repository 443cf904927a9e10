#pragma once

#include "AppModelServices.h"
#include "Audio/AudioCheckSamples.h"
#include "Audio/AudioProcessMonitor.h"
#include "Audio/CallDetector.h"
#include "Audio/CaptureController.h"
#include "Audio/LevelMonitor.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Audio/RecordingHealth.h"
#include "Pipeline/LiveStage.h"
#include "Pipeline/PipelineRunner.h"
#include "Pipeline/ProcessingCoordinator.h"
#include "Store/CallActivity.h"
#include "Store/CallRecord.h"
#include "Support/ConfigError.h"
#include "Support/CorvaneConfig.h"
#include "Support/NoticeEvent.h"
#include "Support/SystemAudioProof.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace corvane {

class AppPreferences;
class CallPrompt;
class GlobalHotKey;
class HotKey;
class SleepMonitor;
class CallStore;
class ConfigWatcher;
class HuddleRoster;
class SlackHuddleLogFollower;
class TonePlayer;

// The live recording, from the accepted start until its presentation ends.
struct RecordingState {
    std::optional<QString> callID; // none until the capture has started
    QString sourceName;
    std::optional<QString> appID; // none for a manual recording
    std::optional<QString> inputDevice;
    Date startedAt;

    bool operator==(const RecordingState&) const = default;
};

// The moment after a stop, shown by the pill and the menu bar.
struct SavedMoment {
    enum class Outcome { finalizing, writingNotes, waitingForSetup };

    QString callID;
    QString sourceName;
    bool isManual = false;
    std::optional<QString> inputDevice;
    double duration = 0;
    Date stoppedAt;
    Outcome outcome = Outcome::finalizing;

    bool operator==(const SavedMoment&) const = default;
};

enum class ConsentRow { offered, copied };

// The recording pill's extra row.
struct PillRow {
    enum class Kind { attention, countdown, consent, verification };

    Kind kind = Kind::verification;
    Lane lane = Lane::you;                    // attention
    LaneState::Attention attention;           // attention
    int seconds = 0;                          // countdown
    ConsentRow consent = ConsentRow::offered; // consent

    static PillRow attentionRow(Lane lane, LaneState::Attention attention) {
        return {Kind::attention, lane, std::move(attention), 0, ConsentRow::offered};
    }
    static PillRow countdown(int seconds) {
        return {Kind::countdown, Lane::you, {}, seconds, ConsentRow::offered};
    }
    static PillRow consentRow(ConsentRow row) { return {Kind::consent, Lane::you, {}, 0, row}; }
    static PillRow verification() { return {}; }

    bool operator==(const PillRow&) const = default;
};

// The health of a recording's two tracks, as supervision derives and words it.
namespace HealthRules {
RecordingHealth resolve(const CaptureSample& sample, MicrophoneAuthorization microphone, bool proofConfirmed,
                        bool muted, double verifyAfter);
QList<Announcement> announcements(const RecordingHealth& from, const RecordingHealth& to,
                                  const QString& appName);
// One INFO line per changed field.
QStringList changeLines(const RecordingHealth& from, const RecordingHealth& to);
// "none", "microphoneDenied" or captureError("message").
QString describe(const LaneState::Attention& attention);
} // namespace HealthRules

// The application's single model: drives every call from detection through recording and
// supervision to processing, and publishes its state for the surfaces. Main thread only.
class AppModel : public QObject {
    Q_OBJECT

public:
    // What the model runs on. Null surfaces are silent; empty functions take the real thing.
    struct Services {
        AudioSystem* audio = nullptr; // required
        Clock* clock = nullptr;       // null: Clock::system()
        TimerScheduler* timers = nullptr;
        AppPreferences* preferences = nullptr; // null: AppPreferences::shared()
        Notifier* notifier = nullptr;
        NoticePanels* notices = nullptr;
        ToastPanel* toast = nullptr;
        RecordingPill* pill = nullptr;
        Announcer* announcer = nullptr;
        WindowState* windows = nullptr;
        // Free bytes on the home's volume; absent when unknown. Empty: the file system's answer.
        std::function<std::optional<qint64>()> freeBytes;
        // The running build's identity for the system-audio proof.
        std::function<std::optional<QString>()> buildIdentity;
        // Judges config.json's bytes; runs off the main thread. Empty: the command line tool.
        std::function<std::expected<ValidatedConfig, CorvaneConfig::Error>(const QByteArray&,
                                                                           const QString& cli)>
            validate;
        // Where Slack's log may lie. Empty: Slack's own folders.
        QStringList huddleLogDirectories;
        // Starts the huddle roster for a call folder. Empty: the accessibility roster.
        std::function<std::shared_ptr<HuddleRoster>(const QString& callFolder)> startHuddleRoster;
        // Whether setup still misses a prerequisite. Empty: the setup service's answer.
        std::function<bool()> prerequisitesAreMissing;
        PipelineRunner::Options pipeline;
        // The system-wide shortcut. Null: the desktop's (an X11 grab).
        GlobalHotKey* hotKey = nullptr;
        // Sleep and wake, and the hold that lets a recording stop first. Null: logind.
        SleepMonitor* sleepMonitor = nullptr;
        // The recorder's environment (audio and clock are filled in from above).
        CaptureEnvironment capture;
        // Plays the audio check's tone. Null: the audio system's own player.
        TonePlayer* tones = nullptr;
        // The QA fixture an audio check plays instead of listening. Empty: the QA harness's.
        std::function<std::optional<AudioCheckFixture>()> audioCheckFixture;
    };

    // The model's own roads that later work fills in: the gate and call prompt, processing, the
    // recovery sweep, the completion handling and attention. Each defaults to a plain built-in.
    struct Road {
        std::function<bool(const std::optional<WatchedApp>& app, const QString& entry)> captureIsAllowed;
        std::function<void(const WatchedApp& app, double timeout, bool compact)> offerNotes;
        std::function<void(const QString& callID, ProcessingIntent intent, bool announcesWaiting)> process;
        std::function<void(const std::optional<QString>& only)> recover;
        std::function<void(const QList<CallRecord>& calls)> callsChanged;
        std::function<void()> refreshAttention;
        // Puts a text on the clipboard; the description says what it is ("the summary").
        std::function<void(const QString& text, const QString& description)> copy;
    };

    explicit AppModel(Services services, QObject* parent = nullptr);
    ~AppModel() override;

    // Timings, fixed once first read: the QA override when set, else the default.
    static double secondsBeforeAskingToVerifyCallAudio(); // 30 s, CORVANE_TEST_VERIFY_AFTER
    static double longestRecording();                     // 14400 s, CORVANE_TEST_RECORDING_LIMIT
    static double savedHoldSeconds();                     // 2 s, CORVANE_TEST_SAVED_SECONDS
    static constexpr double minimumFreeBytes = 500'000'000;
    static constexpr double finalizationRetryInterval = 15.0;
    static constexpr double consentRowSeconds = 5.0;
    static constexpr double finalizingAtLeast = 0.15;
    static constexpr const char* slackBundlePrefix = "com.tinyspeck.slackmacgap";

    // Replaces one or more roads; unset members keep theirs.
    void setRoad(Road road);

    // --- start-up and the small operations ---
    void start();
    void showCall(const std::optional<QString>& callID);
    void writeNotes(const QString& callID);
    void handleShortcut();
    bool isShowingInPlace(const QString& callID) const;
    void onMainSynchronously(const std::function<void()>& body);
    void open(AppWindow window);
    void registerWindowOpeners(const std::map<AppWindow, std::function<void()>>& openers,
                               const QString& source);

    // --- detection ---
    void beginDetecting();
    void evaluate();
    bool mayStartACall(const WatchedApp& app, Date now);
    void handle(const CallDetector::Event& event);
    void adoptDetectionTimingsWhenIdle();
    void logChanges(const std::vector<AppAudioActivity>& from, const std::vector<AppAudioActivity>& to);
    void followSlackHuddles();

    // --- the recording ---
    void startRecording(const std::optional<WatchedApp>& app, const QString& manualSourceName,
                        const QString& entry);
    void stopRecording(const QString& reason);
    void endRecordingPresentation();
    void finish(const std::optional<RecordingStop>& stop);
    void confirmSaved(const QString& callID);
    void revealSaved(const QString& callID);
    void noteWaitingForSetup(const QString& callID);
    void scheduleConsentRowEnd(double seconds);
    void continueSegmentIfStillInCall();
    void retryFinalizationWhenPossible(bool force);
    bool hasRoomToRecord() const;
    // A surface lets the user keep a silent recording going.
    void keepRecordingThroughSilence();

    // --- supervision ---
    void superviseRecording();
    void superviseSilence(const std::optional<WatchedApp>& app);
    void refreshPillRow();
    MicrophoneAuthorization microphoneAuthorization() const;

    // --- configuration ---
    void reloadConfig();

    // --- the built-in roads ---
    bool captureIsAllowed(const std::optional<WatchedApp>& app, const QString& entry);
    // Setup completed and config.json usable.
    bool captureGateIsOpen() const;
    void offerNotes(const WatchedApp& app, double timeout, bool compact);
    void process(const QString& callID, ProcessingIntent intent, bool announcesWaiting);
    void recover(const std::optional<QString>& only = std::nullopt);
    // Adds the audio file as a new call and processes it.
    void importAudio(const QString& filePath);
    // What the call is doing now, with what only this application knows.
    CallActivity activity(const CallRecord& record) const;

    // The notifier's handlers, as start-up installs them.
    void onTakeNotes(const QString& bundlePrefix);
    void onDeclineCall(const QString& bundlePrefix);
    void onInAppNotice(const Notifier::InAppNotice& notice);

    // --- the audio check ---
    // Runs the check unless a recording, a call or another check stands in the way; the completion
    // gets the outcome on the main thread (never for a check that is no longer the current one).
    void runAudioCheck(bool includesMicrophone, bool endsWhenTheCallLaneHears,
                       std::function<void(const AudioCheckOutcome&)> completion);
    // Starts the recording that was asked for during the check, if its call still goes on.
    void resumeRecordingAfterProbe();
    // Ends a running check as interrupted (the setup window closed).
    void cancelAudioCheck();
    // The running check; null while none runs.
    const std::shared_ptr<SystemAudioProbe>& audioCheck() const { return probe_; }
    // --- the capture gate and the call prompt ---
    CaptureGate captureGate() const;
    void presentPrompt(const DetectedApp& app, double timeout, bool compact,
                       std::function<void(PromptDecision)> onDecision);
    void setAutoRecord(bool autoRecord, const WatchedApp& app);
    // Copies the sentence that tells the others in the call that notes are taken.
    void copyRecordingNotice();
    // Follows a corvane:// link; origin says where it came from, for the log.
    void handle(const QUrl& url, const QString& origin);
    // The shortcut a press can reach now; absent before start-up registers it (and in QA mode).
    const HotKey* hotKey() const { return hotKey_.get(); }
    SleepMonitor& sleepMonitor() { return *sleepMonitor_; }

    // --- sleep, wake and quit ---
    void prepareForSleep();
    void resumeAfterWake();
    // Stops what the model owns within fixed limits; after it, late results and starts do nothing.
    void prepareToQuit();
    bool isTerminating() const { return isTerminating_; }
    bool detectionSuspended() const { return detectionSuspended_; }
    void openConfigFile();

    // --- published state ---
    const std::optional<RecordingState>& recording() const { return recording_; }
    const QList<WatchedApp>& callsInProgress() const { return callsInProgress_; }
    const QList<WatchedApp>& watchedApps() const { return watchedApps_; }
    int processingCount() const { return processingCount_; }
    const std::optional<Date>& processingStartedAt() const { return processing_->processingStartedAt(); }
    const QHash<QString, LiveStage>& processingStages() const { return processing_->processingStages(); }
    bool textEntryHasFocus() const { return textEntryHasFocus_; }
    const QHash<QString, QString>& recoveryDiagnostics() const { return processing_->recoveryDiagnostics(); }
    int readyCount() const { return processing_->readyCount(); }
    const RecordingHealth& recordingHealth() const { return recordingHealth_; }
    const std::optional<PillRow>& pillRow() const { return pillRow_; }
    const std::optional<ConsentRow>& consentRow() const { return consentRow_; }
    const std::optional<QString>& selectedCallID() const { return selectedCallID_; }
    void setSelectedCallID(const std::optional<QString>& id);
    const std::optional<int>& autoStopRemaining() const { return autoStopRemaining_; }
    const QSet<QString>& locallyQueued() const { return locallyQueued_; }
    const QSet<QString>& unfinalized() const { return unfinalized_; }
    const std::optional<SavedMoment>& savedMoment() const { return savedMoment_; }
    const std::optional<QString>& configError() const { return configError_; }
    const ReadingConfig& readingConfig() const { return readingConfig_; }
    const std::optional<QString>& importFailure() const { return importFailure_; }
    void setImportFailure(const std::optional<QString>& failure);
    static constexpr double stopBeforeSleepSeconds = 3.0;

    // --- read by tests, tools and the later roads ---
    const DetectionConfig& detection() const { return detection_; }
    bool configurationValidated() const { return configurationValidated_; }
    const CallDetector& detector() const { return detector_; }
    const std::vector<AppAudioActivity>& latestActivity() const { return latestActivity_; }
    const std::optional<WatchedApp>& recordingApp() const { return recordingApp_; }
    const std::optional<WatchedApp>& pendingRecordingApp() const { return pendingRecordingApp_; }
    void setPendingRecordingApp(const std::optional<WatchedApp>& app) { pendingRecordingApp_ = app; }
    const std::optional<AppWindow>& pendingWindow() const { return pendingWindow_; }
    bool isDetecting() const { return monitor_ != nullptr; }
    Date lastActivityAt() const { return lastActivityAt_; }
    CaptureController& capture() { return *capture_; }
    CallStore& store() { return *store_; }
    PipelineRunner& pipeline() { return *pipeline_; }
    ProcessingCoordinator& processing() { return *processing_; }
    LevelMonitor& levelMonitor() { return *levelMonitor_; }
    LevelMonitor& checkMonitor() { return *checkMonitor_; }
    SystemAudioProof& systemAudioProof() { return *systemAudioProof_; }
    AppPreferences& preferences() { return *preferences_; }
    const Road& road() const { return road_; }

signals:
    void recordingChanged();
    void callsInProgressChanged();
    void watchedAppsChanged();
    void processingCountChanged();
    void recordingHealthChanged();
    void pillRowChanged();
    void consentRowChanged();
    void selectedCallIDChanged();
    void autoStopRemainingChanged();
    void locallyQueuedChanged();
    void unfinalizedChanged();
    void savedMomentChanged();
    void configErrorChanged();
    void readingConfigChanged();
    void importFailureChanged();

private:
    struct StartAttempt;
    using ValidationResult = std::expected<ValidatedConfig, CorvaneConfig::Error>;

    Date now() const;
    void startCapture(const CallSource& source, const std::optional<WatchedApp>& app);
    void takeStart(const QUuid& attempt, const QString& sourceName, const std::optional<WatchedApp>& app,
                   const CaptureController::StartResult& result);
    void takeValidation(const QUuid& generation, const QByteArray& validated, const ValidationResult& result);
    void postNotice(const NoticeEvent& event, std::optional<QString> callID = std::nullopt,
                    std::optional<NoticeAction> action = std::nullopt);
    NoticeAction openCallsAction();
    void setRecording(std::optional<RecordingState> recording);
    void setSavedMoment(std::optional<SavedMoment> moment);
    void setRecordingHealth(RecordingHealth health);
    void setConsentRow(std::optional<ConsentRow> row);
    void setAutoStopRemaining(std::optional<int> remaining);
    void setConfigError(std::optional<QString> error);
    void clearSavedMoment();
    void runRecovery(const std::optional<QString>& only);
    void installProcessingRoad();
    void takeAudioCheckReport(const SystemAudioProbe* probe, const AudioCheckOutcome& outcome,
                              const std::function<void(const AudioCheckOutcome&)>& completion);
    std::optional<QString> validationCLI() const;

    Services services_;
    Road road_;
    AppPreferences* preferences_;

    // Published.
    std::optional<RecordingState> recording_;
    QList<WatchedApp> callsInProgress_;
    QList<WatchedApp> watchedApps_;
    int processingCount_ = 0;
    // Written by the processing, notice, window and recovery roads.
    bool textEntryHasFocus_ = false;
    RecordingHealth recordingHealth_;
    std::optional<PillRow> pillRow_;
    std::optional<ConsentRow> consentRow_;
    std::optional<QString> selectedCallID_;
    std::optional<int> autoStopRemaining_;
    QSet<QString> locallyQueued_;
    QSet<QString> unfinalized_;
    std::optional<SavedMoment> savedMoment_;
    std::optional<QString> configError_;
    ReadingConfig readingConfig_;
    std::optional<QString> importFailure_;

    // Private.
    std::optional<WatchedApp> recordingApp_;
    std::optional<WatchedApp> pendingRecordingApp_;
    std::optional<WatchedApp> segmentToContinue_;
    std::optional<QUuid> recordingAttempt_;
    std::optional<NoticeEvent> stopNotice_;
    Date lastActivityAt_;
    Date lastFinalizationRetry_{};
    std::unique_ptr<Timer> consentTimer_;
    std::unique_ptr<Timer> savedTimer_;
    std::unique_ptr<Timer> revealTimer_;
    std::unique_ptr<Timer> evaluationTimer_;
    QSet<QString> unopenedFailures_;
    bool detectionSuspended_ = false;
    bool isTerminating_ = false;
    std::unique_ptr<ConfigWatcher> configWatcher_;
    QUuid configGeneration_ = QUuid::createUuid();
    bool configurationValidated_ = false;
    DetectionConfig detection_ = DetectionConfig::fallback();
    CallDetector detector_;
    std::unique_ptr<AudioProcessMonitor> monitor_;
    std::vector<AppAudioActivity> latestActivity_;
    std::unique_ptr<SlackHuddleLogFollower> huddleLog_;
    bool heldUntilTheHuddleStarts_ = false;
    std::shared_ptr<HuddleRoster> huddleRoster_;
    // Before the probe, which plays through it.
    std::unique_ptr<TonePlayer> ownTones_;
    std::shared_ptr<SystemAudioProbe> probe_;
    std::shared_ptr<AudioCheckSamples> checkSamples_ = std::make_shared<AudioCheckSamples>();
    std::optional<AppWindow> pendingWindow_;
    std::map<AppWindow, std::function<void()>> windowOpeners_;
    bool started_ = false;

    // The gate road's own services.
    std::unique_ptr<GlobalHotKey> ownHotKey_;
    GlobalHotKey* hotKeyBackend_ = nullptr;
    std::unique_ptr<HotKey> hotKey_;
    std::unique_ptr<SleepMonitor> ownSleepMonitor_;
    SleepMonitor* sleepMonitor_ = nullptr;
    std::unique_ptr<CallPrompt> callPrompt_;

    // Owned services; the capture last, so that its queue finishes before the rest goes.
    std::unique_ptr<SilentSurfaces> silent_;
    std::unique_ptr<CallStore> store_;
    std::unique_ptr<PipelineRunner> pipeline_;
    // Processing, completions, attention, recovery and imports; goes before the runner and store.
    std::unique_ptr<ProcessingCoordinator> processing_;
    std::unique_ptr<SystemAudioProof> systemAudioProof_;
    std::unique_ptr<CaptureController> capture_;
    bool captureIsStuck_ = false; // the stop at quit timed out
    std::unique_ptr<LevelMonitor> levelMonitor_;
    std::unique_ptr<LevelMonitor> checkMonitor_;
};

} // namespace corvane
