#include "Audio/AudioQAHooks.h"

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

std::optional<AudioCheckFixture> audioCheckFixture() {
    static const auto value = fromRaw<AudioCheckFixture>(qEnvironmentVariable("CORVANE_TEST_AUDIO_CHECK"));
    return value;
}

std::optional<MicrophoneAuthorization> forcedMicrophoneAuthorization() {
    const QString value = qEnvironmentVariable("CORVANE_TEST_MICROPHONE_STATUS");
    if (value == QLatin1String("granted"))
        return MicrophoneAuthorization::authorized;
    if (value == QLatin1String("denied"))
        return MicrophoneAuthorization::denied;
    return std::nullopt;
}

} // namespace corvane::QAHooks
