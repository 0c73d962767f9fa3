#pragma once
// The source of "now". Results that depend on the current time take a Clock so tests can fix it
// (tests/fakes/FixedClock.h).

#include <chrono>

namespace qv {

using TimePoint = std::chrono::system_clock::time_point;

// Gives the current time. Implementations are safe from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

// The system's wall clock.
class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace qv
