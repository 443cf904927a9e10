#include "UI/Design/Palette.h"

#include "UI/Design/Contrast.h"

#include <algorithm>

namespace corvane::Design::Palette {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor live(const QPalette& palette) {
    return isDark(palette) ? QColor(0xf6, 0x61, 0x51) : QColor(0xe0, 0x1b, 0x24);
}

QColor attention(const QPalette& palette) {
    return isDark(palette) ? QColor(0xff, 0xa3, 0x48) : QColor(0xff, 0x78, 0x00);
}

namespace {
// Readable against each of the backgrounds.
QColor readableOn(QColor color, std::initializer_list<QColor> backgrounds, double ratio) {
    // Twice: a step for the second background may undo the first only within the same hue.
    for (int pass = 0; pass < 2; ++pass)
        for (const QColor& background : backgrounds)
            color = readable(color, background, ratio);
    return color;
}
} // namespace

QPalette readableRoles(const QPalette& palette) {
    QPalette result = palette;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor window = palette.color(group, QPalette::Window);
        const QColor base = palette.color(group, QPalette::Base);
        result.setColor(group, QPalette::Highlight,
                        readable(palette.color(group, QPalette::Highlight),
                                 palette.color(group, QPalette::HighlightedText), textContrast));
        result.setColor(
            group, QPalette::PlaceholderText,
            readableOn(palette.color(group, QPalette::PlaceholderText), {base, window}, textContrast));
        for (const auto role : {QPalette::Link, QPalette::LinkVisited})
            result.setColor(group, role,
                            readableOn(palette.color(group, role), {window, base}, textContrast));
    }
    return result;
}

QColor text(const QPalette& palette, HierarchicalStyle style, QPalette::ColorRole background) {
    const QPalette::ColorRole ink = background == QPalette::Base ? QPalette::Text : QPalette::WindowText;
    return readable(color(palette, style, ink), palette.color(background), textContrast);
}

QColor controlEdge(const QPalette& palette, const DisplayOptions& options) {
    // A level of the text colour, as the neutral fills are.
    QColor edge = color(palette, options.increasesContrast ? HierarchicalStyle::secondary
                                                           : HierarchicalStyle::tertiary);
    edge = over(edge, palette.color(QPalette::Window));
    return readableOn(edge, {palette.color(QPalette::Window), palette.color(QPalette::Base)}, edgeContrast);
}

QColor focusRing(const QPalette& palette) {
    return readable(palette.color(QPalette::Highlight), palette.color(QPalette::Window), edgeContrast);
}

QColor selectedFill(const QPalette& palette) {
    // The selection and the ring are one colour.
    return focusRing(palette);
}

QColor selectedText(const QPalette& palette) {
    return readable(palette.color(QPalette::HighlightedText), selectedFill(palette), textContrast);
}

QColor attentionMark(const QPalette& palette) {
    return readable(attention(palette), palette.color(QPalette::Window), edgeContrast);
}

} // namespace corvane::Design::Palette
