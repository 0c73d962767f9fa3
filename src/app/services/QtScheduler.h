#pragma once
// The engine's Scheduler on the Qt event loop of the thread that made it (the main thread): each
// task is a single-shot timer there. Used for every delay and debounce of the services, so
// tests can swap in the engine's ManualScheduler.
//
// Threads: `schedule` from any thread (from another thread the timer is started by a queued
// call); `cancel` and destruction on the owning thread. Tasks not yet run when the object is
// destroyed never run.

#include <QObject>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/Scheduler.h"

class QTimer;

namespace qv {

class QtScheduler final : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);

    TaskID schedule(std::chrono::milliseconds delay, Task task) override;
    void cancel(TaskID id) override;

private:
    void start(TaskID id, std::chrono::milliseconds delay, Task task);

    std::atomic<TaskID> lastID_{0};
    std::unordered_map<TaskID, QTimer*> timers_;  // owning thread only
    // Scheduled from another thread, their timers not yet made; a cancel takes them out.
    std::mutex queuedMutex_;
    std::unordered_set<TaskID> queuedStarts_;
};

}  // namespace qv
