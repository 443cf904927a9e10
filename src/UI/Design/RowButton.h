#pragma once

#include "UI/Design/StyledButton.h"

namespace corvane {

// A full-width row of the menu-bar panel: padding 8, a rounded fill when hovered, focused,
// pressed or highlighted for the QA harness; a focus change shows the fill at once.
class RowButton : public StyledButton {
    Q_OBJECT

public:
    explicit RowButton(const QString& title, QWidget* parent = nullptr);
};

} // namespace corvane
