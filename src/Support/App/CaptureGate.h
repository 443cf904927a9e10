#pragma once

#include "Support/Config/CorvaneConfig.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// Whether a recording may start now, from setup having been completed and config.json being usable.
enum class CaptureGate { open, setupIncomplete, settingsUnreadable };

// What a closed gate shows, and what its one button opens.
struct CaptureGateNotice {
    enum class Fix { setupWindow, configFile };

    QString title;
    QString body;
    QString actionLabel;
    Fix fix = Fix::setupWindow;

    bool operator==(const CaptureGateNotice&) const = default;
};

namespace CaptureGates {

// First match wins: setup never completed, then an unreadable config.json.
CaptureGate evaluate(int setupCompletedVersion, const std::optional<QString>& configError);

// None for an open gate. With an app's name the notice is worded for its detected call.
std::optional<CaptureGateNotice> notice(CaptureGate gate, const std::optional<QString>& appName);

// Shows a closed gate's notice; onOpen, run when its button is pressed, opens the fix.
using ShowGate = std::function<void(const CaptureGateNotice& notice, const std::optional<WatchedApp>& app,
                                    std::function<void()> onOpen)>;

// entry names who asked ("the call prompt", "corvane://record/start", "a call detected in Zoom").
// An open gate answers true and does nothing else; a closed one logs why, shows its notice and
// answers false.
bool captureIsAllowed(CaptureGate gate, const std::optional<WatchedApp>& app, const QString& entry,
                      const ShowGate& show, const std::function<void(CaptureGateNotice::Fix)>& openFix);

} // namespace CaptureGates
} // namespace corvane
