#pragma once

#include "ToolConfig.h"

#include "Support/Setup/PrerequisiteCheck.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace corvane::cli::DoctorChecks {

// What is asked of the machine. The summary server is only asked when it is one of the user's own
// (a local server or another compatible server), never a public API.
struct Options {
    bool probeServer = true;
    int serverTimeoutMs = 3000;
};

// One check per prerequisite of the configuration in <home>/config.json (its defaults when the
// file is missing or damaged; the "config" check then says why).
QList<PrerequisiteCheck> run(const QString& home, const Options& options = {});

// The check as a "check" event line, and as a line of the table a person reads.
QJsonObject toJson(const PrerequisiteCheck& check);
QString inWords(const PrerequisiteCheck& check);

// What a call must wait for, judged from the checks: the missing engine's name (or another missing
// program's), "model", or "summary-account"; absent when nothing required is missing.
std::optional<QString> waitingFor(const QList<PrerequisiteCheck>& checks);

} // namespace corvane::cli::DoctorChecks
