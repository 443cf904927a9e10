#pragma once

#include "Platform/Accessibility.h"

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// One element of another application's tree for the huddle tile searches. Its attributes come in
// one request, made the first time the walk looks at the node, so a bounded walk costs one
// request per element it reaches and none for the siblings it never gets to.
class LiveAccessibilityNode {
public:
    LiveAccessibilityNode(Accessibility& accessibility, AccessibilityElementRef element)
        : accessibility_(accessibility), element_(std::move(element)) {}

    const AccessibilityElementRef& element() const { return element_; }

    // Empty when missing or unreadable.
    const QStringList& classes() const { return load().classes; }
    const std::optional<QString>& role() const { return load().role; }
    const std::optional<QString>& value() const { return load().value; }
    // The description when it is not empty, else the title (which may be empty).
    const std::optional<QString>& label() const { return load().label; }
    const std::vector<std::unique_ptr<LiveAccessibilityNode>>& children() const { return load().children; }

private:
    struct Loaded {
        QStringList classes;
        std::optional<QString> role;
        std::optional<QString> value;
        std::optional<QString> label;
        std::vector<std::unique_ptr<LiveAccessibilityNode>> children;
    };
    const Loaded& load() const;

    Accessibility& accessibility_;
    AccessibilityElementRef element_;
    mutable std::optional<Loaded> loaded_;
};

} // namespace corvane
