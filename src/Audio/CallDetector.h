#pragma once

#include "Support/Config/CorvaneConfig.h"
#include "Support/Foundation/Date.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace corvane {

// Turns one snapshot per detection tick of the watched apps' audio into call-started and call-ended
// events. A plain value with no clock or timer of its own, used on the main thread by its owner.
// Apps are told apart by bundle prefix, never by name.
class CallDetector {
public:
    struct Observation {
        WatchedApp app;
        bool isCapturingInput = false;
        bool isPlayingOutput = false;
    };

    struct Event {
        enum class Kind { callStarted, callEnded };
        Kind kind = Kind::callStarted;
        WatchedApp app;

        static Event callStarted(WatchedApp app) { return {Kind::callStarted, std::move(app)}; }
        static Event callEnded(WatchedApp app) { return {Kind::callEnded, std::move(app)}; }

        bool operator==(const Event&) const = default;
    };

    struct Phase {
        enum class Kind { warmingUp, coolingDown, inCall, leftInApp };
        Kind kind = Kind::inCall;
        Date since{}; // warmingUp: first capturing tick; coolingDown: first silent tick

        bool operator==(const Phase&) const = default;
    };

    using MayStart = std::function<bool(const WatchedApp&)>;

    // Seconds; the owner adopts configured values only while no call is in progress.
    double startDebounce = 2.0;
    double endGrace = 10.0;

    CallDetector() = default;
    CallDetector(double debounce, double grace) : startDebounce(debounce), endGrace(grace) {}

    // Advances every known app by one step. mayStart is asked only when a start is due, once per app.
    // Events come in bundle-prefix order.
    QList<Event> ingest(const QList<Observation>& observations, Date now, const MayStart& mayStart);

    // The app's own signal says its call was left: callEnded when a call was in progress.
    QList<Event> end(const WatchedApp& app);

    // The app's own signal says a new call was joined: clears a left-in-app mark.
    void rejoin(const WatchedApp& app);

    bool isInCall(const WatchedApp& app) const;
    bool hasCallInProgress() const;

    // The app's phase, absent when idle.
    std::optional<Phase> phase(const QString& bundlePrefix) const;

private:
    std::map<QString, Phase> phases;
    std::map<QString, WatchedApp> knownApps;
};

} // namespace corvane
