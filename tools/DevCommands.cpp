#include "tools/DevCommands.h"

#include "Support/Foundation/Log.h"
#include "Support/QA/QAHooks.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <map>

namespace corvane::devtool {

namespace {
struct Entry {
    QString help;
    Command command;
    Registration::Kind kind = Registration::Kind::plain;
};
std::map<QString, Entry>& commands() {
    static std::map<QString, Entry> all;
    return all;
}
} // namespace

int showOrSave(QWidget& widget, const QString& png, const QString& command) {
    if (png.isEmpty())
        return QApplication::exec();
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    if (!widget.grab().save(png)) {
        QTextStream(stderr) << command << ": cannot write " << png << "\n";
        return 1;
    }
    QTextStream(stdout) << "saved " << png << "\n";
    return 0;
}

Registration::Registration(const char* name, const char* help, Command command, Kind kind) {
    commands()[QString::fromUtf8(name)] = Entry{QString::fromUtf8(help), std::move(command), kind};
}

bool draws(const QString& name) {
    const auto it = commands().find(name);
    return it != commands().end() && it->second.kind == Registration::Kind::draws;
}

int usage() {
    QTextStream err(stderr);
    err << "usage: corvane-devtool <command> [arguments]\n";
    for (const auto& [name, entry] : commands())
        err << "  " << name << "  " << entry.help << "\n";
    return 64;
}

int usageError(const QString& usage) {
    QTextStream(stderr) << "usage: corvane-devtool " << usage << "\n";
    return 64;
}

int run(const QString& name, const QStringList& args) {
    auto it = commands().find(name);
    if (it == commands().end())
        return usage();
    const int status = it->second.command(args);
    Log::waitUntilWritten();
    return status;
}

std::optional<double> showingSeconds(const QString& text) {
    const auto number = QAHooks::number(text);
    if (!number || !(*number >= 0) || *number > 86400)
        return std::nullopt;
    return number;
}

} // namespace corvane::devtool
