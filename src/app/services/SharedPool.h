#pragma once
// Short background steps that must not wait behind the work queue (counting a zip's entries,
// the first listing of Downloads, connecting to the file index): they run on Qt's shared thread
// pool and hand their result to the main thread, where it is dropped when `context` is gone.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

namespace qv {

// Runs `job()` on the shared pool, then `deliver(result)` on the main thread while `context`
// exists. Call on the main thread.
template <typename Job, typename Deliver>
void runOnSharedPool(QObject* context, Job job, Deliver deliver) {
    using Result = std::invoke_result_t<Job&>;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, job = std::move(job), deliver]() mutable {
        auto result = std::make_shared<Result>(job());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, deliver, result]() mutable {
                if (guard) deliver(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

// Counts the steps an owner runs on the shared pool, so that it can tell when none is under way
// or undelivered. Main thread only.
class PoolTasks {
public:
    // `runOnSharedPool` for `context`, counted until `deliver` ran (or `context` went away with
    // this counter).
    template <typename Job, typename Deliver>
    void run(QObject* context, Job job, Deliver deliver) {
        ++running_;
        runOnSharedPool(context, std::move(job), [this, deliver](auto result) mutable {
            --running_;
            deliver(std::move(result));
        });
    }
    bool idle() const { return running_ == 0; }

private:
    int running_ = 0;
};

}  // namespace qv
