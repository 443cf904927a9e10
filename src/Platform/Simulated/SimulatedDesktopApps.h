#pragma once

#include "Platform/DesktopApps.h"

#include <mutex>

namespace corvane {

// A fixed list of applications that a test sets.
class SimulatedDesktopApps final : public DesktopApps {
public:
    explicit SimulatedDesktopApps(QList<DesktopApp> apps = {}) : apps_(std::move(apps)) {}

    QList<DesktopApp> installed() override {
        std::lock_guard guard(mutex_);
        return apps_;
    }
    void setInstalled(QList<DesktopApp> apps) {
        std::lock_guard guard(mutex_);
        apps_ = std::move(apps);
    }

private:
    std::mutex mutex_;
    QList<DesktopApp> apps_;
};

} // namespace corvane
