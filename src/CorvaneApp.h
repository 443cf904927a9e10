#pragma once

#include <QApplication>

#include <memory>

namespace corvane {

class AppModel;
class AudioSystem;
class AutostartEntry;
class LoginItem;
class QALaunchHooks;
class SimAudioScript;
class TipStore;
class Updater;

// The application object: owns the audio system, the application model and (later) its windows.
// It does not quit when its last window closes: the model lives on in the menu bar.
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

    std::unique_ptr<AudioSystem> audio_;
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
