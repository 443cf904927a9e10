#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace corvane {

class ActivationPolicy;
class AppModel;
class AppWindows;
class ShellWindow;
class AudioEngine;
class AudioSystem;
class CallsWindow;
class CallsWindowController;
class CallsWindowNotifications;
class AutostartEntry;
class DisplayList;
class DesktopClipboard;
class DisplayOptionsSource;
class DisplaySettings;
class FocusedCommandTargets;
class FrontmostApplication;
class GlobalHotKey;
class InstanceChannel;
class LoginItem;
class MainMenuCommands;
class MotionPolicy;
class TransitionPlayer;
class QALaunchHooks;
class QAModeWindows;
class QASurfaces;
class RecordingPillController;
class ScreenReaderAnnouncer;
class ScreenReaderSpeech;
class ScreenReaderStatus;
class SettingsTabs;
class SetupWindowController;
class ShellWindow;
class NotificationCenter;
class SystemNotifier;
class FloatingNoticeHost;
class FloatingPillHost;
class NoticePanelController;
class ToastPanelController;
class SimAudioScript;
class SleepMonitor;
class TipStore;
class TranscriptBuilder;
class MenuBarPanelController;
class MenuBarPanelWindow;
class MenuBarPresentation;
class TrayController;
class TrayIcon;
class Updater;
class WindowActivator;

// The application object and the one place that builds the application: it constructs the
// platform services, the application model over them, the view models over the model, the
// windows, the main menu and the tray, and hands each down by reference. It does not quit when
// its last window closes: the model lives on in the tray.
class CorvaneApp : public QApplication {
    Q_OBJECT

public:
    // startupToken: the desktop's activation token of this launch, read before the platform
    // plugin takes DESKTOP_STARTUP_ID out of the environment (startupToken() below).
    CorvaneApp(int& argc, char** argv, QString startupToken = {});

    // XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID.
    static QString startupToken();
    ~CorvaneApp() override;

    // Hands this launch to a running instance of the same home, or else creates the audio system
    // and the model, starts the model, builds the shell and plays the simulated audio script named
    // by CORVANE_TEST_AUDIO_SCRIPT, if any. A value is the status to exit with at once (0: handed
    // over; 1: the running instance does not answer, or the script cannot be used).
    std::optional<int> launch();

    AppModel* model() const { return model_.get(); }
    // The display options and the motion policy every view and panel reads.
    DisplayOptionsSource& displayOptions() const { return *displayOptions_; }
    MotionPolicy& motionPolicy() const { return *motionPolicy_; }
    RecordingPillController* pill() const { return pill_.get(); }
    // The tray item's state; null before the shell is built.
    MenuBarPresentation* menuBar() const { return menuBar_.get(); }
    // The menu-bar panel: the tray's popup, and the QA harness's preview (showPreview()).
    MenuBarPanelWindow* menuBarPanel() const { return menuBarPanel_.get(); }
    // The one-time tips' store; null when tips could not be configured (then no tip shows).
    TipStore* tipStore() const { return tips_.get(); }
    // The Calls window's in-process notices (the main menu and the test harness post them).
    CallsWindowNotifications& callsNotifications() const { return *callsNotifications_; }
    // Launch at login and software updates, for the settings window.
    LoginItem* loginItem() const { return loginItem_.get(); }
    Updater* updater() const { return updater_.get(); }
    // Opens call audio and makes the outputs of the call details' players; one for the application,
    // made with it, outliving every window.
    AudioEngine& playbackEngine() const { return *playback_; }

private:
    // Early in the launch, before any view that shows a tip exists.
    void configureTips();
    void buildNotices();
    void buildPill();
    void buildMenuBarPanel();
    // After the model has started: launch at login, and the updater (which never runs on Linux).
    void startSettingsServices();
    // Whether this launch went to a running instance (then it exits with the status).
    std::optional<int> handOffToRunningInstance();
    void buildShell();
    // A new setup flow in the "Welcome to Corvane" window, at each of its openings.
    void buildSetupWindow(ShellWindow* window);
    // The Calls window's list, detail area and their models, made with the window.
    void fillCallsWindow(ShellWindow& window);
    // The detail of the selected call, made anew for each call.
    QWidget* makeCallDetail(const QString& id, CallsWindow& content, CallsWindowController& calls);
    // The settings view, made with the Corvane Settings window.
    QWidget* makeSettingsView();
    void registerLinks();
    void openWindowForThisLaunch(const QList<QUrl>& links);
    // The tray's icon is there to open Corvane from: a tray host shows it and it is not turned off.
    bool trayIconIsVisible() const;
    // The reopen of a later launch or the QA hook: the Calls window.
    void reopen();
    // The QA instance's launch hooks (sleep, wake, a link, the shortcut, the model download,
    // reopening, the menu, quitting).
    void runLaunchHooks();
    // QA mode's display, placing and focus sentinel, and the owner tracking.
    void startQAMode();
    // The launch hooks' window trace line over the Calls window.
    QString windowTrace() const;
    QString readmePath() const;
    bool startScript();

    std::unique_ptr<InstanceChannel> channel_;
    std::unique_ptr<DisplaySettings> displaySettings_;
    std::unique_ptr<DisplayOptionsSource> displayOptions_;
    std::unique_ptr<MotionPolicy> motionPolicy_;
    // Plays the views' transitions on the system clock.
    std::unique_ptr<TransitionPlayer> transitions_;
    // The model goes before the services and view models it was handed (the destructor says so).
    std::unique_ptr<DesktopClipboard> clipboard_;
    std::unique_ptr<AudioSystem> audio_;
    // Declared before the windows, so it goes after the players in them.
    std::unique_ptr<AudioEngine> playback_;
    // Makes the call details' transcript texts off the main thread, made with the first detail;
    // declared before the windows, so it goes after the details in them.
    std::unique_ptr<TranscriptBuilder> transcripts_;
    std::unique_ptr<SleepMonitor> sleepMonitor_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<ScreenReaderAnnouncer> announcer_;
    std::unique_ptr<RecordingPillController> pill_;
    std::unique_ptr<FloatingPillHost> pillHost_;
    std::unique_ptr<ScreenReaderStatus> screenReader_;
    std::unique_ptr<ScreenReaderSpeech> speech_;
    std::unique_ptr<NotificationCenter> notificationCenter_;
    std::unique_ptr<SystemNotifier> notifier_;
    std::unique_ptr<FloatingNoticeHost> noticeHost_;
    std::unique_ptr<NoticePanelController> notices_;
    std::unique_ptr<ToastPanelController> toasts_;
    std::unique_ptr<FrontmostApplication> frontmost_;
    std::unique_ptr<WindowActivator> activator_;
    std::unique_ptr<ActivationPolicy> policy_;
    std::unique_ptr<FocusedCommandTargets> targets_;
    std::unique_ptr<CallsWindowNotifications> callsNotifications_;
    std::unique_ptr<AppWindows> windows_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<MainMenuCommands> commands_;
    std::unique_ptr<MenuBarPresentation> menuBar_;
    std::unique_ptr<MenuBarPanelController> panelController_;
    std::unique_ptr<MenuBarPanelWindow> menuBarPanel_;
    std::unique_ptr<TrayController> trayController_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<SimAudioScript> script_;
    std::unique_ptr<QALaunchHooks> hooks_;
    std::unique_ptr<QASurfaces> surfaces_;
    std::unique_ptr<DisplayList> displays_;
    std::unique_ptr<QAModeWindows> qaWindows_;
    std::unique_ptr<TipStore> tips_;
    std::unique_ptr<AutostartEntry> autostart_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<SettingsTabs> settingsTabs_;
    QPointer<SetupWindowController> setup_;
    QString startupToken_;
    bool scriptStarted_ = false;
};

} // namespace corvane
