#pragma once

#include "Platform/ScreenReaderStatus.h"

#include <QDBusConnection>

namespace corvane {

// ScreenReaderEnabled of org.a11y.Status on the session's org.a11y.Bus, read once and again
// whenever the bus reports a change of its properties.
class AtspiScreenReaderStatus final : public ScreenReaderStatus {
    Q_OBJECT

public:
    explicit AtspiScreenReaderStatus(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isRunning() const override { return running_; }

private slots:
    void propertiesChanged();

private:
    bool read();

    QDBusConnection bus_;
    bool running_ = false;
};

} // namespace corvane
