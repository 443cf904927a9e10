#pragma once

#include "Support/Desktop/LoginItemState.h"
#include "Support/Setup/NotificationRowStatus.h"

#include <QString>

#include <expected>
#include <optional>

// The audio and store hooks live beside what they override: Audio/AudioQAHooks.h, Store/StoreQAHooks.h.
namespace corvane::QAHooks {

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
// CORVANE_TEST_PANEL_HEIGHT: the menu-bar panel's usable height, as written (check it is usable).
std::optional<double> forcedPanelHeight();
bool treatsSystemAudioAsUnconfirmed(); // CORVANE_TEST_SYSTEM_AUDIO_PROOF=unconfirmed
bool skipsRecovery();                  // CORVANE_TEST_SKIP_RECOVERY=1
bool highlightsRows();                 // CORVANE_TEST_HIGHLIGHT_ROWS=1: rows drawn as hovered
bool highlightsButtons();              // CORVANE_TEST_HIGHLIGHT_BUTTONS=1: button faces drawn as hovered
// CORVANE_TEST_NOTIFICATIONS=session: a QA instance posts to the session's notification server
// instead of keeping its notifications in the process.
bool usesSessionNotifications();
// CORVANE_TEST_TIPS=1: the QA tip store starts empty and every tip shows.
bool showsTips();

// CORVANE_TEST_LOGIN_ITEM "on", "off" or "requires-approval", read on every call.
std::optional<LoginItemState> forcedLoginItemState();

// The integer rule: an optional sign and decimal digits only, within 64 bits.
std::optional<long long> integer(const QString& text);

// CORVANE_TEST_SETUP_PAGE, 1-based, read on every call: below 2 (or no integer) gives index 0, 2
// gives 1, 3 gives 2, 4 and above 3.
int setupPageToOpen();
// CORVANE_TEST_NOTIFICATION_STATUS "ask", "on" or "off", read on every call.
std::optional<NotificationRowStatus> forcedNotificationStatus();
// Read once.
std::optional<double> setupCheckAfter(); // CORVANE_TEST_SETUP_CHECK_AFTER, seconds
std::optional<QString> demoPhase();      // CORVANE_TEST_DEMO_PHASE, set even when empty
bool pretendsACallIsInProgress();        // CORVANE_TEST_CALL_IN_PROGRESS=1

} // namespace corvane::QAHooks
