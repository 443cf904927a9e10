#include "Support/Config/ConfigNotifications.h"

#include "Support/Foundation/MainThread.h"

#include "Support/Foundation/MainThreadObject.h"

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
