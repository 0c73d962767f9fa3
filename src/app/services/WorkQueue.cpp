#include "services/WorkQueue.h"

#include <pthread.h>

namespace qv {

WorkQueue::WorkQueue(QObject& owner) : owner_(owner), worker_([this] { work(); }) {}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    worker_.join();
}

void WorkQueue::post(std::function<void()> job) {
    ++unfinished_;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back([this, job = std::move(job)] {
            job();
            // The job's end is seen on the owner's thread after everything it handed over.
            toOwner([this] { --unfinished_; });
        });
    }
    wake_.notify_one();
}

void WorkQueue::toOwner(std::function<void()> task) {
    QMetaObject::invokeMethod(&owner_, std::move(task), Qt::QueuedConnection);
}

bool WorkQueue::isIdle() const {
    return unfinished_ == 0;
}

void WorkQueue::work() {
    // The kernel keeps at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), "quorvantel-work");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace qv
