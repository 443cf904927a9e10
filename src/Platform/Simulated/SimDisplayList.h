#pragma once

#include "Platform/DisplayList.h"

namespace corvane {

// Whatever displays and pointer the test sets.
class SimDisplayList final : public DisplayList {
public:
    std::vector<Display> displays() const override { return list; }
    std::optional<QPoint> pointer() const override { return at; }

    std::vector<Display> list;
    std::optional<QPoint> at;
};

} // namespace corvane
