#pragma once
// A clock that reports whatever time it was last set to. Safe from any thread.

#include <atomic>

#include "support/Clock.h"

namespace qv {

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
