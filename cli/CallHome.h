#pragma once

#include <QString>

#include <expected>

namespace corvane::cli::CallHome {

// <home>/calls.
QString callsDirectory(const QString& home);

// <home>/calls/<id> for an id the application's rule accepts; the error is the sentence to print,
// naming what is wrong with the id.
std::expected<QString, QString> callPath(const QString& home, const QString& id);

// The home as it is: CORVANE_HOME, else ~/Corvane; an error sentence when it is no directory.
std::expected<QString, QString> existingHome();

} // namespace corvane::cli::CallHome
