#include "Support/QA/QALaunchHooks.h"

#include "Support/Foundation/DecimalText.h"
#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"

#include <cmath>
#include <optional>

namespace corvane {

namespace {
std::optional<double> delay(const QProcessEnvironment& environment, const QString& name) {
    if (!environment.contains(name))
        return std::nullopt;
    return QAHooks::number(environment.value(name));
}

// Set and not empty.
std::optional<QString> nonEmpty(const QProcessEnvironment& environment, const QString& name) {
    const QString value = environment.value(name);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

QString trimmedOfBlanks(const QString& piece) {
    qsizetype begin = 0;
    qsizetype end = piece.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(piece[begin]))
        ++begin;
    while (end > begin && blank(piece[end - 1]))
        --end;
    return piece.mid(begin, end - begin);
}

QString stepName(QALaunchHooks::ViewStep step) {
    switch (step) {
    case QALaunchHooks::ViewStep::summary:
        return QStringLiteral("summary");
    case QALaunchHooks::ViewStep::transcript:
        return QStringLiteral("transcript");
    case QALaunchHooks::ViewStep::actions:
        return QStringLiteral("actions");
    }
    return {};
}
} // namespace

QALaunchHooks::QALaunchHooks(Target target, TimerScheduler& timers, QObject* parent)
    : QObject(parent), target_(std::move(target)), timers_(timers) {}

void QALaunchHooks::at(double seconds, std::function<void()> action) {
    // Not a number and +inf never come; zero or less runs on the next turn; the scheduler holds a
    // finite delay beyond its range as long as it can.
    if (std::isnan(seconds) || seconds == INFINITY)
        return;
    scheduled_.push_back(timers_.once(std::max(seconds, 0.0), std::move(action)));
}

const QStringList& QALaunchHooks::surfaceNames() {
    static const QStringList names{QStringLiteral("calls"),
                                   QStringLiteral("setup"),
                                   QStringLiteral("settings"),
                                   QStringLiteral("prompt-setup"),
                                   QStringLiteral("prompt-settings"),
                                   QStringLiteral("prompt-setup-manual"),
                                   QStringLiteral("panel"),
                                   QStringLiteral("live-call"),
                                   QStringLiteral("copied"),
                                   QStringLiteral("search"),
                                   QStringLiteral("notice-undo"),
                                   QStringLiteral("shortcuts"),
                                   QStringLiteral("find"),
                                   QStringLiteral("import-failure"),
                                   QStringLiteral("prompt"),
                                   QStringLiteral("prompt-fallback"),
                                   QStringLiteral("prompt-compact"),
                                   QStringLiteral("toast"),
                                   QStringLiteral("toast-failure")};
    return names;
}

std::optional<QALaunchHooks::ViewStep> QALaunchHooks::viewCommand(const QString& name) {
    for (const ViewStep step : {ViewStep::summary, ViewStep::transcript, ViewStep::actions}) {
        if (name == stepName(step))
            return step;
    }
    return std::nullopt;
}

TranscriptDrill QALaunchHooks::drillFrom(const QProcessEnvironment& environment) {
    TranscriptDrill drill;
    if (environment.contains(QStringLiteral("CORVANE_TEST_PLAYHEAD")))
        drill.seek = QAHooks::number(environment.value(QStringLiteral("CORVANE_TEST_PLAYHEAD")));
    drill.play = environment.value(QStringLiteral("CORVANE_TEST_PLAYING")) == QLatin1String("1");
    if (environment.contains(QStringLiteral("CORVANE_TEST_HOVER_TURN")))
        drill.hover = QAHooks::integer(environment.value(QStringLiteral("CORVANE_TEST_HOVER_TURN")));
    drill.stopsFollowing = environment.contains(QStringLiteral("CORVANE_TEST_FOLLOWING")) &&
                           environment.value(QStringLiteral("CORVANE_TEST_FOLLOWING")) == QLatin1String("0");
    return drill;
}

QStringList QALaunchHooks::listOf(const QString& text) {
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        pieces << trimmedOfBlanks(piece);
    return pieces;
}

void QALaunchHooks::runIfRequested(const QProcessEnvironment& environment) {
    environment_ = environment;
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
               Log::info("qa hooks: importing " + Log::value(path));
               if (target_.importAudio)
                   target_.importAudio(path);
           });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_REOPEN_AFTER"))) {
        at(*seconds, [this] {
            Log::info(QStringLiteral("qa hooks: reopening as Finder would"));
            if (target_.reopen)
                target_.reopen();
        });
    }

    if (environment.value(QStringLiteral("CORVANE_TEST_WINDOW_TRACE")) == QLatin1String("1")) {
        traceWindows();
        scheduled_.push_back(timers_.repeating(0.25, [this] { traceWindows(); }));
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

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_SETUP_PAUSE_AFTER"))) {
        at(*seconds, [this] {
            Log::info("qa hooks: pausing the model download");
            if (target_.pauseModelDownload)
                target_.pauseModelDownload();
        });
    }

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_TAKE_NOTES_AFTER")))
        at(*seconds, [this] { answerWithTakeNotes(); });

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_ACTIVATE_AFTER"))) {
        at(*seconds, [this] {
            Log::info(QStringLiteral(
                "qa hooks: posting didBecomeActiveNotification in process to exercise the focus sentinel"));
            if (target_.activationDrill)
                target_.activationDrill();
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

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_NOT_NOW_AFTER")))
        at(*seconds, [this] { answerWithNotNow(); });

    if (const auto seconds = delay(environment, QStringLiteral("CORVANE_TEST_QUIT_AFTER"))) {
        at(*seconds, [this] {
            Log::info("qa hooks: quitting");
            if (target_.quit)
                target_.quit();
        });
    }

    if (const auto raw = nonEmpty(environment, QStringLiteral("CORVANE_TEST_OPEN"))) {
        const auto tab = environment.contains(QStringLiteral("CORVANE_TEST_TAB"))
                             ? std::optional(environment.value(QStringLiteral("CORVANE_TEST_TAB")))
                             : std::nullopt;
        openSurfaces(*raw, nonEmpty(environment, QStringLiteral("CORVANE_TEST_CALL")), tab);
    }
}

void QALaunchHooks::openSurfaces(const QString& raw, const std::optional<QString>& callID,
                                 const std::optional<QString>& tab) {
    if (callID) {
        if (const auto seconds = delay(environment_, QStringLiteral("CORVANE_TEST_ARRIVAL_AFTER")))
            withholdSummary(*callID, *seconds);
    }
    Log::info(QStringLiteral("qa hooks: open=") + raw + QStringLiteral(" call=") +
              callID.value_or(QStringLiteral("none")) + QStringLiteral(" tab=") +
              tab.value_or(QStringLiteral("none")));
    const QStringList names = listOf(raw);
    for (qsizetype i = 0; i < names.size(); ++i)
        at(defaultDelaySeconds + double(i),
           [this, name = names[i], callID, tab] { open(name, callID, tab); });
}

void QALaunchHooks::open(const QString& name, const std::optional<QString>& callID,
                         const std::optional<QString>& tab) {
    if (name == QLatin1String("calls")) {
        openCalls(callID, tab);
        return;
    }
    if (!surfaceNames().contains(name)) {
        Log::error(QStringLiteral("qa hooks: unknown surface ") + name);
        return;
    }
    if (target_.openSurface)
        target_.openSurface(name, callID);
}

void QALaunchHooks::openCalls(const std::optional<QString>& callID, const std::optional<QString>& tab) {
    if (const auto search = nonEmpty(environment_, QStringLiteral("CORVANE_TEST_SEARCH"))) {
        if (target_.openCallsWindow)
            target_.openCallsWindow();
        at(1, [this, text = *search] {
            Log::info(QStringLiteral("qa hooks: searching for ") + Log::value(text));
            if (target_.searchCalls)
                target_.searchCalls(text);
        });
        at(2, [this, callID] {
            if (target_.showCall)
                target_.showCall(callID);
        });
        return;
    }
    if (target_.showCall)
        target_.showCall(callID);
    if (!tab)
        return;
    const DetailTab shown = *tab == QLatin1String("transcript") ? DetailTab::transcript : DetailTab::summary;
    at(1, [this, shown] {
        if (target_.showTab)
            target_.showTab(shown);
    });
    at(2, [this] {
        const TranscriptDrill drill = drillFrom(environment_);
        if (drill.isEmpty())
            return;
        Log::info(QStringLiteral("qa hooks: driving the transcript ") + drill.description());
        if (target_.postDrill)
            target_.postDrill(drill);
    });
    replayViewSequence(environment_.contains(QStringLiteral("CORVANE_TEST_VIEW_SEQUENCE"))
                           ? std::optional(environment_.value(QStringLiteral("CORVANE_TEST_VIEW_SEQUENCE")))
                           : std::nullopt,
                       3);
}

void QALaunchHooks::replayViewSequence(const std::optional<QString>& text, double after) {
    if (!text || text->isEmpty())
        return;
    const QStringList steps = listOf(*text);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        at(after + double(i), [this, step = steps[i]] {
            const auto command = viewCommand(step);
            if (!command) {
                Log::error(QStringLiteral("qa hooks: unknown view step ") + step);
                return;
            }
            Log::info(QStringLiteral("qa hooks: view step ") + step);
            if (target_.postViewStep)
                target_.postViewStep(*command);
        });
    }
}

void QALaunchHooks::withholdSummary(const QString& callID, double seconds) {
    Log::info(QStringLiteral("qa hooks: withholding the summary of ") + callID + QStringLiteral(" for ") +
              shortestDecimal(seconds) + QStringLiteral(" s so its arrival can be seen"));
    QAHooks::setWithheldSummaryCallID(callID);
    if (target_.reloadCalls)
        target_.reloadCalls();
    at(seconds, [this, callID] {
        Log::info(QStringLiteral("qa hooks: releasing the summary of ") + callID);
        QAHooks::setWithheldSummaryCallID(std::nullopt);
        if (target_.reloadCalls)
            target_.reloadCalls();
    });
}

void QALaunchHooks::answerWithTakeNotes() {
    const auto prompt = target_.showingPrompt ? target_.showingPrompt() : std::nullopt;
    if (!prompt) {
        Log::error(QStringLiteral("qa hooks: no prompt was showing to answer with Take Notes"));
        return;
    }
    Log::info(QStringLiteral("qa hooks: answering the prompt with Take Notes"));
    prompt->answer(true);
}

void QALaunchHooks::answerWithNotNow() {
    const auto prompt = target_.showingPrompt ? target_.showingPrompt() : std::nullopt;
    if (!prompt || !prompt->hasPanel) {
        Log::error(QStringLiteral("qa hooks: no prompt was showing to answer with Not Now"));
        return;
    }
    prompt->answer(false);
    Log::info(QStringLiteral("qa hooks: answered the prompt with Not Now in process"));
    prompt->answer(false);
    Log::info(QStringLiteral(
        "qa hooks: answered the same prompt again while it leaves, which must decide nothing"));
    const auto onScreen = prompt->isOnScreen;
    at(0.1, [onScreen] {
        if (onScreen())
            Log::info(
                QStringLiteral("qa hooks: 100 ms after Not Now the notice is still on screen, leaving"));
        else
            Log::error(
                QStringLiteral("qa hooks: 100 ms after Not Now the notice is already gone, so the exit was a "
                               "hard cut"));
    });
    at(1, [onScreen] {
        if (!onScreen())
            Log::info(QStringLiteral("qa hooks: 1000 ms after Not Now the notice is gone"));
        else
            Log::error(
                QStringLiteral("qa hooks: 1000 ms after Not Now the notice is still on screen after the exit "
                               "deadline"));
    });
}

void QALaunchHooks::traceWindows() {
    const QString line = target_.windowTrace ? target_.windowTrace() : QString();
    if (line.isEmpty() || line == lastTrace_)
        return;
    lastTrace_ = line;
    Log::info(QStringLiteral("qa window trace: ") + line);
}

} // namespace corvane
