#pragma once
// Delayed work on the owner's thread. The engine's debounced services (the folder-name query's
// typing delay, for one) run their delayed steps through this interface; the application supplies
// one driven by its event loop (single-shot timers on the main thread), tests a manual one.

#include <chrono>
#include <cstdint>
#include <functional>

namespace qv {

class Scheduler {
public:
    using Task = std::function<void()>;
    using TaskID = std::uint64_t;

    virtual ~Scheduler() = default;

    // Runs `task` once on the scheduler's thread, `delay` from now (a zero delay: at the next
    // turn of its loop, never inside this call). Safe to call from any thread. Returns an
    // identifier for `cancel`, never 0.
    virtual TaskID schedule(std::chrono::milliseconds delay, Task task) = 0;

    // Drops the task if it has not started; harmless for an unknown, finished or running task.
    // Called on the scheduler's thread, it guarantees the task will not start afterwards.
    virtual void cancel(TaskID id) = 0;
};

}  // namespace qv
