#include "UI/Shell/MainMenuBar.h"

#include "UI/Design/SymbolRenderer.h"
#include "UI/ViewModels/Shell/MainMenuCommands.h"

#include <QMenu>
#include <QMenuBar>
#include <QPixmap>

namespace corvane::MainMenuBar {

namespace {
// The item's symbol in the menu's text colour, drawn once for the shared action.
void drawSymbol(QAction* item, const QWidget& menu) {
    const QString name = item->property(MainMenuCommands::symbolProperty).toString();
    if (name.isEmpty() || !item->icon().isNull())
        return;
    const QImage image =
        Design::renderSymbol(name, 16, menu.devicePixelRatioF(), menu.palette().color(QPalette::WindowText));
    item->setIcon(QIcon(QPixmap::fromImage(image)));
}
} // namespace

QMenuBar* build(const MainMenuCommands& commands, QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->setAccessibleName(QStringLiteral("Main menu"));
    for (const auto& menu : commands.menus()) {
        QMenu* top = bar->addMenu(menu.title);
        for (const auto& entry : menu.entries) {
            if (entry.action) {
                drawSymbol(entry.action, *top);
                top->addAction(entry.action);
            } else if (!entry.submenu.isEmpty()) {
                QMenu* sub = top->addMenu(entry.submenu);
                sub->addActions(entry.items);
            } else {
                top->addSeparator();
            }
        }
    }
    return bar;
}

namespace {
void dumpActions(const QList<QAction*>& actions, const QString& path, QStringList& lines) {
    for (const QAction* item : actions) {
        if (item->isSeparator()) {
            lines << QStringLiteral("qa menu: ") + path + QStringLiteral("---");
        } else if (const QMenu* menu = item->menu()) {
            dumpActions(menu->actions(), path + item->text() + QStringLiteral(" > "), lines);
        } else {
            QString line = QStringLiteral("qa menu: ") + path + item->text();
            if (!item->shortcut().isEmpty())
                line += QStringLiteral(" [") + item->shortcut().toString(QKeySequence::PortableText) +
                        QStringLiteral("]");
            if (!item->isEnabled())
                line += QStringLiteral(" (disabled)");
            if (item->isChecked())
                line += QStringLiteral(" (checked)");
            lines << line;
        }
    }
}
} // namespace

QStringList dump(const QMenuBar& bar) {
    QStringList lines;
    dumpActions(bar.actions(), {}, lines);
    return lines;
}

} // namespace corvane::MainMenuBar
