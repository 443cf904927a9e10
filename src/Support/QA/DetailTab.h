#pragma once

#include "Support/Foundation/RawValue.h"

#include <QString>

#include <array>
#include <optional>

namespace corvane {

// The two tabs of the call detail; the raw value is what the Calls window remembers.
enum class DetailTab { summary, transcript };

inline constexpr std::array<DetailTab, 2> allDetailTabs{DetailTab::summary, DetailTab::transcript};

// "Summary", "Transcript".
QString rawValue(DetailTab tab);
template <> std::optional<DetailTab> fromRaw<DetailTab>(const QString& raw);

} // namespace corvane
