#pragma once

#include "UI/Design/TextScale.h"

#include <QObject>

#include <optional>

class QWidget;

namespace corvane {

class AppPreferences;

// The text scale of one window or panel, attached to its top widget (or, with a limit, to a
// subtree such as the Calls window's sidebar, whose root wins for that subtree). It reads the
// "textScale" preference, snaps it to a level and caps it, and on a changed result gives every
// widget under it its font again, a new layout and a repaint, so an open window follows at once.
// It never writes the preference. Widgets find it through Design::scale(widget).
class TextScaleRoot : public QObject {
    Q_OBJECT

public:
    // Becomes a child of root; replaces a root already attached there.
    TextScaleRoot(QWidget* root, const AppPreferences& preferences, std::optional<TextScale> limit);

    TextScale scale() const { return scale_; }
    std::optional<TextScale> limit() const { return limit_; }
    QWidget* rootWidget() const;

    // The root attached to this very widget, if any.
    static TextScaleRoot* attachedTo(const QWidget* widget);
    // The root of the nearest ancestor (the widget itself included) that has one.
    static TextScaleRoot* nearest(const QWidget* widget);

signals:
    // After the widgets under the root were given the new scale.
    void scaleChanged(TextScale scale);

private:
    void preferencesChanged();

    const AppPreferences* preferences_;
    std::optional<TextScale> limit_;
    TextScale scale_;
};

// No limit: the menu-bar panel, the setup window, the Calls window and the floating panels.
TextScaleRoot* textScaleRoot(QWidget* root, const AppPreferences& preferences);
// Capped at larger: the Calls window's sidebar.
TextScaleRoot* sidebarTextScaleRoot(QWidget* sidebar, const AppPreferences& preferences);

} // namespace corvane
