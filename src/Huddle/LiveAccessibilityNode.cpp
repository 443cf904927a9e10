#include "Huddle/LiveAccessibilityNode.h"

namespace corvane {

const LiveAccessibilityNode::Loaded& LiveAccessibilityNode::load() const {
    if (loaded_)
        return *loaded_;
    loaded_.emplace();
    // A failed request leaves an element without attributes or children.
    auto attributes = accessibility_.attributes(element_);
    if (!attributes)
        return *loaded_;
    loaded_->classes = attributes->classes.value_or(QStringList{});
    loaded_->role = attributes->role;
    loaded_->value = attributes->value;
    if (attributes->description && !attributes->description->isEmpty())
        loaded_->label = attributes->description;
    else
        loaded_->label = attributes->title;
    for (auto& child : attributes->children.value_or(std::vector<AccessibilityElementRef>{}))
        loaded_->children.push_back(
            std::make_unique<LiveAccessibilityNode>(accessibility_, std::move(child)));
    return *loaded_;
}

} // namespace corvane
