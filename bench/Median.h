#pragma once

// The median time of repeated runs, for the benchmarks that time widgets in one process.
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace corvane::bench {

// The median of the runs, in nanoseconds; once a run takes longer than `enough` nanoseconds, it
// is not repeated (a baseline of a minute is measured once).
inline double median(int rounds, const std::function<void()>& run, double enough = 2e9) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()));
        if (times.back() > enough)
            break;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace corvane::bench
