#include "AppModel/HealthRules.h"

#include "Audio/AudioLaneSample.h"
#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

namespace corvane {

namespace HealthRules {

RecordingHealth resolve(const CaptureSample& sample, MicrophoneAuthorization microphone, bool proofConfirmed,
                        bool muted, double verifyAfter) {
    RecordingHealth health;
    if (microphone == MicrophoneAuthorization::denied)
        health.you = LaneState::Attention::microphoneDenied();
    else if (!sample.microphone)
        health.you =
            LaneState::Attention::captureError(L10n::text("The microphone track could not be started."));
    else if (sample.microphone->error)
        health.you = LaneState::Attention::captureError(*sample.microphone->error);
    if (!sample.system)
        health.call =
            LaneState::Attention::captureError(L10n::text("The call audio track could not be started."));
    else if (sample.system->error)
        health.call = LaneState::Attention::captureError(*sample.system->error);
    health.muted = muted && health.you.isNone();
    health.callUnverified = sample.system && !sample.system->error && !sample.system->lastAudioAt &&
                            !proofConfirmed && sample.elapsed >= verifyAfter;
    return health;
}

namespace {
struct PrimaryIssue {
    Lane lane;
    LaneState::Attention attention;
    bool operator==(const PrimaryIssue&) const = default;
};
std::optional<PrimaryIssue> primaryIssue(const RecordingHealth& health) {
    if (!health.you.isNone())
        return PrimaryIssue{Lane::you, health.you};
    if (!health.call.isNone())
        return PrimaryIssue{Lane::call, health.call};
    return std::nullopt;
}
} // namespace

QList<Announcement> announcements(const RecordingHealth& from, const RecordingHealth& to,
                                  const QString& appName) {
    QList<Announcement> result;
    const auto issue = primaryIssue(to);
    if (issue && issue != primaryIssue(from)) {
        result.append({issue->attention.kind() == LaneState::Attention::Kind::microphoneDenied
                           ? L10n::text("Microphone access is off")
                           : issue->attention.message(),
                       Announcement::Priority::high});
    }
    if (to.callUnverified && !from.callUnverified)
        result.append({L10n::text("Call audio has not been verified"), Announcement::Priority::low});
    if (to.muted && !from.muted)
        result.append({L10n::text("Muted in %1").arg(appName), Announcement::Priority::low});
    return result;
}

QString describe(const LaneState::Attention& attention) {
    switch (attention.kind()) {
    case LaneState::Attention::Kind::none:
        return QStringLiteral("none");
    case LaneState::Attention::Kind::microphoneDenied:
        return QStringLiteral("microphoneDenied");
    case LaneState::Attention::Kind::captureError:
        return QStringLiteral("captureError(\"") + Log::value(attention.message()) + QStringLiteral("\")");
    }
    return {};
}

QStringList changeLines(const RecordingHealth& from, const RecordingHealth& to) {
    QStringList lines;
    if (from.you != to.you)
        lines << QStringLiteral("microphone lane: ") + describe(to.you);
    if (from.call != to.call)
        lines << QStringLiteral("call lane: ") + describe(to.call);
    if (from.muted != to.muted)
        lines << QStringLiteral("microphone ") +
                     (to.muted ? QStringLiteral("muted") : QStringLiteral("unmuted")) +
                     QStringLiteral(" in the call app");
    if (from.callUnverified != to.callUnverified)
        lines << (to.callUnverified
                      ? QStringLiteral("call audio has not been verified yet, asking to check setup")
                      : QStringLiteral("call audio verification row cleared"));
    return lines;
}

} // namespace HealthRules

} // namespace corvane
