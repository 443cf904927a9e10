#include "Support/QAHooks.h"

#include <QtGlobal>

namespace corvane::QAHooks {

std::expected<void, RecorderError> failTrackIfRequested(RecordedTrack track) {
    const QString raw = rawValue(track);
    if (!qEnvironmentVariableIsSet("CORVANE_TEST_FAIL_TRACK") ||
        qEnvironmentVariable("CORVANE_TEST_FAIL_TRACK") != raw)
        return {};
    return std::unexpected(
        RecorderError{QStringLiteral("QA: the ") + raw + QStringLiteral(" track was asked to fail")});
}

} // namespace corvane::QAHooks
