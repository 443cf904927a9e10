#include "UI/Shell/DesktopClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace corvane {

std::optional<QString> DesktopClipboard::text() const {
    const QString text = QGuiApplication::clipboard()->text();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

void DesktopClipboard::setText(const std::optional<QString>& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (text)
        clipboard->setText(*text);
}

} // namespace corvane
