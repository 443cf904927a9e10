// The call detector's cost per detection tick with 10 watched apps, against an empty loop of the
// same length measured in the same run.
#include "Audio/CallDetector.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace corvane;

namespace {
constexpr int appCount = 10;
constexpr int cycle = 40; // ticks in which every app warms up, calls, cools down and ends
constexpr auto budget = std::chrono::seconds(1);

// App i captures for 25 ticks, plays output for 3, then is quiet for 12 (longer than the grace),
// each app shifted, so every tick has apps in every phase.
std::vector<QList<CallDetector::Observation>> ticksOfOneCycle() {
    QList<WatchedApp> apps;
    for (int i = 0; i < appCount; ++i)
        apps.append(WatchedApp{QStringLiteral("App %1").arg(i), QStringLiteral("com.example.app%1").arg(i)});
    std::vector<QList<CallDetector::Observation>> result(cycle);
    for (int tick = 0; tick < cycle; ++tick) {
        for (int i = 0; i < appCount; ++i) {
            const int step = (tick + 4 * i) % cycle;
            result[tick].append({apps[i], step < 25, step >= 25 && step < 28});
        }
    }
    return result;
}

double nanosecondsPer(long count, std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::nano>(elapsed).count() / double(count);
}
} // namespace

int main() {
    const auto observations = ticksOfOneCycle();
    const Date start = dateFromSecondsSince1970(1'800'000'000);
    const auto mayStart = [](const WatchedApp&) { return true; };

    CallDetector detector(2.0, 10.0);
    long events = 0;
    long ticks = 0;
    const auto detectorStart = std::chrono::steady_clock::now();
    // As many rounds of whole cycles as fit in the budget, so a debug build takes no longer.
    while (std::chrono::steady_clock::now() - detectorStart < budget) {
        for (int step = 0; step < cycle * 64; ++step, ++ticks) {
            const auto result =
                detector.ingest(observations[ticks % cycle], addingSeconds(start, double(ticks)), mayStart);
            events += result.size();
            benchmark::DoNotOptimize(result.data());
        }
    }
    const auto detectorElapsed = std::chrono::steady_clock::now() - detectorStart;

    long counter = 0;
    const auto emptyStart = std::chrono::steady_clock::now();
    for (long tick = 0; tick < ticks; ++tick) {
        counter += tick % cycle;
        benchmark::ClobberMemory();
    }
    const auto emptyElapsed = std::chrono::steady_clock::now() - emptyStart;
    benchmark::DoNotOptimize(counter);

    const double perTick = nanosecondsPer(ticks, detectorElapsed);
    const double perEmpty = nanosecondsPer(ticks, emptyElapsed);
    std::printf("call detector, %d watched apps: %.1f ns per tick (%ld ticks, %ld events)\n", appCount,
                perTick, ticks, events);
    std::printf("empty loop: %.2f ns per iteration\n", perEmpty);
    std::printf("ratio to the empty loop: %.0fx\n", perTick / perEmpty);
    return 0;
}
