#pragma once
// Times as stored on disk: seconds since 1970-01-01 00:00:00 UTC, with fractions, in a double.

#include <chrono>
#include <cmath>

#include "support/Clock.h"

namespace qv::EpochSeconds {

inline double fromTime(TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The moment `seconds` after the epoch. A stored value that is not a number reads as the epoch
// and one beyond the clock's range as its nearest end, rather than overflowing.
inline TimePoint toTime(double seconds) {
    using Duration = TimePoint::duration;
    if (std::isnan(seconds)) return TimePoint();
    const double limit = std::chrono::duration<double>(Duration::max()).count();
    if (seconds >= limit) return TimePoint::max();
    if (seconds <= -limit) return TimePoint::min();
    return TimePoint(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace qv::EpochSeconds
