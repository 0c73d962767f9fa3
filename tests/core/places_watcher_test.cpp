// The places watcher: which events change which places, and the watcher on real folders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "TempTree.h"
#include "Unprivileged.h"
#include "places/PlacesWatcher.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::TempTree;
using Changes = PlacesWatcher::Changes;
namespace Flag = FileEventFlag;

// Tests first the pure step that turns file events into changed folders by place, with made-up
// paths, and then running watchers on temporary folders. A live test makes its tree, starts a
// watcher with callbacks from Reports, changes folders and waits for the gathered reports; where
// deeper folders matter it first waits for the gap reports, which tell that the watches stand. The
// callbacks come on another thread, so Reports keeps its lists under one mutex. The later tests
// cover the watch budget, stopping, refused folders and an overflowing event queue.
constexpr std::uint32_t newFolder = Flag::itemCreated | Flag::itemIsDir;

TEST(PlacesChanged, WhichEventsChangeWhichFolders) {
    // The places overlap on purpose: "work" lies inside "docs", and "doc" is a prefix of its name
    // without being its parent. The order counts, as an event goes to the first place that holds
    // it.
    const std::vector<PlacesWatcher::Place> places{{"docs", "/home/x/Documents"},
                                                   {"work", "/home/x/Documents/Work"},
                                                   {"doc", "/home/x/Doc"},
                                                   {"cloud", "/home/x/CloudStorage/Drive"}};
    struct Case {
        const char* what;
        std::vector<FileEvent> events;
        Changes expected;
    };
    // An empty expectation means no report. Depth is counted from the place, so 1/2/3/4/5/6 just
    // fits a limit of 6 and a seventh level does not. A reported folder absorbs those inside it: A
    // swallows A/B and A/B/C. "A B" stays, and because a space sorts before a slash it lands
    // between A and A/B, so comparing sorted neighbours alone would not find that A holds A/B.
    const std::vector<Case> cases{
        {"new folder deep inside",
         {{"/home/x/Documents/Taxes/2025", newFolder}},
         {{"docs", {"/home/x/Documents/Taxes/2025"}}}},
        {"new file", {{"/home/x/Documents/Taxes/receipt.pdf", Flag::itemCreated}}, {}},
        {"removed file", {{"/home/x/Documents/a.pdf", Flag::itemRemoved}}, {}},
        {"renamed folder, both names",
         {{"/home/x/Documents/Old", Flag::itemRenamed | Flag::itemIsDir},
          {"/home/x/Documents/New", Flag::itemRenamed | Flag::itemIsDir}},
         {{"docs", {"/home/x/Documents/New", "/home/x/Documents/Old"}}}},
        {"removed folder",
         {{"/home/x/CloudStorage/Drive/X", Flag::itemRemoved | Flag::itemIsDir}},
         {{"cloud", {"/home/x/CloudStorage/Drive/X"}}}},
        {"folder with only the is-folder bit", {{"/home/x/Documents/A", Flag::itemIsDir}}, {}},
        {"hidden new folder", {{"/home/x/Documents/.cache", newFolder}}, {}},
        {"inside a hidden folder", {{"/home/x/Documents/.git/objects/ab", newFolder}}, {}},
        {"inside node_modules",
         {{"/home/x/Documents/Code/node_modules/pkg", newFolder},
          {"/home/x/Documents/Code/node_modules", newFolder}},
         {}},
        {"inside a package", {{"/home/x/Documents/Tool.app/Contents", newFolder}}, {}},
        {"deeper than the index reads", {{"/home/x/Documents/1/2/3/4/5/6/7", newFolder}}, {}},
        {"as deep as the index reads",
         {{"/home/x/Documents/1/2/3/4/5/6", newFolder}},
         {{"docs", {"/home/x/Documents/1/2/3/4/5/6"}}}},
        {"lost events inside a hidden folder",
         {{"/home/x/Documents/.git", Flag::mustScanSubDirs}},
         {}},
        {"lost events below a folder",
         {{"/home/x/Documents/Taxes", Flag::mustScanSubDirs}},
         {{"docs", {"/home/x/Documents/Taxes"}}}},
        {"lost events at the root",
         {{"/home/x/CloudStorage/Drive", Flag::mustScanSubDirs}},
         {{"cloud", {"/home/x/CloudStorage/Drive"}}}},
        {"the place's folder went or came back",
         {{"/home/x/Documents", Flag::rootChanged}, {"/home/x/Documents/A", newFolder}},
         {{"docs", {"/home/x/Documents"}}}},
        {"a folder and folders inside it",
         {{"/home/x/Documents/A/B", newFolder},
          {"/home/x/Documents/A", newFolder},
          {"/home/x/Documents/A B", newFolder},
          {"/home/x/Documents/A/B/C", newFolder}},
         {{"docs", {"/home/x/Documents/A", "/home/x/Documents/A B"}}}},
        {"nested place goes to the first",
         {{"/home/x/Documents/Work/New", newFolder}},
         {{"docs", {"/home/x/Documents/Work/New"}}}},
        {"prefix is not a parent", {{"/home/x/Documents2/New", newFolder}}, {}},
        {"longer name than a place",
         {{"/home/x/Doc/New", newFolder}, {"/home/x/Docs/New", newFolder}},
         {{"doc", {"/home/x/Doc/New"}}}},
        {"other spelling",
         {{"/home/x/documents/New", newFolder}, {"/home/x//Documents/New", newFolder}},
         {}},
        {"outside every place", {{"/tmp/New", newFolder}}, {}},
        {"several events, two places",
         {{"/home/x/Documents/A", newFolder},
          {"/home/x/Documents/B", newFolder},
          {"/home/x/Doc/C", newFolder}},
         {{"docs", {"/home/x/Documents/A", "/home/x/Documents/B"}}, {"doc", {"/home/x/Doc/C"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlacesWatcher::placesChanged(c.events, places, 6), c.expected) << c.what;
    }
}

// Collects the watcher's reports and lets a test wait for them.
class Reports {
public:
    // The returned function keeps a pointer to this object, so Reports has to outlive the watcher.
    // The tests declare it first, which makes it go last.
    PlacesWatcher::OnChange callback() {
        return [this](const Changes& changed) {
            const std::lock_guard lock(mutex_);
            // The time is taken on arrival, for the latency check, and the changes are copied
            // because the reference is good just for the call.
            calls_.push_back({std::chrono::steady_clock::now(), changed});
            arrived_.notify_all();
        };
    }
    // Waits (generously) until `count` reports arrived.
    bool waitForCount(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The condition also covers reports that came before the wait and wake-ups without news.
        // After 20 seconds the result is false, so callers assert it before reading a report.
        return arrived_.wait_for(lock, 20s, [&] { return calls_.size() >= count; });
    }
    std::size_t count() {
        const std::lock_guard lock(mutex_);
        return calls_.size();
    }
    // Returns a copy, so the caller reads it without the lock. An index that has not arrived yet
    // throws; wait for the count first.
    Changes at(std::size_t i) {
        const std::lock_guard lock(mutex_);
        return calls_.at(i).changed;
    }
    std::chrono::steady_clock::time_point timeOf(std::size_t i) {
        const std::lock_guard lock(mutex_);
        return calls_.at(i).at;
    }

    // Records the reports of unwatched folders, by place.
    PlacesWatcher::OnGaps gapsCallback() {
        // Shares the mutex and the condition variable with the change reports. A waiter for either
        // list may be woken by the other and checks its own count again.
        return [this](const std::string& placeID, WatchGaps gaps) {
            const std::lock_guard lock(mutex_);
            gaps_.emplace_back(placeID, gaps);
            arrived_.notify_all();
        };
    }
    // Waits until `count` places reported their gaps (each, once its watches are set up).
    bool waitForGapReports(std::size_t count) {
        // Tests use this as the sign that they may start changing folders: the watches below a
        // place can still be going up when start() returns.
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, 20s, [&] { return gaps_.size() >= count; });
    }
    std::vector<std::pair<std::string, WatchGaps>> gapReports() {
        const std::lock_guard lock(mutex_);
        return gaps_;
    }

private:
    struct Call {
        std::chrono::steady_clock::time_point at;
        Changes changed;
    };
    // Guards both lists below, which the callbacks fill while the test reads.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Call> calls_;
    std::vector<std::pair<std::string, WatchGaps>> gaps_;
};

// The latency given to most watchers here. It must be long enough for both halves of a rename to
// land in one report, and short enough that waiting out four of them takes just 1.2 seconds.
constexpr auto gather = 300ms;

TEST(PlacesWatcher, FolderChangesDeepInAPlaceAreReportedAfterTheLatency) {
    TempTree tree;
    // These folders exist before the start, so changes in them depend on watches set up several
    // levels down.
    tree.folder("Docs/a/b/c");
    tree.folder("Docs/a/b/old");
    tree.folder("Docs/a/b/gone");
    tree.folder("Other");
    Reports reports;
    PlacesWatcher watcher({{"docs", tree.path("Docs")}, {"other", tree.path("Other")}},
                          reports.callback(), gather, reports.gapsCallback());
    watcher.start();
    // Counts places, not the folders watched below them.
    ASSERT_EQ(watcher.watchedCount(), 2u);
    ASSERT_TRUE(reports.waitForGapReports(2));

    // Taken before the folder is made, so the measured span can come out longer than the real one
    // but not shorter, and the check against the latency holds.
    const auto created = std::chrono::steady_clock::now();
    tree.folder("Docs/a/b/c/new");
    ASSERT_TRUE(reports.waitForCount(1));
    EXPECT_EQ(reports.at(0), (Changes{{"docs", {tree.path("Docs/a/b/c/new")}}}));
    EXPECT_GE(reports.timeOf(0) - created, gather);

    // A rename brings one event for the old name and one for the new; both fall into one gathering
    // and come out sorted as one report.
    std::filesystem::rename(tree.path("Docs/a/b/old"), tree.path("Docs/a/b/renamed"));
    ASSERT_TRUE(reports.waitForCount(2));
    EXPECT_EQ(reports.at(1),
              (Changes{{"docs", {tree.path("Docs/a/b/old"), tree.path("Docs/a/b/renamed")}}}));

    // Starts after the previous report has arrived, or the two changes would be gathered into one.
    std::filesystem::remove(tree.path("Docs/a/b/gone"));
    ASSERT_TRUE(reports.waitForCount(3));
    EXPECT_EQ(reports.at(2), (Changes{{"docs", {tree.path("Docs/a/b/gone")}}}));

    tree.folder("Other/x");
    ASSERT_TRUE(reports.waitForCount(4));
    EXPECT_EQ(reports.at(3), (Changes{{"other", {tree.path("Other/x")}}}));
}

TEST(PlacesWatcher, PlainFilesAndHiddenFoldersAreNotReported) {
    TempTree tree;
    tree.folder("Docs/a/b");
    Reports reports;
    PlacesWatcher watcher({{"docs", tree.path("Docs")}}, reports.callback(), gather,
                          reports.gapsCallback());
    watcher.start();
    ASSERT_TRUE(reports.waitForGapReports(1));
    tree.file("Docs/a/b/receipt.pdf");
    // A file's move and removal must stay as silent as its creation, so all three happen before
    // the pause.
    std::filesystem::rename(tree.path("Docs/a/b/receipt.pdf"), tree.path("Docs/a/receipt.pdf"));
    std::filesystem::remove(tree.path("Docs/a/receipt.pdf"));
    tree.folder("Docs/a/.cache");
    // Several latencies pass without a report...
    std::this_thread::sleep_for(4 * gather);
    EXPECT_EQ(reports.count(), 0u);
    // ...while a folder is reported.
    tree.folder("Docs/a/b/marker");
    ASSERT_TRUE(reports.waitForCount(1));
    // Holding the marker alone, the report also shows that none of the earlier changes was merely
    // late.
    EXPECT_EQ(reports.at(0), (Changes{{"docs", {tree.path("Docs/a/b/marker")}}}));
}

// A burst of folders made where the index never looks (node_modules, .git, hidden folders)
// reports nothing: the folder made after it is reported alone.
TEST(PlacesWatcher, ABurstInsideSkippedFoldersIsNotReported) {
    TempTree tree;
    for (const char* folder :
         {"Docs/Code/node_modules/pkg", "Docs/Code/.git/objects", "Docs/.hidden"})
        tree.folder(folder);
    Reports reports;
    PlacesWatcher watcher({{"docs", tree.path("Docs")}}, reports.callback(), gather,
                          reports.gapsCallback());
    watcher.start();
    ASSERT_TRUE(reports.waitForGapReports(1));
    // Each round makes five folders, so 500 in all. The last kind sits directly in node_modules,
    // where a watch on that folder itself would already notice it.
    for (int i = 0; i < 100; ++i) {
        const std::string n = std::to_string(i);
        tree.folder("Docs/Code/node_modules/pkg/dep" + n + "/lib");
        tree.folder("Docs/Code/.git/objects/" + n);
        tree.folder("Docs/.hidden/" + n);
        tree.folder("Docs/Code/node_modules/new" + n);
    }
    // Made last, so anything let through from the burst would come in an earlier report or beside
    // this folder in the same one.
    tree.folder("Docs/Code/Notes");
    ASSERT_TRUE(reports.waitForCount(1));
    EXPECT_EQ(reports.at(0), (Changes{{"docs", {tree.path("Docs/Code/Notes")}}}));
    EXPECT_EQ(reports.count(), 1u);
}

// The inode numbers of the folders this process watches with inotify, from its descriptors.
std::multiset<unsigned long> watchedInodes() {
    // A multiset, so that a folder watched twice counts twice and the size equals the number of
    // watches.
    std::multiset<unsigned long> inodes;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(entry.path());
        std::string line;
        while (std::getline(info, line)) {
            if (!line.starts_with("inotify wd:")) continue;
            // The number follows the five characters of " ino:" and is hexadecimal: "ino:1f" gives
            // 31. Reading stops at the blank behind it.
            const std::size_t at = line.find(" ino:");
            if (at != std::string::npos)
                inodes.insert(std::stoul(line.substr(at + 5), nullptr, 16));
        }
    }
    return inodes;
}

unsigned long inodeOf(const std::string& path) {
    struct stat info {};
    // Gives 0 for a path that cannot be read. Inode numbers are unique just within one file
    // system, which is enough for folders of one temporary tree.
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The places share one budget of watches, the folder cap: beyond it folders are gaps, never
// watches; no watch is ever spent in a folder the index skips, nor at the index's last level.
TEST(PlacesWatcher, WatchesStayWithinTheCapAndOutOfSkippedFolders) {
    TempTree tree;
    for (const char* folder : {"One/a/deep/deeper", "One/b", "One/node_modules/pkg",
                               "One/.git/objects", "Two/c", "Two/d"})
        tree.folder(folder);
    // The list covers the whole process, so a watch left from elsewhere would spoil the counts
    // below.
    ASSERT_TRUE(watchedInodes().empty());
    Reports reports;
    // New folders are noticed by the watch on their parent, so with a depth limit of 2 One/a/deep
    // is seen from One/a and needs no watch itself. The cap of 3 counts folders below the places,
    // not the two places.
    PlacesWatcher watcher({{"one", tree.path("One")}, {"two", tree.path("Two")}},
                          reports.callback(), gather, reports.gapsCallback(),
                          PlacesWatcher::Limits{.maxDepth = 2, .folderCap = 3});
    watcher.start();
    ASSERT_TRUE(reports.waitForGapReports(2));
    // Read after both gap reports, when no more watches are being added.
    const std::multiset<unsigned long> watched = watchedInodes();
    // Two places and at most three folders below them, never the skipped ones nor "deep",
    // whose folders lie beyond the depth limit.
    EXPECT_EQ(watched.size(), 2u + 3u);
    for (const char* folder : {"One", "Two"})
        EXPECT_EQ(watched.count(inodeOf(tree.path(folder))), 1u);
    for (const char* skipped : {"One/node_modules", "One/node_modules/pkg", "One/.git",
                                "One/.git/objects", "One/a/deep", "One/a/deep/deeper"})
        EXPECT_EQ(watched.count(inodeOf(tree.path(skipped))), 0u) << skipped;
    // Which folder misses out depends on the order the places are walked in, so the gaps are
    // summed over both: four folders less a cap of 3 leaves 1.
    std::size_t overCap = 0;
    for (const auto& [id, gaps] : reports.gapReports()) overCap += gaps.overCap;
    EXPECT_EQ(overCap, 1u);  // a, b, c, d: one of them is left out
    watcher.stop();
    // The watches must be gone as soon as stop() returns, with no waiting, so that the kernel's
    // limited supply is free again.
    EXPECT_TRUE(watchedInodes().empty());
}

TEST(PlacesWatcher, NothingIsReportedAfterStop) {
    TempTree tree;
    tree.folder("Docs");
    Reports reports;
    // Set after stop() has returned, so a callback finishing while stop() runs does not count as
    // late. Both values are atomic because the callback runs on another thread.
    std::atomic<bool> stopped{false};
    std::atomic<int> late{0};
    auto record = reports.callback();
    PlacesWatcher watcher(
        {{"docs", tree.path("Docs")}},
        [&](const Changes& changed) {
            if (stopped) ++late;
            record(changed);
        },
        gather);
    watcher.start();
    // There is no wait for gap reports here: the test relies on the place's own folder being
    // watched once start() returns.
    tree.folder("Docs/first");
    ASSERT_TRUE(reports.waitForCount(1));

    tree.folder("Docs/second");  // gathered, not yet handed over
    // The second folder's 300 ms are not over yet, so stop() has to drop the gathered change and
    // not deliver it on the way out.
    watcher.stop();
    stopped = true;
    EXPECT_EQ(watcher.watchedCount(), 0u);
    tree.folder("Docs/third");
    std::this_thread::sleep_for(4 * gather);
    EXPECT_EQ(late.load(), 0);
    // Still just the first report: the second folder was not handed over during the stop, which
    // the late counter alone would not show.
    EXPECT_EQ(reports.count(), 1u);
}

TEST(PlacesWatcher, PlacesThatCannotBeWatchedAreLeftOut) {
    TempTree tree;
    tree.folder("Docs");
    tree.file("AFile");
    Reports reports;
    // The two unusable places come before the good one, so a failure must not end the walk through
    // the list.
    PlacesWatcher watcher({{"missing", tree.path("Missing")},
                           {"file", tree.path("AFile")},
                           {"docs", tree.path("Docs")}},
                          reports.callback(), gather);
    watcher.start();
    EXPECT_EQ(watcher.watchedCount(), 1u);
    // A second set of watches would report each change twice.
    watcher.start();  // already running: nothing more
    EXPECT_EQ(watcher.watchedCount(), 1u);
    tree.folder("Docs/new");
    ASSERT_TRUE(reports.waitForCount(1));
    EXPECT_EQ(reports.at(0), (Changes{{"docs", {tree.path("Docs/new")}}}));

    // An empty list is valid: start() has nothing to do and the count stays 0.
    PlacesWatcher none({}, reports.callback(), gather);
    none.start();
    EXPECT_EQ(none.watchedCount(), 0u);
}

// Each place says, once its watches are set up, which of its folders are not watched; a place
// whose own folder refuses access says so at the start, a missing one says nothing.
TEST(PlacesWatcher, PlacesWatchedOnlyInPartAreReported) {
    TempTree tree;
    tree.folder("Docs/open");
    tree.folder("Docs/private/inner");
    tree.folder("Other/a");
    tree.folder("Shut");
    // The unprivileged user has to pass through the root of the tree; otherwise every place in it
    // would be refused and not just the shut ones.
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    // Done after "inner" was made, and before the start, when the watcher meets the refusals.
    for (const char* folder : {"Docs/private", "Shut"}) {
        std::filesystem::permissions(tree.path(folder), std::filesystem::perms::none);
    }
    Reports reports;
    PlacesWatcher watcher({{"docs", tree.path("Docs")},
                           {"other", tree.path("Other")},
                           {"shut", tree.path("Shut")},
                           {"missing", tree.path("Missing")}},
                          reports.callback(), gather, reports.gapsCallback());
    // Root ignores folder modes and would find no gaps, so the watcher has to start as the other
    // user.
    TestSupport::runUnprivileged([&] { watcher.start(); });
    // Counts "docs" and "other". "docs" is watched in spite of its private folder, while "shut" is
    // refused at its own folder and not counted.
    EXPECT_EQ(watcher.watchedCount(), 2u);
    // Three reports for four places, because the missing one stays silent.
    ASSERT_TRUE(reports.waitForGapReports(3));
    auto gaps = reports.gapReports();
    // The places may report in varying order, so they are sorted by name before the comparison.
    std::sort(gaps.begin(), gaps.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The private folder counts as one gap; "inner" cannot be seen behind it and adds none.
    // "other" reports empty gaps, which still tells that its watches are up.
    EXPECT_EQ(gaps, (std::vector<std::pair<std::string, WatchGaps>>{
                        {"docs", {.denied = 1}}, {"other", {}}, {"shut", {.denied = 1}}}));

    // Stopped first, so that giving the modes back is no longer watched. With them restored,
    // nothing hinders removing the tree.
    watcher.stop();
    for (const char* folder : {"Docs/private", "Shut"}) {
        std::filesystem::permissions(tree.path(folder), std::filesystem::perms(0755));
    }
}

TEST(PlacesWatcher, LostEventsCountAsAChange) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    // The queue has to be overfilled below, which takes too long with a large limit and cannot be
    // planned with an unreadable one.
    if (!(limitFile >> limit) || limit > 100000) GTEST_SKIP() << "queue limit " << limit;

    TempTree tree;
    tree.folder("Docs");
    std::mutex gate;
    // Held from before the start, so that the first report gets stuck in its callback. A
    // unique_lock is used because it can be released in the middle of the test.
    std::unique_lock hold(gate);
    std::atomic<int> calls{0};
    Reports reports;
    auto record = reports.callback();
    PlacesWatcher watcher(
        {{"docs", tree.path("Docs")}},
        [&](const Changes& changed) {
            // The call is counted before it waits for the gate and recorded after it, so the
            // counter shows that the thread is stuck while Reports still holds nothing.
            if (++calls == 1) {
                const std::lock_guard wait(
                    gate);  // keep the stream from reading while its queue fills
            }
            record(changed);
        },
        10ms);
    watcher.start();
    tree.folder("Docs/first");
    // Watches the counter and not Reports, which gets the first report just after the gate opens;
    // waiting there would run into the timeout.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (calls == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(calls.load(), 1);

    // Only file events, which never count on their own: a second report can only come from
    // the lost-events notice.
    const std::string name = tree.path("Docs/churn");
    // Each round brings at least two events, one for making the file and one for removing it. With
    // a limit of 16384 that is 8292 rounds and 16584 events or more, beyond what the queue holds.
    // Alternating them matters, since the kernel merges identical events that follow each other.
    for (long i = 0; i < limit / 2 + 100; ++i) {
        std::ofstream(name) << "";
        ::unlink(name.c_str());
    }
    // Lets the stuck callback finish, so the thread goes back to reading and meets the overflow
    // notice.
    hold.unlock();
    ASSERT_TRUE(reports.waitForCount(2));
    // The notice cannot say which folders were missed, so the whole place is reported by its own
    // path.
    EXPECT_EQ(reports.at(1), (Changes{{"docs", {tree.path("Docs")}}}));
}

}  // namespace
}  // namespace qv
