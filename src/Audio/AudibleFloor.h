#pragma once

#include <cmath>

namespace corvane::Design::Meter {

// -50 dBFS: at or below this level a meter shows nothing, and a recorder does not count audio.
inline const float displayFloor = std::pow(10.f, -2.5f);

} // namespace corvane::Design::Meter
