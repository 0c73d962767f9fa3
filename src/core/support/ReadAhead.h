#pragma once
// Work done ahead of a caller that needs the results strictly in order. The caller queues items in
// the order it will want them and gets a ticket for each; a few threads of the object's own
// compute `read(item)` for queued items up to `window` tickets beyond the last one the caller
// took; `take` hands a result over, computing it on the calling thread when no thread has begun
// it. Every result is the one `read` gives for its item; only when it is computed changes. What
// the caller does not want it `drop`s.
//
// Thread rules: one caller thread queues, takes and drops, taking and dropping tickets in
// increasing order. `read` runs on the object's threads and on the caller's, several at once, so
// it must be safe to call concurrently and must not throw. Destroying the object waits for the
// reads in progress and throws away the results not taken.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace qv {

template <typename Item, typename Result>
class ReadAhead final {
public:
    using Read = std::function<Result(const Item&)>;

    // Starts `threads` threads (none: every read is done by `take`).
    ReadAhead(Read read, unsigned threads, std::size_t window)
        : read_(std::move(read)), window_(window) {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }

    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues `item`; returns its ticket.
    std::size_t add(Item item) {
        const std::lock_guard lock(mutex_);
        const std::size_t ticket = first_ + slots_.size();
        slots_.push_back(Slot{std::move(item), State::queued, std::nullopt});
        wakeIdleThread();
        return ticket;
    }

    // The result for `ticket`: ready, awaited from the thread reading it, or read now.
    Result take(std::size_t ticket) {
        std::unique_lock lock(mutex_);
        Slot& slot = slotOf(ticket);
        if (slot.state == State::queued) {
            slot.state = State::reading;
            lock.unlock();
            Result result = read_(slot.item);
            lock.lock();
            finish(ticket);
            return result;
        }
        awaited_ = ticket;
        ready_.wait(lock, [&] { return slot.state == State::ready; });
        awaited_.reset();
        Result result = std::move(*slot.result);
        finish(ticket);
        return result;
    }

    // Gives up `ticket`: it is not read, or its result is thrown away.
    void drop(std::size_t ticket) {
        const std::lock_guard lock(mutex_);
        Slot& slot = slotOf(ticket);
        if (slot.state == State::reading) {
            slot.state = State::dropped;  // the reading thread finishes it
            return;
        }
        finish(ticket);
    }

private:
    enum class State { queued, reading, ready, dropped, done };

    struct Slot {
        Item item;
        State state;
        std::optional<Result> result;
    };

    Slot& slotOf(std::size_t ticket) { return slots_[ticket - first_]; }

    // Marks the ticket done, forgets the done slots at the front and lets a waiting thread read
    // on, the window having moved. Called under the lock.
    void finish(std::size_t ticket) {
        slotOf(ticket).state = State::done;
        taken_ = std::max(taken_, ticket + 1);
        while (!slots_.empty() && slots_.front().state == State::done) {
            slots_.pop_front();
            ++first_;
        }
        wakeIdleThread();
    }

    // Wakes one thread that waits for work, when one does and there is work. Waking costs a system
    // call, so it is done only then. Called under the lock.
    void wakeIdleThread() {
        if (idle_ > 0 && nextToRead()) work_.notify_one();
    }

    // The first queued ticket a thread may read now; absent when there is none.
    std::optional<std::size_t> nextToRead() {
        for (std::size_t ticket = std::max(first_, taken_);
             ticket < first_ + slots_.size() && ticket < taken_ + window_; ++ticket) {
            if (slotOf(ticket).state == State::queued) return ticket;
        }
        return std::nullopt;
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            std::optional<std::size_t> ticket;
            ++idle_;
            work_.wait(lock, [&] { return stopping_ || (ticket = nextToRead()).has_value(); });
            --idle_;
            if (stopping_) return;
            slotOf(*ticket).state = State::reading;
            const Item& item = slotOf(*ticket).item;  // slots are not moved while being read
            lock.unlock();
            Result result = read_(item);
            lock.lock();
            Slot& slot = slotOf(*ticket);
            if (slot.state == State::dropped) {
                finish(*ticket);
            } else {
                slot.result = std::move(result);
                slot.state = State::ready;
                if (awaited_ == ticket) ready_.notify_one();
            }
        }
    }

    const Read read_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable work_;   // a thread waits for something to read
    std::condition_variable ready_;  // the caller waits for the result of `awaited_`
    std::deque<Slot> slots_;         // guarded by mutex_; the slot of ticket t at t - first_
    std::size_t first_ = 0;          // guarded by mutex_; the ticket of the front slot
    std::size_t taken_ = 0;          // guarded by mutex_; one past the last ticket taken or dropped
    std::optional<std::size_t> awaited_;  // guarded by mutex_
    unsigned idle_ = 0;                   // guarded by mutex_; threads waiting for work
    bool stopping_ = false;               // guarded by mutex_
    std::vector<std::thread> threads_;
};

}  // namespace qv
