#pragma once

#include "Platform/AccessibilityTrust.h"

namespace corvane {

// Trust that a test sets; `change()` delivers the system's notification.
class SimAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isTrusted() override { return trusted; }
    bool requestTrust() override {
        ++requests;
        trusted = grantsOnRequest || trusted;
        return trusted;
    }
    void observeChanges(std::function<void()> changed) override { changed_ = std::move(changed); }

    void change(bool value) {
        trusted = value;
        if (changed_)
            changed_();
    }

    bool trusted = false;
    bool grantsOnRequest = true;
    int requests = 0;

private:
    std::function<void()> changed_;
};

} // namespace corvane
