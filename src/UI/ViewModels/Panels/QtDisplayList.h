#pragma once

#include "Platform/DisplayList.h"

class QScreen;

namespace corvane {

// The application's screens as the toolkit lists them, and the pointer from QCursor.
class QtDisplayList final : public DisplayList {
public:
    std::vector<Display> displays() const override;
    std::optional<QPoint> pointer() const override;

    // The screen of that name, or null.
    static QScreen* screenNamed(const QString& name);
};

} // namespace corvane
