#pragma once

#include "Huddle/SlackHuddleLog.h"
#include "Support/Foundation/Date.h"

#include <optional>

namespace corvane {

// What Slack's log lines tell about the huddle: the one that runs, the one being joined, and how
// many others are in the running one.
struct HuddleLifecycle {
    using Huddle = SlackHuddleLog::Huddle;

    struct Change {
        enum class Kind { joined, ended, remoteAttendees };
        Kind kind = Kind::joined;
        Huddle huddle; // joined, ended
        int count = 0; // remoteAttendees
        bool operator==(const Change&) const = default;

        static Change joined(Huddle h) { return {Kind::joined, std::move(h), 0}; }
        static Change ended(Huddle h) { return {Kind::ended, std::move(h), 0}; }
        static Change remoteAttendees(int n) { return {Kind::remoteAttendees, {}, n}; }
        // "joined T1/C2", "ended T1/C2", "remote attendees 3"
        QString text() const;
    };

    std::optional<Huddle> current;
    int remoteAttendees = 0;
    std::optional<Huddle> joining;
    std::optional<Date> joiningSince;

    bool operator==(const HuddleLifecycle&) const = default;

    static bool isJoiningState(const QString& word);
    static bool isLeftState(const QString& word);

    std::optional<Change> ingest(const SlackHuddleLog::Event& event, Date now);
    // While Slack is joining a huddle and none runs, a call start waits, for at most 60 s.
    bool holdsCallStart(Date now) const;

private:
    void noteJoining(const QString& word, const Huddle& huddle, Date now);
};

} // namespace corvane
