#pragma once

#include <QStringList>

class QMenuBar;
class QWidget;

namespace corvane {

class MainMenuCommands;

// The menu bar of a main window, built from the shared main-menu actions.
namespace MainMenuBar {

QMenuBar* build(const MainMenuCommands& commands, QWidget* parent);

// One line per item, "qa menu: File > Import Audio… [Ctrl+Shift+I]", "qa menu: File > ---" per
// separator, with " (disabled)" and " (checked)" where they hold.
QStringList dump(const QMenuBar& bar);

} // namespace MainMenuBar
} // namespace corvane
