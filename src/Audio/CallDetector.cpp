#include "Audio/CallDetector.h"

namespace corvane {

namespace {
using Kind = CallDetector::Phase::Kind;

const CallDetector::Observation* firstObservation(const QList<CallDetector::Observation>& observations,
                                                  const QString& bundlePrefix) {
    // A handful of watched apps: a scan beats building an index every tick.
    for (const auto& observation : observations) {
        if (observation.app.bundlePrefix == bundlePrefix)
            return &observation;
    }
    return nullptr;
}

// Seconds since the phase's time. A wall clock set back past that time restarts the wait from
// now, so a warm-up or a grace period never stretches by the size of the step.
double elapsedSince(CallDetector::Phase& phase, Date now) {
    if (now < phase.since)
        phase.since = now;
    return secondsBetween(phase.since, now);
}
} // namespace

QList<CallDetector::Event> CallDetector::ingest(const QList<Observation>& observations, Date now,
                                                const MayStart& mayStart) {
    for (const auto& observation : observations) {
        auto [it, added] = knownApps.try_emplace(observation.app.bundlePrefix, observation.app);
        if (!added && !(it->second == observation.app))
            it->second = observation.app;
    }
    const auto allowed = [&](const WatchedApp& app) { return !mayStart || mayStart(app); };

    QList<Event> events;
    for (const auto& [prefix, app] : knownApps) {
        const Observation* seen = firstObservation(observations, prefix);
        const bool capturing = seen && seen->isCapturingInput;
        const bool sounding = capturing || (seen && seen->isPlayingOutput);

        auto found = phases.find(prefix);
        if (found == phases.end()) {
            if (!capturing)
                continue;
            if (startDebounce <= 0 && allowed(app)) {
                phases.emplace(prefix, Phase{Kind::inCall});
                events.append(Event::callStarted(app));
            } else {
                phases.emplace(prefix, Phase{Kind::warmingUp, now});
            }
            continue;
        }

        Phase& phase = found->second;
        switch (phase.kind) {
        case Kind::warmingUp:
            if (!capturing) {
                phases.erase(found);
            } else if (elapsedSince(phase, now) >= startDebounce && allowed(app)) {
                phase = Phase{Kind::inCall};
                events.append(Event::callStarted(app));
            }
            break;
        case Kind::inCall:
            if (!sounding)
                phase = Phase{Kind::coolingDown, now};
            break;
        case Kind::coolingDown:
            if (sounding) {
                phase = Phase{Kind::inCall};
            } else if (elapsedSince(phase, now) >= endGrace) {
                phases.erase(found);
                events.append(Event::callEnded(app));
            }
            break;
        case Kind::leftInApp:
            if (!capturing)
                phases.erase(found);
            break;
        }
    }
    return events;
}

QList<CallDetector::Event> CallDetector::end(const WatchedApp& app) {
    auto found = phases.find(app.bundlePrefix);
    if (found == phases.end())
        return {};
    const Kind before = found->second.kind;
    found->second = Phase{Kind::leftInApp};
    if (before == Kind::inCall || before == Kind::coolingDown)
        return {Event::callEnded(app)};
    return {};
}

void CallDetector::rejoin(const WatchedApp& app) {
    auto found = phases.find(app.bundlePrefix);
    if (found != phases.end() && found->second.kind == Kind::leftInApp)
        phases.erase(found);
}

bool CallDetector::isInCall(const WatchedApp& app) const {
    const auto current = phase(app.bundlePrefix);
    return current && (current->kind == Kind::inCall || current->kind == Kind::coolingDown);
}

bool CallDetector::hasCallInProgress() const {
    for (const auto& [prefix, phase] : phases) {
        if (phase.kind == Kind::inCall || phase.kind == Kind::coolingDown)
            return true;
    }
    return false;
}

std::optional<CallDetector::Phase> CallDetector::phase(const QString& bundlePrefix) const {
    const auto found = phases.find(bundlePrefix);
    if (found == phases.end())
        return std::nullopt;
    return found->second;
}

} // namespace corvane
