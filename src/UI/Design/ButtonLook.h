#pragma once

#include "UI/Design/ControlSize.h"
#include "UI/Design/DisplayOptions.h"
#include "UI/Design/Motion.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"
#include "UI/Design/TextWeight.h"

#include <QMarginsF>

#include <optional>

namespace corvane {

// Everything a button of one of the application's styles draws for its state: a pure function,
// so the widgets only paint it and the tests check it without pixels.
struct ButtonLook {
    enum class Style {
        scaledBordered,  // Qt's push button at the control size's metrics
        scaledProminent, // the same, filled with the tint
        panelProminent,  // the prompt's main button: the prominent face
        row,             // a full-width row of the menu-bar panel
        plain,           // shape-aware variants from here on
        borderless,      // the footer button
        link,
        symbol,
        pillStop,
    };
    enum class Shape { none, rectangle, roundedRectangle, capsule, circle };

    struct State {
        Style style = Style::plain;
        bool hovered = false;
        bool pressed = false;
        bool focused = false;
        bool enabled = true;
        ControlSize controlSize = ControlSize::regular;
        TextScale scale = TextScale::standard;
        DisplayOptions options;
        bool highlightsRows = false;    // QAHooks::highlightsRows()
        bool highlightsButtons = false; // QAHooks::highlightsButtons()
    };

    // Drawn as Qt's own push button (the scaled styles, and plain and borderless under button shapes).
    bool systemButton = false;
    bool systemProminent = false;

    Shape fillShape = Shape::none;
    double fillRadius = 0;
    bool fillShown = false;
    bool fillIsTint = false;     // the prominent face: tint fill, white label
    double highlightOpacity = 0; // white over the tint face when highlighted
    double opacity = 1;          // 0.4 when dimmed for the disabled state
    double brightness = 0;       // −0.12 while pressed
    double pressScale = 1;       // 0.97 while pressed, 1 under reduce motion

    std::optional<TextRole> labelRole; // none: the role of the surroundings
    std::optional<TextWeight> labelWeight;
    bool tintLabel = false;
    bool underlined = false;

    QMarginsF padding; // around the label
    double minimumHeight = 0;
    std::optional<double> side; // a square face
    QMarginsF hitPadding;       // added to the face for the hit area (pill stop)
    QMarginsF outerMargins;     // negative padding: how far the face reaches past the layout box
    bool fullWidth = false;
    bool takesFocus = false;

    std::optional<Motion> pressMotion; // feedback on press, release on let-go, reduced under reduce motion
    std::optional<Motion> fillMotion;  // hover

    static ButtonLook of(const State& state);
};

} // namespace corvane
