#pragma once

#include "Support/Foundation/Date.h"

#include <cstdint>

namespace corvane {

// The time sources of the system, injected so that tests step time instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // The wall clock.
    virtual Date now() const = 0;
    // A monotonic clock in nanoseconds, the time base of audio buffers.
    virtual std::int64_t hostTimeNanos() const = 0;

    // The real clocks.
    static Clock& system();
};

} // namespace corvane
