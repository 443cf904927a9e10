#pragma once

#include "AppModel.h"
#include "AppModel/AppModelTestProbe.h"
#include "AppModelServices.h"
#include "Platform/Simulated/SimAudioSystem.h"
#include "Platform/Simulated/SimulatedGlobalHotKey.h"
#include "Platform/Simulated/SimulatedSleepMonitor.h"
#include "Support/App/AppPreferences.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace corvane::test {

// The surfaces the model drives, recording what they were asked to do.
struct RecordingSurfaces : Notifier, NoticePanels, ToastPanel, RecordingPill, Announcer, WindowState {
    struct Posted {
        NoticeEvent event;
        std::optional<QString> callID;
        std::optional<QString> actionLabel;
    };
    struct Toast {
        QString title;
        ToastPanel::Kind kind;
        std::optional<NoticeAction> action;
    };

    Handlers handlers;
    std::vector<Posted> posted;
    QStringList withdrawn; // app ids; "*" for all
    QStringList dismissed; // app names; "*" for all
    std::vector<Toast> toasts;
    QStringList pill; // "show", "hide", "stopped 2"
    QList<Announcement> announcements;
    bool keyNotice = false;
    bool callsWindowKey = false;

    void setHandlers(Handlers h) override { handlers = std::move(h); }
    void registerCategories() override {}
    void requestAuthorization() override {}
    void post(const NoticeEvent& event, std::optional<QString> callID, std::optional<QString>,
              std::optional<NoticeAction> action) override {
        posted.push_back({event, callID, action ? std::optional(action->label) : std::nullopt});
    }
    void withdrawCallDetected(const QString& appID) override { withdrawn << appID; }
    void withdrawAllCallDetected() override { withdrawn << "*"; }
    void dismissPrompt(const std::optional<QString>& appName) override { dismissed << appName.value_or("*"); }
    bool makeVisibleNoticeKey() override { return keyNotice; }
    void show(const QString& title, const QString&, ToastPanel::Kind kind,
              std::optional<NoticeAction> action) override {
        toasts.push_back({title, kind, std::move(action)});
    }
    void show(AppModel&) override { pill << "show"; }
    void hide() override { pill << "hide"; }
    void stopped(double seconds) override { pill << "stopped " + QString::number(seconds); }
    void post(const Announcement& announcement) override { announcements << announcement; }
    bool callsWindowIsKey() const override { return callsWindowKey; }
    void enqueuePrompt(const PromptNotice& prompt) override { prompts.push_back(prompt); }
    void showGate(const CaptureGateNotice& notice, const std::optional<DetectedApp>& app,
                  std::function<void()> onOpen) override {
        gates.push_back({notice, app});
        gateAction = std::move(onOpen);
    }
    void postCallDetected(const QString& appID, const QString&, bool,
                          std::function<void(bool)> completion) override {
        mirrored << appID;
        completion(mirrorDelivers);
    }

    std::vector<PromptNotice> prompts;
    std::vector<std::pair<CaptureGateNotice, std::optional<DetectedApp>>> gates;
    std::function<void()> gateAction;
    QStringList mirrored;
    bool mirrorDelivers = false;

    template <class T> int count() const {
        return int(
            std::count_if(posted.begin(), posted.end(), [](const Posted& p) { return p.event.as<T>(); }));
    }
};

// Holds the capture queue's "recorded" writes to make finalizations fail.
struct FinalizationGate {
    std::mutex mutex;
    bool fail = false;
    int holdMs = 0;      // how long the "recorded" write takes
    bool blocks = false; // the "recorded" write waits until opened
    bool opened = false;
    std::condition_variable open;
    void release() {
        {
            std::lock_guard lock(mutex);
            opened = true;
        }
        open.notify_all();
    }
};

inline const WatchedApp zoom{"Zoom", "us.zoom.xos", true, false};
inline const WatchedApp slackApp{"Slack", "com.tinyspeck.slackmacgap", true, false};

// Holds a serial queue until released: what is queued behind it waits.
class QueueHold {
public:
    explicit QueueHold(SerialQueue& queue) {
        queue.async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
        });
    }
    ~QueueHold() { release(); }
    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One application model over the simulated audio system, a manual clock, in-memory preferences,
// recording surfaces, a validator that answers from `config`, and the fake command line tool.
class AppModelHarness : public testing::Test {
protected:
    void SetUp() override {
        qputenv("CORVANE_CLI", CORVANE_FIXTURES_DIR "/fake-corvane");
        qputenv("FAKE_JOURNAL", (home() + "/journal.jsonl").toUtf8());
        microphone = audio.addDevice("Desk Microphone", {16000, 1});
        audio.setDefaultInputDevice(microphone);
        preferences.setSetupCompletedVersion(1);
        config.detection.watchedApps = {zoom, slackApp};
    }
    void TearDown() override {
        model.reset();
        // Validations still running use this fixture's validator.
        QThreadPool::globalInstance()->waitForDone();
        qunsetenv("FAKE_SCENARIO");
    }

    // Writes config.json (unless told not to) and builds and starts the model.
    void startModel(bool writeConfig = true) {
        if (writeConfig)
            writeFile(home() + "/config.json", "{}");
        makeModel();
        model->start();
    }

    // Starts with config.json and the fake road, and waits for the first validation.
    void startValidated(bool withFakeRoad = true) {
        if (withFakeRoad)
            useFakeRoad();
        startModel();
        waitForValidation();
    }

    void makeModel() {
        AppModel::Services services;
        services.audio = &audio;
        services.clock = &clock;
        services.timers = &clock;
        services.preferences = &preferences;
        services.notifier = &surfaces;
        services.notices = &surfaces;
        services.toast = &surfaces;
        services.pill = &surfaces;
        services.announcer = &surfaces;
        services.windows = &surfaces;
        services.activation = activation;
        services.hotKey = &hotKeys;
        services.sleepMonitor = &sleep;
        services.freeBytes = [this] { return freeBytes; };
        services.buildIdentity = [this] { return identity; };
        services.validate = [this](const QByteArray& bytes,
                                   const QString&) -> std::expected<ValidatedConfig, CorvaneConfig::Error> {
            if (validationDelay)
                validationDelay(bytes);
            std::lock_guard lock(configMutex);
            ++validations;
            if (configRejection)
                return std::unexpected(CorvaneConfig::InvalidConfiguration{*configRejection});
            ValidatedConfig result = config;
            // A file that names its owner is told apart from another.
            const auto object = QJsonDocument::fromJson(bytes).object();
            if (object.contains("ownerName"))
                result.reading.ownerName = object.value("ownerName").toString();
            return result;
        };
        services.startHuddleRoster = [](const QString&) { return nullptr; };
        services.prerequisitesAreMissing = [this] { return prerequisitesMissing; };
        if (!audioCheckFixtureFromTheEnvironment)
            services.audioCheckFixture = [this] { return audioCheckFixture; };
        services.huddleLogDirectories = {home() + "/slack-logs"};
        auto gate = finalization;
        services.capture.write = [gate](const QByteArray& bytes,
                                        const QString& path) -> std::expected<void, PlatformError> {
            if (bytes.contains("\"status\": \"recorded\"")) {
                int holdMs = 0;
                {
                    std::unique_lock lock(gate->mutex);
                    if (gate->fail)
                        return std::unexpected(PlatformError{"Disk full", {}});
                    holdMs = gate->holdMs;
                    if (gate->blocks)
                        gate->open.wait(lock, [&] { return gate->opened; });
                }
                if (holdMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            }
            return RecordingJournal::atomicWrite(bytes, path);
        };
        if (fakeRoad) {
            services.offerNotes = [this](const WatchedApp& app, double timeout, bool compact) {
                offers.push_back({app.name, timeout, compact});
            };
            services.process = [this](const QString& id, ProcessingIntent intent, bool) {
                processed << id + (intent == ProcessingIntent::resume ? " resume" : " again");
            };
            services.captureIsAllowed = [this](const std::optional<WatchedApp>& app, const QString& entry) {
                gateEntries << entry;
                return internals().builtInCaptureIsAllowed(app, entry);
            };
        }
        if (withServices)
            withServices(services);
        model = std::make_unique<AppModel>(std::move(services));
    }

    // The next model's prompt and processing are recorders; the gate stays the built-in one,
    // whose entries are recorded too.
    void useFakeRoad() { fakeRoad = true; }
    bool fakeRoad = false;
    // Changes the next model's services last.
    std::function<void(AppModel::Services&)> withServices;

    AppModelTestProbe internals() { return AppModelTestProbe(*model); }
    struct Offer {
        QString app;
        double timeout = 0;
        bool compact = false;
        bool operator==(const Offer&) const = default;
    };
    std::vector<Offer> offers;
    QStringList processed;
    QStringList gateEntries;

    // Lets queued main-thread work run (ticks posted by timers, results of other threads).
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Runs the capture queue dry and lets the main thread take what it posted, a few rounds over so
    // that a reply to a reply lands too: after it, nothing the recorder was asked is still on its way.
    void drain() {
        for (int i = 0; i < 3; ++i) {
            internals().capture().queue().sync([] {});
            settle();
        }
    }
    // One detection tick: the timer fires and its task runs.
    void tick(double seconds = 1.0) {
        clock.advance(seconds);
        settle();
    }
    void waitForValidation() {
        ASSERT_TRUE(processEventsUntil([&] { return model->configurationValidated(); }));
    }

    // A watched app's process holding the microphone and playing.
    AudioProcessId joinCall(const WatchedApp& app, std::int32_t pid = 4242) {
        const auto process = audio.addProcess(pid, {app.bundlePrefix});
        audio.setInput(process, {microphone});
        audio.setRunsOutput(process, true);
        return process;
    }
    // Ticks until the detector started the call (start debounce 2 s).
    void tickUntilRecordingAccepted() {
        for (int i = 0; i < 5 && !model->recording(); ++i)
            tick();
        ASSERT_TRUE(model->recording());
    }
    void waitForLiveRecording() {
        ASSERT_TRUE(processEventsUntil([&] { return model->recording() && model->recording()->callID; }));
    }
    void waitForSavedOrIdle() {
        ASSERT_TRUE(processEventsUntil([&] { return !internals().capture().sample().has_value(); }));
        settle();
    }

    // The fake tool's invocations, each as its argument list joined by spaces.
    static QStringList toolRuns() {
        QStringList runs;
        for (const auto& line : readFile(home() + "/journal.jsonl").split('\n')) {
            const auto object = QJsonDocument::fromJson(line).object();
            if (object.value("kind").toString() != "invocation")
                continue;
            QStringList args;
            for (const auto& arg : object.value("args").toArray())
                args << arg.toString();
            runs << args.join(' ');
        }
        return runs;
    }
    static bool waitForToolRun(const QString& run) {
        return processEventsUntil([&] { return toolRuns().contains(run); });
    }

    // Set before makeModel to follow the window activation.
    WindowActivation* activation = nullptr;

    static QStringList logLines(const QString& prefix) {
        Log::waitUntilWritten();
        QStringList found;
        const QString text = QString::fromUtf8(readFile(home() + "/logs/app.log"));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QString message = line.section(u' ', 2);
            if (message.startsWith(prefix))
                found << line.section(u' ', 1, 1) + u' ' + message;
        }
        return found;
    }

    static QJsonObject meta(const QString& id) {
        return QJsonDocument::fromJson(readFile(home() + "/calls/" + id + "/meta.json")).object();
    }

    SimAudioSystem audio;
    AudioDeviceId microphone = 0;
    ManualClock clock;
    AppPreferences preferences{PreferenceStore::memory()};
    RecordingSurfaces surfaces;
    SimulatedGlobalHotKey hotKeys;
    SimulatedSleepMonitor sleep;
    std::optional<qint64> freeBytes = 10'000'000'000;
    std::optional<QString> identity = QString("test-build");
    bool prerequisitesMissing = false;
    // What an audio check plays; a silent one never decides by itself before its listening ends.
    std::optional<AudioCheckFixture> audioCheckFixture = AudioCheckFixture::bothSilent;
    bool audioCheckFixtureFromTheEnvironment = false; // CORVANE_TEST_AUDIO_CHECK, as the app reads it
    std::shared_ptr<FinalizationGate> finalization = std::make_shared<FinalizationGate>();

    std::mutex configMutex;
    ValidatedConfig config;
    std::optional<QString> configRejection;
    int validations = 0;
    std::function<void(const QByteArray&)> validationDelay;

    std::unique_ptr<AppModel> model;
};

} // namespace corvane::test
