#include "Audio/AudioCheckOutcome.h"

#include <array>
#include <utility>

namespace corvane {

namespace {
constexpr std::array<std::pair<AudioCheckFixture, const char*>, 6> fixtureNames{{
    {AudioCheckFixture::both, "both"},
    {AudioCheckFixture::youSilent, "you-silent"},
    {AudioCheckFixture::callSilent, "call-silent"},
    {AudioCheckFixture::bothSilent, "both-silent"},
    {AudioCheckFixture::failed, "failed"},
    {AudioCheckFixture::timeout, "timeout"},
}};

QString heard(std::optional<bool> value) {
    if (!value)
        return QStringLiteral("nil");
    return *value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString AudioCheckOutcome::description() const {
    switch (kind_) {
    case Kind::completed:
        return QStringLiteral("completed(microphoneHeard: %1, callHeard: %2)")
            .arg(heard(result_.microphoneHeard), heard(result_.callHeard));
    case Kind::failed:
        return QStringLiteral("failed(\"%1\")").arg(message_);
    case Kind::cancelledByCall:
        return QStringLiteral("cancelledByCall");
    case Kind::interrupted:
        return QStringLiteral("interrupted");
    case Kind::timedOut:
        return QStringLiteral("timedOut");
    }
    return {};
}

QString rawValue(AudioCheckFixture fixture) {
    for (const auto& [value, name] : fixtureNames)
        if (value == fixture)
            return QString::fromLatin1(name);
    return {};
}

template <> std::optional<AudioCheckFixture> fromRaw<AudioCheckFixture>(const QString& raw) {
    for (const auto& [value, name] : fixtureNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

} // namespace corvane
