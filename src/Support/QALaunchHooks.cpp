#include "Support/QALaunchHooks.h"

#include "Support/Log.h"

#include <optional>

namespace corvane {

namespace {
std::optional<double> delay(const QProcessEnvironment& environment, const QString& name) {
    if (!environment.contains(name))
        return std::nullopt;
    bool ok = false;
    const double seconds = environment.value(name).toDouble(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}
} // namespace

QALaunchHooks::QALaunchHooks(Target target, TimerScheduler& timers, QObject* parent)
    : QObject(parent), target_(std::move(target)), timers_(timers) {}

void QALaunchHooks::at(double seconds, std::function<void()> action) {
    // Zero or less runs on the next turn.
    scheduled_.push_back(timers_.once(std::max(seconds, 0.0), std::move(action)));
}

void QALaunchHooks::runIfRequested(const QProcessEnvironment& environment) {
    for (const auto& [name, event] :
         {std::pair{QStringLiteral("CORVANE_TEST_SLEEP_AFTER"), SleepMonitor::Event::willSleep},
          std::pair{QStringLiteral("CORVANE_TEST_WAKE_AFTER"), SleepMonitor::Event::didWake}}) {
        if (const auto seconds = delay(environment, name)) {
            at(*seconds, [this, event] {
                Log::info("qa hooks: posting " + SleepMonitor::eventName(event));
                if (target_.postPowerEvent)
                    target_.postPowerEvent(event);
            });
        }
    }

    if (environment.contains(QStringLiteral("CORVANE_TEST_URL"))) {
        const QUrl url(environment.value(QStringLiteral("CORVANE_TEST_URL")), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty()) {
            at(defaultDelaySeconds, [this, url] {
                Log::info("qa hooks: delivering " + url.toString(QUrl::FullyEncoded));
                if (target_.handleUrl)
                    target_.handleUrl(url);
            });
        }
    }

    if (const QString path = environment.value(QStringLiteral("CORVANE_TEST_IMPORT")); !path.isEmpty()) {
        at(delay(environment, QStringLiteral("CORVANE_TEST_IMPORT_AFTER")).value_or(defaultDelaySeconds),
           [this, path] {
               Log::info("qa hooks: importing " + path);
               if (target_.importAudio)
                   target_.importAudio(path);
           });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_SHORTCUT_AFTER"))) {
        at(*seconds, [this] {
            Log::info("qa hooks: pressing the Corvane shortcut in process");
            if (target_.handleShortcut)
                target_.handleShortcut();
            const bool recording = target_.isRecording && target_.isRecording();
            Log::info(QStringLiteral("qa hooks: after the shortcut, recording=") +
                      (recording ? QStringLiteral("started") : QStringLiteral("none")));
        });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_SETUP_PAUSE_AFTER"))) {
        at(*seconds, [this] {
            Log::info("qa hooks: pausing the model download");
            if (target_.pauseModelDownload)
                target_.pauseModelDownload();
        });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_REOPEN_AFTER"))) {
        at(*seconds, [this] {
            Log::info(QStringLiteral("qa hooks: reopening as Finder would"));
            if (target_.reopen)
                target_.reopen();
        });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_DUMP_MENU_AFTER"))) {
        at(*seconds, [this] {
            const auto dump = target_.dumpMenu ? target_.dumpMenu() : std::nullopt;
            if (!dump) {
                Log::error(QStringLiteral("qa menu: no main menu is installed"));
                return;
            }
            Log::info(QStringLiteral("qa menu: dumping %1 top level menus").arg(dump->topLevelMenus));
            for (const QString& line : dump->lines)
                Log::info(line);
        });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_QUIT_AFTER"))) {
        at(*seconds, [this] {
            Log::info("qa hooks: quitting");
            if (target_.quit)
                target_.quit();
        });
    }
}

} // namespace corvane
