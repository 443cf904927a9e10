#include "Support/QA/QAVariables.h"

#include "Support/Foundation/DecimalText.h"
#include "Support/QA/QAHooks.h"
#include "Support/QA/QALaunchHooks.h"
#include "Support/QA/QAMode.h"

#include <QUrl>

namespace corvane::QAVariables {

namespace {
using G = Group;
using R = Rule;

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

const std::vector<Variable>& all() {
    static const std::vector<Variable> variables{
        {"CORVANE_TEST_URL", G::launchHook, R::url, {}},
        {"CORVANE_TEST_IMPORT", G::launchHook, R::nonEmpty, {}},
        {"CORVANE_TEST_IMPORT_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_REOPEN_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_WINDOW_TRACE", G::launchHook, R::flag, {}},
        {"CORVANE_TEST_DUMP_MENU_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_SETUP_PAUSE_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_TAKE_NOTES_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_ACTIVATE_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_SHORTCUT_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_NOT_NOW_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_QUIT_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_SLEEP_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_WAKE_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_OPEN", G::launchHook, R::list, {}},
        {"CORVANE_TEST_CALL", G::launchHook, R::nonEmpty, {}},
        {"CORVANE_TEST_TAB", G::launchHook, R::text, {}},
        {"CORVANE_TEST_ARRIVAL_AFTER", G::launchHook, R::number, {}},
        {"CORVANE_TEST_SEARCH", G::launchHook, R::nonEmpty, {}},
        {"CORVANE_TEST_QUERY", G::launchHook, R::nonEmpty, {}},
        {"CORVANE_TEST_VIEW_SEQUENCE", G::launchHook, R::list, {}},
        {"CORVANE_TEST_PLAYHEAD", G::launchHook, R::number, {}},
        {"CORVANE_TEST_PLAYING", G::launchHook, R::flag, {}},
        {"CORVANE_TEST_HOVER_TURN", G::launchHook, R::integer, {}},
        {"CORVANE_TEST_FOLLOWING", G::launchHook, R::words, {"0"}},
        {"CORVANE_TEST_PROMPT_TIMEOUT", G::launchHook, R::number, {}},
        {"CORVANE_TEST_APP_NAME", G::launchHook, R::nonEmpty, {}},

        {"CORVANE_TEST_HIGHLIGHT_ROWS", G::once, R::flag, {}},
        {"CORVANE_TEST_HIGHLIGHT_BUTTONS", G::once, R::flag, {}},
        {"CORVANE_TEST_SYSTEM_AUDIO_PROOF", G::once, R::words, {"unconfirmed"}},
        {"CORVANE_TEST_RECORDING_LIMIT", G::once, R::number, {}},
        {"CORVANE_TEST_VERIFY_AFTER", G::once, R::number, {}},
        {"CORVANE_TEST_SAVED_SECONDS", G::once, R::number, {}},
        {"CORVANE_TEST_PANEL_HEIGHT", G::once, R::number, {}},
        {"CORVANE_TEST_SKIP_RECOVERY", G::once, R::flag, {}},
        {"CORVANE_TEST_AUDIO_CHECK",
         G::once,
         R::words,
         {"both", "you-silent", "call-silent", "both-silent", "failed", "timeout"}},
        {"CORVANE_TEST_SETUP_CHECK_AFTER", G::once, R::number, {}},
        {"CORVANE_TEST_TIPS", G::once, R::flag, {}},
        {"CORVANE_TEST_DEMO_PHASE", G::once, R::text, {}},
        {"CORVANE_TEST_CALL_IN_PROGRESS", G::once, R::flag, {}},

        {"CORVANE_TEST_MICROPHONE_STATUS", G::eachUse, R::words, {"granted", "denied"}},
        {"CORVANE_TEST_ACCESSIBILITY", G::eachUse, R::words, {"on", "off"}},
        {"CORVANE_TEST_LOGIN_ITEM", G::eachUse, R::words, {"on", "off", "requires-approval"}},
        {"CORVANE_TEST_SETUP_PAGE", G::eachUse, R::integer, {}},
        {"CORVANE_TEST_NOTIFICATION_STATUS", G::eachUse, R::words, {"ask", "on", "off"}},
        {"CORVANE_TEST_FAIL_TRACK", G::eachUse, R::words, {"mic", "system"}},

        {"CORVANE_TEST_SCREEN", G::component, R::nonEmpty, {}},
        {"CORVANE_TEST_WINDOW_SIZE", G::component, R::size, {}},
        {"CORVANE_TEST_APPEARANCE", G::component, R::words, {"light", "dark"}},
        {"CORVANE_TEST_HUDDLE_SIGNALS", G::component, R::flag, {}},
        {"CORVANE_TEST_BUTTON_SHAPES", G::component, R::flag, {}},
        {"CORVANE_TEST_INCREASE_CONTRAST", G::component, R::flag, {}},
        {"CORVANE_TEST_REDUCE_MOTION", G::component, R::flag, {}},
        {"CORVANE_TEST_REDUCE_TRANSPARENCY", G::component, R::flag, {}},
        {"CORVANE_TEST_MODEL_SEARCH", G::component, R::text, {}},
        // Linux's own: the session's notification server, and the simulated audio and its script.
        {"CORVANE_TEST_NOTIFICATIONS", G::component, R::words, {"session"}},
        {"CORVANE_TEST_AUDIO", G::component, R::words, {"simulated"}},
        {"CORVANE_TEST_AUDIO_SCRIPT", G::component, R::nonEmpty, {}},
    };
    return variables;
}

QString groupName(Group group) {
    switch (group) {
    case Group::launchHook:
        return QStringLiteral("launch hook");
    case Group::once:
        return QStringLiteral("read once");
    case Group::eachUse:
        return QStringLiteral("read on each use");
    case Group::component:
        return QStringLiteral("read by its component");
    }
    return {};
}

QString reading(const Variable& variable, const QProcessEnvironment& environment) {
    const QString name = QString::fromLatin1(variable.name);
    if (!environment.contains(name))
        return QStringLiteral("unset");
    const QString value = environment.value(name);
    switch (variable.rule) {
    case Rule::flag:
        return value == QLatin1String("1") ? QStringLiteral("on")
                                           : QStringLiteral("off: not \"1\": ") + quoted(value);
    case Rule::number:
        if (const auto number = QAHooks::number(value))
            return shortestDecimal(*number);
        return QStringLiteral("no number: ") + quoted(value);
    case Rule::integer:
        if (const auto integer = QAHooks::integer(value))
            return QString::number(*integer);
        return QStringLiteral("no integer: ") + quoted(value);
    case Rule::text:
        return quoted(value);
    case Rule::nonEmpty:
        return value.isEmpty() ? QStringLiteral("unset: empty") : quoted(value);
    case Rule::words:
        if (variable.words.contains(value))
            return value;
        return QStringLiteral("ignored: not ") + variable.words.join(QStringLiteral(" or ")) +
               QStringLiteral(": ") + quoted(value);
    case Rule::url: {
        const QUrl url(value, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            return url.toString(QUrl::FullyEncoded);
        return QStringLiteral("no link: ") + quoted(value);
    }
    case Rule::list:
        return QLatin1Char('[') + QALaunchHooks::listOf(value).join(QStringLiteral(", ")) + QLatin1Char(']');
    case Rule::size:
        if (const auto size = QAMode::requestedSize(value))
            return shortestDecimal(size->width()) + QStringLiteral(" x ") + shortestDecimal(size->height());
        return QStringLiteral("no size: ") + quoted(value);
    }
    return {};
}

} // namespace corvane::QAVariables
