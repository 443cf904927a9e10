#include "Huddle/HuddleLifecycle.h"

#include <algorithm>

namespace corvane {

namespace {
constexpr auto joiningHold = std::chrono::seconds(60);
}

QString HuddleLifecycle::Change::text() const {
    switch (kind) {
    case Kind::joined:
        return QStringLiteral("joined ") + huddle.text();
    case Kind::ended:
        return QStringLiteral("ended ") + huddle.text();
    case Kind::remoteAttendees:
        return QStringLiteral("remote attendees %1").arg(count);
    }
    return {};
}

bool HuddleLifecycle::isJoiningState(const QString& word) {
    static const QStringList words{QStringLiteral("STARTING"), QStringLiteral("PENDING"),
                                   QStringLiteral("PRE_JOINED"), QStringLiteral("COMPLETING_PRE_JOIN")};
    return words.contains(word);
}

bool HuddleLifecycle::isLeftState(const QString& word) {
    return word == QLatin1String("ENDING") || word == QLatin1String("NOT_STARTED");
}

std::optional<HuddleLifecycle::Change> HuddleLifecycle::ingest(const SlackHuddleLog::Event& event, Date now) {
    if (const auto* state = std::get_if<SlackHuddleLog::State>(&event)) {
        noteJoining(state->word, state->huddle, now);
        if (state->word == QLatin1String("STARTED") && current != state->huddle) {
            current = state->huddle;
            remoteAttendees = 0;
            return Change::joined(state->huddle);
        }
        if (isLeftState(state->word) && current == state->huddle) {
            current.reset();
            remoteAttendees = 0;
            return Change::ended(state->huddle);
        }
        return std::nullopt;
    }
    const auto& attendee = std::get<SlackHuddleLog::Attendee>(event);
    if (!current || attendee.isSelf)
        return std::nullopt;
    remoteAttendees = std::max(0, remoteAttendees + (attendee.present ? 1 : -1));
    return Change::remoteAttendees(remoteAttendees);
}

void HuddleLifecycle::noteJoining(const QString& word, const Huddle& huddle, Date now) {
    if (isJoiningState(word) && current != huddle) {
        if (joining != huddle)
            joiningSince = now;
        joining = huddle;
        return;
    }
    if (joining == huddle) {
        joining.reset();
        joiningSince.reset();
    }
}

bool HuddleLifecycle::holdsCallStart(Date now) const {
    return !current && joining && joiningSince && now - *joiningSince < joiningHold;
}

} // namespace corvane
