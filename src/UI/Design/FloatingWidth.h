#pragma once

#include "UI/Design/TextScale.h"

#include <optional>

namespace corvane::Design {

// The width of floating content (the menu-bar panel, notices, toasts, the recording pill):
// base × factor, but no wider than the available width − 32. Without a screen, base × factor.
double floatingWidth(double base, TextScale scale, std::optional<double> availableWidth);
// On the primary screen's available geometry.
double floatingWidth(double base, TextScale scale);

} // namespace corvane::Design
