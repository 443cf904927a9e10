#include "UI/Design/ButtonLook.h"

#include <algorithm>

namespace corvane {

namespace {
void pressFeedback(ButtonLook& look, const ButtonLook::State& state) {
    const bool reduce = state.options.reducesMotion;
    look.brightness = state.pressed ? -0.12 : 0;
    look.pressScale = state.pressed && !reduce ? 0.97 : 1;
    look.pressMotion = Motion::policy(state.pressed ? Motion::feedback : Motion::release, reduce);
}

// A neutral shape behind a hovered button.
void hoverFill(ButtonLook& look, const ButtonLook::State& state, ButtonLook::Shape shape, double radius,
               bool alwaysShown) {
    look.fillShape = shape;
    look.fillRadius = radius;
    look.fillShown =
        state.pressed || alwaysShown || (state.enabled && (state.hovered || state.highlightsButtons));
    look.fillMotion = Motion::policy(Motion::hover, state.options.reducesMotion);
}

void dimmed(ButtonLook& look, const ButtonLook::State& state) {
    look.opacity = state.enabled ? 1 : 0.4;
}

void prominentFace(ButtonLook& look, const ButtonLook::State& state) {
    struct Face {
        TextRole role;
        double horizontal, vertical;
        ButtonLook::Shape shape;
        double radius;
    };
    const auto face = [&]() -> Face {
        switch (state.controlSize) {
        case ControlSize::mini:
        case ControlSize::small:
            return {TextRole::secondaryLine, 10, 3, ButtonLook::Shape::roundedRectangle, 5};
        case ControlSize::regular:
            return {TextRole::body, 12, 4, ButtonLook::Shape::roundedRectangle, 6};
        case ControlSize::large:
            return {TextRole::body, 14, 6, ButtonLook::Shape::capsule, 0};
        case ControlSize::extraLarge:
            return {TextRole::body, 18, 10, ButtonLook::Shape::capsule, 0};
        }
        return {TextRole::body, 12, 4, ButtonLook::Shape::roundedRectangle, 6};
    }();
    look.labelRole = face.role;
    look.labelWeight = state.options.increasesContrast ? TextWeight::bold : TextWeight::medium;
    look.padding = {face.horizontal, face.vertical, face.horizontal, face.vertical};
    look.fillShape = face.shape;
    look.fillRadius = face.radius;
    look.fillShown = true;
    look.fillIsTint = true;
    const bool highlighted = (state.hovered || state.highlightsButtons) && state.enabled && !state.pressed;
    look.highlightOpacity = highlighted ? 0.08 : 0;
    look.fillMotion = Motion::policy(Motion::hover, state.options.reducesMotion);
    dimmed(look, state);
    pressFeedback(look, state);
}
} // namespace

ButtonLook ButtonLook::of(const State& state) {
    ButtonLook look;
    const bool shapes = state.options.showsButtonShapes;
    switch (state.style) {
    case Style::scaledBordered:
    case Style::scaledProminent: {
        const bool small = state.controlSize == ControlSize::mini || state.controlSize == ControlSize::small;
        look.systemButton = true;
        look.systemProminent = state.style == Style::scaledProminent;
        look.labelRole = small ? TextRole::secondaryLine : TextRole::body;
        look.minimumHeight = metrics(state.controlSize).minimumHeight;
        look.takesFocus = true;
        break;
    }
    case Style::panelProminent:
        prominentFace(look, state);
        look.takesFocus = false; // PanelProminentButton turns it on with takesKeyboardFocus
        break;
    case Style::row:
        look.padding = {8, 8, 8, 8};
        look.minimumHeight = 20;
        look.fullWidth = true;
        look.fillShape = Shape::roundedRectangle;
        look.fillRadius = 8;
        look.fillShown = state.hovered || state.focused || state.pressed || state.highlightsRows;
        // Keyed on hovering only: a focus change shows the fill at once.
        look.fillMotion = Motion::policy(Motion::hover, state.options.reducesMotion);
        look.takesFocus = true;
        break;
    case Style::plain:
        if (shapes) {
            look.systemButton = true;
            look.takesFocus = true;
            break;
        }
        dimmed(look, state);
        pressFeedback(look, state);
        break;
    case Style::borderless:
        if (shapes) {
            look.systemButton = true;
            look.takesFocus = true;
            break;
        }
        look.padding = {8, 4, 8, 4};
        look.minimumHeight = 20;
        hoverFill(look, state, Shape::roundedRectangle, 6, false);
        dimmed(look, state);
        pressFeedback(look, state);
        look.outerMargins = {8, 0, 8, 0};
        break;
    case Style::link:
        look.tintLabel = true;
        look.underlined = shapes;
        look.padding = {6, 2, 6, 2};
        hoverFill(look, state, Shape::roundedRectangle, 6, false);
        dimmed(look, state);
        pressFeedback(look, state);
        look.outerMargins = {6, 2, 6, 2};
        break;
    case Style::symbol:
        look.side = 28 * state.scale.factor();
        hoverFill(look, state, Shape::circle, 0, shapes);
        dimmed(look, state);
        pressFeedback(look, state);
        break;
    case Style::pillStop: {
        const double side = 28 * state.scale.factor();
        look.side = side;
        hoverFill(look, state, Shape::circle, 0, shapes);
        pressFeedback(look, state);
        look.hitPadding = {std::max(44 - side, 0.0), 8, 0, 8};
        look.outerMargins = {0, 8, 0, 8};
        break; // never dimmed
    }
    }
    return look;
}

} // namespace corvane
