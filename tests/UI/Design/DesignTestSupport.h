#pragma once

#include "UI/Design/ControlSize.h"
#include "UI/Design/SymbolRole.h"
#include "UI/Design/TextRole.h"
#include "UI/Design/TextScale.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <ostream>

namespace corvane {
inline void PrintTo(const TextScale& scale, std::ostream* out) {
    *out << scale.name().toStdString();
}
inline void PrintTo(const TextRole& role, std::ostream* out) {
    *out << role.name().toStdString();
}
inline void PrintTo(const SymbolRole& role, std::ostream* out) {
    *out << role.name().toStdString();
}
inline void PrintTo(ControlSize size, std::ostream* out) {
    *out << rawValue(size).toStdString();
}
} // namespace corvane

namespace corvane::test {

// Light and dark palettes of the kind a desktop (or CORVANE_TEST_APPEARANCE) sets.
inline QPalette lightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xfa, 0xfa, 0xfa));
    palette.setColor(QPalette::WindowText, QColor(0x1f, 0x1f, 0x1f));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x1f, 0x1f, 0x1f));
    return palette;
}

inline QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6a, 0xa8, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0x9a, 0x8c, 0xff));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return palette;
}

// Where view tests leave pictures for a person to look at: <build>/gallery/<name>.png.
QString galleryPath(const QString& name);

} // namespace corvane::test
