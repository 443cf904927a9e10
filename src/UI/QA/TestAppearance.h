#pragma once

#include <QString>

namespace corvane::TestAppearance {

// A QA instance's forced appearance: exactly "light" or "dark" sets a light or dark palette (Qt
// 6.4 has no colour-scheme setter); any other value, "Dark" included, changes nothing. Whether
// it changed the palette.
bool apply(const QString& value);

} // namespace corvane::TestAppearance
