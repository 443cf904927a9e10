#include "UI/Design/Palette.h"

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

} // namespace corvane::Design::Palette
