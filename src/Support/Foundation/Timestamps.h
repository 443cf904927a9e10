#pragma once

#include "Support/Foundation/Date.h"

#include <QString>

#include <optional>

namespace corvane::Timestamps {

// ISO 8601 in UTC with three fractional digits, such as 2026-03-04T09:15:02.345Z.
QString string(Date date);

// Reads an ISO 8601 date-time with a zone ("Z" or "+01:00"), with or without fractional
// seconds. Anything else (a date alone, a time without a zone) is absent.
std::optional<Date> date(const QString& text);

} // namespace corvane::Timestamps
