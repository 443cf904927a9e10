#pragma once

#include <QProxyStyle>

namespace corvane::Design {

// The desktop's style with what it draws too faintly drawn readably, in every palette: the edges
// of check boxes, radio buttons, fields and buttons at 3:1 against the window (Fusion draws an
// unticked box in a dark palette as a dark square on a dark ground), check boxes and radio
// buttons as large as their text, menus' and tabs' symbols in step with their text, and a focus ring at 3:1
// around whatever has the keyboard. The colours come from Design::Palette, as the views' own painters take
// them.
class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over the application's style (or the named one).
    explicit AppStyle(const QString& base = {});

    // Makes it the application's style and keeps the application's palette readable
    // (Design::Palette::readableRoles) now and whenever the desktop's palette changes; once per process.
    static void install();

    // The side of a check box or radio button beside text of this pixel size.
    static int indicatorSide(double textPixels);
    // The side of a small symbol (a menu item's, a tab's) beside text of this pixel size.
    static int smallIconSide(double textPixels);
    // The fill of a button tinted with the selection colour (a prominent button), flat so that its
    // label keeps the selection's contrast; darker while pressed.
    static QColor tintedButtonFill(const QPalette& palette, bool pressed);
    // The width of the focus ring.
    static constexpr double ringWidth = 2;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

} // namespace corvane::Design
