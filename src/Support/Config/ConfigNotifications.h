#pragma once

#include <QObject>
#include <QString>

namespace corvane {

// The process-wide "corvane.configChanged" notification: posted after the configuration was
// reloaded because the file changed; observers (the settings model) reload their fields.
class ConfigNotifications : public QObject {
    Q_OBJECT
public:
    static ConfigNotifications& shared();
    static QString name() { return QStringLiteral("corvane.configChanged"); }

    // Emits configChanged on the main thread (at once when called there).
    void postConfigChanged();

signals:
    void configChanged();

private:
    ConfigNotifications() = default;
};

} // namespace corvane
