/*
 * Tests how file events become reports of new files, first through the pure filters newFiles and
 * writtenFiles, then through live watchers on temporary folders. A watcher's streams post tasks to
 * a MainThread, and nothing reaches a test's records until runUntil runs those tasks on the test's
 * own thread. Tests that depend on subfolder watches first wait for one gap report per watched
 * folder. Many then create a marker file last: once it arrives, the earlier events have been
 * handled, and an exact comparison of counts shows both missing and surplus reports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "capture/DownloadsWatcher.h"
#include "core/NonRegularFiles.h"
#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "core/WriterProcess.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::TempTree;
namespace Flag = FileEventFlag;

// An upper bound only: runUntil returns as soon as its condition holds, so a long limit costs time
// just when a test fails.
constexpr auto waitLimit = 30s;  // generous: the machine may be loaded

// Stands in for the application's main thread: tasks queue up from the streams' threads and the
// test runs them on its own thread, in order, the way the main loop would.
class MainThread {
public:
    // The returned function keeps a pointer to this object and is called from other threads, so a
    // MainThread must outlive the watchers that use it. The tests declare it before the watcher,
    // which is then destroyed first.
    DownloadsWatcher::MainQueue queue() {
        return [this](std::function<void()> task) {
            const std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            arrived_.notify_all();
        };
    }
    // Appends without taking the lock, so it has to run inside a queued task, on the thread that
    // calls runUntil and reads deliveries.
    DownloadsWatcher::NewFilesCallback callback() {
        return [this](std::vector<std::string> files) { deliveries.push_back(std::move(files)); };
    }
    // Counts the watcher's word that its streams set up their watches (or found a gap later).
    std::function<void()> gapsCallback() {
        // Unlocked like deliveries. Tests wait for it to equal the number of folders watched, 1 or
        // 2, before they touch subfolders.
        return [this] { ++gapReports; };
    }

    // Runs tasks as they come until `done` holds or the deadline passes; returns `done()`.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds deadline = waitLimit) {
        // Fixed once, so a steady flow of tasks doesn't push the deadline back.
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!done()) {
            std::unique_lock lock(mutex_);
            // Tasks already queued are still run after the deadline; it ends the wait only when
            // the queue is empty. The condition is looked at again only after a task or at that
            // point. The lock is still held for this last done(), so a condition must not call
            // waitingTasks, which takes the same lock.
            if (!arrived_.wait_until(lock, until, [&] { return !tasks_.empty(); })) return done();
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task runs unlocked, so that it may queue further tasks itself and the streams'
            // threads aren't held up meanwhile.
            lock.unlock();
            task();
        }
        return true;
    }
    // Shows that a batch has been handed over without running it, which runUntil can't do.
    std::size_t waitingTasks() {
        const std::lock_guard lock(mutex_);
        return tasks_.size();
    }

    // Every path delivered so far with the number of times it was delivered.
    std::map<std::string, int> counts() const {
        // Adds up over all batches, so a path repeated within one batch or across two shows as 2.
        std::map<std::string, int> counted;
        for (const auto& files : deliveries) {
            for (const auto& file : files) ++counted[file];
        }
        return counted;
    }
    // True for one delivery or several; a test for exactly one has to compare counts().
    bool delivered(const std::string& path) const { return counts().contains(path); }

    std::vector<std::vector<std::string>> deliveries;
    int gapReports = 0;

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
};

TEST(DownloadsWatcher, BatchKeepsCreatedOrRenamedVisibleFinishedFiles) {
    TempTree tree;
    const std::string report = tree.file("report.pdf");
    const std::string inHidden = tree.file(".cache/a.pdf");
    const std::string upper = tree.file("scan.PDF");
    const std::string folder = tree.folder("New Folder");
    // Links are judged by what they lead to: the one to report.pdf is kept, while those to a
    // folder and to nothing are dropped.
    std::filesystem::create_symlink(report, tree.path("link.pdf"));
    std::filesystem::create_directory_symlink(folder, tree.path("folder link"));
    std::filesystem::create_symlink(tree.path("gone"), tree.path("dangling.pdf"));
    // Its name would pass as a finished download, so only the kind of file can rule it out.
    ASSERT_TRUE(TestSupport::makePipe(tree.path("pipe.zip")));
    ASSERT_TRUE(TestSupport::makeEndlessLink(tree.path("zero.png")));

    struct Case {
        std::string path;
        std::uint32_t flags;
        bool kept;
    };
    // Unfinished downloads are told by their last extension in any case, as "notes.TMP" and
    // "archive.tar.part" show, even when the event is a rename. modified.pdf and lost.pdf exist
    // and have good names, and are dropped for their flags alone. A file in .cache is kept because
    // this filter looks for a leading dot in the file's own name; hidden folders are left out
    // earlier, when watches are set.
    const Case cases[] = {
        {report, Flag::itemCreated, true},
        {upper, Flag::itemRenamed, true},
        {inHidden, Flag::itemCreated, true},
        {tree.path("link.pdf"), Flag::itemCreated, true},
        {tree.file(".DS_Store"), Flag::itemCreated, false},
        {tree.file(".hidden.pdf"), Flag::itemCreated, false},
        {tree.file("notes.TMP"), Flag::itemCreated, false},
        {tree.file("archive.tar.part"), Flag::itemCreated, false},
        {tree.file("report.pdf.crdownload"), Flag::itemRenamed, false},
        {tree.file("a.download"), Flag::itemCreated, false},
        {tree.file("b.partial"), Flag::itemCreated, false},
        {tree.file("c.temp"), Flag::itemCreated, false},
        {tree.file("d.opdownload"), Flag::itemCreated, false},
        {tree.file("modified.pdf"), Flag::itemRemoved, false},
        {tree.file("lost.pdf"), Flag::mustScanSubDirs, false},
        {folder, Flag::itemCreated | Flag::itemIsDir, false},
        {tree.path("folder link"), Flag::itemCreated, false},
        {tree.path("dangling.pdf"), Flag::itemCreated, false},
        {tree.path("pipe.zip"), Flag::itemCreated, false},
        {tree.path("zero.png"), Flag::itemCreated, false},
        {tree.path("vanished.pdf"), Flag::itemCreated, false},
    };
    for (const auto& c : cases) {
        // One event per call, so that no row can hide another through the removal of duplicates.
        const auto found = DownloadsWatcher::newFiles({{c.path, c.flags}});
        EXPECT_EQ(found.size(), c.kept ? 1U : 0U) << c.path;
    }
}

TEST(DownloadsWatcher, TenEventsForOneFileGiveOnePath) {
    TempTree tree;
    const std::string file = tree.file("a.pdf");
    const std::string other = tree.file("b.pdf");
    std::vector<FileEvent> batch(10, FileEvent{file, Flag::itemCreated});
    // The batch is now three events for a.pdf, one for b.pdf and seven more for a.pdf. The result
    // keeps the order in which paths first appear, so a.pdf stays ahead.
    batch.insert(batch.begin() + 3, FileEvent{other, Flag::itemRenamed});
    EXPECT_EQ(DownloadsWatcher::newFiles(batch), (std::vector<std::string>{file, other}));
}

TEST(DownloadsWatcher, PartialDownloadIsReportedOnceUnderItsFinalName) {
    TempTree tree;
    MainThread main;
    DownloadsWatcher watcher({tree.root()}, main.callback(), main.queue());
    // Files are made right after this call with no wait for a gap report, so the test needs the
    // top folder to be watched once start returns.
    watcher.start();
    ASSERT_TRUE(watcher.isWatching());

    const std::string partial = tree.file("report.pdf.crdownload", "%PDF-1.4 partial");
    std::this_thread::sleep_for(200ms);  // let the partial name be seen on its own first
    std::filesystem::rename(partial, tree.path("report.pdf"));
    // Created after the rename, so its arrival means the events for both names of the download
    // have been dealt with.
    const std::string marker = tree.file("marker.txt");
    ASSERT_TRUE(main.runUntil([&] { return main.delivered(marker); }));
    EXPECT_EQ(main.counts(),
              (std::map<std::string, int>{{tree.path("report.pdf"), 1}, {marker, 1}}));
}

// A download its writer holds open is caught as it appears; when the writer closes it, the
// watcher tells it apart, by the rules that pick new files, and only to a watcher asked for it.
TEST(DownloadsWatcher, AFileItsWriterClosedIsReportedApart) {
    TempTree tree;
    // The first and last events name the same file and give one path. The others fall out for
    // lacking the written flag, a hidden name, an unfinished extension and being a folder.
    EXPECT_EQ(DownloadsWatcher::writtenFiles({{tree.file("a.pdf"), Flag::itemWritten},
                                              {tree.file("b.pdf"), Flag::itemCreated},
                                              {tree.file(".c.pdf"), Flag::itemWritten},
                                              {tree.file("d.pdf.part"), Flag::itemWritten},
                                              {tree.folder("E"), Flag::itemWritten},
                                              {tree.path("a.pdf"), Flag::itemWritten}}),
              std::vector<std::string>{tree.path("a.pdf")});

    MainThread main;
    std::vector<std::string> written;
    DownloadsWatcher watcher({tree.root()}, main.callback(), main.queue(), main.gapsCallback(),
                             FolderRules::defaultMaxDepth, [&](std::vector<std::string> files) {
                                 written.insert(written.end(), files.begin(), files.end());
                             });
    MainThread other;
    // Watches the same folder without a callback for written files, to show that leaving it out
    // doesn't disturb the ordinary reports.
    DownloadsWatcher unasked({tree.root()}, other.callback(), other.queue());
    watcher.start();
    unasked.start();
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 1; }));

    const std::string statement = tree.path("Statement.pdf");
    {
        TestSupport::WriterProcess writer(statement);
        writer.write("%PDF-1.7");
        ASSERT_TRUE(main.runUntil([&] { return main.delivered(statement); }));
        // The writer still holds the file open here; it is closed when the block ends, and only
        // then may the path appear in written.
        EXPECT_TRUE(written.empty());
        writer.write("more of it");
    }
    tree.file("report.pdf.part");
    const std::string marker = tree.file("marker.txt");
    // Waits for the marker among the written files rather than the delivered ones, because a
    // file's closing is reported separately from its creation.
    ASSERT_TRUE(main.runUntil(
        [&] { return std::find(written.begin(), written.end(), marker) != written.end(); }));
    EXPECT_EQ(written, (std::vector<std::string>{statement, marker}));
    EXPECT_EQ(main.counts(), (std::map<std::string, int>{{statement, 1}, {marker, 1}}));
    // This watcher's tasks have been waiting in their own queue and run only now.
    ASSERT_TRUE(other.runUntil([&] { return other.delivered(marker); }));
}

TEST(DownloadsWatcher, ReportsSubfoldersAndRenamesButNotFolders) {
    TempTree tree;
    tree.folder("Sub");
    // Exists before the watcher starts, so its old name must not be reported; only the later
    // rename to b.pdf counts.
    const std::string before = tree.file("a.pdf");
    MainThread main;
    DownloadsWatcher watcher({tree.root()}, main.callback(), main.queue(), main.gapsCallback());
    watcher.start();
    // Without this wait, Sub/a.pdf could be created before Sub has its watch.
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 1; }));

    const std::string inSub = tree.file("Sub/a.pdf");
    std::filesystem::rename(before, tree.path("b.pdf"));
    tree.folder("Empty");
    tree.folder("Later/Deeper");
    const std::string marker = tree.file("marker.txt");
    ASSERT_TRUE(main.runUntil([&] { return main.delivered(marker); }));
    EXPECT_EQ(main.counts(),
              (std::map<std::string, int>{{inSub, 1}, {tree.path("b.pdf"), 1}, {marker, 1}}));
}

TEST(DownloadsWatcher, FoldersThatCannotBeWatchedAreListed) {
    TempTree tree;
    const std::string missing = tree.path("missing");
    const std::string file = tree.file("file.txt");
    MainThread main;
    {
        DownloadsWatcher watcher({missing}, main.callback(), main.queue());
        watcher.start();
        EXPECT_FALSE(watcher.isWatching());
        EXPECT_EQ(watcher.failedPaths(), std::vector<std::string>{missing});
    }
    DownloadsWatcher watcher({missing, tree.root(), file}, main.callback(), main.queue());
    watcher.start();
    EXPECT_TRUE(watcher.isWatching());
    // The top folder works, which is enough for isWatching, while the other two are listed in the
    // order they were given. An existing path that is no folder fails just like a missing one.
    EXPECT_EQ(watcher.failedPaths(), (std::vector<std::string>{missing, file}));
    watcher.start();  // a second start does nothing
    EXPECT_EQ(watcher.failedPaths(), (std::vector<std::string>{missing, file}));
    watcher.stop();
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(watcher.failedPaths().empty());
}

// A watched folder with subfolders that refuse access is watched in part, and says so once its
// stream has set up its watches; stopping forgets it.
TEST(DownloadsWatcher, FoldersWatchedOnlyInPartAreTold) {
    TempTree tree;
    const std::string partly = tree.folder("Partly");
    tree.folder("Partly/private");
    const std::string whole = tree.folder("Whole/sub");
    // Lets the unprivileged start pass through the top folder, so that the only refusal comes from
    // Partly/private.
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    std::filesystem::permissions(tree.path("Partly/private"), std::filesystem::perms::none);
    MainThread main;
    DownloadsWatcher watcher({partly, whole}, main.callback(), main.queue(), main.gapsCallback());
    // Run as root, the start would ignore the permission bits and find no gap.
    TestSupport::runUnprivileged([&] { watcher.start(); });
    ASSERT_TRUE(watcher.isWatching());
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 2; }));
    EXPECT_EQ(watcher.gapsOf(partly), WatchGaps{.denied = 1});
    EXPECT_EQ(watcher.gapsOf(whole), WatchGaps{});
    // The top folder was not itself given to the watcher, so asking about it yields empty gaps,
    // not those of the folder below it.
    EXPECT_EQ(watcher.gapsOf(tree.root()), WatchGaps{});
    watcher.stop();
    EXPECT_EQ(watcher.gapsOf(partly), WatchGaps{});
    // Gives access back so that the temporary tree can be removed.
    std::filesystem::permissions(tree.path("Partly/private"), std::filesystem::perms(0755));
}

// Downloads deleted and made again: while it is gone it is among the missing folders; once it is
// back, what lands in it is caught again.
TEST(DownloadsWatcher, AFolderDeletedAndMadeAgainIsWatchedAgain) {
    TempTree tree;
    const std::string downloads = tree.folder("home/Downloads");
    const std::string inbox = tree.folder("home/Inbox");
    MainThread main;
    DownloadsWatcher watcher({downloads, inbox}, main.callback(), main.queue(),
                             main.gapsCallback());
    watcher.start();
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 2; }));
    EXPECT_TRUE(watcher.missingPaths().empty());

    std::filesystem::remove_all(downloads);
    ASSERT_TRUE(main.runUntil([&] { return !watcher.missingPaths().empty(); }));
    EXPECT_EQ(watcher.missingPaths(), std::vector<std::string>{downloads});
    // The inbox still exists, so losing one of two folders doesn't count as having stopped.
    EXPECT_TRUE(watcher.isWatching());

    tree.folder("home/Downloads");
    // Creating the invoice before the folder has left the missing list could put it there ahead of
    // the new watch.
    ASSERT_TRUE(main.runUntil([&] { return watcher.missingPaths().empty(); }));
    const std::string caught = tree.file("home/Downloads/Invoice.pdf");
    ASSERT_TRUE(main.runUntil([&] { return main.delivered(caught); }));
    watcher.stop();
    EXPECT_TRUE(watcher.missingPaths().empty());
}

// Files that land inside folders the index skips (node_modules, hidden folders) are not caught;
// no watch is spent there.
TEST(DownloadsWatcher, FilesInSkippedFoldersAreNotCaught) {
    TempTree tree;
    tree.folder("project/node_modules/pkg");
    tree.folder(".stash");
    MainThread main;
    DownloadsWatcher watcher({tree.root()}, main.callback(), main.queue(), main.gapsCallback());
    watcher.start();
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 1; }));
    tree.file("project/node_modules/pkg/readme.pdf");
    tree.file(".stash/kept.pdf");
    // Placed in project rather than at the top, which also proves that the parent of a skipped
    // folder is still watched.
    const std::string marker = tree.file("project/marker.pdf");
    ASSERT_TRUE(main.runUntil([&] { return main.delivered(marker); }));
    EXPECT_EQ(main.counts(), (std::map<std::string, int>{{marker, 1}}));
}

TEST(DownloadsWatcher, NoPathsMeansNothingToWatch) {
    MainThread main;
    DownloadsWatcher watcher({}, main.callback(), main.queue());
    watcher.start();
    EXPECT_FALSE(watcher.isWatching());
    // Having nothing to watch is not a failure, unlike a missing folder, which is listed.
    EXPECT_TRUE(watcher.failedPaths().empty());
}

TEST(DownloadsWatcher, AFolderListedTwiceReportsTwice) {
    TempTree tree;
    MainThread main;
    DownloadsWatcher watcher({tree.root(), tree.root()}, main.callback(), main.queue());
    watcher.start();
    const std::string file = tree.file("a.pdf");
    // Duplicates are dropped within a batch, not between two listings of the same folder. Until
    // the first delivery the lookup gives 0.
    ASSERT_TRUE(main.runUntil([&] { return main.counts()[file] == 2; }));
}

TEST(DownloadsWatcher, ABatchHandedOverBeforeStopIsStillDelivered) {
    TempTree tree;
    MainThread main;
    // Held by pointer so that the test can destroy the watcher while its batch is still waiting.
    auto watcher = std::make_unique<DownloadsWatcher>(std::vector<std::string>{tree.root()},
                                                      main.callback(), main.queue());
    watcher->start();
    const std::string file = tree.file("a.pdf");
    const auto until = std::chrono::steady_clock::now() + waitLimit;
    // Polls rather than calling runUntil, which would run the task and deliver the file before the
    // watcher is gone.
    while (main.waitingTasks() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
    }
    watcher.reset();  // stops; the task already queued holds what it needs
    ASSERT_TRUE(main.runUntil([&] { return main.delivered(file); }));
    tree.file("after.pdf");
    // The first batch is already in deliveries, so more than one would mean the destroyed watcher
    // still reported after.pdf. The full half second has to pass for this to succeed.
    EXPECT_FALSE(main.runUntil([&] { return main.deliveries.size() > 1; }, 500ms));
}

// Browsers and copies write many files at once; each must be reported once, partial downloads
// under their final names only.
TEST(DownloadsWatcher, BurstOfFiveHundredFilesIsReportedExactlyOnce) {
    TempTree tree;
    tree.folder("Sub");
    MainThread main;
    DownloadsWatcher watcher({tree.root()}, main.callback(), main.queue(), main.gapsCallback());
    watcher.start();
    ASSERT_TRUE(main.runUntil([&] { return main.gapReports == 1; }));

    const char* partials[] = {".crdownload", ".part", ".download", ".opdownload"};
    std::vector<std::string> expected;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 500; ++i) {
        // Every tenth file goes to the subfolder, 50 in all, so reports from two folders mix.
        const std::string name = (i % 10 == 0 ? "Sub/file " : "file ") + std::to_string(i) + ".pdf";
        const std::string final = tree.path(name);
        // Renames 167 of the 500 files. Since 3 and 4 share no factor, all four extensions get
        // used: i = 0, 3, 6 and 9 pick entries 0, 3, 2 and 1.
        if (i % 3 == 0) {
            const std::string partial = final + partials[i % 4];
            // The stream is a temporary that closes at the end of this statement, so the rename
            // acts on a finished file.
            std::ofstream(partial) << "partial " << i;
            std::filesystem::rename(partial, final);
        } else {
            std::ofstream(final) << "file " << i;
        }
        expected.push_back(final);
        if (i % 50 == 49) std::this_thread::sleep_for(15ms);  // spread over about a second
    }
    const auto written = std::chrono::steady_clock::now() - began;
    const std::string marker = tree.file("marker.txt");
    expected.push_back(marker);

    ASSERT_TRUE(main.runUntil([&] { return main.delivered(marker); }));
    // Anything still in flight arrives within the latency; wait well past it.
    main.runUntil([] { return false; }, 1s);
    std::map<std::string, int> wanted;
    for (const auto& path : expected) wanted[path] = 1;
    // Compares all 501 paths at once: a lost file, a repeated one or a leaked partial name each
    // makes the maps differ.
    EXPECT_EQ(main.counts(), wanted);
    EXPECT_LT(written, 5s) << "the burst was meant to land within about a second";
}

}  // namespace
}  // namespace qv
