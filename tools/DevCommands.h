#pragma once

#include <QString>
#include <QStringList>

class QWidget;

#include <functional>
#include <optional>

namespace corvane::devtool {

using Command = std::function<int(const QStringList& args)>;

// Registers a command at static-initialization time; each tools/*.cpp file adds its own. A
// command that draws runs under a QApplication, the others under a QCoreApplication.
struct Registration {
    enum class Kind { plain, draws };
    Registration(const char* name, const char* help, Command command, Kind kind = Kind::plain);
};

bool draws(const QString& name);

int run(const QString& name, const QStringList& args);

// How long a command that shows something on screen keeps it: a number of seconds from 0 to a day.
std::optional<double> showingSeconds(const QString& text);
int usage();

// A command that draws: without a PNG path the widget stays on screen until the application
// quits; with one, a picture of it once the first layout and timers have settled ("saved PATH").
int showOrSave(QWidget& widget, const QString& png, const QString& command);
// Prints "usage: corvane-devtool <usage>" and gives the exit status for a wrong argument.
int usageError(const QString& usage);

} // namespace corvane::devtool
