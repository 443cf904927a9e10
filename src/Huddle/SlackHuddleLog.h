#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace corvane::SlackHuddleLog {

// A huddle as Slack's console log names it.
struct Huddle {
    QString team;
    QString channel;

    bool operator==(const Huddle&) const = default;
    // "T123/C456", as the application's log lines show it.
    QString text() const { return team + QLatin1Char('/') + channel; }
};

// "[HUDDLES] Marking huddle as <WORD> [<team>, <channel>]"
struct State {
    QString word;
    Huddle huddle;
    bool operator==(const State&) const = default;
};

// "Attendee presence: attendeeId=…, isSelf=…, present=…"
struct Attendee {
    bool isSelf = false;
    bool present = false;
    bool operator==(const Attendee&) const = default;
};

using Event = std::variant<State, Attendee>;

// The event of one log line (without its line feed); a line that matches both patterns gives the
// state event.
std::optional<Event> event(const QString& line);

// Where Slack writes "webapp-console.log" on Linux, in order of preference: the .deb/.rpm build,
// the Flatpak and the Snap.
QStringList candidateDirectories();

} // namespace corvane::SlackHuddleLog
