#pragma once

#include <QApplication>

#include <memory>

namespace corvane {

class AppModel;
class AudioSystem;
class DesktopClipboard;
class GlobalHotKey;
class QALaunchHooks;
class RecordingPillController;
class ScreenReaderAnnouncer;
class SimAudioScript;
class SleepMonitor;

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
    RecordingPillController* pill() const { return pill_.get(); }

private:
    // The QA instance's launch hooks (sleep, wake, a link, the shortcut, quitting).
    void runLaunchHooks();

    // Destroyed in reverse: the view models before the model, the model before its services.
    std::unique_ptr<DesktopClipboard> clipboard_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<SleepMonitor> sleepMonitor_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<ScreenReaderAnnouncer> announcer_;
    std::unique_ptr<RecordingPillController> pill_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<SimAudioScript> script_;
    std::unique_ptr<QALaunchHooks> hooks_;
    bool scriptStarted_ = false;
};

} // namespace corvane
