#pragma once

#include "Audio/AudioCheckOutcome.h"
#include "Audio/MicrophoneAuthorization.h"
#include "Audio/RecordedTrack.h"
#include "Audio/RecorderError.h"
#include "Store/CallRecord.h"
#include "Support/LoginItemState.h"

#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace corvane::QAHooks {

// Fails with RecorderError "QA: the <track> track was asked to fail" while CORVANE_TEST_FAIL_TRACK
// names the track ("mic" or "system"). The environment is read on every call.
std::expected<void, RecorderError> failTrackIfRequested(RecordedTrack track);

// The list the store publishes for the records a scan produced, in the same order. While the QA
// harness withholds a call's summary, that call (when it has a summary) reads as still being
// summarized: status "summarizing", no summary, nothing awaited, no error, a live processing
// owner and not movable to the Trash. Otherwise the records pass unchanged.
QList<CallRecord> withholdingSummaries(const QList<CallRecord>& records);

// The call whose summary the harness withholds; absent while none is.
std::optional<QString> withheldSummaryCallID();
void setWithheldSummaryCallID(std::optional<QString> id);

// The number rule of the QA variables: the whole text in C-locale floating-point notation (an
// optional sign, decimal or "0x" hexadecimal digits, "inf", "nan"), nothing before or after it.
std::optional<double> number(const QString& text);
// A variable under the number rule; absent when unset or not a number.
std::optional<double> numberVariable(const char* name);

// Read once per process.
std::optional<double> verifyCallAudioAfter(); // CORVANE_TEST_VERIFY_AFTER
std::optional<double> recordingLimit();       // CORVANE_TEST_RECORDING_LIMIT
std::optional<double> savedHoldSeconds();     // CORVANE_TEST_SAVED_SECONDS
bool treatsSystemAudioAsUnconfirmed();        // CORVANE_TEST_SYSTEM_AUDIO_PROOF=unconfirmed
bool skipsRecovery();                         // CORVANE_TEST_SKIP_RECOVERY=1
// CORVANE_TEST_AUDIO_CHECK: the fixture every audio check plays instead of listening.
std::optional<AudioCheckFixture> audioCheckFixture();
// CORVANE_TEST_TIPS=1: the QA tip store starts empty and every tip shows.
bool showsTips();

// CORVANE_TEST_LOGIN_ITEM "on", "off" or "requires-approval", read on every call.
std::optional<LoginItemState> forcedLoginItemState();

// CORVANE_TEST_MICROPHONE_STATUS "granted" or "denied", read on every call.
std::optional<MicrophoneAuthorization> forcedMicrophoneAuthorization();

} // namespace corvane::QAHooks
