#pragma once

#include "Support/App/TipStore.h"

#include <memory>
#include <optional>

namespace corvane::CorvaneTips {

// The tip store of this process, once per launch: the application's data folder, or in QA mode
// <home>/tips (emptied first with CORVANE_TEST_TIPS=1) so that tests never touch the owner's tips.
// Null when the folder cannot be made: then no tip shows.
// qaMode: absent takes QAMode::isActive().
std::unique_ptr<TipStore> configure(std::optional<bool> qaMode = std::nullopt);

} // namespace corvane::CorvaneTips
