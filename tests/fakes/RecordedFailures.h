#pragma once
// Takes the handled failures written (support/FailureLog.h) while it lives, in place of standard
// error, so that a test can check that a failure was logged and why. The failure sink is one for
// the whole program: one at a time. Safe from any thread (a watcher logs from its own).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/FailureLog.h"

namespace qv {

class RecordedFailures final {
public:
    RecordedFailures() {
        {
            const std::lock_guard lock(shared().mutex);
            shared().lines.clear();
        }
        setFailureSink(&record);
    }
    ~RecordedFailures() { setFailureSink(nullptr); }
    RecordedFailures(const RecordedFailures&) = delete;
    RecordedFailures& operator=(const RecordedFailures&) = delete;

    // Every failure written so far, as "<what failed>: <reason>", in order.
    std::vector<std::string> lines() const {
        const std::lock_guard lock(shared().mutex);
        return shared().lines;
    }

    // Waits until at least `count` failures were written, at most `limit`; true when they were.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const {
        std::unique_lock lock(shared().mutex);
        return shared().written.wait_for(lock, limit,
                                         [&] { return shared().lines.size() >= count; });
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable written;
        std::vector<std::string> lines;
    };
    static Shared& shared() {
        static Shared recorded;
        return recorded;
    }
    static void record(std::string_view what, std::string_view reason) {
        const std::lock_guard lock(shared().mutex);
        shared().lines.push_back(std::string(what) + ": " + std::string(reason));
        shared().written.notify_all();
    }
};

}  // namespace qv
