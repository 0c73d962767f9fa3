#pragma once
// The application's serial work queue ("com.quorvantel.work"): one worker thread that runs the
// slow steps (reading a file, ranking, indexing, learning, disk scans) one at a time, in the order
// they were asked for, and hands each result back to the owner's thread (the main thread).
//
// A result is delivered by a queued call on the owner, so results, and the progress reports a
// job sends with `toOwner`, reach the owner in the order the worker produced them. A job is never
// cancelled once queued; whether its result still matters is decided where it is delivered (see
// Freshness.h). Once the owner is destroyed nothing is delivered.
//
// Threads: construct, `run`, `post`, `isIdle` and destroy on the owner's thread; `toOwner` from a
// job. Destroying the queue lets the running job finish, drops the jobs not started and joins the
// worker, so it must be destroyed before anything its jobs use (the owner declares it last).

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace qv {

class WorkQueue final {
public:
    static constexpr const char* label = "com.quorvantel.work";

    // Results go to `owner`'s thread; `owner` must outlive the queue.
    explicit WorkQueue(QObject& owner);
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    // Runs `job()` on the worker after every job asked for before it, then `deliver(result)` on
    // the owner's thread.
    template <typename Job, typename Deliver>
    void run(Job job, Deliver deliver) {
        using Result = std::invoke_result_t<Job&>;
        post([this, job = std::move(job), deliver = std::move(deliver)]() mutable {
            auto result = std::make_shared<Result>(job());
            toOwner([deliver, result] { deliver(std::move(*result)); });
        });
    }

    // Runs `job()` on the worker after every job asked for before it; no result.
    void post(std::function<void()> job);

    // From a running job: runs `task` on the owner's thread, after everything the worker handed
    // over before it.
    void toOwner(std::function<void()> task);

    // True when no job is waiting or running and every result has been delivered.
    bool isIdle() const;

private:
    void work();

    QObject& owner_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    int unfinished_ = 0;  // owner's thread only: jobs asked for whose end was not yet seen there
    std::thread worker_;
};

}  // namespace qv
