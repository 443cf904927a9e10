#pragma once

#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"

#include <expected>

namespace corvane::QAHooks {

// Fails with RecorderError "QA: the <track> track was asked to fail" while CORVANE_TEST_FAIL_TRACK
// names the track ("mic" or "system"). The environment is read on every call.
std::expected<void, RecorderError> failTrackIfRequested(RecordedTrack track);

} // namespace corvane::QAHooks
