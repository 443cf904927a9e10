#pragma once

#include <QString>

namespace corvane {

// The shortest decimal that reads back to the same double, with ".0" on whole numbers
// ("12.5", "100.0", "1e+300"); log lines and stored positions use it so they read back exactly.
QString shortestDecimal(double value);

} // namespace corvane
