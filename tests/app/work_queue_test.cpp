// The controller's work queue, the freshness of background results, the Qt scheduler and the
// deferred file index.

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "ControllerHarness.h"
#include "fakes/FakeFolderNameQuery.h"
#include "places/DeferredFileIndex.h"
#include "services/Freshness.h"
#include "services/QtScheduler.h"
#include "services/WorkQueue.h"

namespace qv::TestSupport {
namespace {

// Checks how work and its results cross between threads and the Qt event loop: in which order, on
// which thread, and what is dropped when the receiver has gone or the subject has changed. Results
// reach the main thread only while its loop runs, so the tests wait with waitUntil or spin, or
// step a ManualScheduler by hand. Jobs that capture local variables must be finished or cancelled
// before those go out of scope.
TEST(WorkQueue, RunsJobsInOrderOffTheOwnerThreadAndDeliversInOrderOnIt) {
    QObject owner;
    WorkQueue work(owner);
    // Needs no lock: the worker fills it, and the test reads it only once the queue is idle.
    std::vector<int> ran;  // worker only
    std::vector<int> delivered;
    std::vector<std::string> progress;
    std::atomic<bool> offMain{true};
    QThread* const main = QThread::currentThread();
    for (int i = 0; i < 20; ++i) {
        // `i` is captured by value because the job may run long after the loop has moved on.
        work.run(
            [&, i] {
                if (QThread::currentThread() == main) offMain = false;
                ran.push_back(i);
                // Sent before the job returns, so this progress has to arrive ahead of the job's
                // own result.
                work.toOwner([&progress, i] { progress.push_back("p" + std::to_string(i)); });
                return i;
            },
            [&](int value) {
                EXPECT_EQ(QThread::currentThread(), main);
                progress.push_back("r" + std::to_string(value));
                delivered.push_back(value);
            });
    }
    // The deliveries need this thread's event loop, which hasn't run yet, so the queue can't be
    // idle even if the worker is already done.
    EXPECT_FALSE(work.isIdle());
    ASSERT_TRUE(waitUntil([&] { return work.isIdle(); }));
    EXPECT_TRUE(offMain);
    ASSERT_EQ(delivered.size(), 20u);
    // Each job leaves two entries: job 3 has "p3" at index 6 and "r3" at index 7.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(delivered[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(progress[static_cast<std::size_t>(2 * i)], "p" + std::to_string(i));
        EXPECT_EQ(progress[static_cast<std::size_t>(2 * i + 1)], "r" + std::to_string(i));
    }
    EXPECT_EQ(ran, delivered);
}

TEST(WorkQueue, NothingIsDeliveredToAnOwnerThatIsGone) {
    // Atomic because the worker sets it while this thread polls it. The polling sleeps without
    // running the event loop, so the result can't be delivered before the owner is destroyed.
    std::atomic<bool> finished{false};
    bool delivered = false;
    {
        auto owner = std::make_unique<QObject>();
        auto work = std::make_unique<WorkQueue>(*owner);
        work->run(
            [&] {
                finished = true;
                return 1;
            },
            [&](int) { delivered = true; });
        while (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The queue goes before the owner it was given a reference to.
        work.reset();
        owner.reset();
    }
    // Runs the loop so that a delivery still waiting would show itself.
    spin(std::chrono::milliseconds(50));
    EXPECT_FALSE(delivered);
}

TEST(Freshness, ATicketHoldsUntilTheSubjectIsRenewedEvenUnderTheSameKey) {
    Freshness<std::string> current;
    current.renew("/a.pdf");
    const auto first = current.ticket();
    EXPECT_TRUE(current.holds(first));
    // The key is the same but the subject was renewed, so comparing keys alone would wrongly
    // accept the old ticket.
    current.renew("/a.pdf");
    EXPECT_FALSE(current.holds(first));
    EXPECT_EQ(current.ticket().key, "/a.pdf");
    const auto second = current.ticket();
    current.renew("/b.pdf");
    EXPECT_FALSE(current.holds(second));
}

TEST(QtScheduler, RunsTasksAfterTheirDelayOnItsThreadAndCancelsThem) {
    QtScheduler scheduler;
    std::vector<int> order;
    const auto cancelled = scheduler.schedule(std::chrono::milliseconds(10), [&] { order.push_back(9); });
    scheduler.schedule(std::chrono::milliseconds(0), [&] { order.push_back(1); });
    // Even a delay of zero waits for the event loop.
    EXPECT_TRUE(order.empty());  // never inside the call
    scheduler.cancel(cancelled);
    // From another thread: started on the scheduler's thread; a cancel before the start holds.
    Scheduler::TaskID fromThread = 0;
    // The join makes it safe to read `fromThread` afterwards without a lock.
    std::thread([&] {
        fromThread = scheduler.schedule(std::chrono::milliseconds(20), [&] {
            EXPECT_EQ(QThread::currentThread(), scheduler.thread());
            order.push_back(3);
        });
    }).join();
    std::thread([&] { scheduler.schedule(std::chrono::milliseconds(5), [&] { order.push_back(8); }); })
        .join();
    // The second thread's ID wasn't kept. Adding 1 relies on the scheduler handing out consecutive
    // IDs.
    scheduler.cancel(fromThread + 1);
    // Scheduled after the other threads' tasks, whose timers start only once this thread's loop
    // runs, and with a delay far beyond theirs: a loaded machine may start them late.
    scheduler.schedule(std::chrono::milliseconds(400), [&] { order.push_back(2); });
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    // Time for the cancelled tasks, with delays of 10 and 5 ms, to show up as 9 or 8 if a cancel
    // had failed.
    spin(std::chrono::milliseconds(80));
    EXPECT_EQ(order, (std::vector<int>{1, 3, 2}));
}

TEST(DeferredFileIndex, FindsNothingUntilTheServiceArrivesThenForwards) {
    ManualScheduler scheduler;
    DeferredFileIndex index(scheduler);
    std::optional<std::vector<std::string>> answer;
    auto run = index.start({std::nullopt, {"tax"}}, 10,
                           [&](std::vector<std::string> paths) { answer = std::move(paths); });
    // Even an empty answer doesn't come inside start(); it waits for the scheduler.
    EXPECT_FALSE(answer);
    scheduler.runReady();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->empty());
    EXPECT_FALSE(index.covers("/home/ann"));

    // A run destroyed before its answer never answers.
    answer.reset();
    run = index.start({}, 10, [&](std::vector<std::string> paths) { answer = std::move(paths); });
    run.reset();
    scheduler.runReady();
    EXPECT_FALSE(answer);

    auto service = std::make_shared<FakeFolderNameQuery>();
    service->coveredFolders = {"/home/ann"};
    index.attach(service);
    // Asked from a worker thread, as the folder search does.
    bool covered = false;
    // The join makes the plain bool safe to read on this thread.
    std::thread([&] { covered = index.covers("/home/ann"); }).join();
    EXPECT_TRUE(covered);
    run = index.start({std::nullopt, {"tax"}}, 10,
                      [&](std::vector<std::string> paths) { answer = std::move(paths); });
    // With a service attached, the search reaches it within the call, without a turn of the
    // scheduler.
    ASSERT_EQ(service->started.size(), 1u);
    EXPECT_TRUE(service->finish({"/home/ann/Tax"}));
    EXPECT_EQ(answer, std::vector<std::string>{"/home/ann/Tax"});
}

}  // namespace
}  // namespace qv::TestSupport
