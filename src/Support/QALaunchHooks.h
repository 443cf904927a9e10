#pragma once

#include "Platform/SleepMonitor.h"
#include "Support/TimerScheduler.h"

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
// an import, the shortcut, pausing the model download, a reopen, a dump of the main menu and quitting, each
// at its delay after launch and each through the same operation a user or the system would trigger. Main
// thread only.
class QALaunchHooks : public QObject {
    Q_OBJECT

public:
    static constexpr double defaultDelaySeconds = 1.5;

    // The main menu's lines for the dump, and how many top-level menus it has.
    struct MenuDump {
        int topLevelMenus = 0;
        QStringList lines;
    };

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
    };

    QALaunchHooks(Target target, TimerScheduler& timers = TimerScheduler::main(), QObject* parent = nullptr);

    // Schedules what the environment asks for, measured from now.
    void runIfRequested(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

private:
    void at(double seconds, std::function<void()> action);

    Target target_;
    TimerScheduler& timers_;
    std::vector<std::unique_ptr<Timer>> scheduled_;
};

} // namespace corvane
