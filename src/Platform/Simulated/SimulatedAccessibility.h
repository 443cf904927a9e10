#pragma once

#include "Platform/Accessibility.h"

#include <QByteArray>
#include <QJsonObject>

#include <functional>
#include <map>
#include <mutex>

namespace corvane {

// An accessibility service over trees loaded from JSON, for tests and tools. Any request can be
// made to fail, time out or take long through the request hook.
//
// The document: {"trusted": true, "applications": [{"identifier": "com.tinyspeck.slackmacgap",
// "pid": 42, "name": "Slack", "manualAccessibility": false, "windows": [NODE…]}],
// "hiddenProcesses": ["…"]}, the last naming applications that run without showing a tree; a
// "manualAccessibility" that is absent or not a Boolean cannot be read. A NODE:
// {"id": "…", "role": "AXButton", "classes": ["…"], "value": "…", "description": "…",
// "title": "…", "children": [NODE…]}, every key optional.
class SimulatedAccessibility final : public Accessibility {
public:
    // A plain tree node; it also serves the huddle tile searches directly.
    struct Node {
        QString id;
        QStringList classList;
        std::optional<QString> roleText;
        std::optional<QString> valueText;
        std::optional<QString> description;
        std::optional<QString> title;
        std::vector<std::shared_ptr<Node>> childNodes;

        const QStringList& classes() const { return classList; }
        const std::optional<QString>& role() const { return roleText; }
        const std::optional<QString>& value() const { return valueText; }
        // The description when it is not empty, else the title.
        std::optional<QString> label() const;
        const std::vector<std::shared_ptr<Node>>& children() const { return childNodes; }

        static std::expected<std::shared_ptr<Node>, QString> fromJson(const QJsonObject& object);
        int count() const;
    };

    struct Request {
        enum class Kind { applications, windows, attributes, classes, readManual, setManual };
        Kind kind;
        QString id; // the node's id, or the application's identifier
    };
    // Runs before each request, outside every lock (it may block to play a slow application);
    // an error it returns is the request's answer.
    using Hook = std::function<std::optional<AccessibilityError>(const Request&)>;

    static std::expected<std::unique_ptr<SimulatedAccessibility>, QString>
    fromJson(const QByteArray& document);
    static std::expected<std::unique_ptr<SimulatedAccessibility>, QString> load(const QString& path);

    bool isTrusted() override;
    std::vector<AccessibilityApplication> applications(const QString& identifier) override;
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

    // Steering and inspection, from any thread.
    void setHook(Hook hook);
    void setTrusted(bool trusted);
    bool setClasses(const QString& id, const QStringList& classes);
    bool setValue(const QString& id, const std::optional<QString>& value);
    bool setDescription(const QString& id, const std::optional<QString>& description);
    // Replaces an application's windows by the nodes of the JSON array.
    bool setWindows(const QString& identifier, const QByteArray& windowsJson);
    std::optional<bool> manualAccessibilityState(const QString& identifier) const;
    std::optional<double> messagingTimeout() const;
    int requests(Request::Kind kind) const;

private:
    struct Application {
        QString identifier;
        qint64 pid = 0;
        QString name;
        std::optional<bool> manual;
        std::vector<std::shared_ptr<Node>> windows;
    };
    struct Element;

    std::optional<AccessibilityError> run(Request::Kind kind, const QString& id);
    std::shared_ptr<Node> find(const QString& id) const;
    bool edit(const QString& id, const std::function<void(Node&)>& change);
    std::shared_ptr<Application> applicationOf(const AccessibilityElementRef& element) const;
    std::shared_ptr<Node> nodeOf(const AccessibilityElementRef& element) const;

    mutable std::mutex mutex_;
    bool trusted_ = true;
    std::vector<std::shared_ptr<Application>> applications_;
    QStringList hiddenProcesses_;
    std::optional<double> timeout_;
    Hook hook_;
    std::map<Request::Kind, int> counts_;
};

} // namespace corvane
