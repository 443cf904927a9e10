#pragma once

#include "Support/Date.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace corvane::CallIdentifier {

// A number below 0x1000000; the default draws from the system's random source.
using RandomSource = std::function<std::uint32_t()>;
std::uint32_t systemRandom();

// "<yyyy-MM-dd-HHmm in local time>-<slug>-<six hex digits>", for example
// 2026-03-04-0915-slack-0f3a9c. The slug keeps ASCII letters and numbers of any script.
QString make(Date startedAt, const QString& sourceName, const RandomSource& random = systemRandom);

// The source name reduced to lower-case ASCII letters, numbers and single dashes; may be empty.
QString slug(const QString& sourceName);

} // namespace corvane::CallIdentifier
