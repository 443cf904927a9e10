// What each button style draws for its state, without pixels; then the widgets that paint it
// (focus, keys, the system push button under button shapes), and the drain line's fraction.
#include "TestSupport.h"

#include "UI/Design/ButtonLook.h"
#include "UI/Design/DrainLine.h"
#include "UI/Design/PanelProminentButton.h"
#include "UI/Design/RowButton.h"
#include "UI/Design/ScaledSystemButton.h"
#include "UI/Design/ShapeAwareButton.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace corvane;
using Style = ButtonLook::Style;
using Shape = ButtonLook::Shape;

namespace {
ButtonLook::State at(Style style) {
    ButtonLook::State state;
    state.style = style;
    return state;
}
DisplayOptions shapes() {
    DisplayOptions options;
    options.showsButtonShapes = true;
    return options;
}
} // namespace

TEST(ButtonLook, EachShapeAwareVariantAndItsButtonShapesForm) {
    struct Case {
        Style style;
        bool buttonShapes;
        bool system;
        Shape shape;
        bool fillAtRest;
        bool underlined;
    };
    const Case cases[] = {
        {Style::plain, false, false, Shape::none, false, false},
        {Style::plain, true, true, Shape::none, false, false},
        {Style::borderless, false, false, Shape::roundedRectangle, false, false},
        {Style::borderless, true, true, Shape::none, false, false},
        {Style::link, false, false, Shape::roundedRectangle, false, false},
        {Style::link, true, false, Shape::roundedRectangle, false, true},
        {Style::symbol, false, false, Shape::circle, false, false},
        {Style::symbol, true, false, Shape::circle, true, false},
        {Style::pillStop, false, false, Shape::circle, false, false},
        {Style::pillStop, true, false, Shape::circle, true, false},
    };
    for (const auto& c : cases) {
        ButtonLook::State state = at(c.style);
        if (c.buttonShapes)
            state.options = shapes();
        const ButtonLook look = ButtonLook::of(state);
        SCOPED_TRACE(static_cast<int>(c.style) * 10 + c.buttonShapes);
        EXPECT_EQ(look.systemButton, c.system);
        EXPECT_EQ(look.fillShape, c.shape);
        EXPECT_EQ(look.fillShown, c.fillAtRest);
        EXPECT_EQ(look.underlined, c.underlined);
    }
    const ButtonLook footer = ButtonLook::of(at(Style::borderless));
    EXPECT_EQ(footer.padding, QMarginsF(8, 4, 8, 4));
    EXPECT_EQ(footer.minimumHeight, 20);
    EXPECT_EQ(footer.fillRadius, 6);
    EXPECT_TRUE(ButtonLook::of(at(Style::link)).tintLabel);
}

TEST(ButtonLook, HoverPressDisabledAndTheQAFlags) {
    ButtonLook::State footer = at(Style::borderless);
    footer.hovered = true;
    EXPECT_TRUE(ButtonLook::of(footer).fillShown);
    footer.enabled = false;
    EXPECT_FALSE(ButtonLook::of(footer).fillShown); // a disabled button shows no hover fill
    EXPECT_DOUBLE_EQ(ButtonLook::of(footer).opacity, 0.4);
    footer.hovered = false;
    footer.pressed = true;
    EXPECT_TRUE(ButtonLook::of(footer).fillShown);

    ButtonLook::State stop = at(Style::pillStop);
    stop.enabled = false;
    EXPECT_EQ(ButtonLook::of(stop).opacity, 1); // the pill's stop is never dimmed

    ButtonLook::State pressed = at(Style::plain);
    pressed.pressed = true;
    EXPECT_DOUBLE_EQ(ButtonLook::of(pressed).brightness, -0.12);
    EXPECT_DOUBLE_EQ(ButtonLook::of(pressed).pressScale, 0.97);
    EXPECT_EQ(ButtonLook::of(pressed).pressMotion, Motion::feedback);
    pressed.options.reducesMotion = true;
    EXPECT_DOUBLE_EQ(ButtonLook::of(pressed).brightness, -0.12); // darkens
    EXPECT_DOUBLE_EQ(ButtonLook::of(pressed).pressScale, 1);     // but does not shrink
    EXPECT_EQ(ButtonLook::of(pressed).pressMotion, Motion::reduced);
    EXPECT_EQ(ButtonLook::of(at(Style::plain)).pressMotion, Motion::release);

    ButtonLook::State highlighted = at(Style::link);
    highlighted.highlightsButtons = true;
    EXPECT_TRUE(ButtonLook::of(highlighted).fillShown);
    ButtonLook::State face = at(Style::panelProminent);
    face.highlightsButtons = true;
    EXPECT_DOUBLE_EQ(ButtonLook::of(face).highlightOpacity, 0.08);
    face.pressed = true;
    EXPECT_DOUBLE_EQ(ButtonLook::of(face).highlightOpacity, 0);

    ButtonLook::State row = at(Style::row);
    EXPECT_FALSE(ButtonLook::of(row).fillShown);
    row.highlightsRows = true;
    EXPECT_TRUE(ButtonLook::of(row).fillShown);
    row.highlightsRows = false;
    row.focused = true;
    EXPECT_TRUE(ButtonLook::of(row).fillShown);
    EXPECT_EQ(ButtonLook::of(row).padding, QMarginsF(8, 8, 8, 8));
    EXPECT_TRUE(ButtonLook::of(row).fullWidth);
}

TEST(ButtonLook, SizesFollowTheScaleAndTheControlSize) {
    struct Case {
        TextScale scale;
        double side;
        double leadingHit;
    };
    for (const auto& c : {Case{TextScale::standard, 28, 16}, Case{TextScale::large, 35, 9},
                          Case{TextScale::larger, 42, 2}, Case{TextScale::largest, 56, 0}}) {
        ButtonLook::State symbol = at(Style::symbol);
        symbol.scale = c.scale;
        EXPECT_EQ(ButtonLook::of(symbol).side, c.side);
        ButtonLook::State stop = at(Style::pillStop);
        stop.scale = c.scale;
        EXPECT_EQ(ButtonLook::of(stop).hitPadding, QMarginsF(c.leadingHit, 8, 0, 8));
    }

    struct Face {
        ControlSize size;
        double horizontal;
        Shape shape;
        TextRole role;
    };
    for (const auto& f : {Face{ControlSize::small, 10, Shape::roundedRectangle, TextRole::secondaryLine},
                          Face{ControlSize::regular, 12, Shape::roundedRectangle, TextRole::body},
                          Face{ControlSize::large, 14, Shape::capsule, TextRole::body},
                          Face{ControlSize::extraLarge, 18, Shape::capsule, TextRole::body}}) {
        ButtonLook::State face = at(Style::panelProminent);
        face.controlSize = f.size;
        const ButtonLook look = ButtonLook::of(face);
        EXPECT_EQ(look.padding.left(), f.horizontal);
        EXPECT_EQ(look.fillShape, f.shape);
        EXPECT_EQ(look.labelRole, f.role);
        EXPECT_EQ(look.labelWeight, TextWeight::medium);
        face.options.increasesContrast = true;
        EXPECT_EQ(ButtonLook::of(face).labelWeight, TextWeight::bold);
    }
    ButtonLook::State system = at(Style::scaledBordered);
    system.controlSize = ControlSize::small;
    EXPECT_EQ(ButtonLook::of(system).labelRole, TextRole::secondaryLine);
    system.controlSize = ControlSize::large;
    EXPECT_EQ(ButtonLook::of(system).labelRole, TextRole::body);
    EXPECT_TRUE(ButtonLook::of(system).systemButton);
}

TEST(StyledButtons, FocusKeysAndAccessibleNames) {
    int triggered = 0;
    QWidget window;
    auto* focusing = new PanelProminentButton("Take Notes", true, &window);
    auto* unfocused = new PanelProminentButton("Take Notes", false, &window);
    QObject::connect(focusing, &QAbstractButton::clicked, [&] { ++triggered; });
    QObject::connect(unfocused, &QAbstractButton::clicked, [&] { ++triggered; });
    EXPECT_EQ(focusing->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(unfocused->focusPolicy(), Qt::NoFocus);
    for (const auto key : {Qt::Key_Return, Qt::Key_Space}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(focusing, &down);
        QCoreApplication::sendEvent(focusing, &repeat);
        QKeyEvent other(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(unfocused, &other);
        EXPECT_FALSE(other.isAccepted());
    }
    EXPECT_EQ(triggered, 4); // each press and each repeat, only on the focusing button

    auto* link = new ShapeAwareButton(ShapeAwareButton::Variant::link, "Show Log", &window);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Show Log");
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_TRUE(
        accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    auto* row = new RowButton("Open Calls", &window);
    EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(row->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    auto* trash = new ScaledSystemButton(ScaledSystemButton::Kind::bordered, "Move to Trash", &window);
    trash->setDestructive(true);
    EXPECT_NE(trash->palette().color(QPalette::ButtonText), window.palette().color(QPalette::ButtonText));
}

TEST(DrainLine, FractionStepsUnderReduceMotionAndSitsInsideTheHairline) {
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(0.42, 8, true), 0.5);
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(0.42, 8, false), 0.42);
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(0.42, 0, true), 0.42);
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(1, 8, true), 1);
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(std::nan(""), 8, false), 0);
    EXPECT_DOUBLE_EQ(DrainLine::shownFraction(1.7, 8, false), 1);
    EXPECT_DOUBLE_EQ(DrainLine::bottomInset(true, true), 1.5);
    EXPECT_DOUBLE_EQ(DrainLine::bottomInset(true, false), 1);
    EXPECT_DOUBLE_EQ(DrainLine::bottomInset(false, true), 0);

    DrainLine line(true);
    line.resize(200, 4);
    line.set(0.42, 8); // not shown: no animation
    EXPECT_DOUBLE_EQ(line.barWidth(), 84);
}
