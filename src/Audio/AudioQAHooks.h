#pragma once

#include "Audio/AudioCheckOutcome.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"

#include <expected>
#include <optional>

namespace corvane::QAHooks {

// Fails with RecorderError "QA: the <track> track was asked to fail" while CORVANE_TEST_FAIL_TRACK
// names the track ("mic" or "system"). The environment is read on every call.
std::expected<void, RecorderError> failTrackIfRequested(RecordedTrack track);

// CORVANE_TEST_AUDIO_CHECK: the fixture every audio check plays instead of listening. Read once.
std::optional<AudioCheckFixture> audioCheckFixture();

// CORVANE_TEST_MICROPHONE_STATUS "granted" or "denied", read on every call.
std::optional<MicrophoneAuthorization> forcedMicrophoneAuthorization();

} // namespace corvane::QAHooks
