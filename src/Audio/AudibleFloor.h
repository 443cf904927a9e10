#pragma once

#include <cmath>

namespace corvane::AudibleFloor {

// -50 dBFS: at or below this level a meter shows nothing, and a recorder does not count audio.
inline const float amplitude = std::pow(10.f, -2.5f);

} // namespace corvane::AudibleFloor
