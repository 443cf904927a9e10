#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::devtool {

using Command = std::function<int(const QStringList& args)>;

// Registers a command at static-initialization time; each tools/*.cpp file adds its own.
struct Registration {
    Registration(const char* name, const char* help, Command command);
};

int run(const QString& name, const QStringList& args);
int usage();

} // namespace corvane::devtool
