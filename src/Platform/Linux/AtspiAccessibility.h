#pragma once

#include "Platform/Accessibility.h"

#include <QDBusConnection>

#include <atomic>
#include <mutex>
#include <optional>

namespace corvane {

// Accessibility on the AT-SPI bus, spoken to directly over D-Bus (calls are thread-safe and each
// has its own time-out). "Trusted" means the accessibility bus is reachable and enabled: Linux
// has no per-application permission. There is no "manual accessibility" switch: an Electron
// application shows its tree only when it runs with accessibility on.
//
// Each element's attributes take one round trip: the calls for classes, role, name and
// description, children and text go out together and are awaited together. (The bus's bulk
// cache holds no object attributes, so it would not spare the per-element call for the classes.)
class AtspiAccessibility final : public Accessibility {
public:
    // The session bus to find the accessibility bus on; the default is the user's session bus.
    explicit AtspiAccessibility(std::optional<QDBusConnection> sessionBus = std::nullopt);
    ~AtspiAccessibility() override;

    bool isTrusted() override;
    std::vector<AccessibilityApplication> applications(const QString& identifier) override;
    // From the process table: an Electron application without accessibility is not on the bus.
    bool isRunning(const QString& identifier) override;
    std::expected<std::vector<AccessibilityElementRef>, AccessibilityError>
    windows(const AccessibilityElementRef& application) override;
    std::expected<AccessibilityAttributes, AccessibilityError>
    attributes(const AccessibilityElementRef& element) override;
    std::expected<QStringList, AccessibilityError> classes(const AccessibilityElementRef& element) override;
    std::expected<bool, AccessibilityError>
    manualAccessibility(const AccessibilityElementRef& application) override;
    std::expected<void, AccessibilityError> setManualAccessibility(const AccessibilityElementRef& application,
                                                                   bool on) override;
    void setMessagingTimeout(double seconds) override;

private:
    std::optional<QDBusConnection> bus();

    std::mutex mutex_;
    std::optional<QDBusConnection> session_;
    std::optional<QDBusConnection> bus_;
    QString connectionName_;
    std::atomic<int> timeoutMs_{2'000};
};

} // namespace corvane
