#include "UI/Design/Foreground.h"

#include "UI/Design/Palette.h"

#include <QEvent>
#include <QWidget>

namespace corvane::Design {

namespace {
const char* const styleProperty = "corvane.foreground";

void apply(QWidget* widget) {
    const QVariant style = widget->property(styleProperty);
    if (!style.isValid())
        return;
    const QPalette surrounding = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    QPalette colours = widget->palette();
    // A level that still reads against the window: a faint grey is made as dark as it must be.
    colours.setColor(QPalette::WindowText,
                     Palette::text(surrounding, static_cast<HierarchicalStyle>(style.toInt())));
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    widget->setPalette(colours);
}

// Follows the surroundings: a parent's palette reaches the widget as a ParentChange or as an
// inherited PaletteChange, which the widget's own palette then overrides again.
class Keeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                apply(widget);
        }
        return false;
    }
};
} // namespace

void setForeground(QWidget* widget, HierarchicalStyle style) {
    static Keeper* const keeper = new Keeper;
    widget->setProperty(styleProperty, static_cast<int>(style));
    widget->removeEventFilter(keeper);
    widget->installEventFilter(keeper);
    apply(widget);
}

} // namespace corvane::Design
