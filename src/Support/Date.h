#pragma once

#include <chrono>

namespace corvane {

// Wall-clock time, as detection, notices and the call files use it.
using Date = std::chrono::system_clock::time_point;

inline double secondsBetween(Date from, Date to) {
    return std::chrono::duration<double>(to - from).count();
}

inline Date addingSeconds(Date date, double seconds) {
    return date + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

inline Date dateFromSecondsSince1970(double seconds) {
    return addingSeconds(Date{}, seconds);
}

inline double secondsSince1970(Date date) {
    return secondsBetween(Date{}, date);
}

} // namespace corvane
