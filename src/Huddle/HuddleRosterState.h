#pragma once

#include "Huddle/HuddleTile.h"
#include "Support/Foundation/Date.h"

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// One line of "huddle.jsonl".
struct HuddleJournalEntry {
    enum class Kind { participants, speaker };
    Kind kind = Kind::participants;
    QStringList participants;        // participants
    std::optional<QString> selfName; // participants
    std::optional<QString> speaker;  // speaker: absent when no other participant speaks

    bool operator==(const HuddleJournalEntry&) const = default;

    static HuddleJournalEntry participantsEntry(QStringList names, std::optional<QString> self) {
        return {Kind::participants, std::move(names), std::move(self), {}};
    }
    static HuddleJournalEntry speakerEntry(std::optional<QString> name) {
        return {Kind::speaker, {}, {}, std::move(name)};
    }

    // The complete line, line feed included: compact JSON, keys in ascending order, "/" as is.
    QByteArray line(Date at) const;
};

// Who is in the huddle and who of the others speaks, at one moment.
struct HuddleRosterState {
    QStringList participants; // other participants' names, unique, in code-point order
    std::optional<QString> selfName;
    std::optional<QString> speaker;

    bool operator==(const HuddleRosterState&) const = default;

    HuddleRosterState() = default;
    explicit HuddleRosterState(const std::vector<HuddleTile>& tiles);

    // The entries that lead from the previous state to this one: participants first, then speaker.
    std::vector<HuddleJournalEntry> entries(const std::optional<HuddleRosterState>& previous) const;
};

} // namespace corvane
