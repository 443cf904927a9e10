#include "Support/App/CaptureGate.h"

#include "Support/Foundation/L10n.h"
#include "Support/Foundation/Log.h"

namespace corvane::CaptureGates {

CaptureGate evaluate(int setupCompletedVersion, const std::optional<QString>& configError) {
    if (setupCompletedVersion < 1)
        return CaptureGate::setupIncomplete;
    if (configError)
        return CaptureGate::settingsUnreadable;
    return CaptureGate::open;
}

std::optional<CaptureGateNotice> notice(CaptureGate gate, const std::optional<QString>& appName) {
    const auto titled = [&](const char* withoutApp) {
        return appName ? L10n::filled("Call detected in %@", {*appName}) : L10n::text(withoutApp);
    };
    switch (gate) {
    case CaptureGate::open:
        return std::nullopt;
    case CaptureGate::setupIncomplete:
        return CaptureGateNotice{titled("Finish setting up Corvane"),
                                 appName ? L10n::text("Finish setting up Corvane after this call.")
                                         : L10n::text("Corvane can take notes once setup is finished."),
                                 QStringLiteral("Open Setup…"), CaptureGateNotice::Fix::setupWindow};
    case CaptureGate::settingsUnreadable:
        return CaptureGateNotice{
            titled("Settings file can't be read"),
            appName ? L10n::text("Settings could not be read, so Corvane is not taking notes.")
                    : L10n::text("Corvane can take notes once config.json is fixed."),
            QStringLiteral("Open config.json"), CaptureGateNotice::Fix::configFile};
    }
    return std::nullopt;
}

bool captureIsAllowed(CaptureGate gate, const std::optional<WatchedApp>& app, const QString& entry,
                      const ShowGate& show, const std::function<void(CaptureGateNotice::Fix)>& openFix) {
    if (gate == CaptureGate::open)
        return true;
    Log::info("not recording from " + Log::value(entry) + ": " +
              (gate == CaptureGate::setupIncomplete ? QStringLiteral("setup is not finished")
                                                    : QStringLiteral("the settings could not be read")));
    const auto shown = notice(gate, app ? std::optional(app->name) : std::nullopt);
    if (shown && show) {
        const auto fix = shown->fix;
        show(*shown, app, [openFix, fix] {
            if (openFix)
                openFix(fix);
        });
    }
    return false;
}

} // namespace corvane::CaptureGates
