#pragma once

#include "ProcessStop.h"

#include <QMap>
#include <QString>

namespace corvane::cli::Binaries {

// The executable for an outside program: the path that config.json's "binaries" names for it (which
// must be an executable file), else the first one on PATH. When neither gives one, the call waits
// for that program: "<name> was not found." leads the message, with the configured path that is not
// executable, or how to install it.
Step<QString> find(const QString& name, const QMap<QString, QString>& overrides);

} // namespace corvane::cli::Binaries
