/*
 * Exercises `FileEventStream` against real temporary folders, through real inotify watches. A test
 * hands the stream callbacks that write into an `EventLog`, starts it, changes the tree and waits
 * on the log from its own thread while the stream delivers from another. Where watch requests
 * themselves matter, a `WatchSeam` sits in front of `inotify_add_watch`. Logs and seams are
 * declared before the stream that uses them, because the stream's callbacks point back into them
 * and must not outlive them. Claims that something did not happen rest on a marker file made last:
 * once it is reported, what came before it has been seen too.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "fakes/RecordedFailures.h"
#include "platform/FileEvents.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::TempTree;
namespace Flag = FileEventFlag;

// A wait returns as soon as its condition holds, so this length costs time only when an
// expectation fails.
constexpr auto waitLimit = 20s;  // generous: the machine may be loaded

// Collects the batches of one stream and lets the test wait for what it expects.
class EventLog {
public:
    // The returned closure holds a plain pointer to this log, so the log must outlive the stream
    // that is given it.
    FileEventStream::Callback callback() {
        return [this](std::vector<FileEvent> batch) {
            const std::lock_guard lock(mutex_);
            // The time is taken under the lock, at delivery, so stamps never run backwards along
            // the list. The two latency tests compare these stamps.
            batches_.push_back({std::chrono::steady_clock::now(), std::move(batch)});
            changed_.notify_all();
        };
    }

    // Waits until some event satisfies `match`; true when one did before the deadline.
    bool waitFor(const std::function<bool(const FileEvent&)>& match) {
        std::unique_lock lock(mutex_);
        // The search starts over from the first batch at each wakeup, so an event that came in
        // before the call counts as well and the wait then ends at once. On timeout `wait_for`
        // returns the predicate's last value, which is false if nothing matched.
        return changed_.wait_for(lock, waitLimit, [&] {
            for (const auto& batch : batches_) {
                if (std::any_of(batch.events.begin(), batch.events.end(), match)) return true;
            }
            return false;
        });
    }
    // The flags must be equal, not merely contained: waiting for `itemCreated` is not satisfied by
    // a folder reported as `itemCreated | itemIsDir`.
    bool waitFor(const std::string& path, std::uint32_t flags) {
        return waitFor([&](const FileEvent& e) { return e.path == path && e.flags == flags; });
    }

    // Waits until the event was reported `times` times or more.
    bool waitForTimes(const std::string& path, std::uint32_t flags, std::size_t times) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] {
            std::size_t seen = 0;
            for (const auto& batch : batches_) {
                // Repeats of one event may be spread over several batches, so the counts are added
                // up: one in the first batch and two in the next satisfy a wait for 3.
                seen += static_cast<std::size_t>(
                    std::count(batch.events.begin(), batch.events.end(), FileEvent{path, flags}));
            }
            return seen >= times;
        });
    }

    // Flattens the batches in order of arrival and returns a copy, which the caller can walk
    // without the lock while the stream goes on delivering.
    std::vector<FileEvent> events() {
        const std::lock_guard lock(mutex_);
        std::vector<FileEvent> all;
        for (const auto& batch : batches_) {
            all.insert(all.end(), batch.events.begin(), batch.events.end());
        }
        return all;
    }
    // Takes the lock through `events()`, so it must not be called with `mutex_` held. The number
    // is a snapshot; a test that expects exactly 0 or 1 has to wait first for something that is
    // reported later.
    std::size_t count(const std::string& path, std::uint32_t flags) {
        const auto all = events();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), FileEvent{path, flags}));
    }

    struct Batch {
        std::chrono::steady_clock::time_point at;
        std::vector<FileEvent> events;
    };
    std::vector<Batch> batches() {
        const std::lock_guard lock(mutex_);
        return batches_;
    }

    // Records the stream's reports of unwatched folders; the first marks the end of its setup.
    FileEventStream::GapsCallback gapsCallback() {
        // Like `callback()`, this captures the log by pointer. Both closures notify the same
        // condition variable, and each waiter checks its own predicate, so a wakeup meant for
        // another wait does no harm.
        return [this](WatchGaps gaps) {
            const std::lock_guard lock(mutex_);
            gapReports_.push_back(gaps);
            changed_.notify_all();
        };
    }
    // Waits until `count` gap reports arrived (the first: the stream's setup has ended).
    bool waitForGapReports(std::size_t count) {
        // The number is counted over the log's whole life, not from this call. A test that starts
        // a stream again must therefore wait for one more than it has already seen.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return gapReports_.size() >= count; });
    }
    bool waitForSetUp() { return waitForGapReports(1); }
    std::vector<WatchGaps> gapReports() {
        const std::lock_guard lock(mutex_);
        return gapReports_;
    }

private:
    // Guards both vectors; the condition variable is notified after each addition to either of
    // them.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Batch> batches_;
    std::vector<WatchGaps> gapReports_;
};

// A short latency keeps the tests fast, and `true` is the setting that sends a first batch without
// holding it back, as `NoDeferSpacesLaterBatchesByTheLatency` shows.
FileEventStreamOptions quick() {
    return {50ms, true};
}

// Stands between a stream and `inotify_add_watch`: records which folder each watch was asked for
// and on which thread, fails the folders whose name begins with a chosen prefix with a chosen
// error, and can hold the first watch asked for below the root until the test lets it go.
class WatchSeam {
public:
    // Paths are compared as text, so the root must be spelled just as the stream passes it to the
    // watch call; otherwise the root itself would be taken for a folder below it.
    explicit WatchSeam(std::string root) : root_(std::move(root)) {}

    // Only the last component of a path is compared, and an empty prefix, the initial state, fails
    // nothing.
    void failNamesStartingWith(std::string prefix, int error) {
        const std::lock_guard lock(mutex_);
        failPrefix_ = std::move(prefix);
        failError_ = error;
    }
    void holdFirstBelowRoot() {
        const std::lock_guard lock(mutex_);
        holding_ = true;
    }

    FileEventStream::AddWatch addWatch() {
        // Runs on whichever thread asks for the watch, so all state is touched under the lock. The
        // closure points to the seam, which must outlive the stream.
        return [this](int fd, const char* folder, std::uint32_t mask) {
            const std::string path = folder;
            std::unique_lock lock(mutex_);
            // Recorded before the hold and before the chosen failure, so `calls()` also lists
            // requests that are still held or that were refused.
            calls_.push_back({path, std::this_thread::get_id()});
            // Clearing `holding_` makes this happen once; later folders pass straight through.
            // Waiting on the condition variable gives up the mutex, so the test can call
            // `release()` or `calls()` meanwhile. `released_` is not set back, so a second hold
            // needs a new seam.
            if (holding_ && path != root_) {
                holding_ = false;
                held_ = true;
                changed_.notify_all();
                // Bounded, so that a stream walking on its caller's thread fails the test
                // instead of hanging it.
                if (!changed_.wait_for(lock, waitLimit, [&] { return released_; })) {
                    holdRanOut_ = true;
                }
            }
            // Takes what follows the last slash: "/t/full1" gives "full1". Without a slash, `npos
            // + 1` wraps to 0 and the whole text is the name.
            const std::string name = path.substr(path.rfind('/') + 1);
            if (!failPrefix_.empty() && name.starts_with(failPrefix_)) {
                // The same answer the system call gives on failure: -1, with the reason in
                // `errno`. The kernel is not asked, so no watch exists for this folder.
                errno = failError_;
                return -1;
            }
            // The system call needs none of the seam's state, so the lock is given up before it.
            lock.unlock();
            return ::inotify_add_watch(fd, folder, mask);
        };
    }

    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, waitLimit, [&] { return held_; });
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // True when the held watch went on by timeout instead of by `release()`, in which case the
    // test has not shown what it set out to show.
    bool holdRanOut() {
        const std::lock_guard lock(mutex_);
        return holdRanOut_;
    }

    struct Call {
        std::string folder;
        std::thread::id thread;
    };
    std::vector<Call> calls() {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    const std::string root_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string failPrefix_;
    int failError_ = 0;
    bool holding_ = false;
    bool held_ = false;
    bool released_ = false;
    bool holdRanOut_ = false;
    std::vector<Call> calls_;
};

TEST(FileEventStream, ReportsFilesAndFoldersCreatedDeepInTheTree) {
    TempTree tree;
    tree.folder("a/b/c");
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    // The folders below the root are watched only once the setup has ended. A file made in `a/b/c`
    // before that could be missed, as what is already there when the walk arrives is not reported.
    ASSERT_TRUE(log.waitForSetUp());
    EXPECT_TRUE(stream.isRunning());

    const std::string file = tree.file("a/b/c/report.pdf");
    const std::string folder = tree.folder("a/b/new");
    const std::string top = tree.file("top.txt");
    EXPECT_TRUE(log.waitFor(file, Flag::itemCreated));
    EXPECT_TRUE(log.waitFor(folder, Flag::itemCreated | Flag::itemIsDir));
    EXPECT_TRUE(log.waitFor(top, Flag::itemCreated));
}

TEST(FileEventStream, ReportsRemovalAndRenameUnderBothPaths) {
    TempTree tree;
    const std::string doomed = tree.file("docs/old.txt");
    const std::string before = tree.file("docs/a.pdf");
    const std::string folder = tree.folder("docs/Taxes");
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());

    std::filesystem::remove(doomed);
    // A rename inside the tree is expected as two events with the same flag, one under the old
    // path and one under the new.
    std::filesystem::rename(before, tree.path("docs/b.pdf"));
    std::filesystem::rename(folder, tree.path("docs/Taxes 2025"));
    EXPECT_TRUE(log.waitFor(doomed, Flag::itemRemoved));
    EXPECT_TRUE(log.waitFor(before, Flag::itemRenamed));
    EXPECT_TRUE(log.waitFor(tree.path("docs/b.pdf"), Flag::itemRenamed));
    EXPECT_TRUE(log.waitFor(folder, Flag::itemRenamed | Flag::itemIsDir));
    EXPECT_TRUE(log.waitFor(tree.path("docs/Taxes 2025"), Flag::itemRenamed | Flag::itemIsDir));

    // The renamed folder is still watched, under its new name.
    const std::string inside = tree.file("docs/Taxes 2025/receipt.pdf");
    EXPECT_TRUE(log.waitFor(inside, Flag::itemCreated));
    // The watch on this folder was set under its old name. That the removal is expected under the
    // new one shows that the stream's own record of paths was changed by the rename.
    std::filesystem::remove_all(tree.path("docs/Taxes 2025"));
    EXPECT_TRUE(log.waitFor(tree.path("docs/Taxes 2025"), Flag::itemRemoved | Flag::itemIsDir));
}

// Asked for, a file closed after writing is reported, in the root and below, once per closing;
// a file only read is not. Not asked for, no closing is reported at all.
TEST(FileEventStream, FilesClosedAfterWritingAreReportedWhenAskedFor) {
    TempTree tree;
    tree.folder("Sub");
    const std::string read = tree.file("read.pdf", "read");
    EventLog log;
    FileEventStreamOptions options = quick();
    options.fileWrites = true;
    FileEventStream stream(tree.root(), options, log.callback(), log.gapsCallback());
    EventLog silent;
    FileEventStream without(tree.root(), quick(), silent.callback(), silent.gapsCallback());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(without.start());
    // Both streams must have reached `Sub` before anything is written, because the closings are
    // counted exactly.
    ASSERT_TRUE(log.waitForSetUp());
    ASSERT_TRUE(silent.waitForSetUp());

    const std::string top = tree.path("top.pdf");
    {
        // Flushing halfway makes two separate writes but one closing, so this block accounts for
        // one event. Together with the append further down, `top` reaches the expected 2.
        std::ofstream file(top);
        file << "one";
        file.flush();
        file << "two";
    }
    // The unnamed stream is destroyed at the end of the statement, which closes the file there and
    // then.
    std::ofstream(tree.path("Sub/deep.pdf")) << "deep";
    std::ofstream(top, std::ios::app) << "three";
    std::ifstream(read).get();
    // Made last, so that once either stream has reported it, the closings before it have been
    // reported too and the counts are final.
    const std::string marker = tree.file("marker");
    EXPECT_TRUE(log.waitFor(marker, Flag::itemWritten));
    EXPECT_TRUE(silent.waitFor(marker, Flag::itemCreated));
    EXPECT_EQ(log.count(top, Flag::itemWritten), 2u);
    EXPECT_EQ(log.count(tree.path("Sub/deep.pdf"), Flag::itemWritten), 1u);
    EXPECT_EQ(log.count(read, Flag::itemWritten), 0u);
    // Tests the single bit, so a closing would also be caught if it were joined with another flag
    // in one event.
    for (const FileEvent& event : silent.events()) EXPECT_EQ(event.flags & Flag::itemWritten, 0u);
}

TEST(FileEventStream, NothingFromBeforeTheStart) {
    TempTree tree;
    tree.file("already.pdf");
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    // Compares the whole log, not just the old file's path, so a stray event for anything that
    // existed before the start would fail here.
    EXPECT_EQ(log.events(), (std::vector<FileEvent>{{marker, Flag::itemCreated}}));
}

// A consumer that fails neither ends the stream nor goes unheard: what a callback threw is logged,
// what it was handed is gone, and later changes still arrive.
TEST(FileEventStream, AFailingConsumerIsLoggedAndTheStreamGoesOn) {
    const RecordedFailures failures;
    TempTree tree;
    EventLog log;
    std::atomic<bool> failed{false};
    FileEventStream stream(
        tree.root(), quick(),
        [&, record = log.callback()](std::vector<FileEvent> batch) {
            // `exchange` returns the value from before: false for the first batch, which throws
            // before it is recorded, and true for those that follow, which reach the log.
            if (!failed.exchange(true)) throw std::runtime_error("the consumer's queue is full");
            record(std::move(batch));
        },
        [](WatchGaps) { throw 42; });
    // The gaps callback throws an `int`, which has no message to pass on; hence the "unknown type"
    // line expected below, beside the batch's failure that keeps its `what()` text.
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(failures.waitFor(1));  // the report of gaps at the end of the setup
    // Made only after the first failure was logged, which fixes the order of the two lines.
    // Waiting for the second failure before making the marker keeps the marker out of the batch
    // that is lost.
    const std::string lost = tree.file("lost.pdf");
    ASSERT_TRUE(failures.waitFor(2));
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    EXPECT_EQ(log.count(lost, Flag::itemCreated), 0u);
    EXPECT_EQ(failures.lines(),
              (std::vector<std::string>{
                  "Couldn't take in which folders are left unwatched: an error of unknown type",
                  "Couldn't take in the changes seen in a watched folder; they are passed over: "
                  "the consumer's queue is full"}));
}

// Files written into a folder right after it was made can land before the folder's watch
// exists, or between the watch and the listing of the new folder; each is reported exactly once.
TEST(FileEventStream, ContentsOfANewFolderAreReportedOnce) {
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback());
    ASSERT_TRUE(stream.start());

    std::vector<std::string> expected;
    for (int round = 0; round < 5; ++round) {
        const std::string folder = tree.path("new " + std::to_string(round));
        // Three levels are made in one go, so the inner ones may exist before the stream has a
        // watch on the outermost. The stream must find them by listing instead of by an event.
        std::filesystem::create_directories(folder + "/deep/er");
        for (int i = 0; i < 400; ++i) {
            // Even numbers go into the inner folder and odd ones into its parent, 200 each per
            // round and 2000 files over the five rounds. The many files make it likely that some
            // land in the narrow moments of the setup.
            const std::string name =
                (i % 2 == 0 ? "/deep/er/file" : "/deep/file") + std::to_string(i);
            std::ofstream(folder + name) << "x";
            expected.push_back(folder + name);
        }
    }
    for (const auto& path : expected) {
        ASSERT_TRUE(log.waitFor(path, Flag::itemCreated)) << path;
    }
    // Waiting for each path shows only that it came at least once. A second report of it would
    // precede this marker, so the counts taken after it can be exact.
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    for (const auto& path : expected) EXPECT_EQ(log.count(path, Flag::itemCreated), 1U) << path;
    // A folder found by the listing is held to the same rule as the files: reported, and only
    // once.
    EXPECT_EQ(log.count(tree.path("new 0/deep"), Flag::itemCreated | Flag::itemIsDir), 1U);
}

// A file renamed into place inside a new folder, while the folder is being watched and listed,
// is reported once: by the listing or by the rename, not by both.
TEST(FileEventStream, AFileRenamedIntoANewFolderIsReportedOnce) {
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback());
    ASSERT_TRUE(stream.start());

    std::vector<std::string> expected;
    for (int round = 0; round < 40; ++round) {
        const std::string folder = tree.path("new " + std::to_string(round));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < 50; ++i) {
            const std::string partial = folder + "/file" + std::to_string(i) + ".pdf.part";
            std::ofstream(partial) << "x";
            std::filesystem::rename(partial, folder + "/file" + std::to_string(i) + ".pdf");
            expected.push_back(folder + "/file" + std::to_string(i) + ".pdf");
        }
    }
    // Either flag is right, depending on timing: a listing that finds the final name reports a
    // creation, while a rename seen by the watch reports a renaming. Reports under the ".part"
    // name are not looked at.
    const auto reported = [&](const FileEvent& event, const std::string& path) {
        return event.path == path &&
               (event.flags == Flag::itemCreated || event.flags == Flag::itemRenamed);
    };
    for (const auto& path : expected) {
        ASSERT_TRUE(log.waitFor([&](const FileEvent& e) { return reported(e, path); })) << path;
    }
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    const std::vector<FileEvent> all = log.events();
    for (const auto& path : expected) {
        // Both flags are counted together, so one creation plus one renaming of the same path
        // gives 2 and fails.
        const auto times =
            std::count_if(all.begin(), all.end(), [&](const auto& e) { return reported(e, path); });
        EXPECT_EQ(times, 1) << path;
    }
}

TEST(FileEventStream, AFolderMovedInIsWatchedButItsContentsAreNotNew) {
    TempTree outside;
    outside.file("Photos/one.jpg");
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback());
    ASSERT_TRUE(stream.start());

    // Renaming works only within one file system, so both temporary trees have to lie on the same
    // one. The stream sees just the arriving half of the move, and still reports it as a rename.
    std::filesystem::rename(outside.path("Photos"), tree.path("Photos"));
    ASSERT_TRUE(log.waitFor(tree.path("Photos"), Flag::itemRenamed | Flag::itemIsDir));
    const std::string later = tree.file("Photos/two.jpg");
    ASSERT_TRUE(log.waitFor(later, Flag::itemCreated));
    // Read after the later file has been reported, so the listing of the moved folder had its
    // chance to report the old photo wrongly.
    EXPECT_EQ(log.count(tree.path("Photos/one.jpg"), Flag::itemCreated), 0U);
}

TEST(FileEventStream, AFolderMovedOutIsNoLongerWatched) {
    TempTree tree;
    tree.folder("Box");
    TempTree outside;
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    // `Box` must have a watch of its own before it is moved out, or there would be nothing for the
    // stream to drop.
    ASSERT_TRUE(log.waitForSetUp());

    std::filesystem::rename(tree.path("Box"), outside.path("Box"));
    // The stream has to have handled the move before the next file is made; until then the watch,
    // which follows the folder and not its path, could still report it.
    ASSERT_TRUE(log.waitFor(tree.path("Box"), Flag::itemRenamed | Flag::itemIsDir));
    outside.file("Box/gone.txt");
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    for (const auto& event : log.events()) {
        // Searches the path for the file's name, because a leftover watch would report it under
        // the old path in the tree, not where it now lies.
        EXPECT_EQ(event.path.find("gone.txt"), std::string::npos) << event.path;
    }
}

TEST(FileEventStream, LinksToFoldersAreNotFollowed) {
    TempTree outside;
    TempTree tree;
    std::filesystem::create_directory_symlink(outside.root(), tree.path("link"));
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());

    outside.file("elsewhere.txt");
    const std::string marker = tree.file("marker");
    ASSERT_TRUE(log.waitFor(marker, Flag::itemCreated));
    // The link was there before the start and so brings no event of its own, which leaves the
    // marker as the only entry.
    EXPECT_EQ(log.events(), (std::vector<FileEvent>{{marker, Flag::itemCreated}}));
}

TEST(FileEventStream, ARootThatIsALinkIsFollowedAndKeepsItsSpelling) {
    TempTree target;
    TempTree tree;
    const std::string link = tree.path("Downloads");
    std::filesystem::create_directory_symlink(target.root(), link);
    EventLog log;
    // The trailing slash is dropped but the link is not resolved: `root()` and the event paths
    // both use the link's spelling, not the target's. There is no wait for the setup here, as
    // `start()` itself has already put the watch on the root.
    FileEventStream stream(link + "/", quick(), log.callback());
    ASSERT_TRUE(stream.start());
    EXPECT_EQ(stream.root(), link);
    target.file("a.pdf");
    EXPECT_TRUE(log.waitFor(link + "/a.pdf", Flag::itemCreated));
}

// `start()` watches the root and leaves the walk below it to the stream's thread: it returns
// while that walk is held at its first folder.
TEST(FileEventStream, StartReturnsBeforeTheTreeBelowTheRootIsWatched) {
    TempTree tree;
    for (const char* folder : {"a/b/c", "a/d", "e"}) tree.folder(folder);
    WatchSeam seam(tree.root());
    seam.holdFirstBelowRoot();
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback(),
                           seam.addWatch());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(seam.waitUntilHeld());
    EXPECT_TRUE(log.gapReports().empty());  // the setup has not ended
    seam.release();
    ASSERT_TRUE(log.waitForSetUp());
    // Were the walk to run inside `start()`, nobody could release it and the hold would end by
    // timeout; this check tells that apart from a proper release.
    EXPECT_FALSE(seam.holdRanOut());
    EXPECT_EQ(log.gapReports(), std::vector<WatchGaps>{WatchGaps{}});

    const auto calls = seam.calls();
    std::vector<std::string> watched;
    for (const auto& call : calls) {
        watched.push_back(call.folder);
        const bool onCaller = call.thread == std::this_thread::get_id();
        // Comparing the two truths checks both directions at once: the root is asked for on the
        // calling thread, and each other folder is not.
        EXPECT_EQ(onCaller, call.folder == tree.root()) << call.folder;
    }
    std::sort(watched.begin(), watched.end());
    // Sorted, since the order of the walk is left open. Comparing whole lists also fails if a
    // folder is asked for twice.
    EXPECT_EQ(watched, (std::vector<std::string>{tree.root(), tree.path("a"), tree.path("a/b"),
                                                 tree.path("a/b/c"), tree.path("a/d"),
                                                 tree.path("e")}));

    const std::string deep = tree.file("a/b/c/report.pdf");
    EXPECT_TRUE(log.waitFor(deep, Flag::itemCreated));
}

// Folders the system has no watches left for are counted, the rest of the tree is watched, and a
// folder that appears later without a watch is reported again, as lost events too.
TEST(FileEventStream, RunningOutOfWatchesIsReported) {
    TempTree tree;
    for (const char* folder : {"ok/deep", "full1/inner", "full2"}) tree.folder(folder);
    WatchSeam seam(tree.root());
    // `ENOSPC` is what `inotify_add_watch` gives when the user's limit of watches is reached, so
    // the test needs no real shortage.
    seam.failNamesStartingWith("full", ENOSPC);
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback(),
                           seam.addWatch());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());
    // `full1` and `full2` make 2. The folder inside `full1` is not counted on its own, because the
    // walk does not go into a folder it could not watch.
    EXPECT_EQ(log.gapReports(), std::vector<WatchGaps>{{.overLimit = 2}});

    const std::string deep = tree.file("ok/deep/report.pdf");
    EXPECT_TRUE(log.waitFor(deep, Flag::itemCreated));
    const std::string later = tree.folder("ok/full3");
    EXPECT_TRUE(log.waitFor(later, Flag::mustScanSubDirs));
    ASSERT_TRUE(log.waitForGapReports(2));
    // The report carries the running total, not the new gaps alone: two from the setup and `full3`
    // make 3.
    EXPECT_EQ(log.gapReports().back(), (WatchGaps{.overLimit = 3}));
}

TEST(FileEventStream, FoldersThatRefuseAccessAreReported) {
    TempTree tree;
    tree.folder("open/sub");
    const std::string locked = tree.folder("locked/inner");
    const std::string untraversable = tree.folder("untraversable/inner");
    // Opens the root to other users, so that the refusals come from the two folders prepared below
    // and not from the root itself.
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    std::filesystem::permissions(tree.path("locked"), std::filesystem::perms::none);
    // Listable, but nothing inside can be reached: its subfolder cannot be watched.
    std::filesystem::permissions(tree.path("untraversable"), std::filesystem::perms(0744));

    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback(), log.gapsCallback());
    bool started = false;
    // The result is carried out and asserted afterwards, because a failed `ASSERT` inside the
    // lambda would leave only the lambda and not the test.
    TestSupport::runUnprivileged([&] { started = stream.start(); });
    ASSERT_TRUE(started);
    ASSERT_TRUE(log.waitForSetUp());
    // One refusal is `locked` itself and the other is `untraversable/inner`, whose parent can be
    // listed but not entered. What lies inside `locked` is never seen and so not counted.
    EXPECT_EQ(log.gapReports(), std::vector<WatchGaps>{{.denied = 2}});
    const std::string inside = tree.file("open/sub/report.pdf");
    EXPECT_TRUE(log.waitFor(inside, Flag::itemCreated));

    stream.stop();
    std::filesystem::permissions(tree.path("locked"), std::filesystem::perms(0755));
    std::filesystem::permissions(tree.path("untraversable"), std::filesystem::perms(0755));
}

// Stopping or destroying a stream while its walk is under way ends the walk: nothing runs after,
// and the stream can start again.
TEST(FileEventStream, StopDuringSetupIsSafe) {
    TempTree tree;
    // Makes 400 folders, so that nearly all of the walk is still ahead when it is held at the
    // first.
    for (int i = 0; i < 200; ++i) tree.folder("f" + std::to_string(i) + "/inner");
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    EventLog log;
    const auto record = log.callback();
    const auto recordGaps = log.gapsCallback();
    {
        WatchSeam seam(tree.root());
        seam.holdFirstBelowRoot();
        FileEventStream stream(
            tree.root(), quick(),
            [&](std::vector<FileEvent> batch) {
                if (stopped) ++late;
                record(std::move(batch));
            },
            [&](WatchGaps gaps) {
                if (stopped) ++late;
                recordGaps(gaps);
            },
            seam.addWatch());
        ASSERT_TRUE(stream.start());
        ASSERT_TRUE(seam.waitUntilHeld());
        // `stop()` may have to wait for the held walk, and only this thread will release it, so it
        // is called from another. `stopped` is set after it returns; a callback that sees it set
        // has come too late.
        std::thread stopper([&] {
            stream.stop();
            stopped = true;
        });
        std::this_thread::sleep_for(50ms);  // widen the window in which stop() asks the walk to end
        seam.release();
        stopper.join();
        EXPECT_FALSE(stream.isRunning());
        // Gives a stream that had not really ended something to report; the pause leaves it
        // several latencies to do so.
        tree.folder("after/stop");
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(late.load(), 0);

        // A walk that was cut short may or may not have reported its gaps, so the new setup is
        // recognised by one report more than there were. `stopped` is cleared first, or the
        // callbacks of the second run would count as late.
        const std::size_t reportsBefore = log.gapReports().size();
        stopped = false;
        ASSERT_TRUE(stream.start());
        ASSERT_TRUE(log.waitForGapReports(reportsBefore + 1));
        // This folder existed before the first start, so its report shows that the second walk was
        // carried out in full. The seam does not hold it, as its one hold is used up.
        const std::string deep = tree.file("f7/inner/report.pdf");
        EXPECT_TRUE(log.waitFor(deep, Flag::itemCreated));
    }
    {
        WatchSeam seam(tree.root());
        seam.holdFirstBelowRoot();
        auto stream = std::make_unique<FileEventStream>(
            tree.root(), quick(), [](std::vector<FileEvent>) {}, [](WatchGaps) {},
            seam.addWatch());
        ASSERT_TRUE(stream->start());
        ASSERT_TRUE(seam.waitUntilHeld());
        // The same race as above, but ended by the destructor with no call to `stop()`; the join
        // returns only once the destructor has.
        std::thread destroyer([&] { stream.reset(); });
        std::this_thread::sleep_for(50ms);
        seam.release();
        destroyer.join();
        EXPECT_EQ(stream, nullptr);
    }
}

TEST(FileEventStream, StartFailsOnAMissingRootOrAFile) {
    TempTree tree;
    const std::string file = tree.file("plain.txt");
    // Covers the two ways a root can be unusable, nothing there and not a folder. Both must come
    // back as false from `start()` and leave the stream not running.
    for (const std::string& root : {tree.path("missing"), file}) {
        FileEventStream stream(root, quick(), [](std::vector<FileEvent>) {});
        EXPECT_FALSE(stream.start()) << root;
        EXPECT_FALSE(stream.isRunning()) << root;
    }
}

TEST(FileEventStream, StartTwiceThenStopAndStartAgain) {
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), quick(), log.callback());
    ASSERT_TRUE(stream.start());
    // Starting a running stream succeeds, and stopping a stopped one, further down, is allowed
    // too.
    ASSERT_TRUE(stream.start());
    stream.stop();
    EXPECT_FALSE(stream.isRunning());
    stream.stop();
    ASSERT_TRUE(stream.start());
    const std::string file = tree.file("again.txt");
    EXPECT_TRUE(log.waitFor(file, Flag::itemCreated));
    // A reader left over from the earlier starts would report the file a second time.
    EXPECT_EQ(log.count(file, Flag::itemCreated), 1U);
}

TEST(FileEventStream, NoCallbackAfterStopReturns) {
    TempTree tree;
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    std::atomic<int> delivered{0};
    FileEventStream stream(tree.root(), {10ms, true}, [&](std::vector<FileEvent>) {
        // Checked on entry and again after the pause: the first catches a callback that begins
        // after `stop()` returned, the second one that was under way and that `stop()` did not
        // wait for.
        if (stopped) ++late;
        ++delivered;
        std::this_thread::sleep_for(20ms);  // widen the window in which stop() must wait
        if (stopped) ++late;
    });
    ASSERT_TRUE(stream.start());

    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // Keeps changes coming before, during and after `stop()`, so a stream still alive would
        // have something to deliver.
        for (int i = 0; writing; ++i) {
            const std::string made = tree.file("f" + std::to_string(i));
            ::unlink(made.c_str());
        }
    });
    const auto until = std::chrono::steady_clock::now() + waitLimit;
    // The wait is bounded, and its result is checked only after the writer has been joined. An
    // `ASSERT` here would return with the thread still joinable, and its destructor would end the
    // program.
    while (delivered < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }
    stream.stop();
    stopped = true;
    std::this_thread::sleep_for(200ms);
    writing = false;
    writer.join();
    EXPECT_GE(delivered.load(), 3);
    EXPECT_EQ(late.load(), 0);
}

TEST(FileEventStream, DeferredBatchGathersEventsForTheLatency) {
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), {1000ms, false}, log.callback());
    ASSERT_TRUE(stream.start());
    // Taken before either file is made, so the time measured up to the delivery cannot come out
    // shorter than the batch was really held.
    const auto first = std::chrono::steady_clock::now();
    const std::string a = tree.file("a");
    const std::string b = tree.file("b");
    ASSERT_TRUE(log.waitFor(b, Flag::itemCreated));
    const auto batches = log.batches();
    ASSERT_EQ(batches.size(), 1U);
    EXPECT_EQ(batches[0].events,
              (std::vector<FileEvent>{{a, Flag::itemCreated}, {b, Flag::itemCreated}}));
    // With deferral even the first batch waits out the latency, which is why both files share it.
    // The bound stays 100ms under the setting to allow for timer inaccuracy.
    EXPECT_GE(batches[0].at - first, 900ms);
}

TEST(FileEventStream, NoDeferSpacesLaterBatchesByTheLatency) {
    TempTree tree;
    EventLog log;
    FileEventStream stream(tree.root(), {1000ms, true}, log.callback());
    ASSERT_TRUE(stream.start());
    const std::string a = tree.file("a");
    // `b` is made only after `a` was delivered, so they cannot share a batch. `a` goes out at
    // once, while `b` is held until the latency since the first batch has passed.
    ASSERT_TRUE(log.waitFor(a, Flag::itemCreated));
    const std::string b = tree.file("b");
    ASSERT_TRUE(log.waitFor(b, Flag::itemCreated));
    const auto batches = log.batches();
    ASSERT_EQ(batches.size(), 2U);
    EXPECT_GE(batches[1].at - batches[0].at, 900ms);
}

TEST(FileEventStream, QueueOverflowIsReportedAsMustScan) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    // The queue has to be filled for real, so the test is skipped where the limit cannot be read
    // or would take too many files to reach.
    if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "queue limit " << limit;

    TempTree tree;
    std::mutex gate;
    // Locked before the stream exists, so the very first batch gets stuck in the callback.
    std::unique_lock hold(gate);
    std::atomic<bool> blocked{false};
    EventLog log;
    auto record = log.callback();
    FileEventStream stream(tree.root(), {10ms, true}, [&](std::vector<FileEvent> batch) {
        // Set before waiting on the gate, so the test knows the callback has been entered and
        // nobody is emptying the queue when the churn begins.
        blocked = true;
        const std::lock_guard wait(gate);  // keep the reader away while the queue fills
        record(std::move(batch));
    });
    ASSERT_TRUE(stream.start());
    tree.file("first");
    const auto until = std::chrono::steady_clock::now() + waitLimit;
    while (!blocked && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(blocked);

    const std::string name = tree.path("churn");
    // Each round queues at least a creation and a removal. With a limit of 16384 that is 8292
    // rounds and 16584 events or more, past the limit. Alternating the two also matters, since
    // inotify merges an event with an identical one just before it.
    for (long i = 0; i < limit / 2 + 100; ++i) {
        std::ofstream(name) << "";
        ::unlink(name.c_str());
    }
    // Lets the callback return, after which the stream reads on and meets the overflow. Which
    // events were lost is unknown, so the whole tree is named for a new scan.
    hold.unlock();
    EXPECT_TRUE(log.waitFor(tree.root(), Flag::mustScanSubDirs));
}

// The folders below the root that `seam` was asked to watch, relative to `tree`, sorted.
std::vector<std::string> watchedBelow(WatchSeam& seam, const TempTree& tree) {
    std::vector<std::string> watched;
    for (const auto& call : seam.calls()) {
        // Cuts off the root and the slash after it: with the root "/t/x", the folder "/t/x/a/b"
        // becomes "a/b". Requests that failed or were repeated stay in the list.
        if (call.folder != tree.root())
            watched.push_back(call.folder.substr(tree.root().size() + 1));
    }
    std::sort(watched.begin(), watched.end());
    return watched;
}

// A scope watches only the folders within its depth whose names it accepts, and nothing inside a
// folder it refuses; a folder made later follows the same rules.
TEST(FileEventStream, TheScopeLeavesOutRefusedNamesDeepFoldersAndWhatIsInsideThem) {
    TempTree tree;
    for (const char* folder : {"a/b/c/d", "node_modules/pkg/lib", ".git/objects/ab", "a/.hidden/x"})
        tree.folder(folder);
    WatchSeam seam(tree.root());
    EventLog log;
    FileEventStreamOptions options = quick();
    // Folders directly in the root have depth 1, so `a` and `a/b` are within the limit and
    // `a/b/c`, at depth 3, is not.
    options.scope.maxDepth = 2;
    options.scope.accepts = [](std::string_view name) {
        return !name.starts_with('.') && name != "node_modules";
    };
    FileEventStream stream(tree.root(), options, log.callback(), log.gapsCallback(),
                           seam.addWatch());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());
    // Folders the scope leaves out are not gaps: the report is empty although most of this tree
    // goes unwatched.
    EXPECT_EQ(log.gapReports(), std::vector<WatchGaps>{WatchGaps{}});
    EXPECT_EQ(watchedBelow(seam, tree), (std::vector<std::string>{"a", "a/b"}));

    // A refused folder's own creation is seen in its watched parent; nothing inside it is.
    tree.folder("node_modules/pkg/new");
    tree.folder(".git/objects/cd");
    tree.file("a/b/c/deep.pdf");
    // At depth 2, so it is watched although it appeared after the setup. Of the folders made
    // inside it next, one is refused by name and both are too deep.
    const std::string fresh = tree.folder("a/fresh");
    tree.folder("a/fresh/node_modules/inner");
    tree.folder("a/fresh/too/deep");
    EXPECT_TRUE(log.waitFor(fresh, Flag::itemCreated | Flag::itemIsDir));
    const std::string marker = tree.file("a/b/marker.pdf");
    EXPECT_TRUE(log.waitFor(marker, Flag::itemCreated));
    for (const FileEvent& event : log.events()) {
        // The trailing slash matters: the creation of a folder named `node_modules` may be
        // reported by its watched parent, and only paths inside such a folder are forbidden.
        EXPECT_EQ(event.path.find("node_modules/"), std::string::npos) << event.path;
        EXPECT_EQ(event.path.find(".git/"), std::string::npos) << event.path;
        EXPECT_EQ(event.path.find("/c/"), std::string::npos) << event.path;
    }
    EXPECT_EQ(watchedBelow(seam, tree), (std::vector<std::string>{"a", "a/b", "a/fresh"}));
}

// Streams that share a budget never hold more watches below their roots than it allows: the
// folders left out are gaps, a removed folder gives its watch back, and a stopped stream all of
// its own.
TEST(FileEventStream, ABudgetSharedByStreamsCapsTheirWatches) {
    TempTree one;
    TempTree two;
    for (const char* folder : {"a", "b", "c"}) {
        one.folder(folder);
        two.folder(folder);
    }
    const auto budget = std::make_shared<WatchBudget>(4);
    FileEventStreamOptions options = quick();
    options.scope.budget = budget;
    EventLog logOne;
    EventLog logTwo;
    FileEventStream first(one.root(), options, logOne.callback(), logOne.gapsCallback());
    FileEventStream second(two.root(), options, logTwo.callback(), logTwo.gapsCallback());
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(logOne.waitForSetUp());
    ASSERT_TRUE(logTwo.waitForSetUp());
    EXPECT_EQ(budget->left(), 0U);
    // Six folders compete for four watches, so two are left out. How they are split depends on
    // which stream is quicker, so only the sum is fixed; the roots take nothing from the budget.
    EXPECT_EQ(logOne.gapReports().front().overCap + logTwo.gapReports().front().overCap, 2U);
    EXPECT_EQ(logOne.gapReports().front().overLimit + logTwo.gapReports().front().denied, 0U);

    // Removing every folder of the first tree gives its watches back.
    for (const char* folder : {"a", "b", "c"}) std::filesystem::remove(one.path(folder));
    const auto until = std::chrono::steady_clock::now() + waitLimit;
    // Polled, because a watch is given back when the stream's own thread handles the removal, some
    // time after `remove` returns.
    while (budget->left() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    const std::size_t freed = budget->left();
    // No stream can hold more than its 3 folders, so the first held between 1 and 3 of the 4
    // watches. The loop stops at the first one returned, so fewer than it held may be back by now.
    EXPECT_GE(freed, 1U);
    EXPECT_LE(freed, 3U);
    second.stop();
    first.stop();
    // Exactly the starting number: a watch kept back would leave less, and one returned both on
    // removal and on stopping would leave more.
    EXPECT_EQ(budget->left(), 4U);
}

// A root that goes away is waited for and watched again when it comes back: made anew, what is
// already in it is new; moved back, it is not.
TEST(FileEventStream, ARootThatGoesAwayIsWatchedAgainWhenItComesBack) {
    TempTree tree;
    const std::string root = tree.folder("home/Downloads");
    tree.folder("home/Downloads/sub");
    EventLog log;
    FileEventStream stream(root, quick(), log.callback(), log.gapsCallback());
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(log.waitForSetUp());
    // Counts over the whole test, so the numbers rise from step to step: each loss of the root
    // adds one and each return another, up to 6 at the end.
    const auto waitForRootChanges = [&](std::size_t times) {
        return log.waitForTimes(root, Flag::rootChanged, times);
    };

    // Deleted, then made again with a file written at once.
    std::filesystem::remove_all(root);
    ASSERT_TRUE(log.waitFor(root, Flag::rootChanged));
    tree.folder("home/Downloads");
    // May be written before the new root has a watch. It must be reported all the same, since
    // everything found in a root made anew counts as new.
    const std::string early = tree.file("home/Downloads/early.pdf");
    ASSERT_TRUE(waitForRootChanges(2));
    EXPECT_TRUE(log.waitFor(early, Flag::itemCreated));
    // The setup gave the first gap report and each return of the root adds one, hence 2 here, then
    // 3 and 4. Waiting for it ensures that the tree is being watched again.
    ASSERT_TRUE(log.waitForGapReports(2));  // its tree is watched again
    const std::string later = tree.file("home/Downloads/later.pdf");
    EXPECT_TRUE(log.waitFor(later, Flag::itemCreated));
    const std::string deep = tree.file("home/Downloads/deeper/inside.pdf");
    EXPECT_TRUE(log.waitFor(deep, Flag::itemCreated));

    // Moved away: what happens in the moved folder is not reported under the old path's name.
    std::filesystem::rename(root, tree.path("home/Elsewhere"));
    // The loss must have been noticed before the next file is made, or a watch still in place
    // could report it under the old path.
    ASSERT_TRUE(waitForRootChanges(3));
    tree.file("home/Elsewhere/away.pdf");
    // Moved back: its files are not new, a file made after is.
    std::filesystem::rename(tree.path("home/Elsewhere"), root);
    ASSERT_TRUE(waitForRootChanges(4));
    ASSERT_TRUE(log.waitForGapReports(3));
    const std::string back = tree.file("home/Downloads/back.pdf");
    EXPECT_TRUE(log.waitFor(back, Flag::itemCreated));
    EXPECT_EQ(log.count(root + "/away.pdf", Flag::itemCreated), 0U);
    // Still one: `later` was reported when it was made, and coming back with the moved folder does
    // not report it again.
    EXPECT_EQ(log.count(later, Flag::itemCreated), 1U);

    // Its parent gone too: waited for from further up.
    std::filesystem::remove_all(tree.path("home"));
    ASSERT_TRUE(waitForRootChanges(5));
    // Makes the missing parent and the root together, so the stream has to find its way down from
    // the nearest folder that was left.
    std::filesystem::create_directories(root);
    ASSERT_TRUE(waitForRootChanges(6));
    ASSERT_TRUE(log.waitForGapReports(4));
    const std::string last = tree.file("home/Downloads/last.pdf");
    EXPECT_TRUE(log.waitFor(last, Flag::itemCreated));
    EXPECT_TRUE(stream.isRunning());
}

}  // namespace
}  // namespace qv
