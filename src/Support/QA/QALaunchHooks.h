#pragma once

#include "Platform/SleepMonitor.h"
#include "Support/Foundation/TimerScheduler.h"
#include "Support/QA/DetailTab.h"
#include "Support/QA/TranscriptDrill.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The launch hooks that drive a running test instance from its environment: sleep, wake, a link,
// an import, the shortcut, pausing the model download, a reopen, a dump of the main menu, the
// window trace, answering a call prompt, the focus sentinel's drill, quitting, and the surfaces of
// CORVANE_TEST_OPEN, each at its delay after launch and each through the same operation a user or
// the system would trigger. Main thread only.
class QALaunchHooks : public QObject {
    Q_OBJECT

public:
    static constexpr double defaultDelaySeconds = 1.5;

    // The main menu's lines for the dump, and how many top-level menus it has.
    struct MenuDump {
        int topLevelMenus = 0;
        QStringList lines;
    };

    // The call prompt the notice panel shows now.
    struct ShowingPrompt {
        bool hasPanel = false;
        // The prompt's own answer: the first decides, any later one does nothing.
        std::function<void(bool takeNotes)> answer;
        // Whether its panel is on screen now.
        std::function<bool()> isOnScreen;
    };

    enum class ViewStep { summary, transcript, actions };

    struct Target {
        std::function<void(SleepMonitor::Event event)> postPowerEvent;
        std::function<void(const QUrl& url)> handleUrl;
        std::function<void(const QString& path)> importAudio;
        std::function<void()> handleShortcut;
        std::function<bool()> isRecording;
        std::function<void()> quit;               // the application's own quit path
        std::function<void()> pauseModelDownload; // the setup service's pause()
        std::function<void()> reopen;             // as when the application is opened again
        // Absent when no main window has a menu bar.
        std::function<std::optional<MenuDump>()> dumpMenu;
        // Absent when no prompt shows.
        std::function<std::optional<ShowingPrompt>()> showingPrompt;
        // The focus sentinel's did-become-active, without a real activation.
        std::function<void()> activationDrill;
        // "appActive=B appHidden=B visible=B onActiveSpace=B miniaturized=B occluded=B".
        std::function<QString()> windowTrace;

        // A surface other than "calls" (the names of surfaceNames()).
        std::function<void(const QString& name, const std::optional<QString>& callID)> openSurface;
        // The steps of the surface "calls".
        std::function<void(const std::optional<QString>& callID)> showCall; // selects it, opens the window
        std::function<void()> openCallsWindow;
        std::function<void(DetailTab tab)> showTab;
        std::function<void(const TranscriptDrill& drill)> postDrill;
        std::function<void(ViewStep step)> postViewStep;
        std::function<void(const QString& query)> searchCalls;
        // The call store scans again (the summary withholding).
        std::function<void()> reloadCalls;
    };

    QALaunchHooks(Target target, TimerScheduler& timers = TimerScheduler::main(), QObject* parent = nullptr);

    // Schedules what the environment asks for, measured from now.
    void runIfRequested(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // Every name CORVANE_TEST_OPEN knows, "calls" first.
    static const QStringList& surfaceNames();
    // "summary", "transcript", "actions", exactly; none for anything else.
    static std::optional<ViewStep> viewCommand(const QString& name);
    // CORVANE_TEST_PLAYHEAD, _PLAYING ("1"), _HOVER_TURN (an integer) and _FOLLOWING ("0").
    static TranscriptDrill drillFrom(const QProcessEnvironment& environment);
    // Split at "," with empty pieces dropped, each trimmed of spaces and tabs (a piece of only
    // blanks stays as an empty name).
    static QStringList listOf(const QString& text);

private:
    void at(double seconds, std::function<void()> action);
    void openSurfaces(const QString& raw, const std::optional<QString>& callID,
                      const std::optional<QString>& tab);
    void open(const QString& name, const std::optional<QString>& callID, const std::optional<QString>& tab);
    void openCalls(const std::optional<QString>& callID, const std::optional<QString>& tab);
    void replayViewSequence(const std::optional<QString>& text, double after);
    void withholdSummary(const QString& callID, double seconds);
    void answerWithTakeNotes();
    void answerWithNotNow();
    void traceWindows();

    Target target_;
    TimerScheduler& timers_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<Timer>> scheduled_;
    QString lastTrace_;
};

} // namespace corvane
