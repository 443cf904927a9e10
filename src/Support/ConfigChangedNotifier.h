#pragma once

#include <QObject>

namespace corvane {

// The process-wide "corvane.configChanged" notification: the application model posts it on the
// main thread each time the config file watcher reports a change (the settings model's own writes
// included); the settings model reloads on it.
class ConfigChangedNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr const char* name = "corvane.configChanged";

    static ConfigChangedNotifier& shared();

    // Emits configChanged on the main thread: at once when called there, else queued.
    void post();

signals:
    void configChanged();

private:
    ConfigChangedNotifier() = default;
};

} // namespace corvane
