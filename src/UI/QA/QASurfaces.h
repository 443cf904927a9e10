#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppModel;
class NoticePanelController;
class Timer;
class TimerScheduler;
class ToastPanelController;
struct DetectedApp;

// The pieces of the interface a test instance puts on screen by name (CORVANE_TEST_OPEN), each
// with sample data and each through the operation of the view that owns it. Main thread only.
class QASurfaces : public QObject {
    Q_OBJECT

public:
    struct Services {
        AppModel* model = nullptr;                // required
        NoticePanelController* notices = nullptr; // required
        ToastPanelController* toasts = nullptr;   // required
        TimerScheduler* timers = nullptr;         // required
        // Shows the menu-bar panel in a floating preview; empty where this build has no panel.
        std::function<void()> showMenuBarPanelPreview;
    };

    explicit QASurfaces(Services services, QObject* parent = nullptr);
    ~QASurfaces() override;

    // One surface other than "calls"; unknown names are the launch hooks' to report.
    void open(const QString& name, const std::optional<QString>& callID);

    // CORVANE_TEST_PROMPT_TIMEOUT's seconds, made safe for a timer: 60 when unset or not a number,
    // 0 (the prompt stays) for endless or non-positive ones.
    static double promptTimeout(std::optional<double> override);

    // The samples.
    static DetectedApp faceTime();
    static DetectedApp unresolvedApp();

private:
    void showPrompt(const DetectedApp& app, bool compact);
    void showGate(bool settingsUnreadable);
    void showManualGate();
    void showNotesReadyToast(const std::optional<QString>& callID);
    void showFailureToast();
    void showLiveCallOnceItStarts();

    Services services_;
    std::unique_ptr<Timer> liveCallPoll_;
};

} // namespace corvane
