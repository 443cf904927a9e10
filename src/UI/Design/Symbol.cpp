#include "UI/Design/Symbol.h"

#include "UI/Design/FillRole.h"
#include "UI/Design/HierarchicalStyle.h"
#include "UI/Design/Palette.h"

namespace corvane {

QColor Symbol::color(Tone tone, const QPalette& palette, const QColor& inherited,
                     const DisplayOptions& options) {
    switch (tone) {
    case Tone::inherited:
        return inherited;
    case Tone::secondary:
        return corvane::color(palette, HierarchicalStyle::secondary);
    case Tone::tertiary:
        return corvane::color(palette, HierarchicalStyle::tertiary);
    case Tone::fill:
        return FillRole::color(palette, options);
    case Tone::live:
        return Design::Palette::live(palette);
    }
    return inherited;
}

} // namespace corvane
