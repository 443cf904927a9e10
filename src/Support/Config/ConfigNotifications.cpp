#include "Support/ConfigNotifications.h"

#include "Support/MainThread.h"

#include "Support/MainThreadObject.h"

namespace corvane {

ConfigNotifications& ConfigNotifications::shared() {
    static ConfigNotifications* notifications = onMainThread(new ConfigNotifications);
    return *notifications;
}

void ConfigNotifications::postConfigChanged() {
    if (MainThread::isCurrent()) {
        emit configChanged();
        return;
    }
    MainThread::post(this, [this] { emit configChanged(); });
}

} // namespace corvane
