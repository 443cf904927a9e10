#pragma once

#include <QString>

namespace corvane::L10n {

// The user-visible form of an English text. The shipped table changes only the texts that name
// another system's places; every other text is its own key.
QString text(const char* english);
QString text(const QString& english);

} // namespace corvane::L10n
