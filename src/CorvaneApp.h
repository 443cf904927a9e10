#pragma once

#include <QApplication>

#include <memory>

namespace corvane {

class AppModel;
class AudioSystem;
class AutostartEntry;
class DisplayOptionsSource;
class DisplaySettings;
class DesktopClipboard;
class GlobalHotKey;
class LoginItem;
class MotionPolicy;
class QALaunchHooks;
class RecordingPillController;
class ScreenReaderAnnouncer;
class SimAudioScript;
class SleepMonitor;
class TipStore;
class Updater;

// The application object and the one place that builds the application: it constructs the
// platform services, the application model over them and the view models over the model, and
// hands each down by reference. It does not quit when its last window closes: the model lives on
// in the menu bar.
class CorvaneApp : public QApplication {
    Q_OBJECT
public:
    CorvaneApp(int& argc, char** argv);
    ~CorvaneApp() override;

    // Creates the audio system and the model, starts the model, then plays the simulated audio
    // script named by CORVANE_TEST_AUDIO_SCRIPT, if any, from the moment the first configuration
    // is adopted. False when the script cannot be used.
    bool launch();

    AppModel* model() const { return model_.get(); }
    // The display options and the motion policy every view and panel reads.
    DisplayOptionsSource& displayOptions() const { return *displayOptions_; }
    MotionPolicy& motionPolicy() const { return *motionPolicy_; }
    RecordingPillController* pill() const { return pill_.get(); }
    // The one-time tips' store; null when tips could not be configured (then no tip shows).
    TipStore* tipStore() const { return tips_.get(); }
    // Launch at login and software updates, for the settings window.
    LoginItem* loginItem() const { return loginItem_.get(); }
    Updater* updater() const { return updater_.get(); }

private:
    // Early in the launch, before any view that shows a tip exists.
    void configureTips();
    // After the model has started: launch at login, and the updater (which never runs on Linux).
    void startSettingsServices();
    // The QA instance's launch hooks (sleep, wake, a link, the shortcut, quitting).
    void runLaunchHooks();

    std::unique_ptr<DisplaySettings> displaySettings_;
    std::unique_ptr<DisplayOptionsSource> displayOptions_;
    std::unique_ptr<MotionPolicy> motionPolicy_;
    // The model goes before the services and view models it was handed (the destructor says so).
    std::unique_ptr<DesktopClipboard> clipboard_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<SleepMonitor> sleepMonitor_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<ScreenReaderAnnouncer> announcer_;
    std::unique_ptr<RecordingPillController> pill_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<SimAudioScript> script_;
    std::unique_ptr<QALaunchHooks> hooks_;
    std::unique_ptr<TipStore> tips_;
    std::unique_ptr<AutostartEntry> autostart_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<Updater> updater_;
    bool scriptStarted_ = false;
};

} // namespace corvane
