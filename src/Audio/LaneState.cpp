#include "Audio/LaneState.h"

#include "Support/Foundation/L10n.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

constexpr double staleAfter = 0.5;   // seconds without a buffer before a recorder reads as silence
constexpr double decaySeconds = 0.3; // time constant of the level's fall
constexpr double holdSeconds = 1.0;  // a held peak stays this long
constexpr double fallSeconds = 0.4;  // and then falls to 0 in this time
constexpr double collapseSeconds = 0.35;
constexpr double quietAfter = 3.0;    // silence after sound, before the lane says so
constexpr double nothingAfter = 30.0; // capture without any sound, before the lane says so
constexpr float floorLinear = 0.00001f;

double secondsFromHost(std::int64_t earlier, std::int64_t later) {
    return later > earlier ? double(later - earlier) / 1e9 : 0.0;
}

float decibels(float linear) {
    // NaN fails the comparison and reads as the floor, like silence.
    const float x = linear > floorLinear ? linear : floorLinear;
    return 20.0f * std::log10(x);
}

double collapseFade(const std::optional<Date>& collapsedAt, Date t) {
    if (!collapsedAt)
        return 1.0;
    const double d = secondsBetween(*collapsedAt, t) / collapseSeconds;
    if (d < 0)
        return 1.0;
    const double remaining = 1.0 - std::min(d, 1.0);
    return remaining * remaining;
}

} // namespace

double LaneState::mapped(float linear) {
    const float v = (decibels(linear) + 50.0f) / 50.0f;
    return double(std::clamp(v, 0.0f, 1.0f));
}

void LaneState::advance(const std::optional<AudioLaneSample>& sample, double fallbackCapturedFor, Date now,
                        std::int64_t hostNow) {
    float raw = 0;
    if (sample && sample->lastBufferAt) {
        const bool stale = secondsFromHost(*sample->lastBufferAt, hostNow) >= staleAfter;
        raw = stale || !std::isfinite(sample->level) ? 0.0f : sample->level;
    }
    const double m = mapped(raw);

    level = std::max(levelAt(now), m);
    sampledAt = now;
    if (!(peakHoldAt(now) > m)) {
        peakHold = m;
        peakHeldAt = now;
    }
    std::shift_left(history.begin(), history.end(), 1);
    history.back() = m;

    if (!sample) {
        heardAnything = false;
        silentFor.reset();
        capturedFor = fallbackCapturedFor;
    } else {
        heardAnything = sample->lastAudioAt.has_value();
        silentFor = sample->lastAudioAt ? std::optional(secondsFromHost(*sample->lastAudioAt, hostNow))
                                        : std::nullopt;
        capturedFor = sample->startedAt ? secondsFromHost(*sample->startedAt, hostNow) : fallbackCapturedFor;
    }
    segments = segmentsAfter(segments, raw);
}

double LaneState::levelAt(Date t) const {
    const double elapsed = secondsBetween(sampledAt, t);
    const double decay = elapsed >= 0 ? std::exp(-elapsed / decaySeconds) : 1.0;
    return level * decay * collapseFade(collapsedAt, t);
}

double LaneState::peakHoldAt(Date t) const {
    const double dt = secondsBetween(peakHeldAt, t);
    const double fade = collapseFade(collapsedAt, t);
    if (dt <= holdSeconds)
        return peakHold * fade;
    return peakHold * std::max(0.0, 1.0 - (dt - holdSeconds) / fallSeconds) * fade;
}

std::array<double, LaneState::historyLength> LaneState::historyAt(Date t) const {
    const double fade = collapseFade(collapsedAt, t);
    if (fade == 1.0)
        return history;
    auto faded = history;
    for (double& entry : faded)
        entry *= fade;
    return faded;
}

bool LaneState::isIdle(Date t) const {
    if (levelAt(t) >= 0.01 || peakHoldAt(t) >= 0.01)
        return false;
    const auto drawn = historyAt(t);
    return std::all_of(drawn.begin(), drawn.end(), [](double entry) { return entry < 0.01; });
}

std::optional<LaneState::Word> LaneState::wordBesideLane() const {
    if (!attention.isNone())
        return Word::unavailable;
    if (muted)
        return Word::muted;
    if (heardAnything)
        return silentFor && *silentFor >= quietAfter ? std::optional(Word::silent) : std::nullopt;
    return capturedFor >= nothingAfter ? std::optional(Word::silent) : std::nullopt;
}

bool LaneState::isReceiving() const {
    return heardAnything && (!silentFor || *silentFor < 3);
}

LaneState::SpokenValue LaneState::spokenValue() const {
    using Kind = SpokenValue::Kind;
    if (!attention.isNone())
        return {Kind::unavailable};
    if (muted)
        return {Kind::muted};
    if (!heardAnything)
        return {Kind::nothingHeard};
    if ((!silentFor || *silentFor < quietAfter) && history.back() > 0)
        return {Kind::level, history.back()};
    return {Kind::quiet};
}

int LaneState::segmentsAfter(int previous, float linear) {
    const float dB = decibels(linear);
    const int target = std::clamp(int(std::ceil((dB + 50.0f) / 10.0f)), 0, 5);
    const float threshold = float(previous - 1) * 10.0f - 50.0f - 3.0f;
    if (dB < threshold)
        return target;
    if (target > previous)
        return target;
    return previous;
}

QString LaneState::text(Word word, const QString& appName) {
    switch (word) {
    case Word::receiving:
        return L10n::text("Receiving");
    case Word::silent:
        return L10n::text("Silent");
    case Word::muted:
        return L10n::text("Muted in %1").arg(appName);
    case Word::unavailable:
        return L10n::text("Unavailable");
    }
    return {};
}

QString LaneState::text(const SpokenValue& value, const QString& appName) {
    switch (value.kind) {
    case SpokenValue::Kind::level:
        return QStringLiteral("%1%").arg(std::lround(std::clamp(value.level, 0.0, 1.0) * 100.0));
    case SpokenValue::Kind::nothingHeard:
        return L10n::text("No audio yet");
    case SpokenValue::Kind::muted:
        return L10n::text("Muted in %1").arg(appName);
    case SpokenValue::Kind::quiet:
        return L10n::text("Quiet");
    case SpokenValue::Kind::unavailable:
        return L10n::text("Unavailable");
    }
    return {};
}

} // namespace corvane
