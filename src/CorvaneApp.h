#pragma once

#include <QApplication>

#include <memory>

namespace corvane {

class AppModel;
class AudioSystem;
class DisplayOptionsSource;
class DisplaySettings;
class MotionPolicy;
class QALaunchHooks;
class SimAudioScript;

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
    // The display options and the motion policy every view and panel reads.
    DisplayOptionsSource& displayOptions() const { return *displayOptions_; }
    MotionPolicy& motionPolicy() const { return *motionPolicy_; }

private:
    // The QA instance's launch hooks (sleep, wake, a link, the shortcut, quitting).
    void runLaunchHooks();

    std::unique_ptr<DisplaySettings> displaySettings_;
    std::unique_ptr<DisplayOptionsSource> displayOptions_;
    std::unique_ptr<MotionPolicy> motionPolicy_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<SimAudioScript> script_;
    std::unique_ptr<QALaunchHooks> hooks_;
    bool scriptStarted_ = false;
};

} // namespace corvane
