#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace corvane::CallIdentifier {

// A number below 0x1000000; the default draws from the system's random source.
using RandomSource = std::function<std::uint32_t()>;
std::uint32_t systemRandom();

// "<yyyy-MM-dd-HHmm in local time>-<slug>-<six hex digits>", for example
// 2026-03-04-0915-slack-0f3a9c. The slug keeps ASCII letters and numbers of any script, and is cut
// (at a character) so that the id is at most CallFolder::maximumRecordedIdBytes long.
QString make(Date startedAt, const QString& sourceName, const RandomSource& random = systemRandom);

// The slug cut to at most `bytes` of UTF-8 at a character boundary, without a trailing dash.
QString cutToBytes(const QString& slug, qsizetype bytes);

// The source name reduced to lower-case ASCII letters, numbers and single dashes; may be empty.
QString slug(const QString& sourceName);

} // namespace corvane::CallIdentifier
