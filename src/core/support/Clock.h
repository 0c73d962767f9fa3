#pragma once
// The source of "now". Results that depend on the current time take a Clock so tests can fix it.

#include <atomic>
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

// A clock that reports whatever time it was last set to; for tests.
class FixedClock final : public Clock {
public:
    explicit FixedClock(TimePoint start) : current_(start) {}
    TimePoint now() const override { return current_.load(); }
    void set(TimePoint value) { current_.store(value); }
    void advance(std::chrono::system_clock::duration by) { current_.store(current_.load() + by); }

private:
    std::atomic<TimePoint> current_;
};

}  // namespace qv
