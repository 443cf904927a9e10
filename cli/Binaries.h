#pragma once

#include "ProcessStop.h"

#include <QMap>
#include <QString>

#include <optional>

namespace corvane::cli::Binaries {

// Where an outside program was looked for: the path that config.json's "binaries" names for it
// (which must be an executable file), else the first one on PATH.
struct Lookup {
    // The path "binaries" names for it, usable or not.
    std::optional<QString> configured;
    // The executable, as configured or as found on PATH; absent when neither gives one.
    std::optional<QString> path;
    // Without a path: "<name> was not found.", with the configured path that is not executable.
    QString missing;
};

// The one lookup behind both `doctor` and the programs `process` runs.
Lookup lookup(const QString& name, const QMap<QString, QString>& overrides);

// The executable for an outside program. When there is none, the call waits for that program:
// the lookup's message leads, with how to install it when nothing was configured.
Step<QString> find(const QString& name, const QMap<QString, QString>& overrides);

} // namespace corvane::cli::Binaries
