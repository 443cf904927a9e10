#include "Support/Desktop/AccessibilityAccess.h"

#include "Support/Desktop/ExternalOpener.h"
#include "Support/Foundation/Log.h"
#include "Support/Foundation/TimerScheduler.h"

#include <QPointer>

#include <optional>

namespace corvane {

namespace {
// After a change notification the system's answer settles a moment later.
constexpr double refreshDelaySeconds = 0.5;

std::optional<bool> forcedTrust() {
    const QString value = qEnvironmentVariable("CORVANE_TEST_ACCESSIBILITY");
    if (value == QLatin1String("on"))
        return true;
    if (value == QLatin1String("off"))
        return false;
    return std::nullopt;
}
} // namespace

AccessibilityAccess& AccessibilityAccess::shared() {
    static auto* access = new AccessibilityAccess(AccessibilityTrust::system(), TimerScheduler::main());
    return *access;
}

AccessibilityAccess::AccessibilityAccess(AccessibilityTrust& trust, TimerScheduler& timers, QObject* parent)
    : QObject(parent), trust_(trust), timers_(timers) {
    refresh();
    QPointer<AccessibilityAccess> self(this);
    trust_.observeChanges([self] {
        if (!self)
            return;
        self->pendingRefresh_ = self->timers_.once(refreshDelaySeconds, [self] {
            if (self)
                self->refresh();
        });
    });
}

AccessibilityAccess::~AccessibilityAccess() {
    trust_.observeChanges({});
}

void AccessibilityAccess::refresh() {
    const auto forced = forcedTrust();
    publish(forced ? *forced : trust_.isTrusted(), false);
}

void AccessibilityAccess::request() {
    if (ExternalOpener::qaModeIsActive()) {
        Log::info(QStringLiteral("qa mode: refused to turn on the accessibility bus, because the system's "
                                 "answer would change the owner's desktop"));
        return;
    }
    const bool trusted = trust_.requestTrust();
    publish(trusted, true);
    Log::info(QStringLiteral("asked the system for accessibility access, trusted=") +
              (trusted ? QStringLiteral("true") : QStringLiteral("false")));
}

void AccessibilityAccess::publish(bool trusted, bool always) {
    if (trusted == isTrusted_ && !always)
        return;
    isTrusted_ = trusted;
    emit isTrustedChanged();
}

} // namespace corvane
