#pragma once

#include <QString>

#include <expected>

namespace corvane::cli::CallFolder {

// A call id names one folder under <home>/calls: one path component of letters, digits, ".", "_"
// and "-", starting with a letter or digit, at most 128 characters. Anything else (a path, "..",
// a hidden name, a control character) is refused before it reaches the file system.
bool isSafeId(const QString& id);

// <home>/calls/<id> for a safe id; the error is the sentence to print.
std::expected<QString, QString> path(const QString& home, const QString& id);

// The home as it is: CORVANE_HOME, else ~/Corvane; an error sentence when it is no directory.
std::expected<QString, QString> existingHome();

} // namespace corvane::cli::CallFolder
