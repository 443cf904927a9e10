#pragma once

#include "Store/CallSummary.h"

#include <QList>
#include <QSet>
#include <QString>

namespace corvane {

// One line of a call's action-item checklist: an owner's heading, an item, or the heading of the
// done items.
struct ActionChecklistEntry {
    enum class Kind { owner, item, completed };

    Kind kind = Kind::item;
    // The owner's text as the summary gives it (for an owner line).
    QString owner;
    // The item and its place in the summary's list (for an item line).
    CallSummary::ActionItem item;
    int index = -1;
    // Earlier items with the same key: two equal items stay two lines.
    int occurrence = 0;

    // "owner:<owner>", "item:<key>" (with "#<n>" for a repeated key) or "completed".
    QString id() const;

    // Open items grouped by owner (the user's own first, "Unassigned" last, the rest in the
    // locale's natural order), then "Completed" with the done items, each in summary order.
    static QList<ActionChecklistEntry> ordered(const QList<CallSummary::ActionItem>& items,
                                               const QString& ownerName, const QSet<QString>& completed);

    bool operator==(const ActionChecklistEntry&) const = default;
};

} // namespace corvane
