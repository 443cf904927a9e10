#pragma once

#include <functional>

namespace corvane {

// The system side of accessibility trust. On Linux no application needs a grant: "trusted" means
// the accessibility bus is on, and asking turns it on.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    virtual bool isTrusted() = 0;
    // Asks the system for trust; the answer afterwards.
    virtual bool requestTrust() = 0;
    // Called (on the main thread) whenever the system's answer may have changed.
    virtual void observeChanges(std::function<void()> changed) = 0;

    // The AT-SPI bus status of the session.
    static AccessibilityTrust& system();
};

} // namespace corvane
