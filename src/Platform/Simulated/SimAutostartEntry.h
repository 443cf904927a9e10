#pragma once

#include "Platform/AutostartEntry.h"

namespace corvane {

// An entry in memory; while `failure` is set every change fails with it.
class SimAutostartEntry final : public AutostartEntry {
public:
    bool isEnabled() const override { return enabled; }
    std::expected<void, QString> enable() override { return change(true); }
    std::expected<void, QString> disable() override { return change(false); }

    bool enabled = false;
    int writes = 0;
    QString failure;

private:
    std::expected<void, QString> change(bool to) {
        if (!failure.isEmpty())
            return std::unexpected(failure);
        enabled = to;
        ++writes;
        return {};
    }
};

} // namespace corvane
