#include "Support/ConfigChangedNotifier.h"

#include "Support/MainThread.h"

#include <QCoreApplication>

namespace corvane {

ConfigChangedNotifier& ConfigChangedNotifier::shared() {
    static auto* notifier = [] {
        auto* created = new ConfigChangedNotifier; // lives as long as the process
        // Its queued emissions must run on the main thread, whichever thread asked first.
        if (auto* app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return *notifier;
}

void ConfigChangedNotifier::post() {
    if (MainThread::isCurrent())
        emit configChanged();
    else
        MainThread::post(this, [this] { emit configChanged(); });
}

} // namespace corvane
