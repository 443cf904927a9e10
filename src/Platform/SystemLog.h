#pragma once

#include <QString>

#include <functional>

namespace corvane::SystemLog {

// Sends one entry to the system's log (the journal on Linux), never blocking on a file.
void write(const QString& level, const QString& message);

// Replaces where entries go (tests capture them); an empty function restores the system log.
using Sink = std::function<void(const QString& level, const QString& message)>;
void setSink(Sink sink);

} // namespace corvane::SystemLog
