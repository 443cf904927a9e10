#include "Support/Foundation/Clock.h"

#include <time.h>

namespace corvane {

namespace {
class SystemClock final : public Clock {
public:
    Date now() const override { return std::chrono::system_clock::now(); }
    std::int64_t hostTimeNanos() const override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
};
} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace corvane
