#pragma once

#include <chrono>
#include <cmath>

namespace corvane {

// Wall-clock time, as detection, notices and the call files use it.
using Date = std::chrono::system_clock::time_point;

inline double secondsBetween(Date from, Date to) {
    Date::rep ticks = 0;
    // Dates further apart than the clock's range (read from damaged files) overflow the tick count.
    if (__builtin_sub_overflow(to.time_since_epoch().count(), from.time_since_epoch().count(), &ticks))
        return std::chrono::duration<double>(to.time_since_epoch()).count() -
               std::chrono::duration<double>(from.time_since_epoch()).count();
    return std::chrono::duration<double>(Date::duration(ticks)).count();
}

// Beyond what the clock can hold, the result stays at its first or last date; NaN adds nothing.
inline Date addingSeconds(Date date, double seconds) {
    constexpr double ticksPerSecond = double(Date::period::den) / double(Date::period::num);
    constexpr double largestTicks = 9.2e18; // a little under 2^63
    const double ticks = seconds * ticksPerSecond;
    if (std::isnan(ticks))
        return date;
    if (!(std::fabs(ticks) < largestTicks))
        return ticks > 0 ? Date::max() : Date::min();
    const Date::rep added =
        std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)).count();
    Date::rep sum = 0;
    if (__builtin_add_overflow(date.time_since_epoch().count(), added, &sum))
        return ticks > 0 ? Date::max() : Date::min();
    return Date(Date::duration(sum));
}

inline Date dateFromSecondsSince1970(double seconds) {
    return addingSeconds(Date{}, seconds);
}

inline double secondsSince1970(Date date) {
    return secondsBetween(Date{}, date);
}

} // namespace corvane
