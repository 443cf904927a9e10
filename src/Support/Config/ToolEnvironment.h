#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace corvane::ToolEnvironment {

// The stored summary keys as environment variables (name → key); filled by the key store.
using SummaryKeyProvider = std::function<std::map<QString, QString>()>;

// The tool: CORVANE_CLI when set and not empty (whether or not the file exists), else
// "corvane" beside the application's executable when it is there, else none.
std::optional<QString> bundledCLI();
std::optional<QString> bundledCLI(const QString& applicationDirectory);

// The application's environment, PATH extended, the stored summary keys (over inherited
// variables of the same name) and CORVANE_HOME, as "NAME=value" entries.
QStringList environment();
// The application's own environment with CORVANE_HOME, for runs that take nothing else.
QStringList applicationEnvironment();
void setSummaryKeyProvider(SummaryKeyProvider provider);

} // namespace corvane::ToolEnvironment
