#pragma once

#include "Platform/TextBoard.h"

namespace corvane {

// The desktop's clipboard as the pasteboard of copy commands. Main thread only.
class DesktopClipboard final : public TextBoard {
public:
    std::optional<QString> text() const override;
    void setText(const std::optional<QString>& text) override;
};

} // namespace corvane
