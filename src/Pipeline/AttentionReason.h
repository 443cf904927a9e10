#pragma once

#include <QString>

#include <compare>

namespace corvane {

// Why the menu-bar icon asks for attention.
struct AttentionReason {
    enum class Kind { failedCall, microphoneDenied, setupIncomplete, configUnreadable };

    Kind kind = Kind::failedCall;
    // Only with failedCall.
    QString callID;

    static AttentionReason failedCall(QString id) { return {Kind::failedCall, std::move(id)}; }
    static AttentionReason of(Kind kind) { return {kind, {}}; }

    bool operator==(const AttentionReason&) const = default;
    auto operator<=>(const AttentionReason& other) const {
        if (kind != other.kind)
            return kind <=> other.kind;
        return QString::compare(callID, other.callID) <=> 0;
    }
};

} // namespace corvane
