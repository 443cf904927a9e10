#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// One element of another application's accessibility tree, as the backend that made it knows it.
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;
};
using AccessibilityElementRef = std::shared_ptr<const AccessibilityElement>;

enum class AccessibilityError {
    failed,       // the request was refused or the element is gone
    timedOut,     // no answer within the messaging time-out
    noValue,      // the element has no such attribute
    notAvailable, // this system has no such thing
};
QString describe(AccessibilityError error);

// What one request for an element's attributes gives; an attribute that could not be read is
// absent.
struct AccessibilityAttributes {
    std::optional<QStringList> classes; // the DOM class names of a web element
    std::optional<QString> role;        // "AXStaticText", "AXButton", "AXWindow", … (see the backends)
    std::optional<QString> value;
    std::optional<QString> description;
    std::optional<QString> title;
    std::optional<std::vector<AccessibilityElementRef>> children;
};

struct AccessibilityApplication {
    qint64 pid = 0;
    QString name;
    AccessibilityElementRef element;
};

// Reading other applications' accessibility trees. Every request is a synchronous message to the
// other application, bounded by the messaging time-out. Implementations are safe to call from
// any thread.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may read other applications' trees at all.
    virtual bool isTrusted() = 0;
    // The running applications known by the identifier (an application id such as
    // "com.tinyspeck.slackmacgap"; a backend maps it to the names its system uses).
    virtual std::vector<AccessibilityApplication> applications(const QString& identifier) = 0;
    // Whether a process of that application runs at all, shown to accessibility or not.
    virtual bool isRunning(const QString& identifier) = 0;
    virtual std::expected<std::vector<AccessibilityElementRef>, AccessibilityError>
    windows(const AccessibilityElementRef& application) = 0;
    // Classes, role, value, description, title and children in one request.
    virtual std::expected<AccessibilityAttributes, AccessibilityError>
    attributes(const AccessibilityElementRef& element) = 0;
    // The class names alone: the cheap re-read of an element already seen.
    virtual std::expected<QStringList, AccessibilityError>
    classes(const AccessibilityElementRef& element) = 0;
    // The application's "manual accessibility" switch, which makes an Electron application build
    // its tree without a screen reader running.
    virtual std::expected<bool, AccessibilityError>
    manualAccessibility(const AccessibilityElementRef& application) = 0;
    virtual std::expected<void, AccessibilityError>
    setManualAccessibility(const AccessibilityElementRef& application, bool on) = 0;
    // Applies to every later request of this process.
    virtual void setMessagingTimeout(double seconds) = 0;

    // The desktop's own accessibility service.
    static Accessibility& system();
};

} // namespace corvane
