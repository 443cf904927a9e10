#pragma once

#include <QString>

#include <optional>

namespace corvane::ProcessingStage {

// The stage label of a progress line of the tool: the first known prefix the line starts with
// (case-sensitive, untrimmed) decides; any other line gives none.
std::optional<QString> label(const QString& line);

} // namespace corvane::ProcessingStage
