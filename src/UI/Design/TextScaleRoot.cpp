#include "UI/Design/TextScaleRoot.h"

#include "Support/App/AppPreferences.h"
#include "UI/Design/DesignContext.h"

#include <QWidget>

namespace corvane {

TextScaleRoot::TextScaleRoot(QWidget* root, const AppPreferences& preferences, std::optional<TextScale> limit)
    : QObject(root), preferences_(&preferences), limit_(limit),
      scale_(TextScale::snapped(preferences.textScale(), limit)) {
    for (TextScaleRoot* other : root->findChildren<TextScaleRoot*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != this)
            delete other;
    }
    connect(&preferences, &AppPreferences::changed, this, &TextScaleRoot::preferencesChanged);
    Design::refresh(root);
}

QWidget* TextScaleRoot::rootWidget() const {
    return static_cast<QWidget*>(parent());
}

TextScaleRoot* TextScaleRoot::attachedTo(const QWidget* widget) {
    return widget ? widget->findChild<TextScaleRoot*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TextScaleRoot* TextScaleRoot::nearest(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        if (TextScaleRoot* root = attachedTo(at))
            return root;
    }
    return nullptr;
}

void TextScaleRoot::preferencesChanged() {
    if (!preferences_)
        return;
    const TextScale next = TextScale::snapped(preferences_->textScale(), limit_);
    if (next == scale_)
        return;
    scale_ = next;
    Design::refresh(rootWidget());
    emit scaleChanged(scale_);
}

TextScaleRoot* textScaleRoot(QWidget* root, const AppPreferences& preferences) {
    return new TextScaleRoot(root, preferences, std::nullopt);
}

TextScaleRoot* sidebarTextScaleRoot(QWidget* sidebar, const AppPreferences& preferences) {
    return new TextScaleRoot(sidebar, preferences, TextScale::larger);
}

} // namespace corvane
