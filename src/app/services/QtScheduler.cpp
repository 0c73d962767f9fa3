/*
 * Delayed tasks run through single-shot timers kept by ID until they fire or are cancelled, and a
 * call from another thread first parks its ID in a locked set that the queued start must find
 * again.
 */
#include "services/QtScheduler.h"

#include <QThread>
#include <QTimer>

namespace qv {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

Scheduler::TaskID QtScheduler::schedule(std::chrono::milliseconds delay, Task task) {
    const TaskID id = ++lastID_;
    if (QThread::currentThread() == thread()) {
        start(id, delay, std::move(task));
    } else {
        {
            std::lock_guard lock(queuedMutex_);
            // Inserted before the call is posted, since the owning thread may run it at once and
            // would take a missing ID for a cancelled one.
            queuedStarts_.insert(id);
        }
        QMetaObject::invokeMethod(
            this,
            [this, id, delay, task = std::move(task)] {
                {
                    std::lock_guard lock(queuedMutex_);
                    if (queuedStarts_.erase(id) == 0) return;  // cancelled meanwhile
                }
                start(id, delay, task);
            },
            Qt::QueuedConnection);
    }
    return id;
}

void QtScheduler::cancel(TaskID id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) {
        std::lock_guard lock(queuedMutex_);
        queuedStarts_.erase(id);
        return;
    }
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

void QtScheduler::start(TaskID id, std::chrono::milliseconds delay, Task task) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timers_.emplace(id, timer);
    connect(timer, &QTimer::timeout, this, [this, id, timer, task = std::move(task)] {
        // The entry goes before the task runs, so a task cancelling its own ID finds no timer.
        // Deletion is deferred because this timer is still emitting.
        timers_.erase(id);
        timer->deleteLater();
        task();
    });
    timer->start(delay);
}

}  // namespace qv
