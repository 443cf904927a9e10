#pragma once

#include "Platform/AccessibilityTrust.h"

#include <QDBusConnection>
#include <QObject>

namespace corvane {

// Accessibility trust as the session's AT-SPI bus reports it: org.a11y.Status IsEnabled (or
// ScreenReaderEnabled) on org.a11y.Bus. Asking sets IsEnabled, which turns accessibility on for
// the session's applications.
class AtspiBusStatus final : public QObject, public AccessibilityTrust {
    Q_OBJECT

public:
    explicit AtspiBusStatus(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isTrusted() override;
    bool requestTrust() override;
    void observeChanges(std::function<void()> changed) override;

private slots:
    void propertiesChanged();

private:
    QDBusConnection bus_;
    std::function<void()> changed_;
    bool subscribed_ = false;
};

} // namespace corvane
