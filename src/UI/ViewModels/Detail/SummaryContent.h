#pragma once

#include "Store/CallSummary.h"

#include <QString>
#include <QStringList>

namespace corvane::SummaryContent {

// The overview's paragraphs: split at every line break (CR LF once), trimmed of spaces and tabs,
// empty ones dropped. User text, shown as it is otherwise.
QStringList paragraphs(const QString& overview);
// "With me, X, and Y": the owner first, in the current locale's list form; empty without participants.
QString participantsLine(const CallSummary& summary, const QString& ownerName);

// The places of the view in order, and the arrival position each takes (the provenance shares
// the open questions' position).
enum class Section { overview, participants, decisions, actionItems, topics, openQuestions, provenance };
int arrivalPosition(Section section);

} // namespace corvane::SummaryContent
