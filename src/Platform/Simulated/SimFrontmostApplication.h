#pragma once

#include "Platform/FrontmostApplication.h"

#include <QList>

namespace corvane {

// The window in front is whatever the test says; activations are recorded.
class SimFrontmostApplication final : public FrontmostApplication {
public:
    std::optional<FrontmostWindow> current() override { return front; }
    void activate(const FrontmostWindow& window) override {
        activated.append(window);
        front = window;
    }

    std::optional<FrontmostWindow> front;
    QList<FrontmostWindow> activated;
};

} // namespace corvane
