#include "Huddle/HuddleRosterState.h"

#include "Support/Foundation/Timestamps.h"

#include <algorithm>

namespace corvane {

namespace {
// A JSON string as the journal writes it: standard escapes, but "/" and non-ASCII as they are.
void appendString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendOptional(QByteArray& out, const std::optional<QString>& text) {
    if (text)
        appendString(out, *text);
    else
        out += "null";
}
} // namespace

QByteArray HuddleJournalEntry::line(Date at) const {
    QByteArray out = "{\"at\":";
    appendString(out, Timestamps::string(at));
    if (kind == Kind::participants) {
        out += ",\"participants\":[";
        for (qsizetype i = 0; i < participants.size(); ++i) {
            if (i > 0)
                out += ',';
            appendString(out, participants[i]);
        }
        out += "],\"self\":";
        appendOptional(out, selfName);
    } else {
        out += ",\"speaker\":";
        appendOptional(out, speaker);
    }
    out += "}\n";
    return out;
}

HuddleRosterState::HuddleRosterState(const std::vector<HuddleTile>& tiles) {
    const auto self = std::find_if(tiles.begin(), tiles.end(), [](const HuddleTile& t) { return t.isSelf; });
    if (self != tiles.end())
        selfName = self->name;
    for (const auto& tile : tiles) {
        if (!tile.isSelf && tile.name && !participants.contains(*tile.name))
            participants << *tile.name;
    }
    // QString's operator< compares UTF-16 code units, which differs from code-point order only
    // beyond the Basic Multilingual Plane; compare the UCS-4 forms to be exact.
    std::sort(participants.begin(), participants.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    for (const auto& tile : tiles) {
        if (tile.isSpeaking && !tile.isSelf && tile.name) {
            speaker = tile.name;
            break;
        }
    }
}

std::vector<HuddleJournalEntry>
HuddleRosterState::entries(const std::optional<HuddleRosterState>& previous) const {
    std::vector<HuddleJournalEntry> result;
    if (!previous) {
        result.push_back(HuddleJournalEntry::participantsEntry(participants, selfName));
        if (speaker)
            result.push_back(HuddleJournalEntry::speakerEntry(speaker));
        return result;
    }
    if (participants != previous->participants || selfName != previous->selfName)
        result.push_back(HuddleJournalEntry::participantsEntry(participants, selfName));
    if (speaker != previous->speaker)
        result.push_back(HuddleJournalEntry::speakerEntry(speaker));
    return result;
}

} // namespace corvane
