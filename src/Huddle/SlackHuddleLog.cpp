#include "Huddle/SlackHuddleLog.h"

#include <QDir>
#include <QRegularExpression>

namespace corvane::SlackHuddleLog {

namespace {
const QRegularExpression& stateLine() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[HUDDLES\] Marking huddle as ([A-Z_]+) \[([A-Z0-9]+), ([A-Z0-9]+)\])"));
    return pattern;
}

const QRegularExpression& presenceLine() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(Attendee presence: attendeeId=[^,]*, isSelf=(true|false), present=(true|false))"));
    return pattern;
}
} // namespace

std::optional<Event> event(const QString& line) {
    if (const auto match = stateLine().match(line); match.hasMatch())
        return State{match.captured(1), Huddle{match.captured(2), match.captured(3)}};
    if (const auto match = presenceLine().match(line); match.hasMatch())
        return Attendee{match.captured(1) == QLatin1String("true"),
                        match.captured(2) == QLatin1String("true")};
    return std::nullopt;
}

QStringList candidateDirectories() {
    const QString home = QDir::homePath();
    return {
        home + QStringLiteral("/.config/Slack/logs"),
        home + QStringLiteral("/.var/app/com.slack.Slack/config/Slack/logs"),
        home + QStringLiteral("/snap/slack/current/.config/Slack/logs"),
    };
}

} // namespace corvane::SlackHuddleLog
