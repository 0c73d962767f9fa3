#pragma once
// A Scheduler whose time moves only when told; for tests. Tasks run on the thread that calls
// `advance` or `runReady`, in order of due time, then of scheduling.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/Scheduler.h"

namespace qv {

class ManualScheduler final : public Scheduler {
public:
    TaskID schedule(std::chrono::milliseconds delay, Task task) override {
        std::lock_guard lock(mutex_);
        const TaskID id = ++lastID_;
        tasks_.emplace(std::make_pair(now_ + delay, id), std::move(task));
        changed_.notify_all();
        return id;
    }

    void cancel(TaskID id) override {
        std::lock_guard lock(mutex_);
        std::erase_if(tasks_, [id](const auto& entry) { return entry.first.second == id; });
    }

    // Moves time forward by `by`, running every task that falls due on the way (tasks scheduled
    // by those tasks too, when they fall due within the step).
    void advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds until = [&] {
            std::lock_guard lock(mutex_);
            return now_ + by;
        }();
        while (auto task = takeDue(until)) (*task)();
        std::lock_guard lock(mutex_);
        now_ = until;
    }

    // Runs the tasks already due now.
    void runReady() { advance(std::chrono::milliseconds(0)); }

    // Waits up to `timeout` of real time until a task is due now (one posted from another
    // thread, for instance); true when one is.
    bool waitForReady(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] {
            return !tasks_.empty() && tasks_.begin()->first.first <= now_;
        });
    }

    std::size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    std::optional<Task> takeDue(std::chrono::milliseconds until) {
        std::lock_guard lock(mutex_);
        if (tasks_.empty() || tasks_.begin()->first.first > until) return std::nullopt;
        auto node = tasks_.extract(tasks_.begin());
        now_ = std::max(now_, node.key().first);
        return std::move(node.mapped());
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::milliseconds now_{0};                                    // guarded by mutex_
    TaskID lastID_ = 0;                                                   // guarded by mutex_
    std::map<std::pair<std::chrono::milliseconds, TaskID>, Task> tasks_;  // guarded by mutex_
};

}  // namespace qv
