#pragma once

#include "UI/Design/DisplayOptions.h"
#include "UI/Design/SymbolRole.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

namespace corvane {

// A symbol of the icon set with how it is tinted. role is the role the symbol is meant for,
// carried for the views that lay it out; SymbolImage takes its size from its own role.
struct Symbol {
    enum class Tone {
        inherited, // the parent's foreground colour
        secondary,
        tertiary,
        fill, // FillRole: follows increased contrast
        live, // Design::Palette::live
    };

    QString name;
    std::optional<SymbolRole> role;
    Tone tone = Tone::inherited;

    bool operator==(const Symbol&) const = default;

    // The tone on a palette; inherited is the given foreground.
    static QColor color(Tone tone, const QPalette& palette, const QColor& inherited,
                        const DisplayOptions& options = DisplayOptions::current());
};

} // namespace corvane
