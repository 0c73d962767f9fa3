#pragma once
// Waiting against a deadline on the monotonic clock with calls that take their time-out in
// milliseconds (poll). Safe from any thread; nothing throws.

#include <chrono>

namespace qv {

// The milliseconds left until `deadline`, rounded up so that a wait of that long never ends
// before it; 0 once it has passed.
inline int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace qv
